// The list-file, breakpoints and trace windows against a simulated controller.
#include "plclink/diag/windows/DebugHandlerLoad.h"
#include "plclink/diag/windows/frmBreakList.h"
#include "plclink/diag/windows/frmListing.h"
#include "plclink/diag/windows/frmTrace.h"
#include "plclink/diag/windows/tests/WindowTestSupport.h"
#include "plclink/image/files/CrcSetting.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/testing/DiagnosisOnSim.h"
#include "plclink/testing/LayoutCheck.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>

#include <gmock/gmock.h>

namespace plclink::test {
namespace {

// Drives the debug windows through their public boxes, buttons and row functions, then compares
// the result with the simulated controller or with a freshly read window. Loading a handler opens
// a modal dialog that blocks the test, so cancelNextDialog() has to be called before each load.
// The listing tests share the single window from diag::ListingWindow(), so size and content carry
// over from one use to the next.
class DebugWindowsTest : public DiagnosisOnSim {
protected:
    // The next modal dialog is cancelled as soon as it runs; what "With CRC" was meanwhile.
    void cancelNextDialog()
    {
        // A zero timer fires once an event loop runs, which here is the dialog's own. The menu
        // state is read before reject(), because rejecting lets the blocked load continue and
        // restore the check mark.
        QTimer::singleShot(0, [this] {
            crcDuringDialog = window.menuChecked(controls::mnuWithCRC);
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
        });
    }
    // Starts as true so that the first EXPECT_FALSE can pass only if the timer has run and found
    // the mark off.
    bool crcDuringDialog = true;
};

TEST_P(DebugWindowsTest, LoadingTheBreakpointHandlerRestoresWithCrc)
{
    startVariant(2);
    // Both starting values are needed: with false, a load that simply switched the mark on at the
    // end would be caught.
    for (const bool checked : {true, false}) {
        SetWithCrc(checked);
        cancelNextDialog();
        diag::LoadDebugHandler(nullptr, true);
        EXPECT_FALSE(crcDuringDialog);
        EXPECT_EQ(window.menuChecked(controls::mnuWithCRC), checked);
        EXPECT_FALSE(gBusy);
    }
    // The trace handler leaves the choice as it is.
    SetWithCrc(true);
    // The loop left crcDuringDialog false, so the true expected below must come from this dialog.
    cancelNextDialog();
    diag::LoadDebugHandler(nullptr, false);
    EXPECT_TRUE(crcDuringDialog);
}

TEST_P(DebugWindowsTest, BreakpointRowsAreMarkedAndSet)
{
    startVariant(2);
    model().writeMemory(sim::controller::AreaCode::RamData, 0x1D0000, {0xFA, 0x1D, 0, 0x02});
    frmBreakList form;
    form.loadListFile(writeFile("brk.lst", {";POU 'PLC_PRG'", "; comment", "0001D2C4  mov  r4,r5", "0001D2C8  nop"}));
    // Rows count from 1, so row 2 is the file's second line and rows 3 and 4 are the two
    // instructions.
    form.toggleMark(2); // a comment cannot be marked
    form.toggleMark(3);
    form.toggleMark(4);
    // The second toggle takes the mark off again, leaving 0001D2C4 as the only marked row.
    form.toggleMark(4);
    EXPECT_EQ(form.markedRows(), std::vector<std::string>{"0001D2C4  mov  r4,r5"});
    EXPECT_EQ(form.Fgi(3, 1), 7);
    // The box is read as hexadecimal, and its address joins the marked row's: the controller ends
    // up with 0x1D2C4 and 0x1D2D0.
    form.Text1->setText("1D2D0");
    form.SetBreakpointsButton->click();
    EXPECT_EQ(model().breakpoints(), (std::vector<std::uint32_t>{0x1D2C4, 0x1D2D0}));
    form.show();
    test::saveScreenshot(form, "breakpoints.png");
}

TEST_P(DebugWindowsTest, TraceReadsItsRangeAndShowsTheCount)
{
    startVariant(2);
    frmTrace form;
    form.Form_Load();
    EXPECT_EQ(form.Text1->text(), "0"); // the cleared cells
    form.Text1->setText("50000");
    form.Text2->setText("100000");
    form.ResetTraceButton->click();
    EXPECT_EQ(form.Text4->text(), "0000");
    // A second window has none of the text typed into the first, so its boxes show what the reset
    // stored and Form_Load read back.
    frmTrace again;
    again.Form_Load();
    EXPECT_EQ(again.Text1->text(), "50000");
    EXPECT_EQ(again.Text2->text(), "100000");
    form.show();
    test::saveScreenshot(form, "trace.png");
}

TEST_P(DebugWindowsTest, TheListingShowsTheMarkedLineAndTheCoverageFrame)
{
    startVariant(3);
    std::vector<std::string> lines{";Code for PLC_PRG"};
    for (int i = 1; i < 60; ++i)
        lines.push_back(i % 7 == 0 ? "00" + std::to_string(10 + i) + " x NOP y"
                                   : "00" + std::to_string(10 + i) + " mov d2,d3");
    const std::string path = writeFile("app.lst", lines);
    frmListing& form = diag::ListingWindow();
    form.ShowListFile(path, 25, true, 0);
    EXPECT_TRUE(form.CodeCoverageFrame->isHidden());
    EXPECT_EQ(form.fg->item(1, 0)->text(), "20");
    EXPECT_EQ(form.fg->item(6, 1)->background().color(), QColor(0xFF, 0x80, 0x80));
    test::saveScreenshot(form, "listing_viewer.png");

    // An empty file after a full one shows that the old rows are cleared and not left standing.
    form.ShowListFile(writeFile("empty.lst", {}), 0, true, 1);
    EXPECT_EQ(form.fg->item(1, 1)->text(), "");
    EXPECT_FALSE(form.CodeCoverageFrame->isHidden());
    form.ShowListFile(path, 0, true, 1);
    // The replaced input box answers at once, so searchPou() gets its name without a dialog that
    // would block the test.
    form.inputBox = [](const std::string&, const std::string&, const std::string&) {
        return std::optional<std::string>("PLC_PRG");
    };
    form.searchPou();
    EXPECT_EQ(form.fg->item(1, 1)->text(), ";Code for PLC_PRG");
    test::saveScreenshot(form, "listing_coverage.png");
    form.close();
}

// In the code-coverage mode every control keeps its own place, at the window's size and at the
// smallest width.
TEST_P(DebugWindowsTest, TheCoverageLayoutOverlapsNothing)
{
    startVariant(3);
    frmListing& form = diag::ListingWindow();
    form.ShowListFile(writeFile("app.lst", {";Code for PLC_PRG", "0010 x NOP y"}), 0, true, 1);
    const QSize original = form.size();
    // 7600 / 15 is integer division and gives 506 pixels.
    for (const int width : {original.width(), 7600 / 15}) {
        SCOPED_TRACE(width);
        form.resize(width, original.height());
        EXPECT_THAT(LayoutFaults(form), testing::IsEmpty());
    }
    test::saveScreenshot(form, "listing_coverage_narrow.png");
    // The window outlives this test, so its size is put back for the next user.
    form.resize(original);
    form.close();
}

INSTANTIATE_TEST_SUITE_P(Links, DebugWindowsTest, testing::Values(Link::Rs232), linkName);

} // namespace
} // namespace plclink::test
