// The Specials menu's diagnosis entries against the controller simulator: which window each opens,
// under its switch or inside which connection, the controller's file system checked before its
// window opens, and the statistic file that "System Statistic" writes first.
#include "FakeHandlerWindow.h"

#include "plclink/lifecycle/AppState.h"
#include "plclink/lifecycle/MainState.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/testing/DiagnosisOnSim.h"

#include <filesystem>

namespace plclink {
namespace {

namespace c = controls;
using test::Link;

// Runs menu handlers by control name through RunMainHandler and checks the traces they leave:
// calls noted in handlers.calls, message boxes in window.boxes and requests that reached the
// simulated controller. This fixture leaves start() to its tests, which need different
// configurations, while DiagnosisEntriesTest starts a variant 3 controller in SetUp. Mode switches
// such as gServiceMode are globals, set after start() and before the handler runs. Noted calls
// pile up over a test until it clears them.
class SwitchedDiagnosisEntriesTest : public test::ServicesOnSim {
protected:
    // Builds the same text that FakeHandlerWindow::showDiagnosis notes, the enum value as a
    // number; a change to either format must be made in both, or every comparison of opened
    // windows fails.
    static std::string opened(DiagnosisWindow diagnosis) { return "showDiagnosis " + std::to_string(int(diagnosis)); }
    test::FakeHandlerWindow handlers{window};
};

TEST_P(SwitchedDiagnosisEntriesTest, SerialWindowsOpenWhileTheirSwitchIsSetAndAPendingCloseFollows)
{
    start(variantConfig(2));
    RunMainHandler(c::mnuSerTerminal, handlers);
    RunMainHandler(c::mnuComDump, handlers);
    EXPECT_TRUE(handlers.calls.empty());
    gSerTerminalEnabled = true;
    gComDumpEnabled = true;
    RunMainHandler(c::mnuSerTerminal, handlers);
    RunMainHandler(c::mnuComDump, handlers);
    // With a close pending the entry still opens its window first, and closeMainWindow comes after
    // it, so this one run adds two calls.
    gClosePending = true;
    RunMainHandler(c::mnuComDump, handlers);
    // The two runs before the switches were set add nothing; the two after add one call each and
    // the last adds two, which makes four in this order.
    EXPECT_EQ(handlers.calls,
              (std::vector<std::string>{opened(DiagnosisWindow::SerTerminal), opened(DiagnosisWindow::ComDump),
                                        opened(DiagnosisWindow::ComDump), "closeMainWindow"}));
    // Opening the serial windows must not cost the controller a single request.
    EXPECT_TRUE(model().requests().empty());
}

TEST_P(SwitchedDiagnosisEntriesTest, TheFileSystemWindowOpensOnlyOnAControllerWithOne)
{
    start(variantConfig(3));
    RunMainHandler(c::mnuFileSystem, handlers);
    EXPECT_EQ(handlers.calls, std::vector<std::string>{opened(DiagnosisWindow::FileSystem)});
    // At least one request of this code must have reached the controller; how many is left open.
    EXPECT_FALSE(requestsWithCode(72).empty());
    EXPECT_TRUE(window.boxes.empty());

    auto config = variantConfig(3);
    config.fileSystem = false;
    start(config);
    // The handler window outlives the second start(), so the call noted in the first half would
    // otherwise fail the emptiness check below.
    handlers.calls.clear();
    RunMainHandler(c::mnuFileSystem, handlers);
    EXPECT_TRUE(handlers.calls.empty());
    EXPECT_EQ(window.boxes, std::vector<std::string>{"No File System available"});
}

INSTANTIATE_TEST_SUITE_P(Rs232, SwitchedDiagnosisEntriesTest, testing::Values(Link::Rs232), test::linkName);

class DiagnosisEntriesTest : public test::DiagnosisOnSim {
protected:
    void SetUp() override
    {
        start(variantConfig(3));
        writeStatistics({});
        writeLogHeader(0, 0);
    }
    // Gives the first byte of each request in order of arrival. An empty request counts as 0
    // rather than being skipped, so positions match the request list: {1}, {}, {2} gives 1, 0, 2.
    // Callers use front() and back() on the result, which needs at least one request.
    std::vector<std::uint8_t> requestCodes()
    {
        std::vector<std::uint8_t> codes;
        for (const auto& request : model().requests())
            codes.push_back(request.bytes.empty() ? 0 : request.bytes[0]);
        return codes;
    }
    static std::string opened(DiagnosisWindow diagnosis) { return "showDiagnosis " + std::to_string(int(diagnosis)); }

