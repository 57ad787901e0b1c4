/*
 * Tests the rules of the CAN settings window, first on the form and the global settings alone,
 * then with simulated controllers on a virtual CAN bus. Opening fills the form from the globals;
 * applying, confirming and scanning write back to both, so the tests compare both sides. The bus
 * tests share a fixture that starts the controllers before it sets up the PC side, and takes them
 * down in the opposite order. They follow a running scan through its callback, which receives the
 * form as the user would see it at that moment.
 */
#include "plclink/dialogs/rules/CanSettings.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/link/services/ServiceMessages.h"
#include "plclink/testing/CanTestBus.h"
#include "plclink/testing/FakeMainWindow.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/RealTimeWindow.h"
#include "plclink/testing/TestLink.h"
#include "sim/controller/ControllerSim.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace plclink::app {
namespace {

constexpr int kBoardIpci165 = 0;
constexpr int kBoardCpcPp = 12;

using CanScanRange = test::FreshStateTest;

TEST_F(CanScanRange, ClampsToTheVariantsIds)
{
    struct Case {
        int variant;
        const char* from;
        const char* to;
        const char* fromAfter;
        const char* toAfter;
    };
    // Variant 1 is limited to 0 to 30, variants 2 and 3 to 1 to 127. A "From" above "To" is
    // lowered to it, so 20 to 5 becomes 5 to 5.
    const Case cases[] = {
        {1, "-5", "50", "0", "30"},  {2, "0", "10", "1", "10"},
        {3, "1", "200", "1", "127"}, {2, "20", "5", "5", "5"}, // exactly one id is scanned
        {2, "x", "", "", ""}, // no digits count 0: "From" becomes "1", then takes the text of "To"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << c.variant << " " << c.from << ".." << c.to);
        gProtocolVariant = static_cast<ProtocolVariant>(c.variant);
        CanSettingsForm form;
        form.scanFrom = c.from;
        form.scanTo = c.to;
        CheckScanRange(gProtocolVariant, form);
        EXPECT_EQ(form.scanFrom, c.fromAfter);
        EXPECT_EQ(form.scanTo, c.toAfter);
        // The checked texts must reach the globals as well as the form, since the next opening
        // shows the globals.
        EXPECT_EQ(gScanFrom, c.fromAfter);
        EXPECT_EQ(gScanTo, c.toAfter);
    }
}

using CanSettingsWindowRules = test::FreshStateTest;

TEST_F(CanSettingsWindowRules, OpeningShowsTheStateAndFlagsTheDownloadId)
{
    // Baud codes count from 1 and list entries from 0, so code 7 selects entry 6.
    gCanBaudCode = 7;
    gCanIsaInterrupt = 11;
    // 0xD000 does not fit a positive 16-bit integer and is held as a negative number; the window
    // must still show it as "D000".
    gCanIsaBase = static_cast<std::int16_t>(0xD000);
    gDownloadId = 9;
    gScanFrom = "0";
    gScanTo = "127";
    FoundModules modules;
    // Only node 4 is flagged here. Node 9 gets into the list because opening flags the current
    // download id too.
    modules.set(4, true);
    const CanSettingsForm form = OpenCanSettings(modules);
    EXPECT_EQ(form.baudEntry, 6);
    EXPECT_EQ(form.interruptText, "B");
    EXPECT_EQ(form.baseText, "D000");
    EXPECT_EQ(form.downloadIds, (std::vector<int>{4, 9}));
    EXPECT_EQ(form.downloadIdText, "9");
    EXPECT_EQ(form.scanFrom, "1");
    EXPECT_EQ(form.boardEntry, gCanBoard);
    EXPECT_EQ(form.vciEntry, gVciVersion - 1);
}

TEST_F(CanSettingsWindowRules, DownloadIdsOutsideTheFlagsAreSkipped)
{
    // /MODUL may set any node number; the 128 flags cover only 0..127.
    FoundModules modules;
    // -1 and 128 are the nearest values outside the flags on either side.
    for (const int id : {-1, 128, 200, 32767})
        modules.set(id, true);
    EXPECT_TRUE(modules.flagged(kFoundFlagCount - 1).empty());
    EXPECT_FALSE(modules.found(200));
    gDownloadId = 200;
    const CanSettingsForm form = OpenCanSettings(modules);
    EXPECT_TRUE(form.downloadIds.empty());
    // The text still shows the node although the list cannot offer it.
    EXPECT_EQ(form.downloadIdText, "200");
}

TEST_F(CanSettingsWindowRules, ApplyTakesValidHexTextsOnly)
{
    // interrupt text, stored VCI version, interrupt after, text after
    struct Case {
        const char* text;
        std::int16_t vci;
        std::int16_t interrupt;
        const char* shown;
    };
    // With stored version 1 an empty text counts as 0, while version 2 raises 0 to 1 and rewrites
    // the text. "1F" and "G" are refused: the setting stays 5 and the text stays as typed.
    const Case cases[] = {
        {"A", 1, 10, "A"}, {"c", 1, 12, "C"}, {"1F", 1, 5, "1F"}, {"G", 1, 5, "G"},
        {"", 1, 0, ""},    {"0", 2, 1, "1"},  {"", 2, 1, "1"},    {"0", 1, 0, "0"},
    };
    test::FakeMainWindow window;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "'" << c.text << "' vci " << c.vci);
        // No accepted row gives 5, so a 5 afterwards means that the text was refused.
        gCanIsaInterrupt = 5;
        gVciVersion = c.vci;
        CanSettingsForm form;
        form.interruptText = c.text;
        // Not a hex number, so the base must keep the 7 set below.
        form.baseText = "zz";
        form.boardEntry = gCanBoard;
        form.vciEntry = 0; // the version chosen now does not count
        gCanIsaBase = 7;
        ApplyCanSettings(form);
        EXPECT_EQ(gCanIsaInterrupt, c.interrupt);
        EXPECT_EQ(form.interruptText, c.shown);
        EXPECT_EQ(gCanIsaBase, 7);
        EXPECT_EQ(gVciVersion, 1);
    }

    CanSettingsForm form = OpenCanSettings(*std::make_unique<FoundModules>());
    form.baseText = "ffff";
    // Entry 3 is stored as baud code 4.
    form.baudEntry = 3;
    form.downloadIdText = "12 nodes";
    form.scanFrom = "0";
    form.scanTo = "300";
    ApplyCanSettings(form);
    EXPECT_EQ(gCanIsaBase, -1) << "a 16-bit pattern";
    EXPECT_EQ(form.baseText, "FFFF");
    EXPECT_EQ(gCanBaudCode, 4);
    EXPECT_EQ(gDownloadId, 12);
    // Applying also moves the identifiers to the new node: 0x600 + 12 is 0x60C and 0x580 + 12 is
    // 0x58C.
    EXPECT_EQ(CanIdsOf(TestLink()).toPlc, 0x60C);
    EXPECT_EQ(CanIdsOf(TestLink()).fromPlc, 0x58C);
    EXPECT_EQ(gScanFrom, "1");
    EXPECT_EQ(gScanTo, "127");
    // Five hex digits exceed 16 bits, so the base keeps its last value.
    form.baseText = "12345";
    ApplyCanSettings(form);
    EXPECT_EQ(gCanIsaBase, -1);
    EXPECT_TRUE(gInterfaceReady);
}

