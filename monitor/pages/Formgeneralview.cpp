/*
 * Shows the summary parameters as a paged grid of name and value columns. The constructor fetches
 * the list of parameter keys once; the values are looked up in the model each time a cell is
 * drawn, so a refresh only needs a repaint. Every resize places the grid first and then derives
 * rows, column widths and the state of the paging buttons from its new size. Painting goes through
 * describeCell(), which decides what a cell shows without drawing anything.
 */
#include "monitor/pages/Formgeneralview.h"

#include "monitor/pages/ArrowPicture.h"
#include "monitor/pages/DrawCellText.h"
#include "monitor/pages/DrawGrid.h"
#include "monitor/pages/MainForm.h"
#include "monitor/pages/PageButton.h"
#include "qel/controls/Qelpanel.h"
#include "qel/model/Qelmanager.h"
#include "qel/model/ValueFormat.h"

#include <QPainter>
#include <QPalette>

namespace monitor {

namespace {

constexpr int kGridLeft = 8;
constexpr int kGridTop = 3;
constexpr int kGridRightMargin = 5;
constexpr int kControlHeight = 64;
constexpr int kButtonWidth = 160;
constexpr int kButtonHeight = 56;

// The left position is only a starting value, since FormResize() moves both buttons; the top of 4
// centres a button 56 high in the bar of 64.
qel::TQelPanel* makePagingButton(QWidget* parent, int left, bool pointsLeft)
{
    qel::TQelPanel* b = makePageButton(parent, {}, 0xC88000);
    b->setGeometry(left, 4, kButtonWidth, kButtonHeight);
    addArrowPicture(b, {17, 21}, pointsLeft ? ArrowDirection::Left : ArrowDirection::Right);
    return b;
}

} // namespace

TfrmGeneralView::TfrmGeneralView(MainForm& main, const QString& caption, QWidget* parent)
    : MonitorPage(main, caption, parent), m_manager(main.qelManager())
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, colorFromTColor(MainForm::kColor));
    setPalette(pal);
    setAutoFillBackground(true);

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

    // Without a manager the list stays empty. It has to be filled before FormResize(), because the
    // layout depends on the number of items.
    if (m_manager)
        m_manager->GetExtraParamList(&m_list, qel::epSummary);
    FormResize();
}

SummaryLayout TfrmGeneralView::layout() const
{
    return SummaryLayout(static_cast<int>(m_list.size()), gList->width(), gList->height());
}

void TfrmGeneralView::LayoutGrid()
{
    // Reads the grid's current size, so the grid's geometry must be set before this runs.
    const SummaryLayout l = layout();
    gList->setRowHeight(SummaryLayout::kRowHeight);
    gList->setRowCount(l.rowCount());
    std::vector<int> widths(static_cast<std::size_t>(l.colCount()));
    for (int c = 0; c < l.colCount(); ++c)
        widths[static_cast<std::size_t>(c)] = l.columnWidth(c);
    gList->setColumnWidths(std::move(widths));
    updatePaging();
}

void TfrmGeneralView::FormResize()
{
    gList->setGeometry(kGridLeft, kGridTop, width() - kGridLeft - kGridRightMargin,
                       height() - kGridTop - kControlHeight);
    pControl->setGeometry(0, height() - kControlHeight, width(), kControlHeight);
    LayoutGrid();
    // Keeps the pair centred with a gap of 8 between them: at a width of 1024 the right button
    // starts at 516 and the left one at 348, ending at 508.
    pRight->move(width() / 2 + 4, pRight->y());
    pLeft->move(width() / 2 - pLeft->width() - 4, pLeft->y());
}

void TfrmGeneralView::resizeEvent(QResizeEvent*) { FormResize(); }

void TfrmGeneralView::refreshPage() { gList->update(); }

void TfrmGeneralView::updatePaging()
{
    const int left = gList->leftCol();
    pLeft->setEnabled(SummaryLayout::leftEnabled(left));
    pRight->setEnabled(layout().rightEnabled(left));
}

void TfrmGeneralView::pLeftMouseUp()
{
    // Steps by two so that a name column stays together with its value column; updatePaging() then
    // reads back the column the grid really took.
    gList->setLeftCol(gList->leftCol() - 2);
    updatePaging();
}

void TfrmGeneralView::pRightMouseUp()
{
    gList->setLeftCol(gList->leftCol() + 2);
    updatePaging();
}

SummaryCell TfrmGeneralView::describeCell(int col, int row) const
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
    cell.background = SummaryLayout::itemBackground(index);
    // The grid can have more cells than there are items; such a cell keeps its background and has
    // no text.
    if (index >= static_cast<int>(m_list.size()) || !m_manager)
        return cell;
    const qel::TQelParam* obj = m_manager->GetObj(m_list[static_cast<std::size_t>(index)]);
    if (!obj)
        return cell;
    if (col % 2 == 0) {
        cell.text = QString::fromStdString(obj->Name);
        return cell;
    }
    cell.alignment = 2;
    // An invalid value keeps the default white and gets neither unit nor zone colour.
    if (!obj->Valid) {
        cell.text = QStringLiteral("--");
        return cell;
    }
    // The number is trimmed before the unit is added, so the trimming never sees the unit's text.
    std::string text = qel::TrimNumberText(
        qel::FormatValue(obj->Format, qel::RawToDouble(obj->ValType, obj->Value, obj->Multiplier)));
    if (!obj->UnitUser.empty())
        text += " " + obj->UnitUser;
    cell.text = QString::fromStdString(text);
    if (const qel::stc_zone* zone = obj->GetZone(obj->ZoneIndex))
        cell.color = zone->Color;
    return cell;
}

void TfrmGeneralView::gListDrawCell(QPainter& canvas, int col, int row, const QRect& r)
{
    const SummaryCell cell = describeCell(col, row);
    // A header cell is filled one pixel smaller on each side, so this black shows as its frame;
    // other cells are covered completely.
    canvas.fillRect(r, Qt::black);
    const QRect area = cell.header ? r.adjusted(1, 1, -1, -1) : r;
    canvas.fillRect(area, colorFromTColor(cell.background));
    if (!cell.text.isEmpty())
        DrawCellText(canvas, area, cell.text, cell.alignment, cell.color);
}

} // namespace monitor
