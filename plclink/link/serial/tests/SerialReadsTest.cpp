/*
 * Drives the serial read functions with a manual clock, so time-outs of many seconds are checked
 * to the millisecond without waiting them out. sendAt schedules a write on the pseudo-terminal,
 * and the read under test meets the bytes when the clock reaches that moment. Times count from
 * start, which has to be set again whenever a test sets the clock.
 */
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/serial/SerialReads.h"
#include "plclink/testing/FakeMainWindow.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/TestLink.h"
#include "plclink/testing/TestSerialPorts.h"
#include "testsupport/PseudoTerminal.h"

#include <gtest/gtest.h>

namespace plclink {
namespace {

using test::FakeMainWindow;
using testsupport::PseudoTerminal;
using testsupport::waitUntil;

// The bootstrap loader's side of the RS232 line is a pseudo-terminal; what it sends is scheduled at
// moments of the driven clock and delivered before the read goes on.
class SerialReadsTest : public test::FreshStateTest {
protected:
    void SetUp() override
    {
        platform::setComPortPath(3, loader.slavePath());
        ports.MSComm1().setCommPort(3);
        ASSERT_TRUE(ports.MSComm1().setPortOpen(true)) << ports.MSComm1().lastError();
        window.manualClock.set(5000);
        start = window.manualClock.nowMs();
    }
    void TearDown() override
    {
        ports.MSComm1().setPortOpen(false);
        platform::clearComPortPaths();
    }

    void sendAt(std::uint32_t afterMs, const std::string& text)
    {
        window.at(start + afterMs, [this, text] {
            // Waits until the whole text is in the port's buffer on top of what was there, so the
            // real delay of the pseudo-terminal cannot shift bytes to a later moment of the driven
            // clock.
            const int before = ports.MSComm1().InBufferCount();
            loader.write(text);
            ASSERT_TRUE(waitUntil([&] { return ports.MSComm1().InBufferCount() >= before + int(text.size()); }));
        });
    }
    std::uint32_t spent() const { return window.manualClock.nowMs() - start; }

    PseudoTerminal loader;
    test::TestSerialPorts ports;
    FakeMainWindow window;
    std::uint32_t start = 0;
};

// The '#' inside the first piece is followed by "mo", so the read goes on to the second piece at
// 300 ms. The old content 9, 9 must be gone from the answer.
TEST_F(SerialReadsTest, HashEndsTheReadOnlyAsTheLastByte)
{
    sendAt(100, "ok#mo");
    sendAt(300, "re#");
    ByteArray answer{9, 9};
    EXPECT_TRUE(ReadSerialUntilHash(TestLink(), answer, 2000));
    EXPECT_EQ(std::string(answer.begin(), answer.end()), "ok#more#");
    EXPECT_EQ(spent(), 300u);
}

TEST_F(SerialReadsTest, TimeoutsUpTo10000MsRunOnTimer1)
{
    sendAt(100, "no hash");
    ByteArray answer;
    EXPECT_FALSE(ReadSerialUntilHash(TestLink(), answer, 10000));
    EXPECT_EQ(spent(), 10000u);
    EXPECT_EQ(std::string(answer.begin(), answer.end()), "no hash");
    EXPECT_TRUE(gTimer1Elapsed);
}

// Above 10000 ms the time-out is rounded to whole seconds and ends after that many second
// boundaries of the clock. From 5600 the first boundary is 6000 and the fifteenth 20000, which is
// 14400 ms after the start.
TEST_F(SerialReadsTest, LongTimeoutsCountSecondBoundaries)
{
    struct Case {
        std::uint32_t timeoutMs;
        std::uint32_t startMs;
        std::uint32_t endsAfterMs;
    };
    const Case cases[] = {
        {15000, 5000, 15000}, // 15 boundaries from a whole second
        {15000, 5600, 14400}, // the first boundary comes after 400 ms
        {12500, 5000, 12000}, // 12.5 s rounds to 12 (halves to even)
        {13500, 5000, 14000}, // 13.5 s rounds to 14
        {10001, 5000, 10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeoutMs);
        window.manualClock.set(c.startMs);
        start = c.startMs;
        ByteArray answer;
        EXPECT_FALSE(ReadSerialUntilHash(TestLink(), answer, c.timeoutMs));
        EXPECT_EQ(spent(), c.endsAfterMs);
        EXPECT_FALSE(window.timerRunning(MainTimer::Timer1)) << "long time-outs leave Timer1 alone";
    }
}

TEST_F(SerialReadsTest, HashArrivingWithTheTimeoutStillCounts)
{
    sendAt(500, "ready#");
    ByteArray answer;
    EXPECT_TRUE(ReadSerialUntilHash(TestLink(), answer, 500));
    EXPECT_EQ(spent(), 500u);
}

TEST_F(SerialReadsTest, CancelEndsTheReadWithFalse)
{
    window.at(start + 250, [] { ProgramCancelRequest().request(); });
    sendAt(400, "late#");
    ByteArray answer;
    EXPECT_FALSE(ReadSerialUntilHash(TestLink(), answer, 20000));
    EXPECT_EQ(spent(), 250u);
}

TEST_F(SerialReadsTest, AFloodWithoutHashEndsWhenTheAnswerWouldOutgrowAByteArray)
{
    // The 40 pieces of 1000 bytes fall due from 10 to 49 ms, 40000 bytes in all and far ahead of
    // the 5000 ms time-out.
    for (std::uint32_t i = 0; i < 40; ++i)
        sendAt(10 + i, std::string(1000, 'x'));
    ByteArray answer;
    EXPECT_FALSE(ReadSerialUntilHash(TestLink(), answer, 5000));
    EXPECT_LT(spent(), 5000u);
    EXPECT_LE(answer.size(), kMaxByteArrayLength);
}

TEST_F(SerialReadsTest, ReadSerialByteGivesTheFirstByteAndDropsTheRest)
{
    sendAt(40, "AB");
    std::uint8_t value = 0;
    EXPECT_TRUE(ReadSerialByte(TestLink(), value, 1000));
    EXPECT_EQ(value, 'A');
    EXPECT_EQ(spent(), 40u);
    EXPECT_EQ(ports.MSComm1().InBufferCount(), 0);

    // A time-out must leave value as it was, hence the 7. The second read starts at 40 ms and adds
    // its 300, which gives 340.
    value = 7;
    EXPECT_FALSE(ReadSerialByte(TestLink(), value, 300));
    EXPECT_EQ(value, 7);
    EXPECT_EQ(spent(), 340u);
}

} // namespace
} // namespace plclink
