/*
 * Checks the ring of logged frames by logging frames and reading them back as lines of hex text,
 * comment and colour. The fixture turns logging on before each test, since frames logged while it
 * is off are not stored. Frames are logged, read and named under gProtocolVariant, so a test that
 * depends on the variant sets it before these calls.
 */
#include "plclink/link/base/LinkState.h"
#include "plclink/link/serial/ComDump.h"
#include "plclink/testing/FreshStateTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plclink {
namespace {

struct Line {
    std::string text;
    std::string comment;
    std::uint32_t colour = 0;
};

// The first call restarts at the oldest frame and the later ones go on from there. An empty ring
// ends the loop at once and gives no lines.
std::vector<Line> allLines()
{
    std::vector<Line> lines;
    Line line;
    bool restart = true;
    while (GetNextComDumpLine(gProtocolVariant, restart, line.text, line.comment, line.colour)) {
        lines.push_back(line);
        restart = false;
    }
    return lines;
}

// A variant's block-1 request frame around the payload (the checksum byte is not checked here).
ByteArray requestFrame(const ByteArray& payload)
{
    // The length word goes low byte first and counts the payload alone, so a payload of two bytes
    // gives 02 00. The payload starts at index 8, which the password test uses to find its place
    // in the text.
    ByteArray frame{0xAA,
                    0xAA,
                    static_cast<std::uint8_t>(payload.size()),
                    static_cast<std::uint8_t>(payload.size() >> 8),
                    0x01,
                    0x00,
                    0x00,
                    0x01};
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

class ComDumpTest : public test::FreshStateTest {
protected:
    void SetUp() override { StartComDump(); }
};

TEST_F(ComDumpTest, KeepsTheLast100FramesOldestFirst)
{
    // Each frame is one byte holding its own number, so the text shows which frames were kept: 150
    // less the 100 kept leaves 51 as the oldest, 0x33.
    for (int i = 1; i <= 150; ++i)
        LogComDumpFrame(ByteArray{static_cast<std::uint8_t>(i)}, cdReceived, gProtocolVariant);
    EXPECT_EQ(ComDumpCount(), 100);
    const std::vector<Line> lines = allLines();
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines.front().text, "33 "); // frame 51
    EXPECT_EQ(lines.back().text, "96 ");  // frame 150
}

TEST_F(ComDumpTest, LongFrameShowsItsFirst128BytesAndKeepsItsLength)
{
    ByteArray frame(300);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<std::uint8_t>(i);
    LogComDumpFrame(frame, cdReceived, gProtocolVariant);
    const std::vector<Line> lines = allLines();
    ASSERT_EQ(lines.size(), 1u);
    // Each byte takes three characters, two digits and a space, and the cut is marked by " ..":
    // 128 * 3 + 3 = 387. The last byte shown is number 127, 0x7F.
    EXPECT_EQ(lines[0].text.size(), 128u * 3 + 3);
    EXPECT_EQ(lines[0].text.substr(0, 9), "00 01 02 ");
    EXPECT_EQ(lines[0].text.substr(lines[0].text.size() - 6), "7F  ..");
}

TEST_F(ComDumpTest, KindsGiveColourAndComment)
{
    // A good frame takes its comment from the service code, while a failed or timed-out one shows
    // how it ended. The acknowledge does not start with 0xAA 0xAA, so its comment stays empty.
    LogComDumpFrame(requestFrame({0x01}), cdSent, gProtocolVariant);
    LogComDumpFrame(ByteArray{0x55, 0x55, 0x0A, 0x00, 0x01, 0x00}, cdReceived, gProtocolVariant);
    LogComDumpFrame(ByteArray{0x12}, cdFailed, gProtocolVariant);
    LogComDumpFrame(ByteArray{}, cdTimeOver, gProtocolVariant);
    const std::vector<Line> lines = allLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].comment, "Login");
    EXPECT_EQ(lines[0].colour, kDumpColourSent);
    EXPECT_EQ(lines[1].comment, "");
    EXPECT_EQ(lines[1].colour, kDumpColourReceived);
    EXPECT_EQ(lines[2].comment, "Failed");
    EXPECT_EQ(lines[2].text, "12 ");
    EXPECT_EQ(lines[3].comment, "Time over");
    EXPECT_EQ(lines[3].text, "");
}

