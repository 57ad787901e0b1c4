// The chart page's choices in the operator settings file's [GRAPH]: the span and the parameters
// of at most three charts, the newest chart under ITEM0, so that loading restores the order.
#pragma once

#include "platform/ini/IniFile.h"

#include <cstdint>
#include <span>
#include <vector>

namespace monitor {

inline constexpr int kMaxCharts = 3;

struct GraphSettings {
    unsigned span = 1;             // minutes
    std::vector<std::int32_t> ids; // the charts' parameters, top chart first
    friend bool operator==(const GraphSettings&, const GraphSettings&) = default;
};

// A missing INTERVAL, or one outside 1..60 minutes, gives 1: the histories hold one hour, and a
// wild value would make a chart of millions of points. Missing, empty or bad ITEMs are left out.
GraphSettings readGraphSettings(const platform::IniFile& settings);

// ITEM0 .. ITEM2 from the last chart upwards, empty texts for missing charts, then INTERVAL.
void writeGraphSettings(platform::IniFile& settings, const GraphSettings& graph);

} // namespace monitor
