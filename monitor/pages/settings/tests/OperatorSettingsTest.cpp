/*
 * Checks the rules for operator limits and their messages, the choice of decimals and the extra
 * buttons, without any page or dialog on screen. Parameters are mostly built in memory by limit(),
 * and their bounds are passed to evaluateInput, which judges a typed text as the dialog would. The
 * messages test alone goes through an ini file, because there the toggled flags have to survive a
 * reload.
 */
#include "monitor/pages/settings/OperatorSettings.h"
#include "qel/model/Qel_param.h"
#include "qel/model/Qelmanager.h"
#include "qel/model/ValueType.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace monitor {
namespace {

// Zone 0 carries the operator's minimum and zone 1 the maximum; the third zone stays at its
// defaults but has to exist for the limits to count. Extra and Zones are replaced, not added to,
// so a test can call this again to restore a parameter it has altered.
void limit(qel::TQelParam& p, qel::TValType type, double min, double max, double low, double high)
{
    p.Id = 1;
    p.ValType = type;
    p.Extra = qel::epOperatorLimits;
    p.Min = min;
    p.Max = max;
    p.Zones.assign(3, qel::stc_zone{});
    p.Zones[0].Limit = low;
    p.Zones[1].Limit = high;
}

TEST(OperatorLimits, BoundsKeepEachLimitOnItsSideAndWithinTheConfiguredRange)
{
    struct Case {
        const char* name;
        double min, max, low, high;
        LimitBounds minimum, maximum;
    };
    // The minimum may go from the lower of Min and the low limit up to the lower of Max and the
    // high limit; the maximum mirrors this with the higher values. For range 10 to 50 with limits
    // 0 and 90 that gives 0 to 50 and 10 to 90, so a limit already outside the range stays
    // reachable. Equal Min and Max, as in 5 and 5, mean no range, and the limits alone bound the
    // input.
    const Case cases[] = {
        {"configured range", 0, 100, 20, 80, {0, 80, BoundMode::LowIncluded}, {20, 100, BoundMode::HighIncluded}},
        {"no configured range", 5, 5, 20, 80, {20, 80, BoundMode::LowIncluded}, {20, 80, BoundMode::HighIncluded}},
        {"limits outside the range", 10, 50, 0, 90, {0, 50, BoundMode::LowIncluded}, {10, 90, BoundMode::HighIncluded}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qel::TQelParam p;
        limit(p, qel::vtFloat, c.min, c.max, c.low, c.high);
        for (const auto& [got, want] :
             {std::pair{operatorMinimumBounds(p), c.minimum}, std::pair{operatorMaximumBounds(p), c.maximum}}) {
            EXPECT_DOUBLE_EQ(got.low, want.low);
            EXPECT_DOUBLE_EQ(got.high, want.high);
            EXPECT_EQ(got.mode, want.mode);
        }
    }
}

// With limits 20 and 80 in a range of 0 to 100, the minimum takes 0 up to below 80 and the maximum
// takes above 20 up to 100. So 79.9 suits both, while 20 and 80 each suit just one, which keeps
// the two limits from ever being set equal.
TEST(OperatorLimits, TheMinimumDialogAcceptsFromItsLowUpToButNotIncludingItsHigh)
{
    qel::TQelParam p;
    limit(p, qel::vtFloat, 0, 100, 20, 80);
    const LimitBounds minimum = operatorMinimumBounds(p);
    const LimitBounds maximum = operatorMaximumBounds(p);
    const InputSetup minSetup{InputMode::Bounded, &p, minimum.low, minimum.high, minimum.mode};
    const InputSetup maxSetup{InputMode::Bounded, &p, maximum.low, maximum.high, maximum.mode};
    struct Case {
        const char* text;
        bool asMinimum, asMaximum;
    };
    for (const Case& c : {Case{"0", true, false}, Case{"20", true, false}, Case{"79.9", true, true},
                          Case{"80", false, true}, Case{"100", false, true}, Case{"100.1", false, false}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(evaluateInput(minSetup, c.text).okEnabled, c.asMinimum);
        EXPECT_EQ(evaluateInput(maxSetup, c.text).okEnabled, c.asMaximum);
    }
}

// The dialog's raw value is the parameter's own type: an integer's 50 is the limit 50.
TEST(OperatorLimits, LimitsAreReadAndShownByTheParametersType)
{
    struct Case {
        qel::TValType type;
        const char* entry;
        double limit;
        double multiplier;
        const char* shown;
    };
    // The entry 4000000000 is above the largest signed 32-bit value, so it shows that an unsigned
    // raw value isn't read as negative. The last two rows show the multiplier at work: 12.5 times
    // 0.1 reads 1.25, and 200 times 2 reads 400.
    const Case cases[] = {
        {qel::vtInt16, "50", 50.0, 1.0, "50 кН"},
        {qel::vtInt16, "-7", -7.0, 1.0, "-7 кН"},
        {qel::vtUInt32, "4000000000", 4e9, 1.0, "4000000000 кН"},
        {qel::vtFloat, "12.5", 12.5, 0.1, "1.25 кН"},
        {qel::vtUInt8, "200", 200.0, 2.0, "400 кН"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        qel::TQelParam p;
        // The bounds -10 to 5e9 are wide enough for every entry, so a failure here points to the
        // conversion and not to a refused input.
        limit(p, c.type, 0, 0, -10, 5e9);
        p.UnitUser = "кН";
        // The multiplier stays at 1 while the entry is evaluated, so the raw value equals the
        // typed number; the case's own multiplier is set later and affects just the displayed
        // text.
        p.Multiplier = 1.0;
        const InputEvaluation e = evaluateInput({InputMode::Bounded, &p, -10, 5e9, BoundMode::LowIncluded}, c.entry);
        ASSERT_TRUE(e.raw);
        EXPECT_DOUBLE_EQ(limitFromRaw(p, *e.raw), c.limit);
        p.Multiplier = c.multiplier;
        EXPECT_EQ(limitText(p, c.limit), c.shown);
    }
}

TEST(OperatorLimits, OnlyParametersWithTheBitAndThreeZonesHaveThem)
{
    qel::TQelParam p;
    limit(p, qel::vtFloat, 0, 0, 1, 2);
    EXPECT_TRUE(hasOperatorLimits(p));
    // Two zones remain, so the limits are gone although the bit is still set.
    p.Zones.pop_back();
    EXPECT_FALSE(hasOperatorLimits(p));
    limit(p, qel::vtFloat, 0, 0, 1, 2);
    // The zones are back to three and the assignment replaces the operator-limits bit, so this
    // time the bit alone is missing.
    p.Extra = qel::epSelectable;
    EXPECT_FALSE(hasOperatorLimits(p));
}

TEST(OperatorDecimals, FormatAndItsDigits)
{
    // Every digit is kept in order and all else dropped, so a format without digits gives an empty
    // text.
    EXPECT_EQ(DigitsOnly("%.3f"), "3");
    EXPECT_EQ(DigitsOnly("%d"), "");
    EXPECT_EQ(DigitsOnly("a1b2"), "12");
    for (const int n : {0, 1, 2})
        EXPECT_EQ(decimalsFormat(n), "%." + std::to_string(n) + "f");
    // Decimals set on an integer parameter: its value is converted, never handed over as a double's bits.
    std::uint32_t raw = 0xFFFFFFFDu;
    // The low 16 bits, 0xFFFD, are -3 as an INT16; that number is then formatted with two
    // decimals.
    EXPECT_EQ(qel::ValueToText(qel::vtInt16, raw, decimalsFormat(2)), "-3.00");
    raw = qel::bitsFromFloat(2.5f);
    // 2.5 lies exactly halfway, and formatting rounds such a tie to the even digit, giving 2 and
    // not 3.
    EXPECT_EQ(qel::ValueToText(qel::vtFloat, raw, decimalsFormat(0)), "2");
}

TEST(OperatorDecimals, TheDialogTakesZeroToTwo)
{
    // No parameter is needed here: the range 0 to kMaxDecimals alone decides, with both ends
    // accepted.
    const InputSetup setup{InputMode::FreeRange, nullptr, 0, kMaxDecimals};
    for (const auto& [text, accepted] : {std::pair{"0", true}, {"1", true}, {"2", true}, {"3", false}, {"-1", false}})
        EXPECT_EQ(evaluateInput(setup, text).okEnabled, accepted) << text;
}

TEST(OperatorMessages, TheCheckBoxSetsOrClearsZonesZeroAndTwoTogetherInTheFile)
{
    testsupport::TempDir dir{"operator_messages"};
    // Two ZONE_LIM entries make three zones, the last taking its flag from ZONE_MSG_DEF. Zone 0
    // starts at 1 and zone 2 at 0, so the first toggle shows which of them decides: it sets both.
    const std::string path = dir.writeWindows1251(
        "model.ini", "[PARAM_1]\r\nNAME=A\r\nVAL_TYPE=FLOAT\r\nEXTRA=16\r\nZONE_LIM_0=1\r\nZONE_MSG_0=1\r\n"
                     "ZONE_LIM_1=2\r\nZONE_MSG_DEF=0\r\n");
    qel::TQelManager model;
    model.SetIniFile(path);
    qel::TQelObj& p = *model.GetObj(1u);
    ASSERT_EQ(p.Zones.size(), 3u);
    // Zone 2's flag decides, whatever zone 0's was.
    EXPECT_TRUE(toggleLimitMessages(model, p).set);
    EXPECT_EQ(p.Zones[0].Msg, 1);
    EXPECT_EQ(p.Zones[2].Msg, 1);
    EXPECT_TRUE(limitMessagesSet(p));
    EXPECT_FALSE(toggleLimitMessages(model, p).set);
    EXPECT_EQ(p.Zones[0].Msg, 0);
    EXPECT_EQ(p.Zones[2].Msg, 0);
    EXPECT_TRUE(toggleLimitMessages(model, p).set);

    // A second manager reads the file afresh, so the flags can be 1 here only if the toggle wrote
    // them; zone 2 was 0 in the file at the start.
    qel::TQelManager reloaded;
    reloaded.SetIniFile(path);
    EXPECT_EQ(reloaded.GetObj(1u)->Zones[0].Msg, 1);
    EXPECT_EQ(reloaded.GetObj(1u)->Zones[2].Msg, 1);
}

TEST(OperatorButtons, DepthSetsAndCountersReset)
{
    struct Case {
        std::int32_t id;
        ExtraButton button;
        std::optional<std::uint32_t> command;
    };
    // Ids 23 and 28 sit just outside the counters 24 to 27 and get no button. The reset commands
    // don't follow the order of the ids: 24 sends 8 while 25 sends 2. Id 4 has a button but no
    // reset command.
    const Case cases[] = {
        {4, ExtraButton::SetDepth, std::nullopt}, {24, ExtraButton::ResetCounter, 8},
        {25, ExtraButton::ResetCounter, 2},       {26, ExtraButton::ResetCounter, 4},
        {27, ExtraButton::ResetCounter, 16},      {23, ExtraButton::None, std::nullopt},
        {28, ExtraButton::None, std::nullopt},    {1, ExtraButton::None, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(extraButtonFor(c.id), c.button) << c.id;
        EXPECT_EQ(counterResetCommand(c.id), c.command) << c.id;
    }
}

} // namespace
} // namespace monitor
