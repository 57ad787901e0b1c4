// The node's bus time on driven times: 1 Mbit/s, so a frame of 8 bytes takes 111 us.
#include "sim/controller/can/BusSchedule.h"

#include <gtest/gtest.h>

namespace sim::controller {
namespace {

using namespace std::chrono;
using TimePoint = BusSchedule::TimePoint;

constexpr std::uint32_t kBitrate = 1'000'000;
constexpr std::uint32_t kBits = 111;
const TimePoint t0 = TimePoint{} + seconds(100);

TEST(BusScheduleTest, BackToBackFramesFollowAtTheBitRateWhateverTheWakeUps)
{
    BusSchedule bus;
    TimePoint end = bus.book(kBits, kBitrate, t0);
    EXPECT_EQ(end, t0 + microseconds(111));
    // Each wake-up comes late, by up to the slack: the schedule keeps its pace.
    for (const auto late : {microseconds(60), microseconds(400), microseconds(0), BusSchedule::kSlack}) {
        const TimePoint next = bus.book(kBits, kBitrate, end + late);
        EXPECT_EQ(next, end + microseconds(111));
        end = next;
    }
    EXPECT_EQ(end, t0 + microseconds(5 * 111));
    // Asked before the bus is free: it waits for it.
    EXPECT_EQ(bus.book(kBits, kBitrate, end - microseconds(50)), end + microseconds(111));
}

TEST(BusScheduleTest, AnIdleBusStartsTheNextFrameWhenItIsAskedFor)
{
    BusSchedule bus;
    const TimePoint end = bus.book(kBits, kBitrate, t0);
    const TimePoint later = end + BusSchedule::kSlack + milliseconds(5);
    EXPECT_EQ(bus.book(kBits, kBitrate, later), later + microseconds(111));
}

TEST(BusScheduleTest, AFrameThatWasWaitedForStartsWhenItCame)
{
    BusSchedule bus;
    const TimePoint end = bus.book(kBits, kBitrate, t0);
    // The peer's answer came 300 us after the bus went free: its time on the bus starts then, not
    // within the slack, which covers only the node's own delays.
    const TimePoint came = end + microseconds(300);
    bus.idleUntil(came);
    const TimePoint received = bus.book(kBits, kBitrate, came + microseconds(20));
    EXPECT_EQ(received, came + microseconds(111));
    // The node's reply follows the frame it answers at once.
    EXPECT_EQ(bus.book(kBits, kBitrate, received + microseconds(80)), received + microseconds(111));
}

} // namespace
} // namespace sim::controller
