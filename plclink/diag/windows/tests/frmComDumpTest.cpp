// The RS232 dump window over a real exchange with a simulated controller.
#include "plclink/diag/windows/frmComDump.h"
#include "plclink/diag/windows/tests/WindowTestSupport.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/serial/ComDump.h"
#include "plclink/testing/DiagnosisOnSim.h"
#include "testsupport/EventWait.h"

#include <QAbstractItemDelegate>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTimer>

namespace plclink::test {
namespace {

class ComDumpWindowTest : public DiagnosisOnSim {};

TEST_P(ComDumpWindowTest, FramesShowWhileOpenAndClosingEndsTheLogging)
{
    start(variantConfig(2));
    LogComDumpFrame(ByteArray{1}, cdSent, gProtocolVariant); // before the window: not logged
    frmComDump form(nullptr);
    form.show();
    EXPECT_TRUE(ComDumpLogging());
    EXPECT_EQ(form.Timer1->interval(), 50);
    EXPECT_EQ(form.fg->rowCount(), 100);
    EXPECT_EQ(cell(form.fg, 99, 0), "100");
    EXPECT_EQ(cell(form.fg, 0, 1), "");
    EXPECT_EQ(form.Fgi(2, 1), 7);

    connect(); // the login's request and answer arrive through the window's timer
    ASSERT_TRUE(testsupport::waitFor([&] { return cell(form.fg, 0, 2) == "Login" && !cell(form.fg, 1, 1).empty(); }));
    EXPECT_TRUE(cell(form.fg, 0, 1).starts_with("AA AA "));
    EXPECT_EQ(form.fg->item(0, 1)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(form.fg->item(1, 1)->foreground().color(), QColor(0, 0, 255));
    EXPECT_TRUE(saveScreenshot(form, "rs232_dump.png"));

    gBusy = true;
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(ProgramCancelRequest().requested());
    EXPECT_TRUE(ComDumpLogging());
    gBusy = false;

    form.ClearButton->click();
    EXPECT_EQ(cell(form.fg, 0, 1), "");
    EXPECT_EQ(cell(form.fg, 0, 0), "1");
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(ProgramCancelRequest().requested());
    EXPECT_FALSE(ComDumpLogging());
    EXPECT_EQ(ComDumpCount(), 0);
    EXPECT_FALSE(form.Timer1->isActive());
}

// Requests of the services with the longest names: each comment shows whole in its cell, and the
// grid's columns still fit its width.
TEST_P(ComDumpWindowTest, CommentsShowWhole)
{
    start(variantConfig(2));
    frmComDump form(nullptr);
    form.show();
    // "Get User Identity", "Download Task Configuration", "Read Program Identification", "Login"
    for (const std::uint8_t service : std::initializer_list<std::uint8_t>{217, 55, 17, 1})
        LogComDumpFrame(ByteArray{0xAA, 0xAA, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, service}, cdSent, gProtocolVariant);
    form.ShowComDump();
    QApplication::processEvents();
    EXPECT_EQ(cell(form.fg, 1, 2), "Download Task Configuration");
    QStyleOptionViewItem option;
    option.initFrom(form.fg);
    option.font = form.fg->font();
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(cell(form.fg, row, 2));
        const QModelIndex index = form.fg->model()->index(row, 2);
        EXPECT_GE(form.fg->visualRect(index).width(), form.fg->itemDelegate()->sizeHint(option, index).width());
    }
    int columns = 0;
    for (int column = 0; column < form.fg->columnCount(); ++column)
        columns += form.fg->columnWidth(column);
    EXPECT_LE(columns, form.fg->viewport()->width());
    EXPECT_TRUE(saveScreenshot(form, "rs232_dump_comments.png"));
    form.close();
}

INSTANTIATE_TEST_SUITE_P(Links, ComDumpWindowTest, testing::Values(Link::Rs232), linkName);

} // namespace
} // namespace plclink::test
