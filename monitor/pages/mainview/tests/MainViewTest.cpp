#include "monitor/pages/mainview/MainView.h"

#include "monitor/testing/ModelIni.h"
#include "monitor/testing/QueuedWrite.h"
#include "platform/ini/IniFile.h"
#include "qel/model/Qelmanager.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace monitor {
namespace {

using testsupport::TempDir;

std::unique_ptr<qel::TQelObj> floatObj(float value, bool valid)
{
    auto p = std::make_unique<qel::TQelObj>();
    p->ValType = qel::vtFloat;
    p->Value = qel::bitsFromFloat(value);
    p->Valid = valid;
    return p;
}

TEST(MainView, SpeedArrowByDirection)
{
    struct Case {
        float speed;
        bool valid;
        SpeedArrow arrow;
    };
    const Case cases[] = {{-0.5f, true, SpeedArrow::Up},   {0.5f, true, SpeedArrow::Down},
                          {0.0f, true, SpeedArrow::None},  {-0.0f, true, SpeedArrow::None},
                          {0.5f, false, SpeedArrow::None}, {std::nanf(""), true, SpeedArrow::None}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        EXPECT_EQ(speedArrow(floatObj(c.speed, c.valid).get()), c.arrow);
    }
    EXPECT_EQ(speedArrow(nullptr), SpeedArrow::None);
}

TEST(MainView, ZeroingUpToFiftyOfAValidDepth)
{
    EXPECT_TRUE(zeroAllowed(floatObj(50.0f, true).get()));
    EXPECT_TRUE(zeroAllowed(floatObj(-3.0f, true).get()));
    EXPECT_FALSE(zeroAllowed(floatObj(50.01f, true).get()));
    EXPECT_FALSE(zeroAllowed(floatObj(10.0f, false).get()));
    EXPECT_FALSE(zeroAllowed(floatObj(std::nanf(""), true).get()));
    EXPECT_FALSE(zeroAllowed(nullptr));
}

TEST(MainView, ZeroButtonChangesItsPictureOnlyWithThePermission)
{
    using Look = ZeroButton::Look;
    ZeroButton b;
    EXPECT_FALSE(b.allowed());
    EXPECT_EQ(b.look(), Look::Normal) << "before the first refresh";
    b.press();
    EXPECT_EQ(b.look(), Look::Normal);
    EXPECT_FALSE(b.release()) << "nothing before a refresh allowed it";

    b.refresh(false);
    EXPECT_EQ(b.look(), Look::Unavailable);
    b.refresh(true);
    EXPECT_EQ(b.look(), Look::Normal);
    b.press();
    EXPECT_EQ(b.look(), Look::Pressed);
    b.refresh(true);
    EXPECT_EQ(b.look(), Look::Pressed) << "the same permission leaves the picture";
    EXPECT_TRUE(b.release());
    EXPECT_EQ(b.look(), Look::Normal);

    b.press();
    b.refresh(false);
    EXPECT_EQ(b.look(), Look::Unavailable);
    EXPECT_FALSE(b.release());
    EXPECT_EQ(b.look(), Look::Unavailable);
}

TEST(MainView, ZeroCommandIsValueOneOfTheCommandWord)
{
    TempDir dir{"monitor_mainview"};
    qel::TQelManager model;
    model.SetIniFile(dir.writeWindows1251("m.ini", test::floatParams(1, 60, 0)));
    queueZeroCommand(model);
    test::expectOneQueuedWrite(model, 60u, 1);
}

TEST(MainView, BindingsRoundTripThroughTheSection)
{
    TempDir dir{"monitor_mainview"};
    const std::string cfg = dir.file("JomMonitor.cfg");
    const PanelBindings design{{"Pan1", 0}, {"QelPanel14", 6}, {"QelPanel16", 0}, {"pDepthValue", 4}};
    EXPECT_EQ(loadMainView(cfg, design, 20), design) << "no file";
    {
        platform::IniFile ini(cfg);
        ini.writeString("INI", "PATH", "/x/JomMonitor.ini");
    }
    EXPECT_EQ(loadMainView(cfg, design, 20), design) << "no section";

    PanelBindings chosen = design;
    chosen[1].second = 12;
    chosen[2].second = 12;
    {
        platform::IniFile ini(cfg);
        ini.writeInteger("MAIN_VIEW", "Stale", 99);
    }
    saveMainView(cfg, chosen);
    const platform::IniFile written(cfg);
    EXPECT_EQ(written.readSection("MAIN_VIEW"),
              (std::vector<std::string>{"Pan1", "QelPanel14", "QelPanel16", "pDepthValue"}))
        << "the section is rewritten, the old keys go";
    EXPECT_EQ(written.readString("INI", "PATH", ""), "/x/JomMonitor.ini") << "other sections stay";
    EXPECT_EQ(loadMainView(cfg, design, 20), chosen);

    {
        platform::IniFile ini(cfg);
        ini.eraseSection("MAIN_VIEW");
        ini.writeString("main_view", "qelpanel14", "abc");
        ini.writeString("main_view", "QelPanel16", "0x10");
    }
    const PanelBindings loaded = loadMainView(cfg, design, 20);
    EXPECT_EQ(loaded[0].second, 0u) << "no key: the design's id";
    EXPECT_EQ(loaded[1].second, 0u) << "not a number: no parameter";
    EXPECT_EQ(loaded[2].second, 16u);
    EXPECT_EQ(loaded[3].second, 4u);
}

// A box bound to a parameter the model lacks would show a value without a name: the choice is
// named with the model's range, and the panel is left without a parameter.
TEST(MainView, ABindingOutsideTheModelIsNamedAndTheDesignKept)
{
    TempDir dir{"monitor_mainview"};
    const std::string cfg = dir.file("JomMonitor.cfg");
    testsupport::writeWindows1251File(cfg, "[MAIN_VIEW]\r\nQelPanel14=9999\r\nQelPanel16=-1\r\npDepthValue=91\r\n");
    const PanelBindings design{{"QelPanel14", 6}, {"QelPanel16", 0}, {"pDepthValue", 4}};
    qel::IniNotices notices;
    std::vector<std::string> refused;
    const PanelBindings loaded = loadMainView(cfg, design, 91, &notices, &refused);
    EXPECT_EQ(loaded, (PanelBindings{{"QelPanel14", 0}, {"QelPanel16", 0}, {"pDepthValue", 91}}));
    EXPECT_EQ(refused, (std::vector<std::string>{"QelPanel14", "QelPanel16"}));
    const std::string left = "его окно остаётся без параметра и показывает --";
    const qel::IniNotices want = {
        cfg + ": [MAIN_VIEW] QelPanel14=9999 не принято (допустимо: целое от 0 до 91); " + left,
        cfg + ": [MAIN_VIEW] QelPanel16=-1 не принято (допустимо: целое от 0 до 91); " + left,
    };
    EXPECT_EQ(notices, want);
}

} // namespace
} // namespace monitor
