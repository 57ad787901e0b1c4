/*
 * Checks the state page by putting raw status words into a model and comparing the text, colour
 * and painted place of each row's state. The model is generated with the two status words under
 * ids 57 and 59, and the row helper turns a table row into the two cells that show it. One test
 * grabs the grid as an image, because a state that runs over into its name's column can be checked
 * only in the pixels.
 */
#include "monitor/core/grid/StateTable.h"
#include "monitor/core/settings/PagePasswords.h"
#include "monitor/pages/PageTable.h"
#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/drawing/DrawGrid.h"
#include "monitor/pages/grid/Formledstate.h"
#include "monitor/testing/FakeMainForm.h"
#include "monitor/testing/ModelIni.h"
#include "monitor/testing/ModelValues.h"
#include "monitor/testing/TestApp.h"
#include "qel/controls/Qelpanel.h"
#include "qel/model/Qelmanager.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <memory>

namespace monitor {
namespace {

// Gives the model section of one unsigned 32-bit word; the two status words differ in their id and
// in the pgn they arrive under.
std::string statusWord(int id, int pgn)
{
    return "[PARAM_" + std::to_string(id) + "]\r\nNAME=Слово " + std::to_string(id) +
           "\r\nPDO_SERVICE=1\r\nPDO_DEVICE=3\r\nPDO_PGN=" + std::to_string(pgn) + "\r\nVAL_TYPE=UINT32\r\n";
}

// The model's parameters are numbered without gaps: the two status words among channels.
std::string statusModel()
{
    return test::floatParams(1, 56, 0) + statusWord(57, 2) + test::floatParams(58, 58, 0) + statusWord(59, 4);
}

struct StateFixture : ::testing::Test {
    // The page from the page table at the summary page's design size: 13 rows a pair.
    TfrmLedState& start(const std::string& model)
    {
        form.qelManager()->SetIniFile(dir.writeWindows1251("JomMonitor.ini", model));
        center.setGeometry(0, 48, 1024, 656);
        auto* page = test::pageFromTable<TfrmLedState>(form, "Состояние", &center);
        center.show();
        page->show();
        page->resize(1021, 502);
        return *page;
    }

    // The name and the state of table row i.
    static std::pair<SummaryCell, SummaryCell> row(const TfrmLedState& page, int i)
    {
        // The header takes one of the grid's rows. With 13 rows to a pair, table row 27 is in pair
        // 27 / 13 = 2, so in columns 4 and 5, and in grid row 27 % 13 + 1 = 2.
        const int perPair = page.gList->rowCount() - 1;
        const int col = 2 * (i / perPair);
        return {page.describeCell(col, i % perPair + 1), page.describeCell(col + 1, i % perPair + 1)};
    }

