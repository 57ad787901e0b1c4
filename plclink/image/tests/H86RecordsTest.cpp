/*
 * Checks the text of single H86 records: the checksum that ends a line, and the two records of
 * type CC built from an identity text and from CRC bytes. Some longer expected lines are built
 * with AppendHexChecksum, whose own results the first test pins to literals.
 */
#include "plclink/image/files/H86Records.h"

#include <gtest/gtest.h>

namespace plclink {
namespace {

TEST(H86Checksum, AppendAndCheck)
{
    EXPECT_EQ(AppendHexChecksum(":00000001"), ":00000001FF");
    // The checksum brings the sum of the record's bytes to 0 modulo 256: 04h + 01h + 02h + 03h +
    // 04h = 0Eh, and 100h - 0Eh = F2h.
    EXPECT_EQ(AppendHexChecksum(":0400000001020304"), ":0400000001020304F2");
    EXPECT_EQ(AppendHexChecksum(":"), ":00");

    struct Case {
        const char* name;
        std::string line;
        bool ok;
    };
    const Case cases[] = {
        {"end record", ":00000001FF", true},
        {"data record", ":0400000001020304F2", true},
        {"wrong checksum", ":0400000001020304F3", false},
        {"CR LF stripped", ":00000001FF\r\n", true},
        {"LF stripped", ":0400000001020304F2\n", true},
        {"two trailing blanks", ":00000001FF  ", false},
        {"one trailing blank", ":00000001FF ", false},
        {"trailing digits", ":00000001FF00", false},
        {"lower-case digits read as 0", ":0400000001020304f2", false},
        {"empty line", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsHexChecksumOk(c.line), c.ok);
    }
}

TEST(H86Records, IdentityRecord)
{
    EXPECT_EQ(MakeIdentityRecord("AB"), ":020000CC4142AF");
    EXPECT_EQ(MakeIdentityRecord(""), ":000000CC34");
    // Twenty characters are cut to 16, so the count byte is 10h and the record has a colon with 8
    // header digits, 32 data digits and 2 checksum digits.
    const std::string twenty = "ABCDEFGHIJKLMNOPQRST";
    const std::string record = MakeIdentityRecord(twenty);
    EXPECT_EQ(record.substr(0, 9), ":100000CC");
    EXPECT_EQ(record.size(), 9u + 32u + 2u);
    EXPECT_EQ(record, AppendHexChecksum(":100000CC4142434445464748494A4B4C4D4E4F50"));
    EXPECT_TRUE(IsHexChecksumOk(record));
    // Characters are written by their Windows-1252 code.
    EXPECT_EQ(MakeIdentityRecord("\u00E4"), AppendHexChecksum(":010000CCE4"));
}

TEST(H86Records, SignatureInformationRecord)
{
    // Four bytes are filled up with zeros to 16. 10h + 10h + CCh + 0Ah = F6h, so the checksum is
    // 0Ah.
    EXPECT_EQ(MakeCrcInfoRecord(ByteArray{1, 2, 3, 4}), ":100010CC01020304" + std::string(24, '0') + "0A");
    const ByteArray twelve{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC};
    EXPECT_TRUE(IsHexChecksumOk(MakeCrcInfoRecord(twelve)));
    EXPECT_EQ(MakeCrcInfoRecord(ByteArray(20, 0xFF)), MakeCrcInfoRecord(ByteArray(16, 0xFF)));
}

} // namespace
} // namespace plclink
