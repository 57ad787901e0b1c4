// The system statistic window against a simulated controller.
#include "plclink/diag/windows/frmListing.h"
#include "plclink/diag/windows/frmShowSystemStatistic.h"
#include "plclink/diag/windows/tests/WindowTestSupport.h"
#include "plclink/image/ImageState.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/testing/DiagnosisOnSim.h"
#include "testsupport/EventWait.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace plclink::test {
namespace {

// Runs the statistic window against the simulated controller. A test writes the counter block and
// the log into the simulator before Form_Load, because the form takes its first contents from
// there.
class SystemStatisticWindowTest : public DiagnosisOnSim {
protected:
    // Processes the window's events until the condition holds.
    bool eventually(const std::function<bool()>& condition)
    {
        // The form's timer fires only while events are processed, so they are pumped before the
        // condition is tested on each attempt.
        return testsupport::waitFor(
            [&] {
                window.processEvents();
                return condition();
            },
            30000);
    }
    // A real mouse click on the log grid's cell.
    static void clickLogCell(frmShowSystemStatistic& form, int row, int column)
    {
        // A cell scrolled out of view has its rectangle outside the viewport, where a click would
        // miss it. The cell must own an item, even if its text is empty, since the item's
        // rectangle gives the click position.
        form.fg2->scrollToItem(form.fg2->item(row, column));
        QTest::mouseClick(form.fg2->viewport(), Qt::LeftButton, {},
                          form.fg2->visualItemRect(form.fg2->item(row, column)).center());
    }
};

TEST_P(SystemStatisticWindowTest, Variant2ShowsFiveCounterRowsAndNoLogControls)
{
    startVariant(2);
    // The two values land in the first and the last counter row. 0xFFFF must show as 65535, which
    // fails if the 16-bit counter is read as signed.
    writeStatistics({{8, le16(41)}, {24, le16(0xFFFF)}});
    frmShowSystemStatistic form;
    ASSERT_TRUE(form.Form_Load());
    EXPECT_EQ(form.height(), 3500 / 15);
    EXPECT_EQ(form.fg1->rowCount(), 5);
    EXPECT_EQ(cell(form.fg1, 0, 1), "Temperature Max [celsius]");
    EXPECT_EQ(cell(form.fg1, 0, 2), "41");
    EXPECT_EQ(cell(form.fg1, 4, 2), "65535");
    EXPECT_TRUE(form.fg2->isHidden());
    EXPECT_TRUE(form.ContinuousCheck1->isHidden());
    EXPECT_EQ(form.Fgi1(2, 1), 7);

    // The form has not read this 99, and its grid still shows 41. A 0 after the click therefore
    // cannot be a leftover of either value.
    writeStatistics({{8, le16(99)}});
    form.Clear1Button->click(); // the simulator zeroes the block
    EXPECT_EQ(cell(form.fg1, 0, 2), "0");
}

TEST_P(SystemStatisticWindowTest, Variant3WithAnEmptyLogFillsTheCountersAndStaysOpen)
{
    startVariant(3);
    // The 32-bit value 7200 is displayed as 2, which is 7200 / 3600.
    writeStatistics({{4, le32(7200)}});
    writeLogHeader(0, 0);
    frmShowSystemStatistic form;
    ASSERT_TRUE(form.Form_Load());
    EXPECT_EQ(form.height(), 8600 / 15);
    EXPECT_EQ(form.fg1->rowCount(), 18);
    EXPECT_EQ(cell(form.fg1, 0, 2), " 2");
    EXPECT_EQ(form.fg2->rowCount(), 0);
    EXPECT_FALSE(form.fg2->isHidden());
}

TEST_P(SystemStatisticWindowTest, ContinuousAddsEachNewEntryOnceAndSaveWarnsWhenTheFileFails)
{
    startVariant(3);
    writeStatistics({});
    // The middle entry has event code 0, which the window does not know. It sits between two known
    // ones to show that the entries behind a skipped one are still decoded.
    writeLogEntries(0, {entry(130, 2, 1), entry(0, 0, 2), entry(241, 1, 3, true, 0xA0001234, 0)});
    // The sizes add up to 32 with 8 bytes for an entry without addresses and 16 for one with them:
    // 8 + 8 + 16.
    writeLogHeader(32, 32);
    frmShowSystemStatistic form;
    ASSERT_TRUE(form.Form_Load());
    ASSERT_EQ(form.fg2->rowCount(), 2); // the unknown event shows no row
    // Row 1 holds the third log entry, because the skipped one leaves no gap in the grid.
    EXPECT_EQ(cell(form.fg2, 1, 2), "Trap 1:  Privileged Instruction");
    EXPECT_EQ(cell(form.fg2, 1, 3), "0xA0001234");
    EXPECT_EQ(form.fg2->item(1, 1)->foreground().color(), QColor(255, 0, 0));

    form.ContinuousCheck1->setChecked(true);
    ASSERT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(form.Timer1->interval(), 1000);
    // The entry is appended behind the window's back, so the third row can only come from a timer
    // poll.
    ASSERT_TRUE(model().appendLogEntry(entry(128, 5, 4)));
    ASSERT_TRUE(eventually([&] { return form.fg2->rowCount() == 3; }));
    EXPECT_EQ(cell(form.fg2, 2, 2), "TEST =   5");
    ASSERT_TRUE(model().appendLogEntry(entry(129, 1, 5)));
    ASSERT_TRUE(eventually([&] { return form.fg2->rowCount() == 4; }));
    // Two more ticks find nothing new.
    const std::size_t before = requestsWithCode(210 + 30).size();
    // Waiting for two further requests of this code proves that polling went on. Without that, the
    // unchanged count of 4 rows could simply mean that no tick had happened yet.
    ASSERT_TRUE(eventually([&] { return requestsWithCode(210 + 30).size() >= before + 2; }));
    EXPECT_EQ(form.fg2->rowCount(), 4);
    form.ContinuousCheck1->setChecked(false);

    form.SaveButton->click();
    EXPECT_EQ(window.boxes.back(), "File generated: STATISTIC.TXT");
    // The folder does not exist, so the file cannot be created there and the second save has to
    // take the failure path.
    SetAppFolder((dir.path() / "missing").string());
    form.SaveButton->click();
    EXPECT_EQ(window.boxes.back(), "STATISTIC.TXT could not be written");
}

TEST_P(SystemStatisticWindowTest, TheListFileButtonsChooseTheirSettingsAndLeaveTheDownloadFileAlone)
{
    startVariant(3);
    writeStatistics({});
    writeLogHeader(0, 0);
    frmShowSystemStatistic form;
    ASSERT_TRUE(form.Form_Load());
    const QRect logGrid = form.fg2->geometry();
    EXPECT_EQ(form.RTSListFileButton->y(), form.Clear2Button->y());
    EXPECT_EQ(form.RTSListFileButton->geometry().right(), logGrid.right());
    // The second button sits 500 / 15 = 33 pixels below the first, by integer division.
    EXPECT_EQ(form.CoDeSysListfileButton->y(), form.Clear2Button->y() + 500 / 15);
    EXPECT_EQ(form.CoDeSysListfileButton->geometry().right(), logGrid.right());
    // The fixed minimum is 1335 / 15 = 89 pixels, but a font that needs more room for the caption
    // must widen the button.
    for (const QPushButton* button : {form.RTSListFileButton, form.CoDeSysListfileButton})
        EXPECT_GE(button->width(), std::max(1335 / 15, button->sizeHint().width()));
    EXPECT_EQ(form.RTSListFileButton->toolTip(), "For example: GOX_QM4432_V020104.LST");
    EXPECT_EQ(form.CoDeSysListfileButton->toolTip(), "C:\\Programme\\Gox\\CoDeSys V2.3\\Compile\\risc.asm");
    form.show();
    EXPECT_TRUE(saveScreenshot(form, "system_statistic.png"));

    // The setting is held by reference, so assigning through a case changes the global that the
    // button works on.
    struct Case {
        QPushButton* button;
        std::string& setting;
    };
    for (const Case& c :
         {Case{form.RTSListFileButton, gRtsListFile}, Case{form.CoDeSysListfileButton, gCodesysListFile}}) {
        SCOPED_TRACE(c.button->text().toStdString());
        const std::string before = writeFile("before.lst", {"; before"});
        const std::string after = writeFile("after.lst", {"; after"});
        c.setting = before;
        // A marker value: choosing a list file goes through the shared file dialog, and this name
        // must come out of it unchanged.
        gCurrentFile = "APP.H86";
        std::string offered;
        answerNextFileDialog(after, &offered);
        c.button->click();
        EXPECT_EQ(offered, before); // the dialog opens with the file chosen so far
        EXPECT_EQ(c.setting, after);
        EXPECT_EQ(gCurrentFile, "APP.H86");
        EXPECT_EQ(gDialogFileName, "");
        // No answer stands for a cancelled dialog, which must keep the file chosen before.
        answerNextFileDialog(std::nullopt);
        c.button->click();
        EXPECT_EQ(c.setting, after);
    }
    // Both globals still name files made for this test, so they are emptied before the next
    // variant starts.
    gRtsListFile.clear();
    gCodesysListFile.clear();

    startVariant(2);
    frmShowSystemStatistic counters;
    ASSERT_TRUE(counters.Form_Load());
    EXPECT_TRUE(counters.RTSListFileButton->isHidden()) << "no log, no addresses to look up";
    EXPECT_TRUE(counters.CoDeSysListfileButton->isHidden());
}

// A value of a log entry is a code address: a run-time system symbol is named, an address in the
// application's code RAM marks its line in the list file; the files are asked for when unknown.
TEST_P(SystemStatisticWindowTest, ClickingALogValueShowsWhereItsAddressLies)
{
    startVariant(3);
    writeStatistics({});
    // Row 0 gets one address for each lookup: 0xA0100010 in column 3 is a run-time system address,
    // 0xA1000006 in column 4 lies in the application's code. Row 1 has no addresses and leaves its
    // value cells empty.
    writeLogEntries(0, {entry(241, 1, 3, true, 0xA0100010, 0xA1000006), entry(130, 2, 4)});
    // One entry with addresses and one without: 16 + 8 = 24 bytes.
    writeLogHeader(24, 24);
    // tsk_main covers 0x100 bytes from 0xA0100000, so 0xA0100010 falls 0x10 into it. CodeRam
    // starts at 0xA1000000, which turns 0xA1000006 into offset 6 of the application.
    const std::string map = writeFile("rts.map", {
                                                     "Symbols (global (S = g) and static (S = l); sorted by address)",
                                                     "0xA1000000 00001000 g F CodeRam x",
                                                     "0xA0100000 00000100 g F tsk_main main.c",
                                                     "0xA1100000 00000100 g F ram_end x",
                                                     "Symbols (global (S = g) and static (S = l); sorted by name)",
                                                 });
    // Line n of this file is expected in grid row n, so offset 0000 is in row 2 and 0008 in row 4.
    const std::string list = writeFile("app.lst", {"; header", "0000 a NOP x", "0004 b MOV y", "0008 c MOV z"});
    frmShowSystemStatistic form;
    ASSERT_TRUE(form.Form_Load());
    ASSERT_EQ(form.fg2->rowCount(), 2);
    ASSERT_EQ(cell(form.fg2, 0, 3), "0xA0100010");
    ASSERT_EQ(cell(form.fg2, 1, 3), "");
    std::vector<std::string> asked;
    // Replaces the modal prompt, which would block the test. It records the question and answers
    // as if the user had cancelled.
    form.inputBox = [&](const std::string& prompt, const std::string& title, const std::string& preset) {
        asked.push_back(prompt + "|" + title + "|" + preset);
        return std::optional<std::string>();
    };
    form.show();
    gCurrentFile = "APP.H86";
    frmListing& listing = diag::ListingWindow();
    // The listing window is shared by the whole process and may still be open from earlier use;
    // the visibility checks below need it closed.
    listing.close();

    answerNextFileDialog(map);
    clickLogCell(form, 0, 3);
    // The first box announces the file dialog for the missing map, the second gives the symbol
    // found. The click is thus completed after the file has been chosen, without a second one.
    EXPECT_EQ(window.boxes, (std::vector<std::string>{"Missing name of RTS listfile", "tsk_main"}));
    EXPECT_EQ(gRtsListFile, map);
    EXPECT_EQ(gCurrentFile, "APP.H86");

    window.boxes.clear();
    clickLogCell(form, 0, 2); // the event column holds no address
    clickLogCell(form, 0, 1);
    gBusy = true; // nor does any cell while an operation runs
    clickLogCell(form, 0, 3);
    gBusy = false;
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_FALSE(listing.isVisible());

    answerNextFileDialog(list);
    clickLogCell(form, 0, 4);
    // The map file is known by now, so the click asks just for the application's list file.
    EXPECT_EQ(window.boxes, std::vector<std::string>{"Missing name of CoDeSys listfile"});
    EXPECT_EQ(gCodesysListFile, list);
    ASSERT_TRUE(listing.isVisible());
    EXPECT_TRUE(listing.CodeCoverageFrame->isHidden());
    const QColor marked(0xFF, 0x80, 0x80);
    EXPECT_EQ(listing.fg->item(4, 1)->text(), "0008 c MOV z"); // offset 8 is the first above 6
    EXPECT_EQ(listing.fg->item(4, 1)->background().color(), marked);
    EXPECT_EQ(gCurrentFile, "APP.H86");

    // An empty cell asks; cancelling reads as address 0, which lies below the first code line.
    clickLogCell(form, 1, 3);
    EXPECT_EQ(asked, std::vector<std::string>{"Enter address of application (or RTS)|Address|0"});
    EXPECT_EQ(listing.fg->item(2, 1)->background().color(), marked);
    // Marking a new line also takes the mark off the previous one.
    EXPECT_NE(listing.fg->item(4, 1)->background().color(), marked);
    listing.close();
    gRtsListFile.clear();
    gCodesysListFile.clear();
}

// The suite is parameterised by link but runs on RS232 alone.
INSTANTIATE_TEST_SUITE_P(Links, SystemStatisticWindowTest, testing::Values(Link::Rs232), linkName);

} // namespace
} // namespace plclink::test