    QApplication& app = test::testApp(); // before the widgets
    testsupport::TempDir dir{"monitor_state_page"};
    test::FakeMainForm form;
    QWidget center; // goes first, and the page with it
};

TEST_F(StateFixture, StatusWordsGiveEachRowItsTextAndColour)
{
    TfrmLedState& page = start(statusModel());
    qel::TQelManager& model = *form.qelManager();
    constexpr std::uint32_t red = kStateRed;
    constexpr std::uint32_t white = kStateWhite;
    struct Case {
        const char* name;
        std::uint32_t id;
        std::uint32_t value;
        bool valid;
        int row;
        const char* text;
        std::uint32_t color;
    };
    // Row 0 owns bits 0 and 1 of word 59. 0x6 sets bit 1, an open circuit there, and bit 2, a
    // short circuit in row 1, while row 2 stays at zero and reads as wired. 0x3 sets both bits of
    // row 0, which matches no state.
    const Case cases[] = {
        {"open circuit", 59, 0x6, true, 0, "Обрыв", red},
        {"short circuit", 59, 0x6, true, 1, "Кз", red},
        {"wired", 59, 0x6, true, 2, "Ок", white},
        {"last sensor", 59, 0x6, true, 15, "Ок", white},
        {"both bits", 59, 0x3, true, 0, "???", white},
        {"no value yet", 59, 0x6, false, 1, "???", white},
        {"no supply", 57, 0x0, true, 16, "Нет напряжения", red},
        {"supply", 57, 0x1, true, 16, "Ок", white},
        {"memory fault", 57, 0x40004, true, 27, "Ошибка", red},
        {"programming", 57, 0x1000000, true, 33, "Режим программирования", red},
        {"invalid controllers", 57, 0x1, false, 16, "???", white},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The value is received first and its validity then taken away, so the question marks come
        // from the validity alone: the same 0x6 gives row 1 a short circuit while it is valid.
        test::receiveRaw(model, c.id, c.value);
        if (!c.valid)
            model.DisablePdo();
        const auto [name, state] = row(page, c.row);
        // The expected name comes from the table itself, so this also checks that the page keeps
        // the table's order.
        EXPECT_EQ(name.text.toStdString(), stateRows()[static_cast<std::size_t>(c.row)].name);
        EXPECT_EQ(name.alignment, 0);
        EXPECT_EQ(state.text, QString::fromUtf8(c.text));
        EXPECT_EQ(state.alignment, 2);
        EXPECT_EQ(state.color, c.color);
        EXPECT_EQ(name.color, c.color) << "a red state shows its name in red too";
    }
}

// A state wider than its column ("Режим программирования" needs 211 pixels in the page's font)
// runs on into the free end of its name's column: every state of every row lies whole beside its
// name, and its letters are drawn where they lie.
TEST_F(StateFixture, EveryStateIsDrawnWholeBesideItsName)
{
    TfrmLedState& page = start(statusModel());
    page.resize(1021, 642); // the program's page: 18 rows a pair
    qel::TQelManager& model = *form.qelManager();
    const QFontMetrics metrics(page.gList->font());
    const int perPair = page.gList->rowCount() - 1;
    int overflowing = 0;
    for (std::size_t i = 0; i < stateRows().size(); ++i) {
        const stc_state_obj& row = stateRows()[i];
        const int pair = int(i) / perPair;
        const int top = (int(i) % perPair + 1) * page.gList->rowHeight();
        const int nameWidth = page.gList->columnWidth(2 * pair);
        const int pairWidth = nameWidth + page.gList->columnWidth(2 * pair + 1);
        // Brings the pair to the grid's left edge, so that the x positions below can be counted
        // from zero.
        page.gList->setLeftCol(2 * pair);
        for (std::uint32_t state = 0; state < row.states.size(); ++state) {
            SCOPED_TRACE(std::string(row.name) + ": " + std::string(row.states[state].text));
            // A state's index is its value in the row's bits, so the shift gives a word in which
            // just this row is set: state 2 at shift 0 is 0x2. State 0 sends a word of zero.
            test::receiveRaw(model, std::uint32_t(row.id), state << row.shift);
            const QImage grid = page.gList->grab().toImage();
            // Where the name should end and the state begin, from the margins of the drawing: 4
            // pixels at the left, 16 at the right for right-aligned text.
            const int nameRight =
                4 + metrics.horizontalAdvance(QString::fromUtf8(row.name.data(), qsizetype(row.name.size())));
            const int valueLeft = pairWidth - 16 -
                                  metrics.horizontalAdvance(QString::fromUtf8(
                                      row.states[state].text.data(), qsizetype(row.states[state].text.size())));
            EXPECT_LT(nameRight + 8, valueLeft) << "the state lies clear of its name";
            // A state that starts inside its own column needs no room from the name's, so the
            // pixel check is left out.
            if (valueLeft >= nameWidth)
                continue;
            ++overflowing;
            // A pixel just past the name and near the top of the row, where neither text reaches,
            // gives the shade to compare with; it differs from row to row.
            const QColor background = grid.pixelColor(nameRight + 2, top + 2);
            int ink = 0;
            // Looks just at the part of the state that lies in the name's column. These pixels are
            // painted by the name's cell, since the grid clips each cell to itself.
            for (int x = valueLeft + 1; x < nameWidth; ++x)
                for (int y = top + 4; y < top + page.gList->rowHeight() - 4; ++y)
                    ink += grid.pixelColor(x, y) != background;
            EXPECT_GT(ink, 0) << "the state's first letters are drawn";
        }
    }
    // The exact count keeps the pixel check from passing unnoticed when no state overflows, as
    // with wider columns or a narrower font.
    EXPECT_EQ(overflowing, 8) << "Нет напряжения six times, Режим программирования twice";
}

TEST_F(StateFixture, AModelWithoutTheStatusWordsShowsQuestionMarksOnEveryRow)
{
    // The model ends at 56, so neither word exists, yet the names must still come from the table.
    TfrmLedState& page = start(test::floatParams(1, 56, 0));
    for (int i = 0; i < 34; ++i) {
        SCOPED_TRACE(i);
        const auto [name, state] = row(page, i);
        EXPECT_FALSE(name.text.isEmpty());
        EXPECT_EQ(state.text, QStringLiteral("???"));
        EXPECT_EQ(state.color, kStateWhite);
    }
}

TEST_F(StateFixture, ThreePairsTheThirdOfEightRowsAndPagingOnce)
{
    TfrmLedState& page = start(statusModel());
    // The index arithmetic below assumes 13 items to a pair, so the test stops here if that fails.
    ASSERT_EQ(page.gList->rowCount(), 14);
    EXPECT_EQ(page.gList->colCount(), 6);
    int filled = 0;
    for (int r = 1; r <= 13; ++r) {
        const SummaryCell name = page.describeCell(4, r);
        filled += !name.text.isEmpty();
        // Two full pairs come before this one, 2 * 13 = 26 items. Row 8 is index 33, the last of
        // the 34; rows 9 to 13 are past the end and stay without text.
        const int index = 26 + r - 1;
        EXPECT_EQ(name.background, SummaryLayout::itemBackground(index)) << "also the empty cells alternate";
        EXPECT_EQ(page.describeCell(5, r).text.isEmpty(), index > 33);
    }
    EXPECT_EQ(filled, 8);
    EXPECT_EQ(page.describeCell(5, 0).text, QStringLiteral("Значение"));

    EXPECT_FALSE(page.pLeft->isEnabled());
    EXPECT_TRUE(page.pRight->isEnabled());
    // One step shows the second and third pair, so a second step must not be offered.
    page.pRightMouseUp();
    EXPECT_TRUE(page.pLeft->isEnabled());
    EXPECT_FALSE(page.pRight->isEnabled());
}

} // namespace
} // namespace monitor
