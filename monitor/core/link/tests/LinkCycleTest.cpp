/*
 * Drives the close, connect and check steps of a LinkCycle against a scripted socket and a manual
 * clock, so no test waits for real time or a network. The socket notes each opening and each block
 * sent with the clock's time, while the test decides whether connecting succeeds and whether the
 * link is up. Some tests call tick() themselves to look at single steps; others let
 * DrivenRequestTimer run the ticks up to a given time and compare the times noted. The close tick
 * falls at 500 ms, the connect tick at 1500 and the first check at 2500.
 */
#include "monitor/core/link/LinkCycle.h"
#include "monitor/testing/LinkFakes.h"

#include <gtest/gtest.h>

namespace monitor {
namespace {

using test::controlRecord;
using test::DrivenRequestTimer;
using test::RecordingModel;

// A socket whose connection comes up when the test says so.
class ScriptedSocket final : public LinkSocket {
public:
    explicit ScriptedSocket(const platform::Clock& clock) : m_clock(clock) {}
    void open() override
    {
        opened.push_back(m_clock.nowMs());
        active = true;
        // reachable is read only here: changing it later leaves an open connection as it is until
        // the test sets connected itself.
        connected = reachable;
    }
    void close() override
    {
        active = false;
        connected = false;
    }
    // Both flags are needed, so a test that sets connected on a closed socket still has no link.
    bool isConnected() const override { return active && connected; }
    void send(std::span<const std::uint8_t> block) override
    {
        sent.emplace_back(m_clock.nowMs(), std::vector<std::uint8_t>(block.begin(), block.end()));
    }

