// String helpers of the link. Texts are UTF-8; lengths and positions count characters, not bytes.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace plclink {

// Leading and trailing blanks (spaces) removed.
std::string Trim(const std::string& text);
// Leading and trailing blanks and tabs removed.
std::string TrimBlanksAndTabs(const std::string& text);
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

// The letters that upper-casing changes. Ascii: a to z alone (names, hex digits and the words of
// files and forms). Latin1: also the accented small letters U+00E0 to U+00FE but U+00F7, as the
// command words and the configuration file compare them.
enum class CaseRule { Ascii, Latin1 };
std::string UpperCase(std::string_view text, CaseRule rule = CaseRule::Ascii);
// A to Z lower-cased, every other byte kept (the controller's file names, the dialogs' patterns).
std::string LowerCase(std::string_view text);
// The letters a to z compared regardless of case, every other character exactly.
bool SameIgnoringCase(std::string_view text, std::string_view other);
bool EndsWithIgnoringCase(std::string_view text, std::string_view tail);

// A byte below 0x20 but the tab, or DEL: one that would cut a message or move the cursor.
bool IsControlByte(char c);
// The text as a message shows it: each control byte as its code, \xHH.
std::string ControlBytesShown(std::string_view text);

} // namespace plclink
