/*
 * Checks the reasons given for unusable INI files and that the settings built into the program
 * agree with the file in the config folder. The files are written into a TempDir byte for byte,
 * and the reasons are compared as whole Russian texts, including the system's English wording, so
 * the tests expect untranslated strerror messages.
 */
#include "monitor/core/settings/OperatorSettingsFile.h"
#include "platform/ini/IniFile.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

namespace monitor {
namespace {

using testsupport::TempDir;

TEST(OperatorSettingsFile, OnlyTextIsReadAsSettings)
{
    TempDir dir{"monitor_settings_file"};
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason; // the start of the reason, none for a readable file
    };
    const Case cases[] = {
        {"INI text", "; comment\r\n[MAIN_VIEW]\r\nPan1=3\r\n", nullptr},
        {"tabs and Windows-1251 letters", "[GRAPH]\tx\r\nNAME=\xC3\xEB\xF3\xE1\xE8\xED\xE0\n", nullptr},
        {"empty", "", nullptr},
        {"a NUL", std::string("[INI]\r\nPATH=a\0b\r\n", 15), "в строке 2 байт 0x00, это не текст"},
        {"a control byte", "[A]\r\nB=1\r\n\r\nC=\x01\r\n", "в строке 4 байт 0x01, это не текст"},
        {"DEL", "\x7F", "в строке 1 байт 0x7F, это не текст"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> reason = unreadableSettings(dir.write("JomMonitor.cfg", c.bytes));
        if (c.reason)
            EXPECT_EQ(reason, std::string(c.reason));
        else
            EXPECT_EQ(reason, std::nullopt);
    }
    EXPECT_EQ(unreadableSettings(dir.file("missing.cfg")), std::nullopt) << "the first start makes it";
    std::filesystem::create_directory(dir.file("folder.cfg"));
    // Opening the folder succeeds and reading it fails, hence the system's wording; iniFileFault
    // recognises a folder earlier and uses its own words.
    EXPECT_EQ(unreadableSettings(dir.file("folder.cfg")), std::string("не открывается: Is a directory"));
}

// Each way an INI file can fail the start is told by its own reason, not as a missing file.
TEST(OperatorSettingsFile, AnIniFileThatCannotServeSaysWhy)
{
    TempDir dir{"monitor_settings"};
    std::filesystem::create_directory(dir.file("folder.ini"));
    // The cases follow the order of the checks in iniFileFault. binary.ini holds two refused
    // bytes, and only the first, 0x01, is named.
    const struct {
        std::string path;
        std::optional<std::string> reason;
    } cases[] = {
        {"", "путь к файлу пуст"},
        {dir.file("missing.ini"), "не открывается: No such file or directory"},
        {dir.file("folder.ini"), "это папка, а не файл"},
        {dir.write("empty.ini", ""), "файл пуст"},
        {dir.write("binary.ini", std::string("[A]\r\nB=\x01\x02\r\n")), "в строке 2 байт 0x01, это не текст"},
        {dir.write("good.ini", "[A]\r\nB=1\r\n"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(iniFileFault(c.path), c.reason);
    }
    // Mode 000 keeps nobody but root out, so the reason is looked for only where it applies.
    const std::string locked = dir.write("locked.ini", "[A]\r\nB=1\r\n");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    if (::access(locked.c_str(), R_OK) != 0)
        EXPECT_EQ(iniFileFault(locked), std::string("не открывается: Permission denied"));
    else
        EXPECT_EQ(iniFileFault(locked), std::nullopt);
}

TEST(OperatorSettingsFile, TheShippedSettingsAreTheFileInConfig)
{
    TempDir dir{"monitor_settings_file"};
    // The built-in text goes through a file so that the same parser reads both sides.
    const platform::IniFile shipped(dir.write("shipped.cfg", std::string(shippedOperatorSettings())));
    const platform::IniFile config(QEL_CONFIG_DIR "/JomMonitor.cfg");
    // Stops the test here, since comparing against a file that was not loaded would only give a
    // misleading difference.
    ASSERT_TRUE(config.loaded());
    EXPECT_EQ(shipped.readSectionValues("MAIN_VIEW"), config.readSectionValues("MAIN_VIEW"));
    // The fixed count keeps two empty sections from passing as equal; it has to change along with
    // the number of keys in [MAIN_VIEW].
    EXPECT_EQ(shipped.readSectionValues("MAIN_VIEW").size(), 24u);
    EXPECT_EQ(unreadableSettings(shipped.path()), std::nullopt);
}

} // namespace
} // namespace monitor
