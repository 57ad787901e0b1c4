// Sessions with the controller simulator over a pseudo-terminal, in real time: the simulator
// answers only at its own bit rate and paces its bytes to it.
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/RealTimeWindow.h"
#include "plclink/testing/TestSerialPorts.h"

#include "platform/comm/CommControl.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/testing/TestLink.h"
#include "sim/controller/ControllerSim.h"

#include <gtest/gtest.h>

#include <memory>

namespace plclink {
namespace {

using Bytes = std::vector<std::uint8_t>;
using sim::controller::ControllerConfig;
using sim::controller::ControllerSim;

// Each test calls start() to pair one simulator with the PC's port, then drives the link code and
// checks both ends: the globals and answers on the PC side, and what the simulator's model
// recorded on the other.
class SimSerialTest : public test::FreshStateTest {
protected:
    static constexpr int kRs232Port = 3;

    // Runs before the members are destroyed, so the interfaces close while the ports and the
    // simulator still exist. The port paths are set through the platform layer and not held by the
    // fixture, so they are cleared here or they would outlast the test.
    void TearDown() override
    {
        CloseAllInterfaces(TestLink());
        platform::clearComPortPaths();
    }

    // A controller of the variant at the rate, and the PC's RS232 port on its line at pcRate.
    void start(int simVariant, std::uint32_t simRate, int pcVariant, const std::string& pcRate,
               const std::function<void(ControllerConfig&)>& adjust = {})
    {
        // The reset comes first because it would wipe the interface, variant and ready flag set
        // below. Tests that loop over cases call start() again and begin each time from the same
        // state.
        ResetGlobalState();
        ControllerConfig config;
        config.variant = simVariant;
        config.baud = simRate;
        // The hook runs after the variant and rate are filled in, so it can override them, and
        // before the simulator is built from the config. An empty std::function throws when
        // called, hence the test.
        if (adjust)
            adjust(config);
        sim = std::make_unique<ControllerSim>(config);
        ASSERT_TRUE(sim->startSerial());
        // From here on, opening port 3 reaches the simulator's pseudo-terminal and not a device of
        // the machine.
        platform::setComPortPath(kRs232Port, sim->slavePath());
        ports.MSComm1().setCommPort(kRs232Port);
        ASSERT_TRUE(ports.MSComm1().setSettings(pcRate + ",n,8,1"));
        gInterface = ifRs232;
        gProtocolVariant = static_cast<ProtocolVariant>(pcVariant);
        gInterfaceReady = true; // as the start-up leaves it
    }

    // What arrived at the controller as requests, in the model's order, as plain byte strings that
    // compare with a literal list in one step.
    std::vector<Bytes> requestsSeen() const
    {
        std::vector<Bytes> seen;
        for (const auto& r : sim->model().requests())
            seen.push_back(r.bytes);
        return seen;
    }

