#include "platform/codepage/Codepage.h"

#include <gtest/gtest.h>

using platform::Codepage;
using platform::fromUtf8;
using platform::toUtf8;

TEST(Codepage, CyrillicRoundTripsThroughWindows1251)
{
    const std::string text = "Давление, кгс/см, °C Ёё";
    const std::string bytes = fromUtf8(text, Codepage::Windows1251);
    EXPECT_EQ(bytes.size(), 23u);                          // one byte per character
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xC4); // Д
    EXPECT_EQ(toUtf8(bytes, Codepage::Windows1251), text);
}

TEST(Codepage, Windows1252KeepsWesternCharacters)
{
    EXPECT_EQ(fromUtf8("€ü", Codepage::Windows1252), "\x80\xFC");
    EXPECT_EQ(toUtf8("\x80\xFC", Codepage::Windows1252), "€ü");
}

TEST(Codepage, UnassignedBytesRoundTripAsTheirC1Controls)
{
    struct Case {
        Codepage cp;
        unsigned char byte;
    };
    // Every byte without a character in either code page.
    for (const Case c :
         {Case{Codepage::Windows1251, 0x98}, Case{Codepage::Windows1252, 0x81}, Case{Codepage::Windows1252, 0x8D},
          Case{Codepage::Windows1252, 0x8F}, Case{Codepage::Windows1252, 0x90}, Case{Codepage::Windows1252, 0x9D}}) {
        SCOPED_TRACE(int(c.byte));
        const std::string bytes = std::string("a") + char(c.byte) + "z";
        const std::string c1 = std::string("a\xC2") + char(c.byte) + "z";
        EXPECT_EQ(toUtf8(bytes, c.cp), c1);
        EXPECT_EQ(fromUtf8(c1, c.cp), bytes);
    }
    // A C1 control whose byte has a character of its own is not that byte: 0x80 is "Ђ".
    EXPECT_EQ(fromUtf8("\xC2\x80", Codepage::Windows1251), "?");
    EXPECT_EQ(toUtf8("\x80", Codepage::Windows1251), "Ђ");
}

TEST(Codepage, EveryByteValueSurvivesAReadAndAWrite)
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    for (const Codepage cp : {Codepage::Windows1251, Codepage::Windows1252})
        EXPECT_EQ(fromUtf8(toUtf8(all, cp), cp), all);
}

TEST(Codepage, UnmappableInputIsReplacedNotLost)
{
    // A Chinese character has no Windows-1251 byte; invalid UTF-8 neither.
    EXPECT_EQ(fromUtf8("a中z", Codepage::Windows1251), "a?z");
    EXPECT_EQ(fromUtf8("a\xFFz", Codepage::Windows1251), "a?z");
    EXPECT_EQ(fromUtf8("a\xD0", Codepage::Windows1251), "a?"); // cut sequence at the end
}

// What tells a UTF-8 file from a Windows-1252 one: Windows-1252 letters beyond ASCII stand alone,
// where UTF-8 wants a lead byte and its continuation bytes.
TEST(Codepage, Utf8IsToldFromOtherBytes)
{
    struct Case {
        const char* bytes;
        bool utf8;
    };
    const Case cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\x9Cn\xC3\xAF", true},             // Ünï
        {"\xE2\x82\xAC \xF0\x9F\x98\x80", true}, // the euro sign, an emoji
        {"\xDCn\xEF", false},                    // Ünï in Windows-1252
        {"\x80", false},                         // a continuation byte alone
        {"\xC3", false},                         // a sequence cut at the end
        {"\xC0\xAF", false},                     // overlong
        {"\xED\xA0\x80", false},                 // a surrogate
        {"\xF4\x90\x80\x80", false},             // beyond U+10FFFF
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::isUtf8(c.bytes), c.utf8) << c.bytes;
}
