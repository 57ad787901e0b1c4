/*
 * Byte-level text helpers for UTF-8 that need no locale. upperCase decodes a two-byte sequence,
 * maps its code point and encodes the result again through the private helpers, while
 * dropCharacters counts characters by stepping over continuation bytes. trimBlanks and
 * dropCharacters return views into the caller's buffer, so that buffer must outlive the result.
 */
#include "qel/model/ModelText.h"

#include <charconv>

namespace qel {

std::string_view trimBlanks(std::string_view text)
{
    // Without the cast, a signed char would make every UTF-8 byte from 0x80 up negative, and
    // letters at the ends would be trimmed as blanks.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

namespace {

bool isContinuation(unsigned char c) { return (c & 0xC0u) == 0x80u; }

// Holds for code points up to 0xFFFF, as there is no four-byte form; upperCase passes at most
// 0x7FF.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t upperCodePoint(char32_t cp)
{
    if (cp >= U'a' && cp <= U'z')
        return cp - 0x20;
    if (cp >= 0x430 && cp <= 0x44F) // а..я
        return cp - 0x20;
    if (cp >= 0x450 && cp <= 0x45F) // ѐ..џ (ё, ђ, є, і, ї, ј, љ, њ, ћ, ў, џ ...)
        return cp - 0x50;
    if (cp == 0x491) // ґ
        return 0x490;
    return cp;
}

} // namespace

std::string upperCase(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[at]);
        // Two-byte sequences cover every Cyrillic letter; anything else is copied as it is.
        if ((c & 0xE0u) == 0xC0u && at + 1 < utf8.size() && isContinuation(static_cast<unsigned char>(utf8[at + 1]))) {
            // For ё, bytes D1 91: 0x11 << 6 | 0x11 is 0x451, which maps to 0x401 and goes out as
            // D0 81.
            const char32_t cp = (char32_t(c & 0x1Fu) << 6) | char32_t(static_cast<unsigned char>(utf8[at + 1]) & 0x3Fu);
            appendUtf8(out, upperCodePoint(cp));
            at += 2;
        } else {
            out += static_cast<char>(c < 0x80 ? upperCodePoint(c) : c);
            ++at;
        }
    }
    return out;
}

std::int32_t decimalOrDefault(std::string_view text, std::int32_t def)
{
    const bool plus = !text.empty() && text.front() == '+';
    if (plus)
        text.remove_prefix(1);
    // std::from_chars takes a minus but no plus, so the plus is removed by hand, and "+-5" has to
    // be turned away here.
    if (text.empty() || (plus && text.front() == '-'))
        return def;
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    // The end test turns away trailing text such as "12x"; a number beyond 32 bits comes back as
    // an error in ec.
    if (ec != std::errc() || end != text.data() + text.size())
        return def;
    return value;
}

std::string_view dropCharacters(std::string_view utf8, std::size_t count)
{
    std::size_t at = 0;
    for (std::size_t n = 0; n < count && at < utf8.size(); ++n) {
        ++at;
        while (at < utf8.size() && isContinuation(static_cast<unsigned char>(utf8[at])))
            ++at;
    }
    return utf8.substr(at);
}

} // namespace qel