    test::FakeHandlerWindow handlers{window};
};

TEST_P(DiagnosisEntriesTest, SystemStatisticWritesTheMakersFileOutsideServiceMode)
{
    RunMainHandler(c::mnuSystemStatistic, handlers);
    const std::string path = AppFolderPath("STATISTIC.LG");
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(std::filesystem::exists(AppFolderPath("STATISTIC.TXT")));
    EXPECT_EQ(window.boxes, std::vector<std::string>{"File generated: " + path});
    EXPECT_TRUE(handlers.calls.empty());
    EXPECT_EQ(requestCodes().back(), 2); // the entry's logout
}

TEST_P(DiagnosisEntriesTest, SystemStatisticInServiceModeWritesTheTextAndOpensTheWindow)
{
    gServiceMode = true;
    RunMainHandler(c::mnuSystemStatistic, handlers);
    EXPECT_TRUE(std::filesystem::exists(AppFolderPath("STATISTIC.TXT")));
    EXPECT_EQ(handlers.calls, std::vector<std::string>{opened(DiagnosisWindow::SystemStatistic)});
    EXPECT_TRUE(window.boxes.empty());
}

// A controller that refuses the reading (no password was given) delivers nothing: the file that was
// still written is neither reported nor shown, and the refusal is told.
TEST_P(DiagnosisEntriesTest, SystemStatisticTellsTheRefusalAndShowsNothingWhenTheControllerGaveNothing)
{
    auto config = variantConfig(3);
    config.password = "SECRET";
    // Both modes must behave alike here, although with a readable controller one opens a window
    // and the other reports a file. The calls are not cleared between passes, since they must stay
    // empty throughout.
    for (const bool serviceMode : {true, false}) {
        SCOPED_TRACE(serviceMode);
        start(config);
        gServiceMode = serviceMode;
        window.boxes.clear();
        RunMainHandler(c::mnuSystemStatistic, handlers);
        EXPECT_TRUE(handlers.calls.empty());
        // Searches for the wording without a path, so a report of either statistic file would be
        // caught. Other boxes may appear beside the refusal.
        for (const std::string& box : window.boxes)
            EXPECT_EQ(box.find("File generated: "), std::string::npos) << box;
        EXPECT_NE(std::ranges::find(window.boxes, "Statistic read failed: wrong password"), window.boxes.end());
    }
}

TEST_P(DiagnosisEntriesTest, WithoutAControllerNothingOpensAndNothingIsWritten)
{
    m_sim->stop();
    // Service mode is the one in which System Statistic writes STATISTIC.TXT and opens a window,
    // so both effects would show if the failed connection did not stop them.
    gServiceMode = true;
    for (const char* entry : {c::mnuSystemStatistic, c::mnuSystemData}) {
        window.boxes.clear();
        RunMainHandler(entry, handlers);
        EXPECT_TRUE(handlers.calls.empty()) << entry;
        // Must be an ASSERT: the next line calls front(), which is undefined on an empty vector.
        ASSERT_EQ(window.boxes.size(), 1U) << entry << ": told once";
        EXPECT_TRUE(window.boxes.front().starts_with("Com Port Error: ")) << window.boxes.front();
    }
    EXPECT_FALSE(std::filesystem::exists(AppFolderPath("STATISTIC.TXT")));
}

TEST_P(DiagnosisEntriesTest, EachEntryOpensItsWindow)
{
    // System Data has to stay last: each pass clears the requests, so the login and logout checks
    // after the loop see only those of the final entry.
    const std::pair<const char*, DiagnosisWindow> entries[] = {{c::mnuDump, DiagnosisWindow::Memory},
                                                               {c::mnuPLCInfo, DiagnosisWindow::PlcInformation},
                                                               {c::mnuSystemData, DiagnosisWindow::SystemData}};
    for (const auto& [entry, diagnosis] : entries) {
        handlers.calls.clear();
        model().clearRequests();
        RunMainHandler(entry, handlers);
        EXPECT_EQ(handlers.calls, std::vector<std::string>{opened(diagnosis)}) << entry;
    }
    EXPECT_TRUE(gMemoryMapValid);         // the memory entry read the map before its window
    EXPECT_EQ(requestCodes().front(), 1); // System Data: login, then the window, then logout
    EXPECT_EQ(requestCodes().back(), 2);
}

INSTANTIATE_TEST_SUITE_P(Links, DiagnosisEntriesTest, testing::Values(Link::Rs232), test::linkName);

} // namespace
} // namespace plclink
