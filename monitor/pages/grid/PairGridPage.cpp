/*
 * Draws and pages a grid whose columns come in name and value pairs, leaving the items themselves
 * to the derived class. A resize sets the grid's geometry, from which column widths, row count and
 * paging buttons are worked out; the draw handler then gets each cell's content through
 * describeCell. The paging position is the grid's own left column, so the two button handlers move
 * that column and then update the buttons.
 */
#include "monitor/pages/grid/PairGridPage.h"

#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/PageButton.h"
#include "monitor/pages/drawing/ArrowPicture.h"
#include "monitor/pages/drawing/DrawCellText.h"
#include "monitor/pages/drawing/DrawGrid.h"
#include "qel/controls/Qelpanel.h"

#include <QPainter>

namespace monitor {

namespace {

constexpr int kGridLeft = 8;
constexpr int kGridTop = 3;
constexpr int kGridRightMargin = 5;
constexpr int kControlHeight = 64;
constexpr int kButtonWidth = 160;
constexpr int kButtonHeight = 56;

qel::TQelPanel* makePagingButton(QWidget* parent, int left, bool pointsLeft)
{
    qel::TQelPanel* b = makePageButton(parent, {left, 4, kButtonWidth, kButtonHeight});
    addArrowPicture(b, {17, 21}, pointsLeft ? ArrowDirection::Left : ArrowDirection::Right);
    return b;
}

} // namespace

PairGridPage::PairGridPage(const QString& caption, QWidget* parent) : MonitorPage(caption, parent)
{
    fillWithColor(*this, MainForm::kColor);

    gList = new DrawGrid(this);
    gList->setOnDrawCell([this](QPainter& c, int col, int row, const QRect& r) { gListDrawCell(c, col, row, r); });
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16); // 12 points on the 96 dpi screen
    font.setBold(true);
    gList->setFont(font);

    pControl = new QWidget(this);
    pLeft = makePagingButton(pControl, 368, true);
    pRight = makePagingButton(pControl, 534, false);
    connect(pLeft, &qel::TQelControl::OnMouseUp, this, [this] { pLeftMouseUp(); });
    connect(pRight, &qel::TQelControl::OnMouseUp, this, [this] { pRightMouseUp(); });
}

// Worked out anew on each call, so it follows the present item count and grid size; nothing has to
// be invalidated.
SummaryLayout PairGridPage::layout() const { return SummaryLayout(itemCount(), gList->width(), gList->height()); }

void PairGridPage::LayoutGrid()
{
    const SummaryLayout l = layout();
    gList->setRowHeight(SummaryLayout::kRowHeight);
    gList->setRowCount(l.rowCount());
    std::vector<int> widths(static_cast<std::size_t>(l.colCount()));
    for (int c = 0; c < l.colCount(); ++c)
        widths[static_cast<std::size_t>(c)] = l.columnWidth(c);
    gList->setColumnWidths(std::move(widths));
    updatePaging();
}

void PairGridPage::FormResize()
{
    // The grid gets its size before LayoutGrid, because layout() reads it back. A page of 1021 x
    // 502 leaves 1021 - 8 - 5 = 1008 by 502 - 3 - 64 = 435.
    gList->setGeometry(kGridLeft, kGridTop, width() - kGridLeft - kGridRightMargin,
                       height() - kGridTop - kControlHeight);
    pControl->setGeometry(0, height() - kControlHeight, width(), kControlHeight);
    LayoutGrid();
    // The buttons stand 4 pixels either side of the middle: at width 1021 the right one starts at
    // 514 and the left one, 160 wide, at 510 - 160 - 4 = 346.
    pRight->move(width() / 2 + 4, pRight->y());
    pLeft->move(width() / 2 - pLeft->width() - 4, pLeft->y());
}

void PairGridPage::resizeEvent(QResizeEvent*) { FormResize(); }

void PairGridPage::showEvent(QShowEvent* event)
{
    updatePaging();
    MonitorPage::showEvent(event);
}

void PairGridPage::refreshPage() { gList->update(); }

void PairGridPage::updatePaging()
{
    const int left = gList->leftCol();
    pLeft->setEnabled(SummaryLayout::leftEnabled(left));
    pRight->setEnabled(layout().rightEnabled(left));
}

void PairGridPage::pLeftMouseUp()
{
    // A step of two columns keeps the left column even, so a screen begins with a name and not
    // with a value.
    gList->setLeftCol(gList->leftCol() - 2);
    updatePaging();
}

void PairGridPage::pRightMouseUp()
{
    gList->setLeftCol(gList->leftCol() + 2);
    updatePaging();
}

SummaryCell PairGridPage::describeCell(int col, int row) const
{
    SummaryCell cell;
    if (row == 0) {
        cell.header = true;
        cell.background = SummaryLayout::kHeaderColor;
        cell.text = col % 2 == 0 ? QStringLiteral("Параметр") : QStringLiteral("Значение");
        cell.alignment = 1;
        cell.color = 0x000000;
        return cell;
    }
    const int index = layout().itemIndex(col, row);
    // Set before the count is checked, so the empty cells after the last item carry on the
    // alternating shades.
    cell.background = SummaryLayout::itemBackground(index);
    if (index < itemCount())
        describeItem(col, index, cell);
    return cell;
}

QRect PairGridPage::pairRect(int col, const QRect& cell) const
{
    // Rounds down to the pair's even column: 3 gives 2, and 2 stays 2. For a value cell the pair
    // starts one name column's width further left.
    const int nameCol = col - col % 2;
    const int left = col == nameCol ? cell.left() : cell.left() - gList->columnWidth(nameCol);
    return {left, cell.top(), gList->columnWidth(nameCol) + gList->columnWidth(nameCol + 1), cell.height()};
}

// A value wider than its column runs on into the free end of its name's column: each cell of an
// item draws both texts of its pair across the pair, and the grid clips each to its own cell.
void PairGridPage::gListDrawCell(QPainter& canvas, int col, int row, const QRect& r)
{
    const SummaryCell cell = describeCell(col, row);
    canvas.fillRect(r, Qt::black);
    // A header cell is inset by a pixel, which leaves the black fill showing as its frame.
    const QRect area = cell.header ? r.adjusted(1, 1, -1, -1) : r;
    canvas.fillRect(area, colorFromTColor(cell.background));
    // The sum is the pair's value column, 3 for columns 2 and 3. Where the grid has no such column
    // there is no pair to measure, and the cell draws its own text alone.
    if (cell.header || col + 1 - col % 2 >= gList->colCount()) {
        if (!cell.text.isEmpty())
            DrawCellText(canvas, area, cell.text, cell.alignment, cell.color);
        return;
    }
    const QRect pair = pairRect(col, r);
    const int nameCol = col - col % 2;
    for (const int c : {nameCol, nameCol + 1}) {
        // The cell already described is used again; just its partner is asked for.
        const SummaryCell text = c == col ? cell : describeCell(c, row);
        if (!text.text.isEmpty())
            DrawCellText(canvas, pair, text.text, text.alignment, text.color);
    }
}

} // namespace monitor
