// The Download button's paths against the controller simulator: the question answered No, a command
// file, and a runtime system that goes through the bootloader; the Upload button's Save dialog.
#include "FakeHandlerWindow.h"

#include "plclink/image/files/H86Writer.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/ServiceMessages.h"
#include "plclink/testing/ServicesOnSim.h"
#include "testsupport/TempDir.h"

#include <algorithm>

namespace plclink {
namespace {

using test::Link;
using test::randomBytes;
namespace c = controls;

class DownloadButtonTest : public test::ServicesOnSim {
protected:
    // The files written here carry no CRC words, so the downloads go without CRC checks.
    void SetUp() override
    {
        start(variantConfig(2));
        gWithCrc = false;
    }

    bool statusShown(const std::string& prefix) const
    {
        return std::ranges::any_of(window.statusTexts, [&](const std::string& t) { return t.starts_with(prefix); });
    }
    bool called(const std::string& call) const
    {
        return std::ranges::find(handlers.calls, call) != handlers.calls.end();
    }

    test::FakeHandlerWindow handlers{window};
    testsupport::TempDir m_dir{"plclink_download_button"};
};

TEST_P(DownloadButtonTest, AskBeforeDownloadAnsweredNoLoadsAndSendsNothing)
{
    gAskBeforeDownload = true;
    window.boxAnswer = mbNo;
    handlers.chosen = m_dir.write("APP.H86", H86FileText(randomBytes(40, 1), 0x30000, 32, ""));
    RunMainHandler(c::Download, handlers);
    EXPECT_EQ(window.boxes, std::vector<std::string>{*handlers.chosen});
    EXPECT_FALSE(statusShown("Reading File"));
    EXPECT_TRUE(model().requests().empty());
    EXPECT_EQ(handlers.calls.size(), 1u) << "only the file dialog";
}

TEST_P(DownloadButtonTest, ACommandFileRunsItsLinesInstead)
{
    handlers.chosen = m_dir.write("job.txt", "/RUN\r\n");
    RunMainHandler(c::Download, handlers);
    EXPECT_EQ(handlers.calls.back(), "runCommandFile " + *handlers.chosen);
    EXPECT_TRUE(model().requests().empty());
}

// The controller goes to its bootloader, the connection is opened again and the runtime system is
// programmed; the focus then rests on Run. Over RS232.
using RuntimeDownloadButtonTest = DownloadButtonTest;

TEST_P(RuntimeDownloadButtonTest, ARuntimeSystemGoesThroughTheBootloader)
{
    const sim::controller::AreaRange runtime = model().memoryLayout().runtimeSystem;
    const ByteArray bytes = randomBytes(96, 7);
    handlers.chosen = m_dir.write("RTS.H86", H86FileText(bytes, runtime.base, 32, ""));
    RunMainHandler(c::Download, handlers);
    EXPECT_EQ(requestsWithCode(msToBootloader).size(), 1u);
    EXPECT_EQ(simMemory(sim::controller::AreaCode::RuntimeSystem, runtime.base, bytes.size()), bytes);
    EXPECT_TRUE(called("focusRun"));
    EXPECT_FALSE(gBusy);
}

using UploadButtonTest = DownloadButtonTest;

TEST_P(UploadButtonTest, TheSaveDialogProposesAnH86File)
{
    RunMainHandler(c::Upload, handlers);
    EXPECT_EQ(handlers.calls, std::vector<std::string>{"save H86 Files (*.H86)|*.H86|Binary Files (*.BIN)|*.BIN"});
    EXPECT_EQ(handlers.extensions, std::vector<std::string>{"H86"});
    EXPECT_TRUE(window.boxes.empty()) << "cancelled: no message";
}

INSTANTIATE_TEST_SUITE_P(Rs232, UploadButtonTest, testing::Values(Link::Rs232), test::linkName);

// The stream carries no address: a runtime system that does not begin at its base would go out
// from the base, its first bytes zeros and its end cut. It is refused before the bootloader is called.
TEST_P(RuntimeDownloadButtonTest, ARuntimeSystemAboveItsBaseIsRefusedBeforeTheControllerHearsOfIt)
{
    const sim::controller::AreaRange runtime = model().memoryLayout().runtimeSystem;
    const ByteArray before = simMemory(sim::controller::AreaCode::RuntimeSystem, runtime.base, 0x140);
    const ByteArray bytes = randomBytes(64, 3);
    handlers.chosen = m_dir.write("RTS.H86", H86FileText(bytes, runtime.base + 0x100, 32, ""));
    RunMainHandler(c::Download, handlers);
    EXPECT_EQ(window.boxes, std::vector<std::string>{"File invalid!\r\n\r\nThe file may be corrupt or\r\n"
                                                     "the 'File Options' or 'Memory settings' are wrong."});
    EXPECT_TRUE(requestsWithCode(msToBootloader).empty());
    EXPECT_EQ(simMemory(sim::controller::AreaCode::RuntimeSystem, runtime.base, 0x140), before);
    EXPECT_FALSE(gBusy);
}

INSTANTIATE_TEST_SUITE_P(Links, DownloadButtonTest, testing::Values(Link::Rs232, Link::Can), test::linkName);
INSTANTIATE_TEST_SUITE_P(Rs232, RuntimeDownloadButtonTest, testing::Values(Link::Rs232), test::linkName);

} // namespace
} // namespace plclink
