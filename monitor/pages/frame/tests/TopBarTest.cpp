/*
 * Tests two parts of the top bar without its widgets: the state behind the recording pictures,
 * stepped tick by tick, and the texts of the clock.
 */
#include "monitor/pages/frame/ClockText.h"
#include "monitor/pages/frame/RecordIndicator.h"

#include <gtest/gtest.h>

#include <vector>

namespace monitor {
namespace {

TEST(RecordIndicatorTest, BlinksWhileRecordingStandsWhilePausedOrRecordsAreLostAndGoesWithTheFile)
{
    using enum records::OpState;
    struct Step {
        std::optional<records::OpState> state;
        bool lost;
        bool record;
        bool pause;
    };
    // The steps build on each other. The picture is shown when the loss begins and stands through
    // it, so the first tick after it turns the picture off.
    const std::vector<Step> steps{
        {std::nullopt, false, false, false}, // no engine
        {None, false, false, false},         {Recording, false, true, false},
        {Recording, false, false, false},    {Recording, false, true, false}, // blinking
        {Recording, true, true, false},      {Recording, true, true, false},
        {Recording, true, true, false},                                       // records lost: standing
        {Recording, false, false, false},    {Recording, false, true, false}, // written again: blinking
        {Paused, false, false, true},        {Paused, false, false, true},    // standing
        {Recording, false, true, false},     {None, false, false, false},
        {None, false, false, false}, // the operation closed
        {Paused, false, false, true},        {std::nullopt, false, false, false},
        {Paused, false, false, true},
    };
    // One indicator runs through all the steps, since blinking depends on what the tick before
    // showed.
    RecordIndicator indicator;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        indicator.tick(steps[i].state, steps[i].lost);
        EXPECT_EQ(indicator.recordShown(), steps[i].record);
        EXPECT_EQ(indicator.pauseShown(), steps[i].pause);
    }
}

TEST(ClockTextTest, TimeAndDateAsTheTopBarShowsThem)
{
    // The hour has no leading zero, while minutes and seconds take two digits.
    EXPECT_EQ(timeText(9, 5, 7), "9:05:07");
    EXPECT_EQ(timeText(23, 59, 0), "23:59:00");
    EXPECT_EQ(dateText(5, 1, 2024), "5  Янв  2024");
    EXPECT_EQ(dateText(31, 5, 2025), "31  Мая  2025");
    EXPECT_EQ(dateText(1, 12, 999), "1  Дек  999");
    // With an empty name the two pairs of blanks meet, which gives four in a row.
    EXPECT_EQ(dateText(1, 13, 2024), "1    2024") << "no month name outside the twelve";
}

} // namespace
} // namespace monitor
