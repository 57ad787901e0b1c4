// The system statistic window against a simulated controller.
#include "plclink/diag/windows/frmShowSystemStatistic.h"
#include "plclink/diag/testing/DiagnosisOnSim.h"
#include "testsupport/EventWait.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <QTableWidget>

namespace plclink::testing {
namespace {

std::string cell(QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? item->text().toStdString() : std::string();
}

class SystemStatisticWindowTest : public DiagnosisOnSim {
protected:
    // Processes the window's events until the condition holds.
    bool eventually(const std::function<bool()>& condition)
    {
        return testsupport::waitFor([&] {
            window.processEvents();
            return condition();
        }, 30000);
    }
};

TEST_P(SystemStatisticWindowTest, Variant2ShowsFiveCounterRowsAndNoLogControls)
{
    startVariant(2);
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

    writeStatistics({{8, le16(99)}});
    form.Clear1Button->click();  // the simulator zeroes the block
    EXPECT_EQ(cell(form.fg1, 0, 2), "0");
}

TEST_P(SystemStatisticWindowTest, Variant3WithAnEmptyLogFillsTheCountersAndStaysOpen)
{
    startVariant(3);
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
    writeLogEntries(0, {entry(130, 2, 1), entry(0, 0, 2), entry(241, 1, 3, true, 0xA0001234, 0)});
    writeLogHeader(32, 32);
    frmShowSystemStatistic form;
    ASSERT_TRUE(form.Form_Load());
    ASSERT_EQ(form.fg2->rowCount(), 2);  // the unknown event shows no row
    EXPECT_EQ(cell(form.fg2, 1, 2), "Trap 1:  Privileged Instruction");
    EXPECT_EQ(cell(form.fg2, 1, 3), "0xA0001234");
    EXPECT_EQ(form.fg2->item(1, 1)->foreground().color(), QColor(255, 0, 0));

    form.ContinuousCheck1->setChecked(true);
    ASSERT_TRUE(form.Timer1->isActive());
    EXPECT_EQ(form.Timer1->interval(), 1000);
    ASSERT_TRUE(model().appendLogEntry(entry(128, 5, 4)));
    ASSERT_TRUE(eventually([&] { return form.fg2->rowCount() == 3; }));
    EXPECT_EQ(cell(form.fg2, 2, 2), "TEST =   5");
    ASSERT_TRUE(model().appendLogEntry(entry(129, 1, 5)));
    ASSERT_TRUE(eventually([&] { return form.fg2->rowCount() == 4; }));
    // Two more ticks find nothing new.
    const std::size_t before = requestsWithCode(210 + 30).size();
    ASSERT_TRUE(eventually([&] { return requestsWithCode(210 + 30).size() >= before + 2; }));
    EXPECT_EQ(form.fg2->rowCount(), 4);
    form.ContinuousCheck1->setChecked(false);

    form.SaveButton->click();
    EXPECT_EQ(window.boxes.back(), "File generated: STATISTIC.TXT");
    SetAppFolder((dir.path() / "missing").string());
    form.SaveButton->click();
    EXPECT_EQ(window.boxes.back(), "STATISTIC.TXT could not be written");
}

INSTANTIATE_TEST_SUITE_P(Links, SystemStatisticWindowTest, ::testing::Values(Link::Rs232), linkName);

} // namespace
} // namespace plclink::testing
