/*
 * Checks how the file dialog picks its filter and preset name, translates filter strings for Qt
 * and completes a saved name. gDialogFileName holds the last choice and steers the next dialog,
 * while gCurrentFile receives the chosen file. Most tests call these rules directly. The last one
 * drives a real modal QFileDialog, which blocks its caller, so timers must be set up before the
 * dialog is shown.
 */
#include "plclink/image/ImageState.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/window/FileDialog.h"
#include "testsupport/TempDir.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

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
    // The index counts from 1. Variant 3 has a boot project filter in third place, which moves CSV
    // from 3 to 4 and TXT from 4 to 5. For other variants a PRG name falls back to the first
    // filter. The case of the extension does not matter.
    const Case cases[] = {
        {"C:/x/a.bin", 2, 2}, {"a.PRG", 3, 1}, {"a.Csv", 4, 3}, {"cmd.txt", 5, 4}, {"a.h86", 1, 1}, {"", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        gDialogFileName = c.last;
        EXPECT_EQ(FileDialogFilterIndex(pvTricore), c.variant3);
        EXPECT_EQ(FileDialogFilterIndex(pvC167), c.others);
        EXPECT_EQ(gDialogFileName, c.last);
    }
    // Here asking for the index has a side effect: the remembered name is emptied, so it cannot be
    // preset afterwards.
    gDialogFileName = "/logs/STATISTIC.lg";
    EXPECT_EQ(FileDialogFilterIndex(pvTricore), 1);
    EXPECT_EQ(gDialogFileName, "");
}

TEST_F(FileDialogTest, TheLastChoiceIsPresetOnlyWhenItsExtensionFits)
{
    struct Case {
        const char* last;
        const char* extension;
        bool preset;
    };
    // A requested extension must match the name's own, ignoring case, and ALL accepts the name
    // here. When none is requested, H86, HEX, BIN and TXT names are still preset, but PRG and CSV
    // names are not.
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
    // The caption takes the file name without its folder. The globals keep the full path as given,
    // which matters where file names are case-sensitive.
    EXPECT_EQ(ChooseFile("/home/eng/Projects/app.h86"), "DOWNLOAD  APP.H86");
    EXPECT_EQ(gCurrentFile, "/home/eng/Projects/app.h86");
    EXPECT_EQ(gDialogFileName, "/home/eng/Projects/app.h86");
}

TEST_F(FileDialogTest, FiltersMatchTheirFilesInEitherCase)
{
    // Caption and pattern pairs separated by | become Qt's list separated by ;;, with the pattern
    // inside the parentheses in both cases.
    EXPECT_EQ(ToolkitFilter("H86 Files (*.H86)|*.H86|Binary Files (*.BIN)|*.BIN"),
              "H86 Files (*.H86 *.h86);;Binary Files (*.BIN *.bin)");
    EXPECT_EQ(ToolkitFilter(kMainFileFilterWithBootProjects),
              "H86 Files (*.H86 *.h86);;Binary Files (*.BIN *.bin);;Bootproject Files (*.PRG *.prg);;"
              "Excel Files (*.CSV *.csv);;Command Files (*.TXT *.txt)");
}

TEST_F(FileDialogTest, ANameSavedWithoutExtensionGetsTheFiltersOne)
{
    struct Case {
        const char* name;
        const char* pattern;
        const char* saved;
    };
    // An extension already present is kept even if it belongs to another filter. The dot in the
    // folder name up.d does not count as one, and *.* offers no extension to add.
    const Case cases[] = {
        {"/up/myfile", "*.H86", "/up/myfile.H86"},
        {"/up/range", "*.BIN", "/up/range.BIN"},
        {"/up/app.h86", "*.H86", "/up/app.h86"},
        {"/up/notes.txt", "*.H86", "/up/notes.txt"},
        {"/up.d/myfile", "*.H86", "/up.d/myfile.H86"},
        {"/up/plain", "*.*", "/up/plain"},
        {"/up/plain", "", "/up/plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.pattern);
        EXPECT_EQ(WithFilterExtension(c.name, c.pattern), c.saved);
    }
}

// The Save dialog as the upload shows it: a name typed without extension is saved under the chosen
// filter's.
TEST_F(FileDialogTest, TheSaveDialogAddsTheChosenFiltersExtension)
{
    testsupport::TempDir dir{"file_dialog"};
    const std::string filter = "H86 Files (*.H86)|*.H86|Binary Files (*.BIN)|*.BIN";
    struct Case {
        const char* typed;
        int filterIndex; // 0-based
        const char* saved;
    };
    const Case cases[] = {{"myfile", 0, "myfile.H86"}, {"range", 1, "range.BIN"}, {"app.h86", 0, "app.h86"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        bool typed = false;
        // Queued before the dialog exists: the timer fires in the dialog's own event loop, when it
        // is already the active modal widget.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            dialog->selectNameFilter(dialog->nameFilters().at(c.filterIndex));
            // This is the object name of the name field in Qt's own dialog.
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            if (!name)
                return dialog->reject();
            // A full path keeps the file out of the dialog's current folder.
            name->setText(QString::fromStdString(dir.file(c.typed)));
            typed = true;
            // accept is protected in QFileDialog, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
        });
        // Keeps a stuck dialog from hanging the run. The timer repeats, so a second modal window
        // opened on top would be closed in a later round.
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        guard.start(5000);
        ASSERT_TRUE(ShowFileDialog(nullptr, filter, "H86", FileDialogMode::Save));
        EXPECT_TRUE(typed);
        EXPECT_EQ(gCurrentFile, dir.file(c.saved));
    }
}

} // namespace
} // namespace plclink