// DOWNLOAD.CFG keeps the node, and its reader takes 0 to 127: another node leaves the setting as it was.
TEST_F(CanSettingsWindowRules, ANodeTheBusCannotCarryLeavesTheNodeAsItWas)
{
    const struct {
        const char* text;
        // 127 is the highest node taken. 0 and a text without digits give 32, while a number
        // outside 0 to 127 leaves the 9. The last row is one more than a signed 32-bit integer can
        // hold.
        std::int16_t node;
    } cases[] = {{"127", 127}, {"0", 32}, {"none", 32}, {"128", 9}, {"999", 9}, {"-5", 9}, {"2147483648", 9}};
    test::FakeMainWindow window;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        gDownloadId = 9;
        CanSettingsForm form = OpenCanSettings(*std::make_unique<FoundModules>());
        form.downloadIdText = c.text;
        ApplyCanSettings(form);
        EXPECT_EQ(gDownloadId, c.node);
    }
}

TEST_F(CanSettingsWindowRules, OkAppliesOnceAndSelectsCanOtherClosesChangeNothing)
{
    test::FakeMainWindow window;
    SelectInterface(ifRs232);
    gCanBoard = kBoardCpcPp;
    gDownloadId = 5;
    FoundModules modules;
    CanSettingsForm form = OpenCanSettings(modules);
    form.boardEntry = kBoardIpci165;
    form.downloadIdText = "9";
    // Closing without a confirmation, with a cancel request pending: the close goes through,
    // clears the request and applies nothing.
    ProgramCancelRequest().request();
    EXPECT_TRUE(CloseCanSettings(form));
    EXPECT_FALSE(ProgramCancelRequest().requested());
    EXPECT_EQ(gCanBoard, kBoardCpcPp) << "a cancelled window changes nothing";
    EXPECT_EQ(gDownloadId, 5);
    EXPECT_EQ(gInterface, ifRs232);
    EXPECT_TRUE(window.menuChecked(controls::mnuRS232));
    EXPECT_TRUE(window.boxes.empty());

    // A confirmation during an operation is refused but still asks for the cancel and for the
    // close. The window cannot close until the operation has ended, and the close attempted
    // meanwhile withdraws the confirmation.
    gBusy = true;
    EXPECT_FALSE(ConfirmCanSettings(form));
    EXPECT_TRUE(ProgramCancelRequest().requested());
    EXPECT_TRUE(form.closeRequested);
    EXPECT_TRUE(form.confirmRequested);
    EXPECT_FALSE(CloseCanSettings(form));
    EXPECT_FALSE(form.confirmRequested) << "the later close was a cancel";
    EXPECT_EQ(gCanBoard, kBoardCpcPp) << "nothing applied while busy";
    EXPECT_EQ(gInterface, ifRs232);

    gBusy = false;
    // The form still holds the "9" typed earlier, which is why the download id becomes 9 below.
    form.boardEntry = kBoardCpcPp;
    EXPECT_TRUE(ConfirmCanSettings(form));
    EXPECT_FALSE(ProgramCancelRequest().requested());
    EXPECT_EQ(gDownloadId, 9);
    EXPECT_EQ(gInterface, ifCan);
    EXPECT_TRUE(window.menuChecked(controls::mnuCAN));
    EXPECT_FALSE(window.menuChecked(controls::mnuRS232));
    ASSERT_EQ(window.boxes.size(), 1u) << "no driver tells to restart, once";
    EXPECT_EQ(window.boxes[0].text, "Restart required");
}

