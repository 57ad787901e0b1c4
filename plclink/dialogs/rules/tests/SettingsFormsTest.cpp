/*
 * Checks the rules of the memory settings, file options and loader file dialogs on plain form
 * data, without widgets. An open call fills a form from global state, the test edits it as a user
 * would, and an apply, confirm or click call takes it back. The file options differ from the other
 * two: their switches are written on opening and on clicks, not just on OK. While gBusy is set,
 * reading the memory map and confirming loader files are refused. Values that a test does not set
 * come from the state its fixture starts with.
 */
#include "plclink/dialogs/rules/FileOptionsForm.h"
#include "plclink/dialogs/rules/LoaderFiles.h"
#include "plclink/dialogs/rules/MemorySettingsForm.h"
#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/testing/FakeMainWindow.h"
#include "plclink/testing/FreshStateTest.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace plclink {
namespace {

using MemorySettings = test::FreshStateTest;

TEST_F(MemorySettings, OpeningFillsTheShownBoxesAndLeavesDisabledFramesEmpty)
{
    gProtocolVariant = pvVorplex;
    // A nonzero area, so the empty box expected below comes from the disabled frame and not from
    // missing data.
    gVarRetainArea = {0x1000, 0x200};
    gUserProgramArea = {0x30000, 0x4000};
    gDisableMapReading = true;
    const MemorySettingsForm form = OpenMemorySettings();
    // Numbers are shown as hex without a prefix. A real zero reads "0", which keeps it apart from
    // an empty box that was never filled.
    EXPECT_EQ(form.boxes[mfBoot].base, "0");
    EXPECT_EQ(form.boxes[mfBoot].size, "10000");
    EXPECT_EQ(form.boxes[mfUserProgram].base, "30000");
    EXPECT_EQ(form.boxes[mfUserProgram].size, "") << "the user-program size is never shown";
    EXPECT_EQ(form.boxes[mfEeprom].base, "") << "nor the EEPROM / FRAM base";
    EXPECT_EQ(form.boxes[mfEeprom].size, "2000");
    EXPECT_EQ(form.boxes[mfMemoryRetain].size, "100") << "hidden, but filled";
    EXPECT_TRUE(form.disabled[mfFileFlash]);
    EXPECT_TRUE(form.disabled[mfVarRetain]);
    EXPECT_EQ(form.boxes[mfVarRetain].base, "");
    EXPECT_EQ(form.boxes[mfFileFlash].base, "");
    EXPECT_TRUE(form.disableReading);
}

TEST_F(MemorySettings, ApplyReadsTheBoxesAsHexAndShowsTheNote)
{
    test::FakeMainWindow window;
    gProtocolVariant = pvVorplex;
    gVarRetainArea = {0x1000, 0x200};
    // A base alone does not enable the frame: with size 0 the file flash counts as absent.
    gFileFlashArea = {0x50000, 0};
    gUserProgramArea = {0x30000, 0x4000};
    MemorySettingsForm form = OpenMemorySettings();
    // Both the 0x and the &H prefix are accepted, as are bare digits in either case.
    form.boxes[mfBoot] = {"0x1000", "&H2000"};
    form.boxes[mfRam] = {"8abc0", "123456789"};
    form.boxes[mfUserProgram].base = "31000";
    ApplyMemorySettings(form);
    EXPECT_EQ(gBootArea.Base, 0x1000);
    EXPECT_EQ(gBootArea.Size, 0x2000);
    EXPECT_EQ(gRamArea.Base, 0x8ABC0);
    EXPECT_EQ(gRamArea.Size, 0x12345678) << "digits beyond the eighth are ignored";
    // The area held 0x1000 and 0x200 before. Its frame was disabled and its boxes were empty, so
    // applying overwrites both values with 0.
    EXPECT_EQ(gVarRetainArea.Base, 0);
    EXPECT_EQ(gVarRetainArea.Size, 0);
    EXPECT_EQ(gFileFlashArea.Base, 0) << "a disabled frame's empty box reads 0";
    // The hidden box makes the round trip as text: 0x100 was shown as "100" and is read back as
    // hex.
    EXPECT_EQ(gMemoryRetainArea.Size, 0x100);
    EXPECT_EQ(gUserProgramArea.Base, 0x31000);
    // The size box is empty as well, but it is not read, so the old size survives the new base.
    EXPECT_EQ(gUserProgramArea.Size, 0x4000);
    // This base is not shown either, and must not turn into 0 the way the boxes of a disabled
    // frame do.
    EXPECT_EQ(gEepromArea.Base, 0xF0000000);
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text,
              "Settings changed.\r\n\r\nNote:\r\nWhen connected with the PLC, these values may be "
              "overwritten\r\nby reading the memory map of the PLC.\r\n\r\n=> Disable reading the PLC.");
}

