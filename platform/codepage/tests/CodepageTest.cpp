#include "platform/codepage/Codepage.h"

#include <gtest/gtest.h>

using platform::Codepage;
using platform::fromUtf8;
using platform::toUtf8;

TEST(Codepage, CyrillicRoundTripsThroughWindows1251)
{
    const std::string text = "Давление, кгс/см, °C Ёё";
    const std::string bytes = fromUtf8(text, Codepage::Windows1251);
    EXPECT_EQ(bytes.size(), 23u);  // one byte per character
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0xC4);  // Д
    EXPECT_EQ(toUtf8(bytes, Codepage::Windows1251), text);
}

TEST(Codepage, Windows1252KeepsWesternCharacters)
{
    EXPECT_EQ(fromUtf8("€ü", Codepage::Windows1252), "\x80\xFC");
    EXPECT_EQ(toUtf8("\x80\xFC", Codepage::Windows1252), "€ü");
}

TEST(Codepage, UnmappableInputIsReplacedNotLost)
{
    // 0x98 has no character in Windows-1251; the bytes around it still arrive.
    EXPECT_EQ(toUtf8("a\x98z", Codepage::Windows1251), "a\xEF\xBF\xBDz");
    // A Chinese character has no Windows-1251 byte; invalid UTF-8 neither.
    EXPECT_EQ(fromUtf8("a中z", Codepage::Windows1251), "a?z");
    EXPECT_EQ(fromUtf8("a\xFFz", Codepage::Windows1251), "a?z");
    EXPECT_EQ(fromUtf8("a\xD0", Codepage::Windows1251), "a?");  // cut sequence at the end
}