// Controllers of variant 2 on the virtual bus, one per node, and the PC side on the IPCI 165.
class ModuleScanOnBus : public test::FreshStateTest {
protected:
    void SetUp() override { start(2, {3, 40}); }
    // Must stay a void function because ASSERT_TRUE returns from it without a value. As SetUp
    // calls it, a controller that fails to start also keeps the test body from running.
    void start(int variantNumber, std::initializer_list<int> nodes)
    {
        platform::can::setAdapterInterface(test::testBusName());
        for (const int node : nodes) {
            sim::controller::ControllerConfig config;
            config.variant = variantNumber;
            config.nodeId = static_cast<std::uint16_t>(node);
            config.canBitrate = 1000000;
            auto& sim = sims.emplace_back(std::make_unique<sim::controller::ControllerSim>(config));
            ASSERT_TRUE(sim->startCan(test::testBusName(), false, "virtualcan"));
        }
        std::int16_t variant = static_cast<std::int16_t>(variantNumber);
        SetProtocolVariant(TestLink(), variant);
        gInterface = ifCan;
        gCanBoard = kBoardIpci165;
        gVciVersion = 1;
        // No controller has node 7, so a test can tell whether a scan moved the download id.
        gDownloadId = 7;
        // Comes after the variant and the node are set, as it fits the CAN settings to the
        // variant.
        FitCanSettingsToVariant(gProtocolVariant);
        gInterfaceReady = true;
    }
    void TearDown() override
    {
        // The interfaces close while the controllers still run, and the adapter mapping goes last
        // because both sides use the bus it names.
        CloseAllInterfaces(TestLink());
        for (auto& sim : sims)
            sim->stop();
        platform::can::clearAdapterInterface();
    }

    // Returns only the data bytes of the messages a controller received; a test that needs the
    // identifiers reads canMessages itself.
    std::vector<std::vector<std::uint8_t>> probesTo(std::size_t sim)
    {
        std::vector<std::vector<std::uint8_t>> probes;
        for (const auto& message : sims[sim]->model().canMessages())
            probes.emplace_back(message.data.begin(), message.data.end());
        return probes;
    }

    test::RealTimeWindow window;
    std::vector<std::unique_ptr<sim::controller::ControllerSim>> sims;
};

