// The analogue and frequency input pages apart from their widgets: which parameters each shows,
// the selected channel, the type of the additional parameter and the lists' choices.
#pragma once

#include "qel/model/Qelmanager.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace monitor {

struct InputValueRow {
    std::uint32_t id;
    bool withUnit; // value and unit; else the value alone
    int unitPanel; // 0: none, 1 or 2: the channel's unit shown beside it
};

struct InputPageLayout {
    std::uint32_t channelSelect;
    std::array<InputValueRow, 7> rows; // the read-only measured value first
    std::uint32_t typeObject;
    std::vector<qel::stc_in_channel_desc> qel::TQelManager::*channels;
    const char* channelListTitle;
};

const InputPageLayout& analogueInputPage();
const InputPageLayout& frequencyInputPage();

// The selected channel's entry, none when the select parameter is missing, has no value or lies past
// the list.
const qel::stc_in_channel_desc* selectedChannel(const qel::TQelObj* select,
                                                const std::vector<qel::stc_in_channel_desc>& channels);
// The row the channel list opens on: the controller's channel when it lies in the list, nothing
// (-1) when it lies past it, the first without a value.
int preselectedChannel(const qel::TQelObj* select, std::size_t channelCount);

// The type of the additional parameter: 2 is a multiplier, every other value unused.
inline constexpr const char* kInputTypeTexts[2] = {"Не используется", "Множитель"};
// The text shown for the type parameter; empty while it has no value to show.
std::string inputTypeText(const qel::TQelObj* type);
// The value written for the chosen row of the type list.
std::uint32_t inputTypeValue(int row);

} // namespace monitor