TEST_F(MemorySettings, ReadSettingsWithReadingDisabledOnlyRefreshes)
{
    test::FakeMainWindow window;
    gDisableMapReading = true;
    gFileFlashArea = {0x50000, 0x1000};
    MemorySettingsForm form = OpenMemorySettings();
    // Changed after opening, so that refreshed boxes can be told from those filled at opening.
    gRamArea = {0xA0000, 0x100};
    gFileFlashArea.Size = 0;
    EXPECT_TRUE(ReadMemorySettings(form));
    EXPECT_EQ(form.boxes[mfRam].base, "A0000");
    // Whether a frame is disabled is decided at opening. A refresh with size 0 therefore shows "0"
    // instead of emptying the box.
    EXPECT_EQ(form.boxes[mfFileFlash].size, "0") << "a frame enabled at opening stays so";
    EXPECT_FALSE(gBusy);

    // While an operation runs no map request goes out (the link would report its port here).
    gBusy = true;
    gDisableMapReading = false;
    // A new value the form must not pick up: the refusal comes before the boxes are refreshed, so
    // A0000 stays.
    gRamArea.Base = 0xB0000;
    EXPECT_FALSE(ReadMemorySettings(form));
    EXPECT_EQ(form.boxes[mfRam].base, "A0000");
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_FALSE(gRs232PortOpen);
}

class FileOptions : public test::FreshStateTest {
protected:
    // Switches everything on, so that a switch found off afterwards must have been cleared by
    // opening the form.
    static void enableAll()
    {
        for (std::size_t option = 0; option < kFileOptionCount; ++option)
            FileOptionArea(option).Enabled = true;
    }
    // Renders the form as one mark per box. The tick is tested first, so a ticked box gives x
    // whether or not it is enabled.
    static std::string ticks(const FileOptionsForm& form)
    {
        std::string marks;
        for (const FileOptionBox& box : form.boxes)
            marks += box.checked ? 'x' : (box.enabled ? '-' : '/');
        return marks;
    }
    // Renders the global switches in the same order as ticks, which lets both strings be compared
    // position by position. It knows no disabled state: a disabled box shows up here as a switch
    // that is off.
    static std::string switches()
    {
        std::string marks;
        for (std::size_t option = 0; option < kFileOptionCount; ++option)
            marks += FileOptionArea(option).Enabled ? 'x' : '-';
        return marks;
    }
};

TEST_F(FileOptions, OpeningByVariant)
{
    // Boxes in the table's order (program, mem retain, var retain, file flash, user flash, data
    // flash, EEPROM, PLC parameter): x ticked, - unticked, / disabled.
    struct Case {
        int variant;
        std::uint32_t fileFlashSize;
        const char* boxes;
        const char* switches;
        bool parameterVisible;
    };
    // Variant 1 disables var retain (third mark), variant 2 disables mem retain (second mark), and
    // a file flash of size 0 disables the fourth. A disabled box also has its switch cleared, so
    // each / in the first string is a - in the second.
    const Case cases[] = {
        {1, 0x1000, "xx/xxxx/", "xx-xxxx-", false},
        {2, 0x1000, "x/xxxxx/", "x-xxxxx-", false},
        {1, 0, "xx//xxx/", "xx--xxx-", false},
        {3, 0x1000, "xx/xx/xx", "xx-xx-xx", true}, // program rules out var retain, file flash rules out data flash
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << c.variant << " file flash " << c.fileFlashSize);
        // Must come before the settings below. Opening a form changes the switches, and a case may
        // not inherit what the one before left behind.
        ResetGlobalState();
        gProtocolVariant = static_cast<ProtocolVariant>(c.variant);
        gShowPlcParameterOption = true;
        gFileFlashArea.Size = c.fileFlashSize;
        enableAll();
        const FileOptionsForm form = OpenFileOptions();
        EXPECT_EQ(ticks(form), c.boxes);
        EXPECT_EQ(switches(), c.switches) << "written as soon as the dialog opens";
        EXPECT_EQ(form.boxes[foPlcParameter].visible, c.parameterVisible);
    }
}

