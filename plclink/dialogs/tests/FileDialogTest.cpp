#include "plclink/link/base/ImageState.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/window/FileDialog.h"

#include <gtest/gtest.h>

namespace plclink {
namespace {

class FileDialogTest : public test::FreshStateTest {};

TEST_F(FileDialogTest, TheLastChoiceSelectsTheFilterOfItsKind)
{
    struct Case {
        const char* last;
        int variant3, others;
    };
    const Case cases[] = {
        {"C:/x/a.bin", 2, 2}, {"a.PRG", 3, 1}, {"a.Csv", 4, 3}, {"cmd.txt", 5, 4}, {"a.h86", 1, 1}, {"", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        gDialogFileName = c.last;
        EXPECT_EQ(FileDialogFilterIndex(3), c.variant3);
        EXPECT_EQ(FileDialogFilterIndex(2), c.others);
        EXPECT_EQ(gDialogFileName, c.last);
    }
    gDialogFileName = "/logs/STATISTIC.lg";
    EXPECT_EQ(FileDialogFilterIndex(3), 1);
    EXPECT_EQ(gDialogFileName, "");
}

TEST_F(FileDialogTest, TheLastChoiceIsPresetOnlyWhenItsExtensionFits)
{
    struct Case {
        const char* last;
        const char* extension;
        bool preset;
    };
    const Case cases[] = {
        {"/p/Boot.prg", "PRG", true}, {"/p/Boot.prg", "ALL", true}, {"/p/Boot.prg", "H86", false},
        {"/p/Boot.prg", "", false},   {"/p/app.h86", "", true},     {"/p/a.hex", "", true},
        {"/p/a.bin", "", true},       {"/p/c.TXT", "", true},       {"/p/d.csv", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.last) + " " + c.extension);
        gDialogFileName = c.last;
        EXPECT_EQ(FileDialogPresetName(c.extension), c.preset ? std::string(c.last) : std::string());
    }
}

TEST_F(FileDialogTest, AChosenNameKeepsItsCaseAndTheCaptionShowsItInUpperCase)
{
    EXPECT_EQ(ChooseFile("/home/eng/Projects/app.h86"), "DOWNLOAD  APP.H86");
    EXPECT_EQ(gCurrentFile, "/home/eng/Projects/app.h86");
    EXPECT_EQ(gDialogFileName, "/home/eng/Projects/app.h86");
}

TEST_F(FileDialogTest, FiltersMatchTheirFilesInEitherCase)
{
    EXPECT_EQ(ToolkitFilter("H86 Files (*.H86)|*.H86|Binary Files (*.BIN)|*.BIN"),
              "H86 Files (*.H86 *.h86);;Binary Files (*.BIN *.bin)");
    EXPECT_EQ(ToolkitFilter(kMainFileFilterWithBootProjects),
              "H86 Files (*.H86 *.h86);;Binary Files (*.BIN *.bin);;Bootproject Files (*.PRG *.prg);;"
              "Excel Files (*.CSV *.csv);;Command Files (*.TXT *.txt)");
}

} // namespace
} // namespace plclink
