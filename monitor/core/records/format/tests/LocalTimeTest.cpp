// Day numbers, times of day, operation file names and the CSV's date and time texts.
#include "monitor/core/records/format/LocalTime.h"

#include <gtest/gtest.h>

namespace monitor::records::test {
namespace {

TEST(LocalTime, StampsCountDaysFromTheFirstOfJanuaryOne)
{
    struct Case {
        LocalDateTime at;
        StorageStamp stamp;
    };
    const Case cases[] = {
        {{2015, 1, 1, 0, 0, 0, 0}, {0, 735'599}},
        {{1899, 12, 30, 0, 0, 0, 0}, {0, 693'594}},
        {{1, 1, 1, 0, 0, 0, 0}, {0, 1}},
        {{2015, 3, 7, 14, 5, 9, 123}, {50'709'123, 735'664}},
        {{2024, 2, 29, 23, 59, 59, 999}, {86'399'999, 738'945}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stamp.Date);
        EXPECT_EQ(StampAt(LocalMsOf(c.at)), c.stamp);
        EXPECT_EQ(StampToDateTime(c.stamp.Time, c.stamp.Date), c.at);
        EXPECT_EQ(PackTimeStamp(c.at), (std::uint64_t(c.stamp.Date) << 32) | c.stamp.Time);
    }
}

TEST(LocalTime, StampsOutsideTheCalendarAreHeldAtItsEnds)
{
    EXPECT_EQ(StampToDateTime(0, 0), (LocalDateTime{1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(StampToDateTime(0xFFFFFFFF, 0xFFFFFFFF), (LocalDateTime{9999, 12, 31, 23, 59, 59, 999}));
    // A time of day beyond midnight runs into the next day rather than past 23:59.
    EXPECT_EQ(StampToDateTime(86'400'000 + 1000, 735'599), (LocalDateTime{2015, 1, 2, 0, 0, 1, 0}));
}

TEST(LocalTime, NamesAndTexts)
{
    const LocalDateTime at{2015, 3, 7, 9, 5, 3, 12};
    EXPECT_EQ(TimestampName(LocalMsOf(at)), "2015_03_07_09_05_03_012");
    EXPECT_EQ(ShortDateText(at), "07.03.2015");
    EXPECT_EQ(LongTimeText(at), "9:05:03");
    EXPECT_EQ(LongTimeText({2015, 3, 7, 23, 59, 0, 0}), "23:59:00");
}

} // namespace
} // namespace monitor::records::test
