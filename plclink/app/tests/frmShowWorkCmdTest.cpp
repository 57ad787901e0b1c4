/*
 * Checks the command processing window through its grid: which rows it shows, how marks look, when
 * it scrolls and what closing does. Tests put commands into the global queue, open the window, let
 * it fill its grid from the queue and then read the cells back. The last test instead hands the
 * window to a real queue run with scripted operation outcomes.
 */
#include "plclink/app/frmShowWorkCmd.h"

#include "plclink/app/commands/CommandRun.h"
#include "plclink/app/commands/ProcessingGrid.h"
#include "plclink/app/commands/testing/CommandTestFixture.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

using namespace plclink;

class frmShowWorkCmdTest : public plclink::test::CommandTest {
protected:
    // Clearing the queue first lets a test call this twice and get a fresh run each time.
    // Numbering starts at 1, so "/REM 3" lands in the row labelled 3.
    void fill(int count)
    {
        gCommandQueue.clear();
        for (int i = 1; i <= count; ++i)
            gCommandQueue.queue("/REM " + std::to_string(i));
        form.openWindow();
        form.ShowProcessing();
    }
    // Row and column count from 0 here, while MarkCommandLine counts commands from 1: the mark for
    // command 2 is read with text(1, 1). The cell must exist, since item() returns null outside
    // the grid.
    std::string text(int row, int column) const { return form.fg1->item(row, column)->text().toStdString(); }

    // GoogleTest builds a new fixture for each test, so the window starts fresh, whereas the queue
    // and gBusy are globals that outlive it.
    frmShowWorkCmd form;
};

TEST_F(frmShowWorkCmdTest, TheWindowStaysOnTopAndHasNoMinimiseOrMaximise)
{
    EXPECT_EQ(form.windowTitle(), "Command Processing");
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(form.isModal());
    EXPECT_EQ(form.size(), QSize(400, 266));
    EXPECT_EQ(form.CloseButton->text(), "Close");
    EXPECT_EQ(form.fg1->horizontalHeaderItem(1)->text(), "Result");
    EXPECT_EQ(form.fg1->horizontalHeaderItem(2)->text(), "Command");
}

TEST_F(frmShowWorkCmdTest, AShortRunShowsTenNumberedRowsWithoutScrollBar)
{
    gCommandQueue.queue("/COM=2");
    gCommandQueue.queue("/RUN");
    gCommandQueue.queue("STOP");
    form.openWindow();
    form.ShowProcessing();
    EXPECT_TRUE(form.isVisible());
    ASSERT_EQ(form.fg1->rowCount(), 10);
    // The grid drops the leading slash, so commands queued with and without one look alike.
    EXPECT_EQ(text(0, 2), "COM=2");
    EXPECT_EQ(text(1, 2), "RUN");
    EXPECT_EQ(text(2, 2), "STOP");
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(text(r, 0), std::to_string(r + 1));
        EXPECT_EQ(text(r, 1), "");
    }
    EXPECT_EQ(text(9, 2), "");
    // Integer division gives 274 pixels here; with the scroll bar shown, (5640 - 1760) / 15 gives
    // 258, which leaves 16 pixels for the bar.
    EXPECT_EQ(form.fg1->columnWidth(2), (5640 - 1520) / 15);
    EXPECT_EQ(form.fg1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(gBusy);
}

// The grid holds its header and ten command rows whole, each row tall enough for its text.
TEST_F(frmShowWorkCmdTest, TheTenRowsAreShownWhole)
{
    // Three commands still give ten rows, so the loop finds an item in the blank ones too.
    fill(3);
    QCoreApplication::processEvents();
    const QRect shown = form.fg1->viewport()->rect();
    for (int r = 0; r < 10; ++r) {
        const QRect row = form.fg1->visualItemRect(form.fg1->item(r, 0));
        EXPECT_TRUE(shown.contains(row)) << "row " << r + 1 << " at " << row.y() << "+" << row.height() << " in "
                                         << shown.height();
        EXPECT_GE(row.height(), form.fg1->fontMetrics().height()) << "row " << r + 1;
    }
}

TEST_F(frmShowWorkCmdTest, ALongRunMakesRoomForTheScrollBarAndAFreshRunEmptiesTheGrid)
{
    fill(15);
    EXPECT_EQ(form.fg1->rowCount(), 15);
    EXPECT_EQ(form.fg1->columnWidth(2), (5640 - 1760) / 15);
    EXPECT_EQ(form.fg1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    form.MarkCommandLine(15, "ok", kMarkBlack, false);
    fill(2);
    EXPECT_EQ(form.fg1->rowCount(), 10);
    EXPECT_EQ(text(9, 1), "");
}

TEST_F(frmShowWorkCmdTest, MarksCarryTheirColourAndWeight)
{
    fill(3);
    form.MarkCommandLine(1, "ok", kMarkBlack, false);
    form.MarkCommandLine(2, "!", kMarkRed, true);
    EXPECT_EQ(text(0, 1), "ok");
    EXPECT_EQ(form.fg1->item(0, 1)->foreground().color(), QColor(0, 0, 0));
    EXPECT_FALSE(form.fg1->item(0, 1)->font().bold());
    EXPECT_EQ(text(1, 1), "!");
    EXPECT_EQ(form.fg1->item(1, 1)->foreground().color(), QColor(255, 0, 0));
    EXPECT_TRUE(form.fg1->item(1, 1)->font().bold());
    EXPECT_EQ(text(2, 1), "");
}

TEST_F(frmShowWorkCmdTest, MarksBelowTheFirstScreenfulScrollExceptTheLastRow)
{
    // rowCount counts the header: 15 commands make 16 grid rows.
    for (const auto& [row, scrolls] :
         std::vector<std::pair<int, bool>>{{11, false}, {12, true}, {14, true}, {15, false}})
        EXPECT_EQ(MarkScrollsTo(row, 16), scrolls) << row;
    fill(40);
    // The grid lays its rows out in its events, which a run's operations process before row 30 comes.
    QCoreApplication::processEvents();
    // Starting at the top is a precondition: only then does a value above 0 prove that the mark
    // itself scrolled the grid.
    ASSERT_EQ(form.fg1->verticalScrollBar()->value(), 0);
    form.MarkCommandLine(30, "->", kMarkBlack, false);
    EXPECT_GT(form.fg1->verticalScrollBar()->value(), 0);
}

TEST_F(frmShowWorkCmdTest, ClosingWhileBusyOnlyAsksTheRunToStop)
{
    fill(1);
    gBusy = true;
    form.CloseButton->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(ProgramCancelRequest().requested());
    // No run is active to reset the flag, so the test does it; the next close then really hides
    // the window and leaves no stop request standing.
    gBusy = false;
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(ProgramCancelRequest().requested());
}

TEST_F(frmShowWorkCmdTest, ARunMarksItsCommandsInTheWindow)
{
    gInterfaceReady = true;
    // The failing stop ends the run: "/RUN" gets "ok", "/STOP" gets "!", and "/IDENTITY" keeps an
    // empty result because it is never reached.
    operations.outcome["stop"] = false;
    for (const char* command : {"/RUN", "/STOP", "/IDENTITY"})
        gCommandQueue.queue(command);
    EXPECT_FALSE(RunCommandQueue(true, operations, &form));
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(text(0, 1), "ok");
    EXPECT_EQ(text(1, 1), "!");
    EXPECT_EQ(text(2, 1), "");
}

} // namespace
