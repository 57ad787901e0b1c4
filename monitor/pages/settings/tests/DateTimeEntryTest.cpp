/*
 * Tests the typed date and time entry without its page: how digits fill the five two-character
 * fields, when the field moves on, and which entries form a valid date. Most cases begin with
 * typed(), which starts from a fixed leap-year date, so fields left untouched keep known values
 * that take part in the validity check.
 */
#include "monitor/pages/settings/DateTimeEntry.h"

#include <gtest/gtest.h>

#include <string>

namespace monitor {
namespace {

// The entry started at 09:41 on 28.02.24, then typed.
DateTimeEntry typed(const std::string& digits, int firstField = 0)
{
    // Fields are numbered 0 hours, 1 minutes, 2 day, 3 month, 4 year; firstField is where the
    // digits begin.
    DateTimeEntry e;
    e.start({2024, 2, 28, 9, 41});
    e.touch(firstField);
    for (char d : digits)
        e.typeDigit(d);
    return e;
}

TEST(DateTimeEntry, DigitsFillTheFieldsInTurnAndWrapAfterTheYear)
{
    DateTimeEntry e = typed("");
    EXPECT_EQ(e.field(), 0);
    const char* const shown[] = {"09", "41", "28", "02", "24"};
    for (int f = 0; f < DateTimeEntry::kFieldCount; ++f)
        EXPECT_EQ(e.text(f), shown[f]);

    // The first digit replaces just the left character, "09" becoming "19", and the field waits
    // for its second.
    e.typeDigit('1');
    EXPECT_EQ(e.text(0), "19");
    EXPECT_EQ(e.field(), 0);
    e.typeDigit('3');
    EXPECT_EQ(e.text(0), "13");
    EXPECT_EQ(e.field(), 1);
    for (char d : std::string("05"
                              "01"
                              "03"
                              "25"))
        e.typeDigit(d);
    EXPECT_EQ(e.field(), 0) << "after the year, the hours";
    EXPECT_EQ(e.entered(), (platform::LocalMinute{2025, 3, 1, 13, 5}));

    // A touched field starts again at its first digit; the others keep their texts.
    e.touch(3);
    e.typeDigit('1');
    EXPECT_EQ(e.text(3), "13");
    EXPECT_EQ(e.field(), 3);
    EXPECT_EQ(e.entered(), std::nullopt) << "month 13";
}

TEST(DateTimeEntry, OnlyCalendarDatesAndTimesOfDayOr2400)
{
    struct Case {
        const char* digits; // hours, minutes, day, month, year
        bool valid;
    };
    // Ten digits fill all five fields: "1200290224" is 12:00 on 29.02.24. Among the refused are
    // 24:01, minute 60, day 0 and month 13.
    const Case cases[] = {
        {"1200290224", true}, // a leap year's 29 February
        {"1200290223", false}, {"1200300224", false}, {"1200310424", false}, {"1200310124", true},
        {"2400010124", true}, // passes the check; the clock refuses it
        {"2401010124", false}, {"3500010124", false}, {"2359311299", true},  {"0060010124", false},
        {"0000000124", false}, {"0000011324", false}, {"0000010100", true},  {"1200290200", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(typed(c.digits).entered().has_value(), c.valid) << c.digits;
}

TEST(DateTimeEntry, HoursOf35StopTheSaveAndTypingGoesOnInTheMinutes)
{
    DateTimeEntry e = typed("35");
    EXPECT_EQ(e.text(0), "35");
    EXPECT_EQ(e.field(), 1);
    EXPECT_FALSE(e.entered());
}

TEST(DateTimeEntry, TheDayOf30FebruaryIsRefused)
{
    // The day is typed over while the month keeps its "02" from the start, which makes 30
    // February.
    DateTimeEntry e = typed("30", 2);
    EXPECT_EQ(e.text(3), "02");
    EXPECT_FALSE(e.entered());
}

TEST(DateTimeEntry, BlanksBeforeTheFirstStartAreNoNumber)
{
    // Without start() the fields are blank, and one typed digit leaves "1 ", still not a number.
    DateTimeEntry e;
    EXPECT_EQ(e.text(4), "  ");
    EXPECT_FALSE(e.entered());
    e.typeDigit('1');
    EXPECT_EQ(e.text(0), "1 ");
    EXPECT_FALSE(e.entered());
}

} // namespace
} // namespace monitor