    test::TestSerialPorts ports;
    test::RealTimeWindow window;
    std::unique_ptr<ControllerSim> sim;
};

TEST_F(SimSerialTest, SessionInEachVariant)
{
    struct Case {
        const char* name;
        int simVariant;
        int pcVariant;
        std::size_t loginLength;
        // Equals simVariant in every case: whatever variant the PC starts with, it must end on the
        // controller's.
        int variantAfter;
    };
    const Case cases[] = {
        {"variant 1", 1, 1, 15, 1},
        {"variant 2", 2, 2, 154, 2},
        {"variant 3", 3, 3, 154, 3},
        {"variant 3 found from variant 2", 3, 2, 154, 3},
        {"variant 2 found from variant 3", 2, 3, 154, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start(c.simVariant, 57600, c.pcVariant, "57600");
        ByteArray login;
        EXPECT_TRUE(ConnectToController(TestLink(), login));
        EXPECT_EQ(login.size(), c.loginLength);
        EXPECT_EQ(gProtocolVariant, c.variantAfter);
        ByteArray logout;
        EXPECT_TRUE(LogoutFromController(TestLink(), logout));
        EXPECT_EQ(logout, (Bytes{0x00, 0x00}));
        // One login (1) and one logout (2), also where the PC began with the wrong variant: tries
        // in that variant must not count as requests.
        EXPECT_EQ(requestsSeen(), (std::vector<Bytes>{{0x01}, {0x02}}));
        EXPECT_EQ(sim->model().counters().finalAcksReceived, 2u) << "each request closed by the final acknowledge";
        // The port closes before its simulator goes; the next case maps the same port number to a
        // new pseudo-terminal.
        CloseAllInterfaces(TestLink());
        sim.reset();
    }
}

TEST_F(SimSerialTest, RateScanFindsTheControllerAndKeepsItsRate)
{
    start(2, 115200, 2, "57600");
    ByteArray login;
    EXPECT_TRUE(ConnectToController(TestLink(), login));
    EXPECT_EQ(GetSerialBaudRate(ProgramSerialPorts()), "115200");
    EXPECT_EQ(requestsSeen(), (std::vector<Bytes>{{0x01}})) << "the tries at 57600 never reached it";
    // Garbled bytes show that the tries at 57600 did reach the line and were only unreadable
    // there, which is why a single login was counted.
    EXPECT_GT(sim->model().counters().garbledBytes, 0u);
}

TEST_F(SimSerialTest, ResponseInManyBlocksEqualsTheOneBlockAnswer)
{
    ByteArray whole;
    for (const std::size_t blockSize : {std::size_t{1024}, std::size_t{40}}) {
        SCOPED_TRACE(blockSize);
        start(2, 115200, 2, "115200", [&](ControllerConfig& c) { c.responseBlockSize = blockSize; });
        ByteArray login;
        ASSERT_TRUE(LoginToController(TestLink(), login, false, false));
        // The first pass, with blocks of 1024, sets the reference and so compares equal to itself;
        // the pass with blocks of 40 is the real check. A login answer of 154 bytes, as
        // SessionInEachVariant expects in variant 2, needs at least four such blocks.
        if (whole.empty())
            whole = login;
        EXPECT_EQ(login, whole);
        CloseAllInterfaces(TestLink());
        sim.reset();
    }
}

TEST_F(SimSerialTest, WrongAcknowledgeFailsTheRequest)
{
    for (const int variant : {1, 2}) {
        SCOPED_TRACE(variant);
        start(variant, 57600, variant, "57600");
        // Read, changed and written back, so the other fault settings keep their values.
        auto faults = sim->model().faults();
        faults.wrongAckBlocks = 1;
        sim->model().setFaults(faults);
        EXPECT_FALSE(SendServiceRequest(TestLink(), Bytes{0x01}));
        CloseAllInterfaces(TestLink());
        sim.reset();
    }
}

// A port that does not open is told once an operation: the requests after the failed login (the
// logout, a reset) send nothing and try the port no more; the next login tries it again.
TEST_F(SimSerialTest, APortThatDoesNotOpenIsToldOnceUntilTheNextLogin)
{
    start(2, 57600, 2, "57600");
    // Replaces the path that start() set, while the simulator keeps running; an empty request list
    // below then means that nothing was sent to it.
    platform::setComPortPath(kRs232Port, "/nonexistent/tty");
    // The device path stands once in the text: showComPortError() writes it, and openFailure()
    // cuts it from the front of the system's reason.
    const std::vector<std::string> told{"Com Port Error: /nonexistent/tty: No such file or directory"};
    ByteArray response;
    EXPECT_FALSE(ConnectToController(TestLink(), response)) << "not ready: no retries";
    EXPECT_FALSE(gInterfaceReady);
    EXPECT_EQ(window.boxes, told);
    EXPECT_FALSE(SendServiceRequest(TestLink(), Bytes{19}));
    EXPECT_FALSE(LogoutFromController(TestLink(), response));
    EXPECT_EQ(window.boxes, told);
    EXPECT_TRUE(requestsSeen().empty());

    // Emptied so that the next comparison counts only the message of the new login.
    window.boxes.clear();
    EXPECT_FALSE(LoginToController(TestLink(), response, false, false));
    EXPECT_EQ(window.boxes, told);

    platform::setComPortPath(kRs232Port, sim->slavePath());
    window.boxes.clear();
    EXPECT_TRUE(LoginToController(TestLink(), response, false, false)) << "the port that opens again is used";
    EXPECT_TRUE(gInterfaceReady);
    EXPECT_TRUE(window.boxes.empty());
}

} // namespace
} // namespace plclink
