/*
 * Checks how a parameter that may be missing, invalid or out of range becomes a channel, a
 * preselected list position or a type text, and that the analogue and frequency pages share one
 * layout. The first two tests refill one TQelParam through set, so a check that passes it sees the
 * values of the latest call.
 */
#include "monitor/pages/engineering/InputChannels.h"

#include <gtest/gtest.h>

namespace monitor {
namespace {

// Returns the caller's own object, so a test can fill a parameter and take its address in one
// expression.
qel::TQelParam& set(qel::TQelParam& p, bool valid, std::uint32_t value)
{
    p.Valid = valid;
    p.Value = value;
    return p;
}

TEST(InputChannels, TheSelectedChannelMustLieInTheList)
{
    const std::vector<qel::stc_in_channel_desc> channels{{"Нагрузка", "кН"}, {"Давление", "МПа"}};
    qel::TQelParam select;
    struct Case {
        bool valid;
        std::uint32_t value;
        const char* shown; // empty: none
        int preselected;
    };
    // With two channels, 2 is the first index past the end and gives no channel and -1. An invalid
    // parameter shows none either but preselects 0, even though its value 1 would fit.
    const Case cases[] = {
        {true, 0, "Нагрузка", 0},     {true, 1, "Давление", 1}, {true, 2, "", -1},
        {true, 0xFFFF'FFFFu, "", -1}, {false, 1, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        set(select, c.valid, c.value);
        const qel::stc_in_channel_desc* shown = selectedChannel(&select, channels);
        EXPECT_EQ(shown ? shown->Name : std::string(), c.shown);
        EXPECT_EQ(preselectedChannel(&select, channels.size()), c.preselected);
    }
    EXPECT_EQ(selectedChannel(nullptr, channels), nullptr);
    EXPECT_EQ(selectedChannel(&set(select, true, 0), {}), nullptr) << "an empty list";
    // select is still valid with value 0 here, so the -1 comes from the empty list alone.
    EXPECT_EQ(preselectedChannel(&select, 0), -1);
    EXPECT_EQ(preselectedChannel(nullptr, 2), 0);
}

TEST(InputChannels, TypeTwoIsAMultiplierAndEveryOtherUnused)
{
    qel::TQelParam type;
    // 0x102 has 2 in its low byte, so that row fails if only the low byte is compared.
    for (const auto& [value, text] : {std::pair{2u, "Множитель"},
                                      {0u, "Не используется"},
                                      {1u, "Не используется"},
                                      {3u, "Не используется"},
                                      {0x102u, "Не используется"}})
        EXPECT_EQ(inputTypeText(&set(type, true, value)), text) << value;
    EXPECT_EQ(inputTypeText(&set(type, false, 2)), "");
    EXPECT_EQ(inputTypeText(nullptr), "");
    // List position 1 is stored as 2, the value that reads as a multiplier above.
    EXPECT_EQ(inputTypeValue(0), 0u);
    EXPECT_EQ(inputTypeValue(1), 2u);
}

TEST(InputChannels, TheTwoPagesDifferOnlyWhereTheyShould)
{
    const InputPageLayout& adc = analogueInputPage();
    const InputPageLayout& freq = frequencyInputPage();
    EXPECT_EQ(adc.channelSelect, 38u);
    EXPECT_EQ(freq.channelSelect, 47u);
    EXPECT_EQ(adc.typeObject, 45u);
    EXPECT_EQ(freq.typeObject, 54u);
    // Each frequency id is the analogue one plus 9, as 46 and 55.
    const std::uint32_t adcIds[] = {46, 39, 40, 41, 42, 43, 44};
    const std::uint32_t freqIds[] = {55, 48, 49, 50, 51, 52, 53};
    for (std::size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(adc.rows[i].id, adcIds[i]);
        EXPECT_EQ(freq.rows[i].id, freqIds[i]);
        EXPECT_EQ(adc.rows[i].unitPanel, freq.rows[i].unitPanel);
        // The measured value and the lower limit carry their unit on both pages, like the limits
        // beside the channel's unit.
        EXPECT_EQ(adc.rows[i].withUnit, freq.rows[i].withUnit) << i;
    }
}

} // namespace
} // namespace monitor