TEST_F(ComDumpTest, ServiceNamesFollowTheVariant)
{
    // The name lets SCOPED_TRACE tell which row failed, as the rows share one expectation.
    struct Case {
        const char* name;
        int variant;
        ByteArray frame;
        std::string want;
    };
    // The service code is at index 8, behind the header. Variant 3 has Memory Map at F1 00,
    // variant 2 at D3 00, so the same frame is named in one and unknown in the other.
    const ByteArray memoryMap3{0xAA, 0xAA, 0x02, 0x00, 0x01, 0x00, 0x49, 0x01, 0xF1, 0x00};
    const ByteArray cycleTime3{0xAA, 0xAA, 0x02, 0x00, 0x01, 0x00, 0x3E, 0x01, 0xE6, 0x00};
    // Index 4 holds the block number. With 2 there, the frame gets no name even though D3 00 is a
    // known code in variant 2.
    const ByteArray block2{0xAA, 0xAA, 0x02, 0x00, 0x02, 0x00, 0x49, 0x01, 0xD3, 0x00};
    const Case cases[] = {
        {"maker code of variant 3", 3, memoryMap3, "Memory Map"},
        {"same code in variant 2", 2, memoryMap3, ""},
        {"cycle time in variant 3", 3, cycleTime3, "Get Cycle Time"},
        {"block 2 is no request", 3, block2, ""},
        {"plain code in variant 2", 2, requestFrame({0xD3, 0x00}), "Memory Map"},
        {"unknown code", 2, requestFrame({0x07}), ""},
        {"status ok", 2, requestFrame({0x00, 0x00}), "Status: ok"},
        {"a status of 50 reads as code 50", 2, requestFrame({0x32, 0x00}), "File Read Cont"},
        {"code 0 with more than a word", 2, requestFrame({0x00, 0x00, 0x00}), ""},
        {"no frame start", 2, ByteArray{0x55, 0x55, 0x0A, 0x00, 0x01, 0x00, 0, 0, 1}, ""},
        {"too short", 2, ByteArray{0xAA, 0xAA}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gProtocolVariant = static_cast<ProtocolVariant>(c.variant);
        EXPECT_EQ(GetDumpServiceName(c.frame, static_cast<std::int16_t>(c.frame.size()), gProtocolVariant), c.want);
    }
}

// Logs a password request in each variant and checks that the secret part is shown as "**" while
// the bytes before it stay readable.
TEST_F(ComDumpTest, PasswordNeverReachesTheRing)
{
    // The password "4711" (0x34 0x37 0x31 0x31) as each variant sends it, and variant 1's number 4711.
    struct Case {
        int variant;
        ByteArray payload;
        std::size_t secretFrom; // payload index
    };
    // 4711 is 0x1267, sent low byte first as 67 12. In variants 2 and 3 a length stands before the
    // secret part and counts the bytes in front of the password too: 06 is 2 + 4, 08 is 4 + 4.
    const Case cases[] = {
        {1, {0xD4, 0x00, 0x67, 0x12}, 2},
        {2, {0xD4, 0x00, 0x06, 0x00, 0xAB, 0xCD, 0x34, 0x37, 0x31, 0x31}, 4},
        {3, {0xF2, 0x00, 0x08, 0x00, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0x34, 0x37, 0x31, 0x31}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        // Emptied for each variant, so that the one line read back belongs to this case.
        ClearComDump();
        gProtocolVariant = static_cast<ProtocolVariant>(c.variant);
        const ByteArray frame = requestFrame(c.payload);
        LogComDumpFrame(frame, cdSent, gProtocolVariant);
        const std::vector<Line> lines = allLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].comment, "Password");
        EXPECT_EQ(lines[0].text.size(), frame.size() * 3) << "every byte keeps its place";
        // In variant 1 the secret starts at frame byte 8 + 2 = 10, so at character 30 of the text.
        const std::size_t secretAt = (8 + c.secretFrom) * 3;
        EXPECT_EQ(lines[0].text.substr(0, secretAt).find("**"), std::string::npos) << "header and length shown";
        for (std::size_t i = 8 + c.secretFrom; i < frame.size(); ++i)
            EXPECT_EQ(lines[0].text.substr(i * 3, 3), "** ");
        // Searches the whole line, so a secret that turned up at another place would be found as
        // well.
        for (const char* secret : {"34 37 31 31", "67 12", "AB CD", "11 22 33 44"})
            EXPECT_EQ(lines[0].text.find(secret), std::string::npos) << secret;
    }
}

// Masking needs both the password code and a sent frame. The first frame lacks the code and the
// second was received, so 34 37 stays readable in both.
TEST_F(ComDumpTest, OtherRequestsAndRepliesAreShownWhole)
{
    gProtocolVariant = pvC167;
    LogComDumpFrame(requestFrame({0xD1, 0x00, 0x34, 0x37}), cdSent, gProtocolVariant);     // Dump
    LogComDumpFrame(requestFrame({0xD4, 0x00, 0x34, 0x37}), cdReceived, gProtocolVariant); // a reply is not a request
    const std::vector<Line> lines = allLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].text.find("34 37"), std::string::npos);
    EXPECT_NE(lines[1].text.find("34 37"), std::string::npos);
}

// Asking for new data also resets the answer, so the second question gives false although the
// frame is still in the ring.
TEST_F(ComDumpTest, LoggingOffStoresNothingAndClearEmpties)
{
    StopComDump();
    LogComDumpFrame(ByteArray{1}, cdReceived, gProtocolVariant);
    EXPECT_FALSE(ComDumpHasNewData());
    EXPECT_EQ(ComDumpCount(), 0);
    StartComDump();
    LogComDumpFrame(ByteArray{1}, cdReceived, gProtocolVariant);
    EXPECT_TRUE(ComDumpHasNewData());
    EXPECT_FALSE(ComDumpHasNewData());
    ClearComDump();
    EXPECT_TRUE(allLines().empty());
}

} // namespace
} // namespace plclink
