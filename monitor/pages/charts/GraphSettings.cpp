/*
 * Stores the chart page's span and chart ids as text items and reads them back, turning the list
 * over both ways so that a round trip keeps its order.
 */
#include "monitor/pages/charts/GraphSettings.h"

#include "monitor/pages/charts/ChartSeries.h"

#include <string>

namespace monitor {

namespace {

constexpr const char* kSection = "GRAPH";

std::string itemKey(int i) { return "ITEM" + std::to_string(i); }

} // namespace

GraphSettings readGraphSettings(const platform::IniFile& settings)
{
    GraphSettings graph;
    const std::int32_t span = settings.readInteger(kSection, "INTERVAL", 1);
    graph.span = span >= 1 && span <= static_cast<std::int32_t>(kChartMaxSpan) ? static_cast<unsigned>(span) : 1;
    // Highest item first, since ITEM0 holds the last chart: ITEM1=4 and ITEM0=1 give ids {4, 1}.
    for (int i = kMaxCharts - 1; i >= 0; --i) {
        const std::int32_t id = settings.readInteger(kSection, itemKey(i), -1);
        if (id != -1)
            graph.ids.push_back(id);
    }
    return graph;
}

void writeGraphSettings(platform::IniFile& settings, const GraphSettings& graph)
{
    platform::IniFile::Batch batch(settings);
    const int count = static_cast<int>(graph.ids.size());
    for (int i = 0; i < kMaxCharts; ++i) {
        // With two charts ITEM0 takes ids[1], ITEM1 ids[0], and ITEM2, at frame -1, an empty text
        // that overwrites an earlier third chart.
        const int frame = count - 1 - i;
        settings.writeString(kSection, itemKey(i),
                             frame >= 0 ? std::to_string(graph.ids[static_cast<std::size_t>(frame)]) : std::string());
    }
    settings.writeString(kSection, "INTERVAL", std::to_string(graph.span));
}

} // namespace monitor
