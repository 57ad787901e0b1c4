// What a virtual hub tells of its clients' dropped frames and refused lines, on a driven clock.
#include "platform/can/HubReport.h"

#include <gtest/gtest.h>

using platform::can::HubReport;
using Lines = std::vector<std::string>;

namespace {

// 8u << 20 is 8388608 bytes, which the notices below print as 8 MiB.
constexpr std::size_t k8MiB = 8u << 20;

TEST(HubReport, TellsEachClientAtOnceThenAtMostOnceASecondWithTheCountsOfTheWhile)
{
    HubReport report(35468, k8MiB);
    // untilDue gives the milliseconds until a notice may go out: 0 when one is due now, nullopt
    // when no count is pending.
    EXPECT_EQ(report.untilDue(0), std::nullopt) << "nothing to tell";
    EXPECT_TRUE(report.due(0).empty());

    for (int i = 0; i < 3; ++i)
        report.dropped(41000);
    EXPECT_EQ(report.untilDue(100), 0u);
    EXPECT_EQ(report.due(100), (Lines{"virtual bus hub on port 35468, its client from port 41000: 3 frames for it "
                                      "dropped, as more than 8 MiB waited for it (3 in all)"}));
    EXPECT_EQ(report.untilDue(100), std::nullopt);

    report.dropped(41000);
    report.refused(41000);
    report.refused(42000);
    EXPECT_EQ(report.untilDue(400), 0u) << "another client is told at once";
    EXPECT_EQ(report.due(400), (Lines{"virtual bus hub on port 35468, its client from port 42000: 1 lines from it "
                                      "that were no frame lines, forwarded to nobody (1 in all)"}));
    // Client 41000 was last told at 100, so its next notice is due at 1100, and 1100 - 400 = 700.
    EXPECT_EQ(report.untilDue(400), 700u) << "a second after the client was last told";
    EXPECT_TRUE(report.due(1099).empty());
    report.dropped(41000);
    // The drops before 400 and after 1099 are told together: 2 since the last notice, and 3 + 2 =
    // 5 in all.
    EXPECT_EQ(report.due(1100),
              (Lines{"virtual bus hub on port 35468, its client from port 41000: 2 frames for it dropped, as more "
                     "than 8 MiB waited for it (5 in all); 1 lines from it that were no frame lines, forwarded to "
                     "nobody (1 in all)"}));
    EXPECT_EQ(report.untilDue(1100), std::nullopt);

    // Quiet for a second: the next count is told at once again.
    report.dropped(41000);
    // The last notice went out at 1100, so 2100 is exactly the 1000 ms later at which the client
    // may be told again.
    EXPECT_EQ(report.untilDue(2100), 0u);
    EXPECT_EQ(report.due(2100).size(), 1u);
}

TEST(HubReport, AClientsTotalKeepsItsPastWhateverOtherClientsAreTold)
{
    HubReport report(1, k8MiB);
    report.dropped(2);
    EXPECT_EQ(report.due(0).size(), 1u);
    // Another client told while the first stays quiet past the interval.
    report.refused(3);
    // At 2000 client 2 is long past its interval with nothing pending; telling client 3 must not
    // discard its total, or the notice below would say 1 in all.
    EXPECT_EQ(report.due(2000).size(), 1u);
    report.dropped(2);
    const Lines told = report.due(2001);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told.front().find("1 frames for it dropped, as more than 8 MiB waited for it (2 in all)"),
              std::string::npos)
        << told.front();
}

TEST(HubReport, AcrossTheWrapOfTheMillisecondTick)
{
    HubReport report(1, k8MiB);
    report.refused(2);
    EXPECT_EQ(report.due(0xFFFFFF00u).size(), 1u);
    report.refused(2);
    // From 0xFFFFFF00 to 0xFFFFFFFF is 255 ms, which leaves 1000 - 255 = 745.
    EXPECT_EQ(report.untilDue(0xFFFFFFFFu), 745u);
    EXPECT_TRUE(report.due(0x100).empty());
    // The tick wraps 256 ms after the notice, so 0x2E7 (743) is 999 ms after it and 0x2E8 (744) is
    // 1000. Comparing ticks without unsigned wrap-around would get this wrong.
    EXPECT_TRUE(report.due(0x2E7).empty());
    EXPECT_EQ(report.due(0x2E8).size(), 1u);
}

TEST(HubReport, TheRestIsToldWhateverTheTimeWhenTheHubEnds)
{
    HubReport report(1, k8MiB);
    report.dropped(2);
    EXPECT_EQ(report.due(0).size(), 1u);
    report.dropped(2);
    report.dropped(2);
    // No time is passed in, so the interval does not hold the notice back; it covers the 2 drops
    // since the last one, not all 3, and leaves nothing for a second call.
    const Lines rest = report.rest();
    ASSERT_EQ(rest.size(), 1u);
    EXPECT_NE(rest.front().find("2 frames for it dropped"), std::string::npos) << rest.front();
    EXPECT_TRUE(report.rest().empty());
}

} // namespace
