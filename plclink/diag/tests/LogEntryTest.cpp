// Decoding the log's entries into texts and colours, and the time text.
#include "plclink/diag/log/ErrorCodeTexts.h"
#include "plclink/diag/log/LogEntry.h"
#include "plclink/testing/FreshStateTest.h"

#include <gtest/gtest.h>

#include <locale>
#include <span>

namespace plclink {
namespace {

// Checks DecodeLogEntry and FormatLogTime against literal expectations. Two tables of cases go
// through expectDecoded, which has this function pack a case's numbers into a 16-byte entry,
// decodes it and compares the returned code, texts, colour and length. The entry is code,
// sub-code, four bytes of seconds, two of milliseconds and two four-byte words, with the low byte
// first in the multi-byte values. The fixture fills the error texts before a test body runs. The
// last test calls FormatLogTime directly and swaps the process-wide locale for a moment.
ByteArray entryBytes(int code, int sub, std::int32_t seconds, std::int16_t ms, std::uint32_t word1 = 0,
                     std::uint32_t word2 = 0)
{
    // The casts are needed because braces refuse to narrow an int to a byte. Codes up to 255 keep
    // their value.
    ByteArray b{static_cast<std::uint8_t>(code), static_cast<std::uint8_t>(sub)};
    // Low byte first: 3725 is 0x0E8D, so the four bytes are 8D 0E 00 00. The cast to unsigned
    // makes the shift work on the plain bit pattern for a negative time too.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(seconds) >> (8 * i)));
    b.push_back(static_cast<std::uint8_t>(ms));
    // Going through uint16_t keeps the sign out of the shift, so the high byte is the pure upper
    // half: 250 is 0x00FA and gives FA, then 00.
    b.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(ms) >> 8));
    // Same byte order as the seconds: 0x03001234 is stored as 34 12 00 03, which brings the entry
    // to its 16 bytes.
    for (const std::uint32_t w : {word1, word2})
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    return b;
}

// One row of the tables: the input numbers, the expected fields and the expected return value. The
// time inside want is not compared, because expectDecoded packs the same time into all entries and
// checks it against a literal.
struct DecodeCase {
    int code, sub;
    std::uint32_t word1, word2;
    DecodedLogEntry want;
    int result;
};

void expectDecoded(std::span<const DecodeCase> cases)
{
    // The EXPECT macros do not stop the loop, so one run reports all the rows that differ.
    for (const DecodeCase& c : cases) {
        // Adds a label such as "144/30" to a failure inside this turn of the loop. Without it the
        // message would name just the shared line below, not the row.
        SCOPED_TRACE(std::to_string(c.code) + "/" + std::to_string(c.sub));
        // Declared inside the loop so that a row starts with a new object and cannot pass on texts
        // left by the row before.
        DecodedLogEntry got;
        EXPECT_EQ(DecodeLogEntry(entryBytes(c.code, c.sub, 3725, 250, c.word1, c.word2), got), c.result);
        // 3725 s is 1 h, 2 min and 5 s. This is checked for rows with result 2 as well, so the
        // time must be decoded even when the code is unknown.
        EXPECT_EQ(got.time, "1:02:05.250");
        EXPECT_EQ(got.event, c.want.event);
        EXPECT_EQ(got.detail, c.want.detail);
        EXPECT_EQ(got.data1, c.want.data1);
        EXPECT_EQ(got.data2, c.want.data2);
        EXPECT_EQ(got.colour, c.want.colour);
        EXPECT_EQ(got.length, c.want.length);
    }
}

class LogEntryTest : public test::FreshStateTest {
protected:
    // googletest builds a new fixture object for each test, so the texts are set up again every
    // time, after the base class's constructor has run.
    LogEntryTest() { InitErrorCodeTexts(); }
};

