/*
 * Holds the parameter numbers of both input pages and turns raw parameter values into what the
 * pages show, and list rows back into values. Each layout is a function's static object, so a page
 * can keep a reference to it. The helpers treat a missing parameter like one without a value.
 */
#include "monitor/pages/engineering/InputChannels.h"

namespace monitor {

namespace {

constexpr std::uint32_t kMultiplierType = 2;

} // namespace

const InputPageLayout& analogueInputPage()
{
    static const InputPageLayout layout{
        38,
        {{{46, true, 0}, {39, true, 0}, {40, true, 0}, {41, false, 1}, {42, false, 2}, {43, true, 0}, {44, false, 0}}},
        45,
        &qel::TQelManager::AdcChannels,
        "Выбор канала АЦП для настройки"};
    return layout;
}

const InputPageLayout& frequencyInputPage()
{
    static const InputPageLayout layout{
        47,
        {{{55, true, 0}, {48, true, 0}, {49, true, 0}, {50, false, 1}, {51, false, 2}, {52, true, 0}, {53, false, 0}}},
        54,
        &qel::TQelManager::FreqChannels,
        "Выбор частотного входа для настройки"};
    return layout;
}

const qel::stc_in_channel_desc* selectedChannel(const qel::TQelObj* select,
                                                const std::vector<qel::stc_in_channel_desc>& channels)
{
    // The value is an index from 0: with two channels 0 and 1 pass, 2 is past the list.
    if (!select || !select->HasValue() || select->Value >= channels.size())
        return nullptr;
    return &channels[select->Value];
}

int preselectedChannel(const qel::TQelObj* select, std::size_t channelCount)
{
    if (!select || !select->HasValue())
        return 0;
    return select->Value < channelCount ? static_cast<int>(select->Value) : -1;
}

std::string inputTypeText(const qel::TQelObj* type)
{
    if (!type || !type->HasValue())
        return {};
    return kInputTypeTexts[type->Value == kMultiplierType ? 1 : 0];
}

// Reverses inputTypeText for 0 and 2 only: a stored 1 shows as unused, and choosing that row
// writes 0.
std::uint32_t inputTypeValue(int row) { return row == 1 ? kMultiplierType : 0; }

} // namespace monitor
