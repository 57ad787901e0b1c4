/*
 * Drives the numeric input through its public functions, mostly with tables of entries and
 * expected results. Parameters are built in memory with just the fields the conversion reads, then
 * evaluated in one of the three modes. The cases sit at the edges where parsing, the type check,
 * truncation and the bounds meet, since a change in the order of those steps shows there first.
 * Opening text, refusal text and the sign key have tables of their own.
 */
#include "monitor/core/dialogs/NumericInput.h"

#include "qel/model/Qel_obj.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace monitor {
namespace {

// Bounds are given in stored units, the multiplier being entered value per stored unit. Both
// bounds 0 build a parameter without a range. The caller keeps the pointer alive while a setup
// refers to it.
std::unique_ptr<qel::TQelObj> param(qel::TValType type, double min, double max, double multiplier = 1.0)
{
    auto p = std::make_unique<qel::TQelObj>();
    p->ValType = type;
    p->Min = min;
    p->Max = max;
    p->Multiplier = multiplier;
    return p;
}

struct Entry {
    const char* text;
    bool ok;
    // Left empty, it skips the check; it does not demand that there is no raw value.
    std::optional<std::uint32_t> raw; // checked when set
};

void expectEntries(const InputSetup& setup, std::initializer_list<Entry> entries)
{
    for (const Entry& e : entries) {
        // Names the entry in a failure, since the expectations below are shared by the whole
        // table.
        SCOPED_TRACE(e.text);
        const InputEvaluation r = evaluateInput(setup, e.text);
        EXPECT_EQ(r.okEnabled, e.ok);
        if (e.raw) {
            EXPECT_EQ(r.raw, e.raw);
        }
    }
}

TEST(NumericInputObject, MinAndMaxOnTheRawValueReadBack)
{
    const auto int16 = param(qel::vtInt16, 0, 100);
    // 100.9 passes because it is truncated to 100 before the bound is checked. "abc" parses as 0,
    // which lies in the range, while blank text is refused before parsing.
    expectEntries({InputMode::Object, int16.get()}, {{"100", true, 100u},
                                                     {"100.9", true, 100u},
                                                     {"  42 ", true, 42u},
                                                     {"101", false, {}},
                                                     {"-1", false, {}},
                                                     {"", false, {}},
                                                     {"   ", false, {}},
                                                     {"abc", true, 0u}});

    const auto scaled = param(qel::vtFloat, 0, 5, 10.0);
    // The entry is divided by the multiplier: 50 is stored as 5.0 and meets Max, 51 gives 5.1 and
    // exceeds it.
    expectEntries({InputMode::Object, scaled.get()}, {{"50", true, qel::bitsFromFloat(5.0f)}, {"51", false, {}}});

    const auto open = param(qel::vtUInt16, 0, 0);
    // With no range the limits of the type remain, so 65535 is the largest entry accepted.
    expectEntries({InputMode::Object, open.get()}, {{"65535", true, 65535u}, {"x1", true, 0u}, {"", false, {}}});
}

TEST(NumericInputObject, EntriesOutsideTheTypeAreRefusedInsteadOfCutIntoRange)
{
    // Without the type check first these would come out as the type's largest value or wrap.
    const auto uint32 = param(qel::vtUInt32, 0, 100);
    // Max equals the type's largest value, so an entry cut down to it would pass the bounds; only
    // the type check can refuse 2147483648.
    const auto int32 = param(qel::vtInt32, -100, 2147483647);
    const auto open16 = param(qel::vtInt16, 0, 0);
    const auto uint8 = param(qel::vtUInt8, 0, 0, 0.5); // stored 2 x the entry
    const auto flag = param(qel::vtBool, 0, 0);
    const auto flt = param(qel::vtFloat, 0, 0);
    // 4294967396 is 2^32 + 100: wrapped to 32 bits it would become 100 and pass Max.
    expectEntries({InputMode::Object, uint32.get()}, {{"4294967396", false, {}}, {"1e300", false, {}}});
    expectEntries({InputMode::Object, int32.get()},
                  {{"2147483647", true, 2147483647u}, {"2147483648", false, {}}, {"-2147483649", false, {}}});
    // 32767.5 loses its fraction and fits. 1e999 is beyond a double, so it parses as 0 and is
    // accepted, unlike the merely large 32768.
    expectEntries({InputMode::Object, open16.get()},
                  {{"32767.5", true, 32767u}, {"32768", false, {}}, {"-32769", false, {}}, {"1e999", true, 0u}});
    // 127.5 / 0.5 is 255, the top of the type, and 128 / 0.5 is 256, one too many. -0.4 / 0.5 is
    // -0.8, which truncates to 0 and fits an unsigned type.
    expectEntries({InputMode::Object, uint8.get()}, {{"127.5", true, 255u}, {"128", false, {}}, {"-0.4", true, 0u}});
    // A fraction between 0 and 1 is stored as 1, not truncated to 0.
    expectEntries({InputMode::Object, flag.get()},
                  {{"1", true, 1u}, {"0.5", true, 1u}, {"2", false, {}}, {"-1", false, {}}});
    expectEntries({InputMode::Object, flt.get()}, {{"3e38", true, qel::bitsFromFloat(3e38f)}, {"1e39", false, {}}});
}

TEST(NumericInputObject, NoParameterEnablesOkForAnyText)
{
    expectEntries({InputMode::Object, nullptr}, {{"7", true, {}}, {"", false, {}}});
    // Checked apart, because an empty raw in the table above means unchecked.
    EXPECT_FALSE(evaluateInput({InputMode::Object, nullptr}, "7").raw);
}

TEST(NumericInputKeys, CommaAndSignKeysFollowTheText)
{
    const auto p = param(qel::vtFloat, 0, 0);
    struct Case {
        InputMode mode;
        const char* text;
        std::optional<bool> comma;
        std::optional<bool> sign;
    };
    // An empty optional is an expected result here: bounded mode reports nothing about the sign
    // key, and the free range nothing about either key.
    const Case cases[] = {
        {InputMode::Object, "12", true, true},     {InputMode::Object, "1.5", false, true},
        {InputMode::Object, "-1.5", false, false}, {InputMode::Object, "-3", true, false},
        {InputMode::Bounded, "-3", true, {}},      {InputMode::Bounded, "3.", false, {}},
        {InputMode::FreeRange, "-3.", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The range 0 to 10 matters to OK only; the key states come from the text, so -3 still
        // reports them.
        const InputEvaluation r = evaluateInput({c.mode, p.get(), 0, 10}, c.text);
        EXPECT_EQ(r.commaEnabled, c.comma);
        EXPECT_EQ(r.signEnabled, c.sign);
    }
}

TEST(NumericInputBounded, OneBoundOpenOneClosed)
{
    const auto p = param(qel::vtInt32, 0, 0);
    // 7.9 is cut to 7 and stays below the open bound 8.
    expectEntries({InputMode::Bounded, p.get(), 2, 8, BoundMode::LowIncluded},
                  {{"2", true, 2u}, {"7.9", true, 7u}, {"8", false, {}}, {"1", false, {}}});
    // 8.5 is cut to 8 and meets the closed bound, while 2 equals the open one.
    expectEntries({InputMode::Bounded, p.get(), 2, 8, BoundMode::HighIncluded},
                  {{"2", false, {}}, {"8", true, 8u}, {"8.5", true, 8u}, {"9", false, {}}});
    // 5 lies between the bounds, yet without a parameter there is no type to store it in.
    expectEntries({InputMode::Bounded, nullptr, 2, 8}, {{"5", false, {}}});
    // Blank text is refused although 0 would lie within -10 to 10; the long number fails on the
    // type before the bounds are looked at.
    expectEntries({InputMode::Bounded, p.get(), -10, 10}, {{"", false, {}}, {"99999999999", false, {}}});
}

TEST(NumericInputFreeRange, WholeNumberInHalfOpenRange)
{
    // Refused entries still carry a raw value here, so 3 gives 3 and -1 its two's complement bits.
    // Blank text counts as 0 and is accepted because 0 is in the range, unlike in the other two
    // modes.
    expectEntries({InputMode::FreeRange, nullptr, 0, 3}, {{"0", true, 0u},
                                                          {"1", true, 1u},
                                                          {"2", true, 2u},
                                                          {"2.9", true, 2u},
                                                          {"3", false, 3u},
                                                          {"-1", false, 0xFFFFFFFFu},
                                                          {"", true, 0u},
                                                          {"zz", true, 0u}});
    // Far outside any range the truncation is still defined: held at the 32-bit range.
    expectEntries(
        {InputMode::FreeRange, nullptr, 0, 3},
        {{"1e300", false, 0x7FFFFFFFu}, {"-1e300", false, 0x80000000u}, {"nan", true, 0u}, {"inf", true, 0u}});
}

TEST(NumericInputText, NumbersUseThePointOnly)
{
    EXPECT_EQ(inputNumber(" 1.25 "), 1.25);
    // Parsing stops at the comma, and leftover characters make the whole text 0, not 1.
    EXPECT_EQ(inputNumber("1,25"), 0.0);
    EXPECT_EQ(inputNumber("-.5"), -0.5);
    EXPECT_EQ(inputNumber("1.2.3"), 0.0);
    EXPECT_EQ(inputNumber("-"), 0.0);
    // The prefix is not read as hexadecimal: parsing stops at the x.
    EXPECT_EQ(inputNumber("0x10"), 0.0);
}

TEST(NumericInputSignKey, PutsOrTakesTheSignAndMovesTheCaretAndTheSelection)
{
    struct Case {
        InputEdit before;
        InputEdit after;
    };
    // The fields are text, caret, selection start and selection length; the last two are 0 where
    // left out. Removing a sign at caret 0 must not give a negative caret, and a selection that
    // covers the sign gets one shorter.
    const Case cases[] = {
        {{"", 0}, {"", 0}},
        {{"12", 2}, {"-12", 3}},
        {{"-12", 3}, {"12", 2}},
        {{"12", 0}, {"-12", 1}},
        {{"-12", 0}, {"12", 0}},
        {{"-", 1}, {"", 0}},
        // The value it opens with stays selected behind the sign, so the digits replace it.
        {{"0", 1, 0, 1}, {"-0", 2, 1, 1}},
        {{"942.5", 5, 0, 5}, {"-942.5", 6, 1, 5}},
        {{"-942.5", 6, 1, 5}, {"942.5", 5, 0, 5}},
        {{"-150.0", 6, 0, 6}, {"150.0", 5, 0, 5}},
        // A lone zero is taken as a placeholder even when it is not selected.
        {{"0", 1}, {"-0", 2, 1, 1}},
        {{"0", 0}, {"-0", 2, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.text);
        EXPECT_EQ(applySignKey(c.before), c.after);
    }
}

TEST(NumericInputStart, OpensWithTheValueInForceOrNothing)
{
    auto wheel = param(qel::vtFloat, 100, 3000);
    wheel->Format = "%.1f";
    wheel->Valid = true;
    wheel->Value = qel::bitsFromFloat(942.5f);
    wheel->ValueText = "942.5";
    auto scaled = param(qel::vtInt16, -1500, 3000, 0.1);
    scaled->Format = "%.1f";
    scaled->Valid = true;
    // The raw field is unsigned, so a negative value is stored as its two's complement bits.
    scaled->Value = static_cast<std::uint32_t>(-1500);
    // Left without a valid value, so object mode must open empty even though its case passes a
    // current number.
    auto absent = param(qel::vtFloat, 0, 10);
    struct Case {
        const char* name;
        InputSetup setup;
        std::optional<double> current;
        const char* text;
    };
    // The same -1500 with multiplier 0.1 opens as "-150.0" in object mode, which follows the
    // parameter's format, and as "-150" in bounded mode, which writes it as a limit.
    const Case cases[] = {
        {"the parameter's value", {InputMode::Object, wheel.get()}, std::nullopt, "942.5"},
        {"scaled as shown", {InputMode::Object, scaled.get()}, std::nullopt, "-150.0"},
        {"no valid value", {InputMode::Object, absent.get()}, 5.0, ""},
        {"the limit in force, scaled", {InputMode::Bounded, scaled.get(), -2000, 0}, -1500.0, "-150"},
        {"no limit given", {InputMode::Bounded, scaled.get(), -2000, 0}, std::nullopt, ""},
        {"a whole number", {InputMode::FreeRange, nullptr, 0, 6}, 2.0, "2"},
        {"no number given", {InputMode::FreeRange, nullptr, 0, 6}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(startText(c.setup, c.current), c.text);
    }
}

TEST(NumericInputRefusal, AnEntryOutsideTheRangeNamesTheRange)
{
    auto wheel = param(qel::vtFloat, 100, 3000);
    wheel->UnitUser = "мм";
    // Min and Max are scaled for the text: -1500 and 3000 times 0.1 read as -150 and 300. An entry
    // of 99999 fails on the type already, yet the same range is named.
    const auto scaled = param(qel::vtInt16, -1500, 3000, 0.1);
    const auto open = param(qel::vtUInt16, 0, 0);
    struct Case {
        InputSetup setup;
        const char* text;
        const char* refusal;
    };
    // The words change with the open end: "менее" and "более" exclude a bound, "не более" and "не
    // менее" include it. The unit is added only where the parameter has one, and blank text is
    // refused without a reason.
    const Case cases[] = {
        {{InputMode::Object, wheel.get()}, "942.5", ""},
        {{InputMode::Object, wheel.get()}, "3001", "не менее 100 и не более 3000 мм"},
        {{InputMode::Object, wheel.get()}, "-260", "не менее 100 и не более 3000 мм"},
        {{InputMode::Object, wheel.get()}, "", ""},
        {{InputMode::Object, scaled.get()}, "-151", "не менее -150 и не более 300"},
        {{InputMode::Object, scaled.get()}, "99999", "не менее -150 и не более 300"},
        {{InputMode::Object, open.get()}, "70000", ""}, // no range to name
        {{InputMode::Bounded, wheel.get(), 2, 8, BoundMode::LowIncluded}, "8", "не менее 2 и менее 8 мм"},
        {{InputMode::Bounded, wheel.get(), 2, 8, BoundMode::HighIncluded}, "2", "более 2 и не более 8 мм"},
        {{InputMode::Bounded, wheel.get(), 2, 8, BoundMode::HighIncluded}, "5", ""},
        {{InputMode::FreeRange, nullptr, 0, 6}, "6", "не менее 0 и менее 6"},
        {{InputMode::FreeRange, nullptr, 0, 6}, "5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(evaluateInput(c.setup, c.text).refusal, c.refusal);
    }
}

} // namespace
} // namespace monitor