TEST_F(LogEntryTest, EventsGiveTheirTextsLengthsAndColours)
{
    // Rows worth knowing before a change: 144/30 reads word1 as signed, so 0xFFFFFFFE becomes
    // "-2". 145/1 takes its event text from the low two bytes of word1, 0x1234 giving "12 34".
    // Codes 145 to 147 pad hex to eight digits ("0x000000FF"), while 129, 133 and the traps do not
    // ("0xAB"). Length 16 marks entries that carry the data words; 129/2 is 8 although word1 is
    // set. Codes 0 and 255 return 2.
    const DecodeCase cases[] = {
        {128, 7, 0, 0, {"", "TEST =", " 7", "", "", kColourGreen, 8}, 1},
        {129, 5, 0xAB, 0x1000, {"", "Reset", "caused by Watchdog", "0xAB", "0x1000", kColourRed, 16}, 1},
        {129, 2, 0xAB, 0, {"", "Reset", "caused by Watchdog", "", "", kColourRed, 8}, 1},
        {129, 9, 0, 0, {"", "Reset", "", "", "", kColourBlack, 8}, 1},
        {130, 4, 0, 0, {"", "Runtime System", "has been loaded before", "", "", kColourBlue, 8}, 1},
        {130, 2, 0, 0, {"", "Download", " Application", "", "", kColourBlue, 8}, 1},
        {131, 0, 0, 0, {"", "InitProgram", "", "", "", kColourBlue, 8}, 1},
        {131, 3, 0, 0, {"", "InitProgram", "(Retain Init)", "", "", kColourBlue, 8}, 1},
        {131, 5, 0, 0, {"", "InitProgram", "(Retain First after Download)", "", "", kColourBlue, 8}, 1},
        {133, 2, 1, 0xFFFFFFFF, {"", "Application", " 2", "0x1", "0xFFFFFFFF", kColourBlack, 16}, 1},
        {136, 7, 0, 0, {"", "Memory Error:", "FLASH Application ", "", "", kColourRed, 8}, 1},
        {139, 1, 0, 0, {"", "", "Application Code changed", "", "", kColourBlue, 8}, 1},
        {144, 30, 0xFFFFFFFE, 0, {"", "Power", "Overvoltage", "-2", "", kColourPurple, 16}, 1},
        {144, 21, 0, 0, {"", "CAN1 Warning", "", "", "", kColourPurple, 8}, 1},
        {145, 1, 0x03001234, 0, {"", "12 34", "", "0x03001234", "", kColourRed, 16}, 1},
        {145,
         2,
         0x1,
         0x2,
         {"", "Additional data of last/next error", "", "0x00000001", "0x00000002", kColourBlack, 16},
         1},
        {146, 0, 0xFF, 0, {"", "Error Reset", "", "0x000000FF", "", kColourBlue, 16}, 1},
        {147, 1, 0x12, 0, {"", "Safety State", "", "0x00000012", "", kColourRed, 16}, 1},
        {241,
         6,
         0xD0000000,
         0x8,
         {"", "Trap 1:", "Memory Protection Null Address", "0xD0000000", "0x8", kColourRed, 16},
         1},
        {246, 99, 0, 0, {"", "Trap 6:", "System Call", "0x0", "0x0", kColourRed, 16}, 1},
        {0, 0, 0, 0, {"", "", "", "", "", kColourBlack, 8}, 2},
        {255, 1, 0, 0, {"", "", "", "", "", kColourBlack, 8}, 2},
    };
    expectDecoded(cases);
}

