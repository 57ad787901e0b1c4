// The state page apart from its widgets: the 34 rows decoded from the sensor word (object 59)
// and the controllers' status word (object 57), each state a text in its own colour.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qel {
class TQelObj;
}

namespace monitor {

inline constexpr std::uint32_t kSensorStatesObject = 59;
inline constexpr std::uint32_t kControllerStatesObject = 57;
inline constexpr std::uint32_t kUnknownState = 255;
inline constexpr std::uint32_t kStateRed = 0x0000FF;
inline constexpr std::uint32_t kStateWhite = 0xFFFFFF;

struct stc_state_desc {
    std::string_view text;
    std::uint32_t color;
    std::uint8_t useColor; // 0: drawn white whatever color holds
};

struct stc_state_obj {
    std::int32_t id;
    std::string_view name;
    std::uint32_t mask;
    std::uint32_t shift;
    std::span<const stc_state_desc> states;
};

// The rows in the order of display.
std::span<const stc_state_obj> stateRows();

// The row's state in its object's value; kUnknownState for a missing or invalid object and
// for a value past the row's list.
std::uint32_t DecodeRowState(const stc_state_obj& row, const qel::TQelObj* obj);

struct StateLook {
    std::string_view text;
    std::uint32_t color;
    friend bool operator==(const StateLook&, const StateLook&) = default;
};

// "???" in white for an unknown state.
StateLook stateLook(const stc_state_obj& row, std::uint32_t state);

} // namespace monitor
