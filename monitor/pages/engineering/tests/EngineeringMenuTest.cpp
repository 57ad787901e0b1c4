/*
 * Checks the engineering menu's logic without its widgets: the table of mode buttons, and the
 * texts for the panel's and the controller's mode. Files come from a temporary folder, and
 * parameter values are fed into a driven model. The two mode texts have separate sources, the
 * operator settings file for the panel and a controller parameter for the other, so each has its
 * own table of cases.
 */
#include "monitor/pages/engineering/EngineeringMenu.h"
#include "monitor/testing/DrivenModel.h"
#include "monitor/testing/ModelIni.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace monitor {
namespace {

// The stray 30.ini must not make ing30 available, while ing20 is available through the file in the
// ini folder. The entry sert counts as available although its JomMonitor.ini is not created here.
TEST(EngineeringMenuTest, ModeFilesLieBelowTheBaseTheyAreTestedIn)
{
    testsupport::TempDir dir("engineering_menu_test");
    const MonitorPaths paths(dir.file("base") + "/");
    std::filesystem::create_directories(dir.file("base/ini"));
    dir.write("base/ini/20.ini", "[COMMON]\r\n");
    dir.write("20.ini", "[COMMON]\r\n");      // beside the base, not in its ini folder
    dir.write("base/30.ini", "[COMMON]\r\n"); // in the base, not in its ini folder
    struct Expect {
        const char* name;
        std::string path;
        bool available;
        ControllerCommand command;
    };
    const Expect expected[] = {
        {"sert", dir.file("base") + "/JomMonitor.ini", true, ControllerCommand::ModeTest},
        {"ing10", dir.file("base") + "/ini/10.ini", false, ControllerCommand::ModeInjectorKr3},
        {"ing20", dir.file("base") + "/ini/20.ini", true, ControllerCommand::ModeInjectorKr4},
        {"ing30", dir.file("base") + "/ini/30.ini", false, ControllerCommand::ModeInjectorKr8},
    };
    // Both arrays are indexed together below, so a different length has to stop the test here.
    ASSERT_EQ(modeButtons().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const ModeButton& mode = modeButtons()[i];
        SCOPED_TRACE(mode.name);
        EXPECT_STREQ(mode.name, expected[i].name);
        EXPECT_EQ(modeModelPath(paths, mode), expected[i].path);
        EXPECT_EQ(modeAvailable(paths, mode), expected[i].available);
        EXPECT_EQ(mode.command, expected[i].command);
    }
}

TEST(EngineeringMenuTest, PanelModeFromTheFileNameOfTheModelPath)
{
    testsupport::TempDir dir("engineering_menu_test");
    struct Case {
        const char* settings; // the operator settings file's text
        const char* shown;
    };
    // A missing PATH or a PATH of "?" reads as "?", while a path whose file name fits no mode
    // gives an empty text. Section and key ignore case, the file name does not: 10.INI fits
    // nothing. The whole last part of the path is compared, after either kind of slash, so 110.ini
    // and a folder called 10.ini do not count as 10.ini.
    const Case cases[] = {
        {"", "?"},
        {"[INI]\r\nOTHER=1\r\n", "?"},
        {"[INI]\r\nPATH=?\r\n", "?"},
        {"[INI]\r\nPATH=/opt/Qelvard/ini/10.ini\r\n", "Текущий режим панели: Инжектор KR-3"},
        {"[INI]\r\nPATH=C:\\Qelvard\\ini\\20.ini\r\n", "Текущий режим панели: Инжектор KR-4"},
        {"[ini]\r\npath=30.ini\r\n", "Текущий режим панели: Инжектор KR-8"},
        {"[INI]\r\nPATH=/home/op/JomMonitor.ini\r\n", "Текущий режим панели: Тест"},
        {"[INI]\r\nPATH=/opt/Qelvard/ini/10.INI\r\n", ""},
        {"[INI]\r\nPATH=/opt/Qelvard/ini/110.ini\r\n", ""},
        {"[INI]\r\nPATH=/opt/10.ini/model.ini\r\n", ""},
        {"[INI]\r\nPATH=\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        const std::string file = dir.writeWindows1251("JomMonitor.cfg", c.settings);
        EXPECT_EQ(panelModeText(platform::IniFile(file)), c.shown);
    }
    EXPECT_EQ(panelModeText(platform::IniFile(dir.file("missing.cfg"))), "?");
}

TEST(EngineeringMenuTest, ControllerModeFromParameter91)
{
    test::DrivenModel without(test::floatParams(1, 90, 0));
    EXPECT_EQ(controllerModeText(without.model), "Неизвестный параметр");

    test::DrivenModel with(test::floatParams(1, 90, 0) + test::wordParam(91));
    EXPECT_EQ(controllerModeText(with.model), "--") << "before the first value";
    // Zero is a mode of its own, not a missing value; 4 is the first number past the known modes
    // and 255 stands for the far end.
    const std::pair<std::uint32_t, const char*> values[] = {
        {1, "Текущий режим контроллера: Инжектор KR-3"}, {2, "Текущий режим контроллера: Инжектор KR-4"},
        {3, "Текущий режим контроллера: Инжектор KR-8"}, {0, "Текущий режим контроллера: Тест"},
        {4, "Режим контроллера не установлен"},          {255, "Режим контроллера не установлен"},
    };
    for (const auto& [value, shown] : values) {
        SCOPED_TRACE(value);
        with.receive(kControllerModeObject, value);
        EXPECT_EQ(controllerModeText(with.model), shown);
    }
    // The last value received was 255, so "--" here shows that a value from before the loss is no
    // longer used.
    with.model.DisablePdo();
    EXPECT_EQ(controllerModeText(with.model), "--") << "after the link was lost";
}

} // namespace
} // namespace monitor
