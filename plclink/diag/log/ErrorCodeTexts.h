// The texts of the controller's 32-bit error codes: five tables of 30-character texts with
// built-in defaults, three of them overridable entry by entry from DOWNLOAD.EC in the program folder.
#pragma once
#include <cstdint>
#include <string>

namespace plclink {

// Colours as the grids store them: red in the low byte, blue in the high byte.
inline constexpr std::uint32_t kColourBlack = 0x000000;
inline constexpr std::uint32_t kColourRed = 0x0000FF;

// Every table back to its defaults, then DOWNLOAD.EC when it exists.
void InitErrorCodeTexts();
// The file part of InitErrorCodeTexts: true when DOWNLOAD.EC existed and was read.
bool LoadErrorCodeFile();
// DOWNLOAD.EC's text over the tables as they are; CR LF, LF and a lone CR end a line.
void ReadErrorCodeText(const std::string& text);

// One line of text for the code; the colour is set for classes 1-4 only.
std::string DecodeErrorCode(std::uint32_t code, std::uint32_t& colour);
// The stored 30-character entries.
std::string GetErrorSourceText(std::uint8_t source);
std::string GetErrorCauseText(std::uint8_t cause, std::uint8_t source);
std::string GetErrorClassText(std::uint8_t errorClass);
std::string GetUserErrorText(std::uint8_t number);

} // namespace plclink
