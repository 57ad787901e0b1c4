// String helpers of the link. Texts are UTF-8; lengths and positions count characters, not bytes.
#pragma once
#include <cstddef>
#include <string>

namespace plclink {

// Leading and trailing blanks (spaces) removed.
std::string Trim(const std::string& text);
std::string PadRightSpaces(const std::string& text, int n);
// Trimmed, then "0" in front up to n characters; never cut.
std::string PadLeftZeros(const std::string& text, int n);
// Trimmed first, then every NUL removed (so blanks before NULs stay).
std::string TrimAndStripNuls(const std::string& text);
bool IsAlphanumericCode(int code);
bool IsDigitsAndDots(const std::string& text);

std::size_t CharCount(const std::string& text);
// `count` characters from the 1-based character position `start`, cut at the end of the text.
std::string MidChars(const std::string& text, std::size_t start, std::size_t count);

} // namespace plclink
