// Run, stop, reset, identity and the launches against the controller simulator, on each link.
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/Variant1Driver.h"
#include "plclink/link/services/ServiceMessages.h"
#include "plclink/operations/Operations.h"
#include "plclink/testing/ServicesOnSim.h"
#include "plclink/testing/TestLink.h"

#include <algorithm>
#include <functional>
#include <string>

namespace plclink {
namespace {

using test::Link;

// Runs the operations against a simulated controller and compares what they leave behind: the
// requests the model recorded, the texts of the window's boxes, and the busy flag and pointer. A
// case calls start() with a variant's configuration, then makes the model shorten, refuse or drop
// answers, and then calls the operation. The order matters, because the checks read records that
// build up until they are cleared. Where one case runs several operations, it clears the boxes or
// requests in between or allows for the earlier ones. The suite is instantiated for RS232 and CAN,
// so an expectation that differs by link has to ask GetParam().
constexpr std::uint32_t kAckPauseMs = 200;

class ControllerOperationsTest : public test::ServicesOnSim {
protected:
    std::size_t requestCount(std::uint8_t code) { return requestsWithCode(code).size(); }
    // Counts the recorded timer 1 intervals that are exactly 200 ms. Other intervals do not
    // disturb the count, but another 200 ms wait on that timer would be counted as a pause too.
    std::size_t pauses() const
    {
        return static_cast<std::size_t>(std::ranges::count(window.timer1Intervals, kAckPauseMs));
    }
};

TEST_P(ControllerOperationsTest, RunRetriesTheStatusFiveTimesAndShowsOneBox)
{
    start(variantConfig(2));
    // The last argument is how many answers are spoiled. Five bad status answers followed by a
    // good one make the six reads expected below, and the operation still succeeds.
    model().setResponseLength(ssReadPlcStatus, 2, 5);
    EXPECT_TRUE(DoRun(TestLink()));
    EXPECT_EQ(requestCount(ssStart), 1u);
    EXPECT_EQ(requestCount(ssReadPlcStatus), 6u);
    ASSERT_EQ(window.boxes.size(), 1u);
    // The box is checked at both ends: the identity with its line end somewhere in the text, and
    // the status after a blank line as the very last part. The identity kept in gUserIdentity has
    // no line end.
    EXPECT_NE(window.boxes[0].find("SimApplication V1.0\r\n"), std::string::npos) << window.boxes[0];
    EXPECT_TRUE(window.boxes[0].ends_with("\r\n\r\nStatus: No Application")) << window.boxes[0];
    EXPECT_EQ(gUserIdentity, "SimApplication V1.0");
    EXPECT_FALSE(gBusy);
    EXPECT_FALSE(window.busyPointer);
}

// An operation run inside another one's (a handler's download inside the handler's load) leaves the
// busy state to the outer one: a command that comes after it, while the outer one runs, returns at once.
TEST_P(ControllerOperationsTest, AnOperationInsideAnotherLeavesItBusy)
{
    start(variantConfig(2));
    bool secondRan = false;
    // DoStop is an operation of its own, so its end is the moment at which the outer busy state
    // could be lost. The RunOperation after it must return false without calling its body, which
    // secondRan proves. Once the outer one has returned, gBusy must be false again.
    EXPECT_TRUE(RunOperation([&](LinkContext& link) {
        EXPECT_TRUE(DoStop(link));
        EXPECT_TRUE(gBusy) << "the outer operation still runs";
        EXPECT_FALSE(RunOperation([&](LinkContext&) { secondRan = true; }));
    }));
    EXPECT_FALSE(secondRan);
    EXPECT_EQ(requestCount(ssStop), 1u);
    EXPECT_FALSE(gBusy);
}

TEST_P(ControllerOperationsTest, RunGivesUpAfterSixFailedStatusReads)
{
    start(variantConfig(2));
    // One spoiled answer more than in the case above uses up all six reads, so there is no seventh
    // request and the operation fails.
    model().setResponseLength(ssReadPlcStatus, 2, 6);
    EXPECT_FALSE(DoRun(TestLink()));
    EXPECT_EQ(requestCount(ssReadPlcStatus), 6u);
    EXPECT_EQ(window.boxes, std::vector<std::string>{"Communication Error"});
}

// A controller that does not answer Start or Stop: Stop still reports what the status says, Run fails.
TEST_P(ControllerOperationsTest, StopShowsTheStatusWhenUnansweredAndRunDoesNot)
{
    start(variantConfig(2));
    model().setUnanswered(ssStop, true);
    // Success here rests on the status read that follows the unanswered Stop. A Stop that is
    // answered with a refusal fails instead, as the next test shows.
    EXPECT_TRUE(DoStop(TestLink()));
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_TRUE(window.boxes[0].ends_with("\r\n\r\nStatus: No Application")) << window.boxes[0];

    // The comparison below is with the whole list of boxes, so the box from DoStop has to go
    // first. The requests are cleared for the same reason: DoStop has already read the status, and
    // the zero expected at the end is about DoRun alone.
    window.boxes.clear();
    model().setUnanswered(ssStart, true);
    model().clearRequests();
    EXPECT_FALSE(DoRun(TestLink()));
    EXPECT_EQ(window.boxes, std::vector<std::string>{"Communication Error"});
    // No status read at all shows that Run stops at the unanswered Start.
    EXPECT_EQ(requestCount(ssReadPlcStatus), 0u);
}

// A controller that answers Start, Stop or Reset with another status than 0 did not do it: the
// operation fails with its warning, which names a refused password.
TEST_P(ControllerOperationsTest, ARefusedStartStopOrResetFailsWithItsWarning)
{
    struct Case {
        const char* name;
        std::uint8_t code;
        std::function<bool()> operation;
        bool showsStatus; // succeeding, it shows identity and status
    };
    // The three resets share one service code and differ in the argument 0, 1 or 2, so a refusal
    // set for ssReset hits each of them.
    const Case cases[] = {
        {"Run", ssStart, [] { return DoRun(TestLink()); }, true},
        {"Stop", ssStop, [] { return DoStop(TestLink()); }, true},
        {"Reset warm", ssReset, [] { return DoReset(TestLink(), 0); }, false},
        {"Reset cold", ssReset, [] { return DoReset(TestLink(), 1); }, false},
        {"Reset hard", ssReset, [] { return DoReset(TestLink(), 2); }, false},
    };
    for (const Case& c : cases) {
        // Status 0 is the accepted case, for which no refusal is set. 112 must give the password
        // warning, and 50 stands for the other refusals, which give the general one.
        for (const int status : {0, 50, 112}) {
            SCOPED_TRACE(std::string(c.name) + ", status " + std::to_string(status));
            start(variantConfig(2));
            window.boxes.clear();
            model().loadApplication(test::randomBytes(64, 4));
            // Stop needs a running program, or a refused Stop could not be told from one that was
            // carried out.
            if (c.code == ssStop)
                model().setRunning(true);
            if (status != 0)
                model().setRefusal(c.code, static_cast<std::uint16_t>(status));
            EXPECT_EQ(c.operation(), status == 0);
            if (status == 0) {
                EXPECT_EQ(window.boxes.size(), c.showsStatus ? 1u : 0u);
            } else {
                EXPECT_EQ(window.boxes,
                          std::vector<std::string>{status == 112 ? "Wrong password" : "Communication Error"});
                // A refusal must leave the state from before the call: still running for Stop,
                // which was set running above, and not running for Run and the resets.
                EXPECT_EQ(model().isRunning(), c.code == ssStop) << "the controller did not do it";
            }
            // One request even when refused: a refusal is not retried, unlike a spoiled status
            // answer.
            EXPECT_EQ(requestCount(c.code), 1u);
            EXPECT_FALSE(gBusy);
            EXPECT_FALSE(window.busyPointer);
        }
    }
}

// The final acknowledge of the Start request leaves late only in variant 1 over CAN.
TEST_P(ControllerOperationsTest, RunPausesBeforeTheFinalAcknowledgeOnlyInVariant1OverCan)
{
    for (const int variant : {1, 2, 3}) {
        SCOPED_TRACE(variant);
        start(variantConfig(variant));
        // Drops the intervals recorded while starting, so that the count covers DoRun alone.
        window.timer1Intervals.clear();
        EXPECT_TRUE(DoRun(TestLink()));
        // Of the six combinations of variant and link, variant 1 over CAN expects one pause and
        // the other five expect none.
        const bool paused = variant == 1 && GetParam() == Link::Can;
        EXPECT_EQ(pauses(), paused ? 1u : 0u);
    }
}

// A reset is quiet when done; one that no answer confirms fails with the link's warning.
TEST_P(ControllerOperationsTest, ResetWarnsOnlyWhenItFailed)
{
    start(variantConfig(2));
    EXPECT_TRUE(DoReset(TestLink(), 1));
    EXPECT_EQ(requestCount(ssReset), 1u);
    // The request is the service code followed by one byte with the kind of reset, here the 1
    // passed to DoReset.
    EXPECT_EQ(requestsWithCode(ssReset)[0], (ByteArray{ssReset, 1}));
    EXPECT_TRUE(window.boxes.empty());
    // The successful reset left no box, so the list needs no clearing and must hold just the one
    // warning afterwards.
    model().setUnanswered(ssReset, true);
    EXPECT_FALSE(DoReset(TestLink(), 0));
    EXPECT_EQ(window.boxes, std::vector<std::string>{"Communication Error"});
    EXPECT_FALSE(gBusy);
}

// The launches: a switch the controller refuses leaves it where it was and fails with the warning that
// names a refused password.
TEST_P(ControllerOperationsTest, ARefusedLaunchFailsWithItsWarning)
{
    using sim::controller::ControllerMode;
    struct Case {
        const char* name;
        MakerService service;
        std::function<bool()> operation;
        ControllerMode launched;
    };
    const Case cases[] = {
        {"Goto Bootloader", msToBootloader, [] { return DoGotoBootloader(TestLink()); }, ControllerMode::Bootloader},
        {"Goto Bootstrap Loader", msToBootstraploader, [] { return DoGotoBootstrapLoader(TestLink()); },
         ControllerMode::BootstrapLoader},
        {"Goto Runtime System", msToRuntimeSystem, [] { return DoGotoRuntimeSystem(TestLink()); },
         ControllerMode::RuntimeSystem},
    };
    for (const Case& c : cases) {
        for (const int status : {0, 50, 112}) {
            SCOPED_TRACE(std::string(c.name) + ", status " + std::to_string(status));
            sim::controller::ControllerConfig config = variantConfig(2);
            config.bootstrapSilenceMs = 50;
            start(config);
            window.boxes.clear();
            // The run-time system is launched from the bootloader.
            if (c.service == msToRuntimeSystem) {
                // This launch comes before the refusal is set and the requests are cleared, so it
                // can neither be refused nor be counted. Its boxes are not cleared, so it must be
                // quiet as well.
                ASSERT_TRUE(DoGotoBootloader(TestLink()));
                ASSERT_EQ(model().mode(), ControllerMode::Bootloader);
            }
            // Read after the preparation: for the run-time system this is the bootloader, for the
            // other two the mode that start() left.
            const ControllerMode before = model().mode();
            const auto code = static_cast<std::uint8_t>(c.service);
            if (status != 0)
                model().setRefusal(code, static_cast<std::uint16_t>(status));
            model().clearRequests();
            EXPECT_EQ(c.operation(), status == 0);
            if (status == 0) {
                EXPECT_TRUE(window.boxes.empty());
                EXPECT_EQ(model().mode(), c.launched);
            } else {
                EXPECT_EQ(window.boxes,
                          std::vector<std::string>{status == 112 ? "Wrong password" : "Communication Error"});
                EXPECT_EQ(model().mode(), before) << "the controller did not switch";
            }
            EXPECT_EQ(requestCount(code), 1u);
            EXPECT_FALSE(gBusy);
            EXPECT_FALSE(window.busyPointer);
        }
    }
}

TEST_P(ControllerOperationsTest, IdentityShowsItsBoxAlsoDuringAnActionCommand)
{
    start(variantConfig(3));
    gActionCommand = true;
    EXPECT_TRUE(DoIdentity(TestLink()));
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_NE(window.boxes[0].find("SimApplication V1.0"), std::string::npos) << window.boxes[0];
    EXPECT_EQ(gUserIdentity, "SimApplication V1.0");
}

TEST_P(ControllerOperationsTest, GotoBootloaderLeavesItsStatusAndTheNormalPointer)
{
    start(variantConfig(2));
    EXPECT_TRUE(DoGotoBootloader(TestLink()));
    // The last status text written must still be this one after the launch has succeeded.
    EXPECT_EQ(window.statusTexts.back(), "Waiting for Bootloader");
    EXPECT_FALSE(window.busyPointer);
    EXPECT_TRUE(window.boxes.empty());
}

TEST_P(ControllerOperationsTest, AFailedGotoBootloaderWarnsAndRestoresThePointer)
{
    start(variantConfig(2));
    sim::controller::Faults silent;
    silent.silent = true;
    model().setFaults(silent);
    // The failing path must clean up like the successful one, with the pointer normal and gBusy
    // false, and add exactly one warning.
    EXPECT_FALSE(DoGotoBootloader(TestLink()));
    EXPECT_FALSE(window.busyPointer);
    EXPECT_EQ(window.boxes, std::vector<std::string>{"Communication Error"});
    EXPECT_FALSE(gBusy);
}

// Each test is run once per value listed here, and linkName supplies the instance's name. For
// another link, the pause expectation that compares with Link::Can has to be looked at again.
INSTANTIATE_TEST_SUITE_P(Links, ControllerOperationsTest, testing::Values(Link::Rs232, Link::Can), test::linkName);

} // namespace
} // namespace plclink