TEST_F(ModuleScanOnBus, FindsTheNodesAndMovesTheDownloadIdToTheFirst)
{
    gInterface = ifUsb; // the window scans the bus whatever the main window has selected
    FoundModules modules;
    CanSettingsForm form = OpenCanSettings(modules);
    form.scanFrom = "0";
    form.scanTo = "45";
    std::vector<std::string> progress;
    std::set<std::string> shownIds;
    std::uint16_t maskWhileProbing = 0;
    EXPECT_FALSE(RunModuleScan(form, modules, [&](const CanSettingsForm& shown) {
        // Keeps a text only when it changes, so the many calls for ids 1 to 45 shrink to the
        // scanning text and the final empty one.
        if (progress.empty() || progress.back() != shown.progressText)
            progress.push_back(shown.progressText);
        shownIds.insert(shown.downloadIdText);
        EXPECT_TRUE(gBusy);
        // Id 3 is shown twice, while it is probed and again as the new download id at the end. The
        // progress text tells them apart, since it is empty by then.
        if (shown.downloadIdText == "3" && !shown.progressText.empty())
            maskWhileProbing = gVciRxMask;
    }));
    EXPECT_EQ(form.scanFrom, "1");
    EXPECT_EQ(form.downloadIds, (std::vector<int>{3, 40}));
    EXPECT_FALSE(modules.found(7)) << "the scan clears the flags it can reach";
    EXPECT_EQ(gDownloadId, 3);
    EXPECT_EQ(form.downloadIdText, "3");
    EXPECT_EQ(progress, (std::vector<std::string>{kScanningModules, ""}));
    EXPECT_TRUE(shownIds.contains("1") && shownIds.contains("45"));
    EXPECT_EQ(maskWhileProbing, 0xF580);
    // The mask used for probing must not outlast the scan.
    EXPECT_EQ(gVciRxMask, 0xFFFF);
    EXPECT_FALSE(gBusy);
    EXPECT_FALSE(window.busyPointer);
    const std::vector<std::uint8_t> probe{0x2F, 0x25, 0x10, 0x01, 0x01, 0x00, 0x00, 0x00};
    // Exactly one probe per controller, with the same bytes for both. The node is in the
    // identifier instead: 0x600 + 3 is 0x603 and 0x600 + 40 is 0x628.
    EXPECT_EQ(probesTo(0), (std::vector<std::vector<std::uint8_t>>{probe}));
    EXPECT_EQ(probesTo(1), (std::vector<std::vector<std::uint8_t>>{probe}));
    EXPECT_EQ(sims[0]->model().canMessages()[0].id, 0x603u);
    EXPECT_EQ(sims[1]->model().canMessages()[0].id, 0x628u);
    EXPECT_EQ(gInterface, ifUsb);
}

// Reuses the bus fixture with a single controller of variant 1, on node 3.
class BlockProtocolScan : public ModuleScanOnBus {
protected:
    void SetUp() override { start(1, {3}); }
};

TEST_F(BlockProtocolScan, LogsInOnEachIdAndRestoresTheIdentifiers)
{
    gDownloadId = 7;
    FoundModules modules;
    CanSettingsForm form = OpenCanSettings(modules);
    // The range puts an id without a controller on each side of node 3, so the scan has to wait in
    // vain both before and after the hit.
    form.scanFrom = "2";
    form.scanTo = "4";
    std::uint16_t mask = 0;
    // Drops the intervals recorded so far, so that only the scan's own waits are measured.
    window.timer1Intervals.clear();
    RunModuleScan(form, modules, [&](const CanSettingsForm& shown) {
        if (shown.downloadIdText == "3" && !shown.progressText.empty())
            mask = gVciRxMask;
    });
    EXPECT_EQ(mask, 0xFF80);
    // Ids without a controller hold the scan up for a scan's wait each, not variant 1's 4 s.
    ASSERT_FALSE(window.timer1Intervals.empty());
    for (const std::uint32_t waitMs : window.timer1Intervals)
        EXPECT_LE(waitMs, 500u);
    EXPECT_EQ(form.downloadIds, (std::vector<int>{3}));
    EXPECT_EQ(gDownloadId, 3) << "7 was not found";
    // The scan moved the node from 7 to 3, and the identifier must follow it to 225.
    EXPECT_EQ(CanIdsOf(TestLink()).toPlc, 222 + 3) << "the identifiers are always those of the node set";
    const auto requests = sims[0]->model().requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].bytes, (std::vector<std::uint8_t>{1}));
}

