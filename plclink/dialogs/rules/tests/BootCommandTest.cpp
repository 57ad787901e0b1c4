#include "plclink/dialogs/rules/BootCommand.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/serial/SerialLink.h"
#include "plclink/testing/FakeMainWindow.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/Rs232Interface.h"
#include "plclink/testing/TestSerialPorts.h"
#include "testsupport/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace plclink {
namespace {

class BootCommand : public test::FreshStateTest {
protected:
    void SetUp() override
    {
        platform::setComPortPath(test::kRs232Port, line.slavePath());
        ports.MSComm1().setCommPort(test::kRs232Port);
        ports.MSComm1().setSettings("57600,N,8,1");
        gInterface = ifRs232;
    }
    void TearDown() override { test::closeRs232Interface(); }

    // Everything the controller's side has received once the port is closed.
    std::string received() const
    {
        const auto bytes = line.readAvailable();
        return {bytes.begin(), bytes.end()};
    }
    // How often the text is the command repeated without a line end; -1 when it is not.
    static int repetitions(const std::string& text, const std::string& cmd)
    {
        if (text.size() % cmd.size() != 0)
            return -1;
        for (std::size_t at = 0; at < text.size(); at += cmd.size())
            if (text.compare(at, cmd.size(), cmd) != 0)
                return -1;
        return static_cast<int>(text.size() / cmd.size());
    }

    test::TestSerialPorts ports;
    test::FakeMainWindow window;
    testsupport::PseudoTerminal line;
    // Runs `event` that long after the dialog is shown.
    void afterShown(std::uint32_t ms, std::function<void()> event) { m_afterShown = {ms, std::move(event)}; }

    int dialogsShown = 0;
    std::function<void()> showDialog = [this] {
        ++dialogsShown;
        ProgramCancelRequest().clear();
        if (m_afterShown.second)
            window.at(window.manualClock.nowMs() + m_afterShown.first, m_afterShown.second);
    };

private:
    std::pair<std::uint32_t, std::function<void()>> m_afterShown;
};

TEST_F(BootCommand, RepeatsEvery25MsUntilCancelled)
{
    ProgramCancelRequest().request(); // the dialog's load clears it
    afterShown(4 * kBootCommandPauseMs + 5, [] { ProgramCancelRequest().request(); });
    WorkBootCmd("stp", showDialog);
    EXPECT_EQ(dialogsShown, 1);
    // Each round is the 25 ms pause and the event processing (which moves the driven clock on).
    const std::string sent = received();
    EXPECT_GE(repetitions(sent, "stp"), 2) << sent;
    EXPECT_LE(repetitions(sent, "stp"), 4) << sent;
    EXPECT_FALSE(gRs232PortOpen);
    EXPECT_EQ(window.statusText, "");
}

TEST_F(BootCommand, StopsWhenThePortCloses)
{
    // The repetition used to go on writing to a port that had been closed under it.
    afterShown(2 * kBootCommandPauseMs + 5, [] { CloseRs232Port(ProgramSerialPorts()); });
    WorkBootCmd("clr", showDialog);
    const std::string sent = received();
    EXPECT_GE(repetitions(sent, "clr"), 1) << sent;
    EXPECT_LE(repetitions(sent, "clr"), 2) << sent;
    EXPECT_FALSE(ProgramCancelRequest().requested());
}

TEST_F(BootCommand, OtherInterfacesOnlyWarn)
{
    for (const LinkInterface interface : {ifUsb, ifCan}) {
        gInterface = interface;
        WorkBootCmd("run", showDialog);
    }
    EXPECT_EQ(dialogsShown, 0);
    ASSERT_EQ(window.boxes.size(), 2u);
    EXPECT_EQ(window.boxes[1].text, "Please switch to RS232");
    EXPECT_EQ(received(), "");

    // A port that cannot be opened: nothing shown, nothing sent.
    gInterface = ifRs232;
    platform::setComPortPath(test::kRs232Port, "/nonexistent/plclink-tty");
    WorkBootCmd("run", showDialog);
    EXPECT_EQ(dialogsShown, 0);
}

} // namespace
} // namespace plclink
