// The SDO client's waits on the driven clock, with no server on the bus: the initiate that opens a
// transfer is the link's acknowledge of the request and comes within the ordinary time, also in a long
// operation, whose later blocks alone may take a flash erase's minute; a long answer has that minute
// once.
#include "plclink/testing/CanInterface.h"
#include "plclink/testing/CanTestBus.h"
#include "plclink/testing/FakeMainWindow.h"
#include "plclink/testing/FreshStateTest.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/BlockDriver.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/SdoClient.h"
#include "plclink/testing/TestLink.h"

#include <gtest/gtest.h>

namespace plclink {
namespace {

class SdoWaitsTest : public test::FreshStateTest {
protected:
    void SetUp() override
    {
        test::selectCanBoard(test::kBoardPcanUsb, 2);
        OpenInterface(TestLink());
        ASSERT_TRUE(gCanOpen);
    }
    void TearDown() override { CloseAllInterfaces(TestLink()); }

    test::CanPeer bus; // the test's bus, on which no server answers
    test::FakeMainWindow window;
};

TEST_F(SdoWaitsTest, AnUnansweredInitiateFailsAtTheOrdinaryTimeForEveryObject)
{
    using Download = bool (*)(const LinkContext&, std::uint16_t, std::uint16_t, std::uint16_t, ByteView, std::uint8_t,
                              const BlockSendOptions&);
    struct Case {
        const char* name;
        Download download;
        std::uint16_t index;
    };
    const Case cases[] = {
        {"request, segmented", SdoDownload, kSdoRequestIndex},
        {"bulk, segmented", SdoDownload, kSdoBulkIndex},
        {"bulk, block transfer", SdoBlockDownload, kSdoBulkIndex},
    };
    const ByteArray data(20, 0x5A);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t start = window.manualClock.nowMs();
        EXPECT_FALSE(c.download(TestLink(), c.index, 1, 1, data, 1, {ReplyWait::Long, 20}));
        const std::uint32_t waited = window.manualClock.nowMs() - start;
        EXPECT_GE(waited, 1500u);
        EXPECT_LT(waited, 1600u);
    }
}

// The acknowledge is the link's, as on the serial line: only a later block of a long operation may wait
// a minute for its answers (the controller erases while they come), a later block of any other transfer
// fails at the ordinary time. No transfer is open, so the block's first segment goes unanswered.
TEST_F(SdoWaitsTest, ALaterBlockWaitsTheMinuteOnlyInALongOperation)
{
    struct Case {
        const char* name;
        bool blockTransfer;
        ReplyWait wait;
        std::uint32_t waitMs;
    };
    const Case cases[] = {
        {"segmented, ordinary block", false, ReplyWait::Short, 1500},
        {"segmented, block of a long operation", false, ReplyWait::Long, 60000},
        {"block transfer, ordinary block", true, ReplyWait::Short, 1500},
        {"block transfer, block of a long operation", true, ReplyWait::Long, 60000},
    };
    const ByteArray data(20, 0x5A);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gSdoBuffer.clear();
        LinkContext& link = TestLink();
        link.canBlockActive = c.blockTransfer;
        BlockDriver bulk = BlockDriver::Codesys(link, kBulkObject);
        const std::uint32_t start = window.manualClock.nowMs();
        EXPECT_FALSE(bulk.send(2, data, true, {c.wait, 20}));
        const std::uint32_t waited = window.manualClock.nowMs() - start;
        EXPECT_GE(waited, c.waitMs);
        EXPECT_LT(waited, c.waitMs + 100);
    }
}

// A long operation's answer has its minute once, not once for each try of the initiate.
TEST_F(SdoWaitsTest, AnUnansweredLongUploadEndsAfterItsMinute)
{
    struct Case {
        const char* name;
        ReplyWait wait;
        std::uint32_t waitMs;
    };
    const Case cases[] = {{"ordinary answer, three tries", ReplyWait::Short, 3 * 1500},
                          {"long operation's answer", ReplyWait::Long, 60000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteArray data;
        const std::uint32_t start = window.manualClock.nowMs();
        EXPECT_FALSE(SdoUpload(TestLink(), kSdoRequestIndex, kSdoResponseSubIndex, data, c.wait));
        const std::uint32_t waited = window.manualClock.nowMs() - start;
        EXPECT_GE(waited, c.waitMs);
        EXPECT_LT(waited, c.waitMs + 100);
    }
}

} // namespace
} // namespace plclink