    bool reachable = true;
    bool active = false;
    bool connected = false;
    std::vector<std::uint32_t> opened;
    std::vector<std::pair<std::uint32_t, std::vector<std::uint8_t>>> sent;

private:
    const platform::Clock& m_clock;
};

struct LinkCycleFixture : ::testing::Test {
    // Declared first because members are built in this order and the other two take the clock.
    platform::ManualClock clock{0};
    ScriptedSocket socket{clock};
    RecordingModel model{clock};
};

// Each change is told once, however many checks see it; a first link that comes up says nothing.
TEST_F(LinkCycleFixture, ChangesOfTheLinkAreToldOnceEach)
{
    LinkCycle cycle(socket, model, 1000);
    std::vector<LinkChange> told;
    cycle.setChangeHandler([&](LinkChange change) { told.push_back(change); });
    const auto checks = [&](bool reachable, int count) {
        // Only check steps count towards count; the close and connect ticks between them run
        // uncounted. reachable is set on every pass because open() reads it in the connect step,
        // and connected is set just before a check so that the check sees the wanted state.
        for (int i = 0; i < count;) {
            socket.reachable = reachable;
            if (cycle.step() == LinkStep::Check) {
                socket.connected = socket.active && reachable;
                ++i;
            }
            cycle.tick();
        }
    };
    // The link has not been up yet, so the failure is Unreachable; the same failure after a good
    // check is told as Lost below.
    checks(false, 3);
    EXPECT_EQ(told, std::vector<LinkChange>{LinkChange::Unreachable});
    checks(true, 3);
    checks(false, 2);
    checks(true, 1);
    EXPECT_EQ(told,
              (std::vector<LinkChange>{LinkChange::Unreachable, LinkChange::Back, LinkChange::Lost, LinkChange::Back}));

    LinkCycle fresh(socket, model, 1000);
    std::vector<LinkChange> quiet;
    fresh.setChangeHandler([&](LinkChange change) { quiet.push_back(change); });
    // Four ticks are close, connect and two checks, enough for a first link to come up and be seen
    // twice.
    for (int i = 0; i < 4; ++i) {
        socket.reachable = true;
        fresh.tick();
    }
    EXPECT_EQ(quiet, std::vector<LinkChange>{});
}

TEST_F(LinkCycleFixture, StepsAndPeriodsFollowTheConnection)
{
    LinkCycle cycle(socket, model, 2000);
    EXPECT_EQ(cycle.step(), LinkStep::Close);
    EXPECT_EQ(cycle.period(), 500u);

    struct Expect {
        const char* name;
        bool connected; // state of the link before the tick
        LinkStep step;  // after the tick
        std::uint32_t period;
        std::size_t sends;
        bool exchanging;
    };
    // Each row is one tick and goes on from the state the row before left, so the rows cannot be
    // reordered; sends is the running total, not the tick's own.
    const Expect steps[] = {
        {"close", false, LinkStep::Connect, 1000, 0, false},
        {"connect", false, LinkStep::Check, 1000, 0, false},
        {"check up", true, LinkStep::Check, 2000, 1, true},
        {"check up again", true, LinkStep::Check, 2000, 2, true},
        {"check down keeps period", false, LinkStep::Close, 2000, 2, false},
        {"close after loss", false, LinkStep::Connect, 1000, 2, false},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        if (cycle.step() == LinkStep::Check)
            socket.connected = s.connected;
        cycle.tick();
        EXPECT_EQ(cycle.step(), s.step);
        EXPECT_EQ(cycle.period(), s.period);
        EXPECT_EQ(socket.sent.size(), s.sends);
        EXPECT_EQ(cycle.exchanging(), s.exchanging);
    }
    // One for each of the two close ticks, the first row and the last.
    EXPECT_EQ(model.disabledAt.size(), 2u);
}

TEST_F(LinkCycleFixture, ControlRecordOnlyWhenNoWriteIsDue)
{
    LinkCycle cycle(socket, model, 1000);
    DrivenRequestTimer timer(clock, cycle);
    const std::vector<std::uint8_t> twoWrites{1, 0, 60, 0, 1, 0, 0, 0, 2, 0, 61, 0, 5, 0, 0, 0};
    // Each exchange takes one entry. The empty one at 2500 gives a control record, the 16 bytes at
    // 3500 go out as one block in its place, and at 5500, with the list used up, a control record
    // goes out again.
    model.pending = {{}, twoWrites, {}};
    timer.advanceTo(5500);

    ASSERT_EQ(socket.sent.size(), 4u);
    EXPECT_EQ(socket.sent[0], std::make_pair(2500u, controlRecord()));
    EXPECT_EQ(socket.sent[1], std::make_pair(3500u, twoWrites));
    EXPECT_EQ(socket.sent[2], std::make_pair(4500u, controlRecord()));
    EXPECT_EQ(socket.sent[3], std::make_pair(5500u, controlRecord()));
}

// Between the request timer's exchanges: only writes, and only while the link is up.
TEST_F(LinkCycleFixture, DueWritesGoOutBetweenExchangesOnlyOnAnUpLink)
{
    LinkCycle cycle(socket, model, 5000);
    DrivenRequestTimer timer(clock, cycle);
    const std::vector<std::uint8_t> write{1, 0, 60, 0, 0, 1, 0, 0};
    model.pending = {write};
    socket.reachable = false;
    cycle.sendDueWrites();
    timer.advanceTo(1500); // closed, then connecting: the connection is not up yet
    cycle.sendDueWrites();
    EXPECT_TRUE(socket.sent.empty());
    ASSERT_EQ(model.pending.size(), 1u) << "the write waits for the link";

    socket.connected = true;
    timer.advanceTo(2500); // the check sees the link and its exchange takes the write
    ASSERT_EQ(socket.sent.size(), 1u);
    // Each call of sendDueWrites takes one entry: the empty one sends nothing, the next goes out
    // at 2600, long before the request tick due at 7500.
    model.pending = {{}, write};
    clock.set(2600);
    cycle.sendDueWrites(); // nothing due: no control record either
    EXPECT_EQ(socket.sent.size(), 1u);
    cycle.sendDueWrites();
    ASSERT_EQ(socket.sent.size(), 2u);
    EXPECT_EQ(socket.sent[1], std::make_pair(2600u, write));
    EXPECT_EQ(cycle.step(), LinkStep::Check);
    EXPECT_EQ(cycle.period(), 5000u) << "the request period goes on";

    socket.connected = false;
    model.pending = {write};
    cycle.sendDueWrites();
    EXPECT_EQ(socket.sent.size(), 2u);
}

TEST_F(LinkCycleFixture, ConnectionStillPendingAtTheCheckStartsOver)
{
    socket.reachable = false;
    LinkCycle cycle(socket, model, 5000);
    DrivenRequestTimer timer(clock, cycle);
    timer.advanceTo(10000);
    // A failed check keeps the 1000 ms period of the connect step, not the 5000 of the request, so
    // a round takes 3000: close at 500, open at 1500, check at 2500, close again at 3500. The last
    // tick before 10000 is the close at 9500.
    EXPECT_EQ(socket.opened, (std::vector<std::uint32_t>{1500, 4500, 7500}));
    EXPECT_EQ(model.disabledAt, (std::vector<std::uint32_t>{500, 3500, 6500, 9500}));
    EXPECT_TRUE(socket.sent.empty());
    EXPECT_FALSE(socket.active) << "the close step leaves the socket inactive";
}

} // namespace
} // namespace monitor
