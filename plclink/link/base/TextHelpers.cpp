/*
 * Trims, pads, cuts, compares and escapes text held as UTF-8 bytes. Functions that count
 * characters do so by skipping continuation bytes, and byteOffsetOfChar turns a character position
 * into the byte offset that substr needs. Case changes work on the bytes without a locale and keep
 * the text's length, and the comparisons build on UpperCase with its ASCII rule.
 */
#include "plclink/link/base/TextHelpers.h"

#include <algorithm>
#include <cstdio>

namespace plclink {

namespace {

// In UTF-8 every byte after a character's first has the form 10xxxxxx, so the top two bits decide.
bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Byte offset of the character with the 0-based index, or the text's size when there are fewer.
std::size_t byteOffsetOfChar(const std::string& text, std::size_t index)
{
    std::size_t offset = 0;
    for (std::size_t seen = 0; offset < text.size(); ++offset) {
        // seen advances only on a character's first byte, as the left test guards the increment.
        // In the bytes C3 84 31, index 1 is found at offset 2.
        if (!isContinuationByte(text[offset]) && seen++ == index)
            return offset;
    }
    return text.size();
}

} // namespace

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string TrimBlanksAndTabs(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string PadRightSpaces(const std::string& text, int n)
{
    // Counting characters keeps columns aligned: a two-byte letter padded to 3 gets two blanks and
    // takes 4 bytes.
    const std::size_t length = CharCount(text);
    // n is tested before the cast, which would turn a negative width into a huge one.
    if (n <= 0 || length >= static_cast<std::size_t>(n))
        return text;
    return text + std::string(static_cast<std::size_t>(n) - length, ' ');
}

std::string PadLeftZeros(const std::string& text, int n)
{
    std::string trimmed = Trim(text);
    const std::size_t length = CharCount(trimmed);
    if (n > 0 && length < static_cast<std::size_t>(n))
        trimmed.insert(0, static_cast<std::size_t>(n) - length, '0');
    return trimmed;
}

std::string TrimAndStripNuls(const std::string& text)
{
    // Trim stops at a NUL, so "AB", a blank and a NUL become "AB" with the blank kept.
    std::string out = Trim(text);
    std::erase(out, '\0');
    return out;
}

bool IsAlphanumericCode(int code)
{
    return (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z') || (code >= '0' && code <= '9');
}

// True for empty text, and the places of the dots are not checked: "1..2" passes.
bool IsDigitsAndDots(const std::string& text)
{
    return std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

std::size_t CharCount(const std::string& text)
{
    return static_cast<std::size_t>(std::ranges::count_if(text, [](char c) { return !isContinuationByte(c); }));
}

std::string MidChars(const std::string& text, std::size_t start, std::size_t count)
{
    // Positions start at 1, and start - 1 would wrap for 0.
    if (start < 1 || count == 0)
        return {};
    // A start past the end makes both offsets the text's size, and substr then gives empty text
    // and does not throw.
    const std::size_t from = byteOffsetOfChar(text, start - 1);
    const std::size_t to = byteOffsetOfChar(text, start - 1 + count);
    return text.substr(from, to - from);
}

std::string UpperCase(std::string_view text, CaseRule rule)
{
    std::string upper(text);
    for (std::size_t i = 0; i < upper.size(); ++i) {
        const auto c = static_cast<unsigned char>(upper[i]);
        if (c >= 'a' && c <= 'z') {
            upper[i] = static_cast<char>(c - 'a' + 'A');
        } else if (rule == CaseRule::Latin1 && c == 0xC3 && i + 1 < upper.size()) {
            // U+00E0..U+00FE without U+00F7: the second byte 0xA0..0xBE becomes 0x80..0x9E.
            const auto next = static_cast<unsigned char>(upper[i + 1]);
            // The second bytes 0x9F and 0xBF lie outside the range and stay, as those two letters
            // have no capital among the Latin-1 characters.
            if (next >= 0xA0 && next <= 0xBE && next != 0xB7)
                upper[i + 1] = static_cast<char>(next - 0x20);
            // The second byte is done with, whether or not it changed.
            ++i;
        }
    }
    return upper;
}

std::string LowerCase(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// Accented letters that differ in case count as different here.
bool SameIgnoringCase(std::string_view text, std::string_view other) { return UpperCase(text) == UpperCase(other); }

bool EndsWithIgnoringCase(std::string_view text, std::string_view tail)
{
    // The length test keeps the subtraction from wrapping. An empty tail matches any text.
    return text.size() >= tail.size() && SameIgnoringCase(text.substr(text.size() - tail.size()), tail);
}

bool IsControlByte(char c)
{
    // Where char is signed, the bytes of accented letters are negative and would pass as below
    // 0x20 without this cast.
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t') || byte == 0x7F;
}

std::string ControlBytesShown(std::string_view text)
{
    std::string shown;
    for (const char c : text) {
        if (!IsControlByte(c)) {
            shown += c;
            continue;
        }
        // Room for the backslash, the x, two digits and the closing NUL; a line feed gives \x0A.
        char escaped[5];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
        shown += escaped;
    }
    return shown;
}

} // namespace plclink
