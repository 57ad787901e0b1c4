// The RS232 dump window over a real exchange with a simulated controller.
#include "plclink/diag/windows/frmComDump.h"
#include "plclink/diag/windows/tests/WindowTestSupport.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/serial/ComDump.h"
#include "plclink/testing/DiagnosisOnSim.h"
#include "testsupport/EventWait.h"

#include <QPushButton>
#include <QTimer>

namespace plclink::test {
namespace {

class ComDumpWindowTest : public DiagnosisOnSim {};

TEST_P(ComDumpWindowTest, FramesShowWhileOpenAndClosingEndsTheLogging)
{
    start(variantConfig(2));
    LogComDumpFrame(ByteArray{1}, cdSent); // before the window: not logged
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
    EXPECT_TRUE(gCancel);
    EXPECT_TRUE(ComDumpLogging());
    gBusy = false;

    form.ClearButton->click();
    EXPECT_EQ(cell(form.fg, 0, 1), "");
    EXPECT_EQ(cell(form.fg, 0, 0), "1");
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(gCancel);
    EXPECT_FALSE(ComDumpLogging());
    EXPECT_EQ(ComDumpCount(), 0);
    EXPECT_FALSE(form.Timer1->isActive());
}

INSTANTIATE_TEST_SUITE_P(Links, ComDumpWindowTest, testing::Values(Link::Rs232), linkName);

} // namespace
} // namespace plclink::test
