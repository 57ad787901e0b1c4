/*
 * Checks which text and font colour PanelContentOf picks for one object and one property, without
 * building a widget. The fixture holds one object bound to a manual clock; a test changes its
 * fields, feeds it raw bits and compares what comes back. An absent text or colour is a result of
 * its own, distinct from an empty string: the panel keeps what it has. Pending writes depend on
 * time, so the last test moves the clock by hand instead of waiting.
 */
#include "qel/controls/PanelContent.h"

#include "qel/model/Qel_param.h"

#include <gtest/gtest.h>

#include <optional>

using namespace qel;

namespace {

class PanelContentTest : public testing::Test {
protected:
    PanelContentTest() : obj(clock)
    {
        obj.Name = "Давление";
        obj.UnitUser = "МПа";
        obj.ValType = vtFloat;
        obj.Format = "%.2f";
        obj.Min = 0;
        obj.Max = 100;
        // With these two entries 5 comes out yellow and 50 red, so the 0 of the red entry does not
        // keep larger values out of it.
        obj.Zones = {{ZONE_COLOR_YELLOW, 10, "", 0}, {ZONE_COLOR_RED, 0, "", 0}};
    }

    // Feeds the value in as the raw bits of a single. A failed ASSERT here leaves this helper
    // alone, not the test that called it.
    void receive(float v)
    {
        obj.SetRaw(bitsFromFloat(v));
        ASSERT_TRUE(obj.Valid);
    }

    // Must stay declared before obj: members are built in this order, and obj takes the clock in
    // its constructor.
    platform::ManualClock clock;
    TQelParam obj;
};

} // namespace

TEST_F(PanelContentTest, TextsByProperty)
{
    receive(1.5f);
    struct Case {
        TQelObjProp prop;
        // Holds nullopt where the property supplies no text, which must not be confused with a
        // supplied but empty one.
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {foName, "Давление"},
        {foUnit, "МПа"},
        {foValue, "1.50"},
        {foNameAndUnit, "Давление, МПа"},
        {foValueAndUnit, "1.50 МПа"},
        {foMinAndUnit, "0 МПа"},
        {foMaxAndUnit, "100 МПа"},
        {foNone, std::nullopt},
        {foMin, std::nullopt},
        {foMax, std::nullopt},
        {TQelObjProp(42), std::nullopt},
        {TQelObjProp(-1), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.prop));
        EXPECT_EQ(PanelContentOf(&obj, c.prop).text, c.want);
    }
}

TEST_F(PanelContentTest, NoObjectShowsDashesInItsValueTexts)
{
    EXPECT_EQ(PanelContentOf(nullptr, foValue).text, "--");
    EXPECT_EQ(PanelContentOf(nullptr, foValue).fontColor, kNoZoneColor);
    EXPECT_EQ(PanelContentOf(nullptr, foValueAndUnit).text, "--");
    // Without an object a name is an empty text, not nullopt, so whatever the panel showed before
    // is wiped.
    EXPECT_EQ(PanelContentOf(nullptr, foName).text, std::string());
    EXPECT_EQ(PanelContentOf(nullptr, foNone).text, std::string());
}

TEST_F(PanelContentTest, AnInvalidObjectShowsDashes)
{
    EXPECT_EQ(PanelContentOf(&obj, foValue).text, "--");
    EXPECT_EQ(PanelContentOf(&obj, foValueAndUnit).text, "-- МПа");
    obj.UnitUser.clear();
    EXPECT_EQ(PanelContentOf(&obj, foValueAndUnit).text, "-- "); // the blank stays
    EXPECT_EQ(PanelContentOf(&obj, foNameAndUnit).text, "Давление") << "no comma before a missing unit";
}

TEST_F(PanelContentTest, AMultiplierFormatsTheScaledValueWithTheObjectsFormat)
{
    receive(1.5f);
    obj.Multiplier = 2.0;
    EXPECT_EQ(PanelValueText(obj), "3.00");
}

TEST_F(PanelContentTest, AnIntegerFormatTakesTheScaledDoubleSafely)
{
    obj.ValType = vtInt16;
    obj.Format = "%d";
    // The raw value is the 16-bit pattern: 0xFFF6 is 65526, and 65526 - 65536 = -10.
    obj.SetRaw(0xFFF6); // -10
    EXPECT_EQ(PanelValueText(obj), "-10");
    // -10 * 0.25 = -2.5, a tie. It must go away from zero to -3; rounding ties to even would give
    // -2.
    obj.Multiplier = 0.25;
    EXPECT_EQ(PanelValueText(obj), "-3"); // -2.5 rounded, never a double read as an int
    obj.Format.clear();
    EXPECT_EQ(PanelValueText(obj), "");
}

