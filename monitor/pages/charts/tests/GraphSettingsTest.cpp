/*
 * Pins down how chart settings, an interval and a list of up to three ids, go to and come from the
 * [GRAPH] section of an ini file. Each test works in its own temporary folder, and the first two
 * write through writeGraphSettings before reading back.
 */
#include "monitor/pages/charts/GraphSettings.h"

#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace monitor {
namespace {

using testsupport::TempDir;

TEST(GraphSettings, SavedChartsComeBackInTheirOrder)
{
    TempDir dir("monitor_graph");
    // The cases run from no ids to three, and 4, 4, 4 checks that repeated ids are kept.
    for (const GraphSettings& g : {GraphSettings{1, {}}, GraphSettings{5, {7}}, GraphSettings{15, {7, 3}},
                                   GraphSettings{60, {2, 9, 4}}, GraphSettings{30, {4, 4, 4}}}) {
        SCOPED_TRACE(g.ids.size());
        platform::IniFile out(dir.file("JomMonitor.cfg"));
        writeGraphSettings(out, g);
        EXPECT_EQ(readGraphSettings(platform::IniFile(out.path())), g);
    }
}

TEST(GraphSettings, NewestChartUnderItemZeroAndEmptyTextsForTheRest)
{
    TempDir dir("monitor_graph");
    platform::IniFile ini(dir.file("JomMonitor.cfg"));
    writeGraphSettings(ini, {15, {7, 3}});
    const platform::IniFile again(ini.path());
    EXPECT_EQ(again.readString("GRAPH", "ITEM0", "?"), "3");
    EXPECT_EQ(again.readString("GRAPH", "ITEM1", "?"), "7");
    // The fallback "?" tells an entry written empty from one that is absent.
    EXPECT_EQ(again.readString("GRAPH", "ITEM2", "?"), "");
    EXPECT_TRUE(again.valueExists("GRAPH", "ITEM2"));
    EXPECT_EQ(again.readString("GRAPH", "INTERVAL", "?"), "15");
}

TEST(GraphSettings, MissingOrBadValuesGiveTheDefaults)
{
    TempDir dir("monitor_graph");
    EXPECT_EQ(readGraphSettings(platform::IniFile(dir.file("none.cfg"))), (GraphSettings{1, {}})) << "no file";
    struct Case {
        const char* text;
        GraphSettings want;
    };
    // Intervals 0, -5, 61 and 2147483647 fall back to 1, while 7 and 0x3C, which is 60, are kept.
    // A bad interval leaves the items alone, and a bad or blank item is skipped. ITEM2 comes
    // before ITEM0 in the result, hence 16, 1.
    const Case cases[] = {
        {"INTERVAL=x\r\nITEM0=5\r\n", {1, {5}}},
        {"INTERVAL=0\r\nITEM0=abc\r\nITEM1=\r\nITEM2=8\r\n", {1, {8}}},
        {"INTERVAL=-5\r\n", {1, {}}},
        {"INTERVAL=61\r\n", {1, {}}},
        {"INTERVAL=2147483647\r\n", {1, {}}},
        {"INTERVAL=0x3C\r\nITEM2=0x10\r\nITEM0=1\r\n", {60, {16, 1}}},
        {"INTERVAL=7\r\n", {7, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = dir.writeWindows1251("JomMonitor.cfg", std::string("[GRAPH]\r\n") + c.text);
        EXPECT_EQ(readGraphSettings(platform::IniFile(path)), c.want);
    }
}

} // namespace
} // namespace monitor
