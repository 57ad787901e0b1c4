// The menu entries of the serial windows and the file-system window: their switches, and the
// controller's file system checked before its window opens.
#include "FakeHandlerWindow.h"

#include "plclink/app/lifecycle/MainState.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/testing/ServicesOnSim.h"

namespace plclink {
namespace {

using testing::Link;
namespace c = controls;

// The handlers object collects the names of the window calls in order, across repeated start()
// calls within one test.
class DiagnosisEntriesTest : public testing::ServicesOnSim {
protected:
    testing::FakeHandlerWindow handlers;
};

TEST_P(DiagnosisEntriesTest, SerialWindowsOpenWhileTheirSwitchIsSetAndAPendingCloseFollows)
{
    start(variantConfig(2));
    RunMainHandler(c::mnuSerTerminal, handlers);
    RunMainHandler(c::mnuComDump, handlers);
    EXPECT_TRUE(handlers.calls.empty());
    // The same two entries were silent above, so the calls recorded from here on come from the
    // switches.
    gSerTerminalEnabled = true;
    gComDumpEnabled = true;
    RunMainHandler(c::mnuSerTerminal, handlers);
    RunMainHandler(c::mnuComDump, handlers);
    // Set only before the last entry, so closeMainWindow is expected once, after that entry's own
    // showComDump.
    gClosePending = true;
    RunMainHandler(c::mnuComDump, handlers);
    EXPECT_EQ(handlers.calls, (std::vector<std::string>{"showSerTerminal", "showComDump", "showComDump", "closeMainWindow"}));
    EXPECT_TRUE(model().requests().empty());
}

TEST_P(DiagnosisEntriesTest, TheFileSystemWindowOpensOnlyOnAControllerWithOne)
{
    start(variantConfig(3));
    RunMainHandler(c::mnuFileSystem, handlers);
    EXPECT_EQ(handlers.calls, std::vector<std::string>{"showFileSystem"});
    // The handler has to ask the controller, so a request must show up besides the opened window.
    EXPECT_FALSE(requestsWithCode(72).empty());
    EXPECT_TRUE(window.boxes.empty());

    // The same variant with only fileSystem turned off, so that flag alone accounts for the
    // different outcome.
    auto config = variantConfig(3);
    config.fileSystem = false;
    start(config);
    // Without this the showFileSystem call of the first half would still be in the list.
    handlers.calls.clear();
    RunMainHandler(c::mnuFileSystem, handlers);
    EXPECT_TRUE(handlers.calls.empty());
    EXPECT_EQ(window.boxes, std::vector<std::string>{"No File System available"});
}

INSTANTIATE_TEST_SUITE_P(Rs232, DiagnosisEntriesTest, ::testing::Values(Link::Rs232), testing::linkName);

} // namespace
} // namespace plclink