TEST_F(ModuleScanOnBus, CancelEndsTheScanAfterTheCurrentId)
{
    FoundModules modules;
    CanSettingsForm form = OpenCanSettings(modules);
    form.scanFrom = "1";
    form.scanTo = "127";
    RunModuleScan(form, modules, [](const CanSettingsForm& shown) {
        // By id 5 node 3 has been probed and node 40 has not, so the result shows that what was
        // found is kept and the rest is skipped.
        if (shown.downloadIdText == "5")
            ProgramCancelRequest().request();
    });
    EXPECT_EQ(form.downloadIds, (std::vector<int>{3}));
    EXPECT_TRUE(probesTo(1).empty());
    EXPECT_EQ(gDownloadId, 3);
}

TEST_F(ModuleScanOnBus, AScanThatFindsNothingKeepsTheDownloadId)
{
    FoundModules modules;
    CanSettingsForm form = OpenCanSettings(modules);
    // Neither controller is in this range. Opening flagged node 7, which is outside it too, yet
    // the list ends empty: a scan clears more flags than those of the ids it probes.
    form.scanFrom = "10";
    form.scanTo = "12";
    RunModuleScan(form, modules, {});
    EXPECT_TRUE(form.downloadIds.empty());
    EXPECT_EQ(gDownloadId, 7);
    EXPECT_EQ(form.downloadIdText, "7");
}

TEST_F(ModuleScanOnBus, NothingIsSentWhileAnOperationRuns)
{
    FoundModules modules;
    CanSettingsForm form = OpenCanSettings(modules);
    // A node that does exist, so the silence on the bus comes from gBusy and not from a missing
    // controller.
    form.downloadIdText = "3";
    gBusy = true;
    EXPECT_FALSE(RunModuleScan(form, modules, {}));
    EXPECT_FALSE(SetPlcCanBaudrate(form));
    SetPlcDownloadId(form, {});
    EXPECT_TRUE(probesTo(0).empty());
    EXPECT_TRUE(sims[0]->model().requests().empty());
    // Calls that are turned away must not release the hold of the operation that is running.
    EXPECT_TRUE(gBusy);
}

TEST_F(ModuleScanOnBus, SetPlcSendsBitRateAndDownloadId)
{
    // The requests go to the current download id, so it has to be the node of a simulated
    // controller.
    gDownloadId = 3;
    FitCanSettingsToVariant(gProtocolVariant);
    gInterface = ifRs232;
    FoundModules modules;
    CanSettingsForm form = OpenCanSettings(modules);
    form.baudEntry = 5;
    EXPECT_TRUE(SetPlcCanBaudrate(form));
    bool sawBaud = false;
    // Looks through the whole list because other requests may surround this one. Entry 5 shows up
    // in it as 250.
    for (const auto& request : sims[0]->model().requests())
        sawBaud = sawBaud || (request.bytes == std::vector<std::uint8_t>{msSetCanBaudrate, 0, 250, 0});
    EXPECT_TRUE(sawBaud);
    EXPECT_FALSE(gBusy);

    std::vector<std::string> progress;
    const std::size_t requestsBefore = sims[0]->model().requests().size();
    // The blanks around the number must not matter.
    form.downloadIdText = " 3 ";
    SetPlcDownloadId(form, [&](const CanSettingsForm& shown) { progress.push_back(shown.progressText); });
    EXPECT_EQ(progress, (std::vector<std::string>{kSettingDownloadId, ""}));
    EXPECT_GT(sims[0]->model().requests().size(), requestsBefore);
    EXPECT_FALSE(gBusy);
    EXPECT_EQ(gInterface, ifRs232) << "sent over CAN, the selection kept";

    // Counted again because the accepted id has added requests; an equal count afterwards proves
    // that the refused one sent nothing.
    const std::size_t requestsBeforeRefusal = sims[0]->model().requests().size();
    form.downloadIdText = "200";
    SetPlcDownloadId(form, {});
    EXPECT_EQ(sims[0]->model().requests().size(), requestsBeforeRefusal) << "no node the bus cannot carry is sent";
    // The refused text gives way to the download id still in force.
    EXPECT_EQ(form.downloadIdText, std::to_string(gDownloadId));
    EXPECT_EQ(gDownloadId, 3);
}

} // namespace
} // namespace plclink::app
