// What a bound panel shows of its parameter: the text by the chosen property and, for value
// texts, the colour of the current zone.
#pragma once

#include "qel/controls/QelObjProp.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qel {

class TQelObj;

inline constexpr std::uint32_t kNoZoneColor = 0x808080;       // grey
inline constexpr std::uint32_t kPendingWriteColor = 0xFFFF00; // cyan

struct PanelContent {
    std::optional<std::string> text;        // none: the panel keeps its text
    std::optional<std::uint32_t> fontColor; // none: the font colour stays
};

// "--" without a value to show (HasValue); the object's own text at multiplier 1; else its format applied to the
// scaled value.
std::string PanelValueText(const TQelObj& obj);

// The value texts (foValue, foValueAndUnit) of an object with a value show a write on its way to the
// controller as "→ " and the value written, in kPendingWriteColor, until the controller reports it.

// The content for obj; without an object "--" in grey for the value texts, else an empty text.
PanelContent PanelContentOf(const TQelObj* obj, TQelObjProp prop);

} // namespace qel