TEST_F(LogEntryTest, TheOtherSubCodesOfEachEventGiveTheirTextsLengthsAndColours)
{
    // These rows pin the fallbacks: an unlisted sub-code such as 130/9 or 132/9 still returns 1
    // and keeps the event's text and colour. Result 2 belongs to unknown codes, here 138, a gap
    // between known ones, and 248, just past the traps 240 to 247.
    const DecodeCase cases[] = {
        {129, 1, 0, 0, {"", "Reset", "caused by Power-On", "", "", kColourGreen, 8}, 1},
        {129, 3, 0, 0, {"", "Reset", "caused by Software", "", "", kColourGreen, 8}, 1},
        {129, 4, 0, 0, {"", "Reset", "occured", "", "", kColourGreen, 8}, 1},
        {130, 1, 0, 0, {"", "Download", " Boot Project", "", "", kColourBlue, 8}, 1},
        {130, 3, 0, 0, {"", "Download", " Filesystem 2", "", "", kColourBlue, 8}, 1},
        {130, 9, 0, 0, {"", "Download", "", "", "", kColourBlue, 8}, 1},
        {131, 6, 0, 0, {"", "InitProgram", "(Init First after Download)", "", "", kColourBlue, 8}, 1},
        {132, 2, 0, 0, {"", "SystemSave:", "Stop at Breakpoint", "", "", kColourBlue, 8}, 1},
        {132, 9, 0, 0, {"", "SystemSave:", "", "", "", kColourBlue, 8}, 1},
        {134, 1, 0, 0, {"", "System Save Error", "Restore 2 failed", "", "", kColourRed, 8}, 1},
        {135, 6, 0, 0, {"", "MLI", "Error (Reported from Extended Board)", "", "", kColourBlack, 8}, 1},
        {136, 3, 0, 0, {"", "Memory Error:", "", "", "", kColourRed, 8}, 1},
        {137, 2, 0, 0, {"", "Calibration changed", "(Extended Board)", "", "", kColourRed, 8}, 1},
        {139, 0, 0, 0, {"", "", "", "", "", kColourBlue, 8}, 1},
        {140, 1, 0, 0, {"", "PLC Parameter", "changed", "", "", kColourBlue, 8}, 1},
        {140, 2, 0, 0, {"", "PLC Parameter", "", "", "", kColourBlue, 8}, 1},
        {144, 7, 5, 0, {"", "Power", "", "", "", kColourPurple, 8}, 1},
        {144, 99, 0, 0, {"", "", "", "", "", kColourPurple, 8}, 1},
        {145, 3, 1, 2, {"", "", "", "", "", kColourBlack, 16}, 1},
        {147, 0, 1, 2, {"", "", "", "", "", kColourRed, 16}, 1},
        {240, 0, 0x10, 0x20, {"", "Trap 0:", "Virtual Address Fill", "0x10", "0x20", kColourRed, 16}, 1},
        {242, 5, 0, 0, {"", "Trap 2:", "Invalid Local Memory Address", "0x0", "0x0", kColourRed, 16}, 1},
        {243, 7, 0, 0, {"", "Trap 3:", "Nesting Error", "0x0", "0x0", kColourRed, 16}, 1},
        {244, 3, 0, 0, {"", "Trap 4:", "Data Access Asynchronous Error", "0x0", "0x0", kColourRed, 16}, 1},
        {245, 2, 0, 0, {"", "Trap 5:", "Sticky Arithmetic Overflow", "0x0", "0x0", kColourRed, 16}, 1},
        {245, 0, 0, 0, {"", "Trap 5:", "", "0x0", "0x0", kColourRed, 16}, 1},
        {247, 0, 0, 0, {"", "Trap 7:", "Non-Maskable Interrupt", "0x0", "0x0", kColourRed, 16}, 1},
        {138, 1, 0, 0, {"", "", "", "", "", kColourBlack, 8}, 2},
        {248, 0, 0, 0, {"", "", "", "", "", kColourBlack, 8}, 2},
    };
    expectDecoded(cases);
}

TEST_F(LogEntryTest, TimeTextHasTwoDigitMinutesAndSecondsAndTheLocalesSeparator)
{
    EXPECT_EQ(FormatLogTime(0, 0), "0:00:00.000");
    EXPECT_EQ(FormatLogTime(3725, 250), "1:02:05.250");
    // Hours are neither padded nor wrapped into days: 360059 s is 100 h, 0 min and 59 s.
    EXPECT_EQ(FormatLogTime(100 * 3600 + 59, 999), "100:00:59.999");

    // A facet that changes nothing but the decimal point, so the comma expected below can come
    // from no other locale setting.
    struct CommaDecimals : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
    };
    // The global locale belongs to the whole process, hence the saved copy. The facet is created
    // with a reference count of 0, so the locale owns it and deletes it; a delete here would free
    // it twice.
    const std::locale before = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
    EXPECT_EQ(FormatLogTime(3725, 250), "1:02:05,250");
    // Without this, later tests in the same process that expect "1:02:05.250" would get a comma.
    // EXPECT does not leave the function on a mismatch, so this line is reached either way.
    std::locale::global(before);
}

} // namespace
} // namespace plclink
