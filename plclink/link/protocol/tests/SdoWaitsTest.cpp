// The waits on CAN on the driven clock, with no server on the bus: a request's answers come within the
// ordinary time; every answer of the bulk object, its initiate's too, may take the minute of a
// controller writing its program memory; a long answer has that minute once; a login in the other
// protocol has a scan's short waits.
#include "plclink/testing/CanInterface.h"
#include "plclink/testing/CanTestBus.h"
#include "plclink/testing/FakeMainWindow.h"
#include "plclink/testing/FreshStateTest.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/BlockDriver.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/link/protocol/Requests.h"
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

// The initiate of the bulk object is where a controller erases its program memory before it answers:
// it has the minute, as every later answer of that object; a request's initiate the ordinary time.
TEST_F(SdoWaitsTest, AnUnansweredInitiateWaitsTheTimeOfItsObject)
{
    using Download = bool (*)(const LinkContext&, SdoDownloadState&, std::uint16_t, std::uint16_t, std::uint16_t,
                              ByteView, std::uint8_t, const SendOptions&);
    struct Case {
        const char* name;
        Download download;
        std::uint16_t index;
        std::uint32_t waitMs;
    };
    const Case cases[] = {
        {"request, segmented", SdoDownload, kSdoRequestIndex, 1500},
        {"request, block transfer", SdoBlockDownload, kSdoRequestIndex, 1500},
        {"bulk, segmented", SdoDownload, kSdoBulkIndex, 60000},
        {"bulk, block transfer", SdoBlockDownload, kSdoBulkIndex, 60000},
    };
    const ByteArray data(20, 0x5A);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint32_t start = window.manualClock.nowMs();
        SdoDownloadState state;
        EXPECT_FALSE(c.download(TestLink(), state, c.index, 1, 1, data, 1, {.transferSize = 20}));
        const std::uint32_t waited = window.manualClock.nowMs() - start;
        EXPECT_GE(waited, c.waitMs);
        EXPECT_LT(waited, c.waitMs + 100);
    }
}

// A later block of the bulk object has the minute for each answer in every transfer, not only in the
// first blocks of a long operation: the controller may be writing its program memory while it answers a
// segment. The request object's answers come in the ordinary time, a scan's in its own. No transfer is
// open, so the block's first segment goes unanswered.
TEST_F(SdoWaitsTest, ALaterBlockOfTheBulkObjectWaitsTheMinuteInEveryTransfer)
{
    struct Case {
        const char* name;
        SdoObject object;
        bool blockTransfer;
        SendOptions options;
        std::uint32_t waitMs;
    };
    const Case cases[] = {
        {"bulk, segmented, ordinary block", kBulkObject, false, {.wait = ReplyWait::Short}, 60000},
        {"bulk, segmented, block of a long operation", kBulkObject, false, {.wait = ReplyWait::Long}, 60000},
        {"bulk, block transfer, ordinary block", kBulkObject, true, {.wait = ReplyWait::Short}, 60000},
        {"bulk, block transfer, block of a long operation", kBulkObject, true, {.wait = ReplyWait::Long}, 60000},
        {"request, segmented, block of a long operation", kRequestObject, false, {.wait = ReplyWait::Long}, 1500},
        {"request, segmented, a scan's block", kRequestObject, false, {.scan = true}, 500},
        {"request, block transfer, a scan's block", kRequestObject, true, {.scan = true}, 500},
    };
    const ByteArray data(20, 0x5A);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LinkContext& link = TestLink();
        link.canBlockActive = c.blockTransfer;
        BlockDriver driver = BlockDriver::Codesys(link, c.object);
        const std::uint32_t start = window.manualClock.nowMs();
        SendOptions options = c.options;
        options.transferSize = 20;
        EXPECT_FALSE(driver.send(2, data, true, options));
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
        SendOptions options;
        std::uint32_t waitMs;
    };
    const Case cases[] = {{"ordinary answer, three tries", {.wait = ReplyWait::Short}, 3 * 1500},
                          {"long operation's answer", {.wait = ReplyWait::Long}, 60000},
                          {"a scan's answer, three tries", {.scan = true}, 3 * 500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ByteArray data;
        const std::uint32_t start = window.manualClock.nowMs();
        EXPECT_FALSE(SdoUpload(TestLink(), kSdoRequestIndex, kSdoResponseSubIndex, data, c.options));
        const std::uint32_t waited = window.manualClock.nowMs() - start;
        EXPECT_GE(waited, c.waitMs);
        EXPECT_LT(waited, c.waitMs + 100);
    }
}

// A login in the other protocol asks what may not answer: each reply it waits for on CAN, the
// variant-1 acknowledge and the SDO initiate's answer alike, has 500 ms instead of the ordinary time.
TEST_F(SdoWaitsTest, ALoginInTheOtherProtocolWaits500MsForEachReply)
{
    struct Case {
        const char* name;
        ProtocolVariant variant;
        bool switchProtocol;
        std::uint32_t waitMs;
    };
    const Case cases[] = {
        {"variant 1", pvVorplex, false, 4000},
        {"variant 2", pvC167, false, 1500},
        {"variant 1, tried in variant 2", pvVorplex, true, 500},
        {"variant 2, tried in variant 1", pvC167, true, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetProtocolVariant(TestLink(), c.variant);
        ByteArray response;
        const std::uint32_t start = window.manualClock.nowMs();
        EXPECT_FALSE(LoginToController(TestLink(), response, c.switchProtocol, false));
        const std::uint32_t waited = window.manualClock.nowMs() - start;
        // Besides the reply's wait, the line is flushed for 50 ms before the login and again where the
        // other protocol opens it anew.
        EXPECT_GE(waited, c.waitMs);
        EXPECT_LE(waited, c.waitMs + 100);
    }
}

} // namespace
} // namespace plclink