TEST_F(PanelContentTest, LimitsAreShownAsSinglesScaledByTheMultiplier)
{
    obj.Max = 3.3; // without the noise digits of its single
    EXPECT_EQ(PanelContentOf(&obj, foMaxAndUnit).text, "3.3 МПа");
    // The text has as many digits as it takes to tell this single from its neighbours, hence the
    // final 4 where the double would go on with 3s.
    obj.Max = 1.0 / 3;
    EXPECT_EQ(PanelContentOf(&obj, foMaxAndUnit).text, "0.33333334 МПа");
    obj.Multiplier = 10;
    obj.Max = 100;
    EXPECT_EQ(PanelContentOf(&obj, foMaxAndUnit).text, "1000 МПа");
    obj.Min = -1e300; // beyond a single: an infinity, not undefined behaviour
    EXPECT_TRUE(PanelContentOf(&obj, foMinAndUnit).text.has_value());
}

TEST_F(PanelContentTest, LimitsWithoutAUnitKeepTheText)
{
    // Unlike the value texts, which keep a trailing blank when the unit is missing, a limit
    // without a unit supplies no text whatever.
    obj.UnitUser.clear();
    EXPECT_EQ(PanelContentOf(&obj, foMaxAndUnit).text, std::nullopt);
    EXPECT_EQ(PanelContentOf(&obj, foMinAndUnit).text, std::nullopt);
}

TEST_F(PanelContentTest, ValueTextsTakeTheZoneColourOrGrey)
{
    EXPECT_EQ(PanelContentOf(&obj, foValue).fontColor, kNoZoneColor); // not valid: no zone
    receive(5);
    EXPECT_EQ(PanelContentOf(&obj, foValue).fontColor, ZONE_COLOR_YELLOW);
    receive(50);
    EXPECT_EQ(PanelContentOf(&obj, foValueAndUnit).fontColor, ZONE_COLOR_RED);
    EXPECT_EQ(PanelContentOf(&obj, foName).fontColor, std::nullopt);
    // 60 is valid but has no zone to fall into, so grey does not imply an invalid value.
    obj.Zones.clear();
    receive(60);
    EXPECT_EQ(PanelContentOf(&obj, foValue).fontColor, kNoZoneColor);
}

// A written value shows as on its way until the controller reports it back, or is given up; a
// different value from the controller in between does not end the wait.
TEST_F(PanelContentTest, AWriteShowsAsPendingUntilReportedBack)
{
    receive(1.5f);
    obj.SetPendingWrite(bitsFromFloat(7.25f));
    const PanelContent pending = PanelContentOf(&obj, foValueAndUnit);
    EXPECT_EQ(pending.text, "→ 7.25 МПа");
    EXPECT_EQ(pending.fontColor, kPendingWriteColor);
    EXPECT_EQ(PanelContentOf(&obj, foValue).text, "→ 7.25");
    EXPECT_EQ(PanelContentOf(&obj, foName).text, "Давление") << "only the value texts";
    // Invalidating hides the pending write without ending it: the arrow is back as soon as a value
    // arrives below.
    obj.Invalidate();
    EXPECT_EQ(PanelContentOf(&obj, foValue).text, "--") << "no value in force while the link is down";

    // The wait goes on after this step, so the test needs kPendingWriteMs to be above 1000.
    clock.advance(1000);
    receive(1.5f);
    EXPECT_EQ(PanelContentOf(&obj, foValue).text, "→ 7.25") << "the old value still on its way back";
    receive(7.25f);
    EXPECT_EQ(PanelContentOf(&obj, foValueAndUnit).text, "7.25 МПа");
    EXPECT_EQ(PanelContentOf(&obj, foValueAndUnit).fontColor, ZONE_COLOR_YELLOW) << "its zone's colour again";

    // A write the controller never reports is given up, and the value in force shows again.
    obj.SetPendingWrite(bitsFromFloat(9.0f));
    // Pins the limit to the millisecond: one before it the write is still pending, exactly on it
    // the write is dropped and the last reported 7.25 shows.
    clock.advance(TQelObj::kPendingWriteMs - 1);
    EXPECT_EQ(PanelContentOf(&obj, foValue).text, "→ 9.00");
    clock.advance(1);
    EXPECT_EQ(PanelContentOf(&obj, foValue).text, "7.25");
}