TEST_F(FileOptions, VariantThreeTiesTheBoxesTogether)
{
    gProtocolVariant = pvTricore;
    gFileFlashArea.Size = 0x1000;
    // With the program off, var retain may be ticked. File flash, which is on, blocks data flash,
    // giving the / in the sixth place.
    gDlFile.Enabled = false;
    gVarRetainFile.Enabled = true;
    gFileFlashFile.Enabled = true;
    FileOptionsForm form = OpenFileOptions();
    EXPECT_EQ(ticks(form), "--xx-/--") << "gShowPlcParameterOption off: the parameter box only hidden";
    EXPECT_FALSE(form.boxes[foPlcParameter].visible);

    // Unticking file flash frees data flash, so the / in the sixth place turns into -.
    ClickFileOption(form, foFileFlash);
    EXPECT_EQ(ticks(form), "--x-----");
    ClickFileOption(form, foDataFlash);
    EXPECT_EQ(ticks(form), "--x/-x--");
    EXPECT_FALSE(gFileFlashFile.Enabled) << "cleared at once";
    ClickFileOption(form, foDataFlash);
    EXPECT_EQ(ticks(form), "--x-----") << "file flash enabled again, not ticked";
    // Ticking the program clears and disables var retain in one step, in the form and in the
    // global switch.
    ClickFileOption(form, foProgram);
    EXPECT_EQ(ticks(form), "x-/-----");
    EXPECT_FALSE(gVarRetainFile.Enabled);
    ClickFileOption(form, foProgram);
    // Unticking the program enables var retain again, but the tick it lost does not come back.
    EXPECT_EQ(ticks(form), "--------");

    // The form stays open across this change: a click goes by the variant in force at that moment,
    // so data flash no longer disables file flash.
    gProtocolVariant = pvC167;
    ClickFileOption(form, foDataFlash);
    EXPECT_EQ(ticks(form), "-----x--") << "other variants: only the box itself";
}

TEST_F(FileOptions, OkWritesAllSwitchesAndTheSeparator)
{
    gFileFlashArea.Size = 0x1000;
    FileOptionsForm form = OpenFileOptions();
    ClickFileOption(form, foEeprom);
    // The program box is ticked at opening, so this click clears it and EEPROM remains as the
    // single switch on.
    ClickFileOption(form, foProgram);
    form.separator = "";
    ConfirmFileOptions(form);
    EXPECT_EQ(switches(), "------x-");
    EXPECT_EQ(gCsvSeparator, "");
}

class LoaderFileChoice : public test::FreshStateTest {
protected:
    // m_appFolder has already saved the old folder by now, because members are initialised before
    // this body runs. The destructor puts it back before the temporary folders are deleted.
    LoaderFileChoice() { SetAppFolder(programFolder.path().string()); }
    ~LoaderFileChoice() override { SetAppFolder(m_appFolder); }
    const std::string m_appFolder = AppFolder();
    testsupport::TempDir programFolder{"plclink-prog"};
    testsupport::TempDir work{"plclink-work"};
};

TEST_F(LoaderFileChoice, OkStoresUsableNamesAsTyped)
{
    programFolder.write("LOADER2.H86", ":00000001FF\n");
    const std::string here = work.write("step1.h86", ":00000001FF\n");
    gBootstrapFile3 = "OLD3.H86";
    gBootstrapFile2 = "OLD2.H86";
    EXPECT_TRUE(IsUsableLoaderFile(""));
    // One name for each way of looking: a full path, a bare name found in the program folder, and
    // a file that does not exist. The result is true even though the third name is not taken.
    EXPECT_TRUE(ConfirmLoaderFiles({here, "LOADER2.H86", work.file("missing.h86")}));
    EXPECT_EQ(gBootstrapFile1, here);
    EXPECT_EQ(gBootstrapFile2, "LOADER2.H86") << "found in the program folder, stored as typed";
    EXPECT_EQ(gBootstrapFile3, "OLD3.H86") << "a missing file is ignored without a message";
    EXPECT_TRUE(ConfirmLoaderFiles({"", "", ""}));
    EXPECT_EQ(gBootstrapFile1, "");
}

TEST_F(LoaderFileChoice, AnOperationRunningRefusesAndCancelsIt)
{
    gBusy = true;
    // The refusal also requests cancellation of the running operation, so a later OK can succeed
    // once that has ended.
    EXPECT_FALSE(ConfirmLoaderFiles({"", "", ""}));
    EXPECT_TRUE(ProgramCancelRequest().requested());
    EXPECT_FALSE(CancelLoaderFiles());
    EXPECT_FALSE(CloseLoaderFiles());
    gBootstrapFile1 = "A.H86";
    // Opening is not blocked by a running operation; it reads the current names.
    EXPECT_EQ(OpenLoaderFiles()[0], "A.H86");
    gBusy = false;
    EXPECT_TRUE(CancelLoaderFiles());
    EXPECT_TRUE(ProgramCancelRequest().requested()) << "Cancel leaves the flag";
    EXPECT_TRUE(CloseLoaderFiles());
    EXPECT_FALSE(ProgramCancelRequest().requested()) << "the close box clears it";
    EXPECT_EQ(ChosenLoaderFileText("/tmp/boot/Step1.h86"), "/TMP/BOOT/STEP1.H86");
}

} // namespace
} // namespace plclink
