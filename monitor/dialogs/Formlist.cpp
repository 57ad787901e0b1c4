/*
 * Shows a caller's texts in a modal dialog and hands back the chosen index and text. InitList
 * loads the rows and has to come before ShowModal; at the first show resizeEvent settles the
 * geometry and showEvent then picks the scroll position. Arrow presses become key events for the
 * grid, so while the dialog is open the choice lives in the grid's selected row alone. panOKClick
 * copies it into m_ItemIndex and m_ItemText, which the caller reads once ShowModal has returned.
 */
#include "monitor/dialogs/Formlist.h"

#include "monitor/core/dialogs/ListChoice.h"
#include "monitor/dialogs/DialogPanels.h"
#include "monitor/dialogs/ListGrid.h"
#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/drawing/ArrowPicture.h"
#include "monitor/pages/drawing/DrawCellText.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

#include <algorithm>

namespace monitor {

namespace {
const QSize kArrowSize{34, 26};
constexpr int kMargin = 4;
} // namespace

TfrmList::TfrmList(QWidget* owner) : QDialog(owner, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog)
{
    setModal(true);
    fillWithColor(*this, MainForm::kColor);

    const TitleStrip title = makeTitleStrip(this, kBlueLook, {});
    pCaption = title.caption;
    btnClose = title.close;
    gList = new ListGrid(this);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(16); // 12 points
    font.setBold(true);
    gList->setFont(font);
    // Width 0 and the default row height last only until resizeEvent knows the grid's real size.
    gList->setColumnWidths({0});
    gList->setRowHeight(kListDefaultRowHeight);
    gList->setOnDrawCell([this](QPainter& c, int, int row, const QRect& r) { gListDrawCell(c, row, r); });

    panUp = makeDialogPanel(this, kBlueLook, {}, 14, true);
    panOK = makeDialogPanel(this, kBlueLook, QStringLiteral("ОК"), 16, true);
    panDown = makeDialogPanel(this, kBlueLook, {}, 14, true);
    panUp->installEventFilter(this);
    panDown->installEventFilter(this);

    connect(btnClose, &qel::TQelControl::OnMouseUp, this, [this] { done(2); });
    connect(panOK, &qel::TQelControl::OnMouseUp, this, [this] { panOKClick(); });
    connect(gList, &ListGrid::tapped, this, [this] { panOKClick(); });
    // The arrows act on the press, not on the release as the other buttons do, because the repeat
    // runs while they are held; eventFilter ends it.
    connect(panUp, &qel::TQelControl::OnMouseDown, this, [this] { startScroll(Qt::Key_Up); });
    connect(panDown, &qel::TQelControl::OnMouseDown, this, [this] { startScroll(Qt::Key_Down); });
    connect(&tmrScroll, &QTimer::timeout, this, &TfrmList::tmrScrollTimer);

    resize(kWidth, kHeight);
    // The arrows are placed once the buttons have their size.
    addArrowPicture(panUp, kArrowSize, ArrowDirection::Up)->setObjectName(QStringLiteral("Image4"));
    addArrowPicture(panDown, kArrowSize, ArrowDirection::Down)->setObjectName(QStringLiteral("Image3"));
}

void TfrmList::InitList(const QString& title, const std::vector<std::string>& items, int index)
{
    m_pItems = &items;
    const int count = static_cast<int>(items.size());
    // The row count goes first: setSelectedRow clamps to it and selects nothing while there are no
    // rows.
    gList->setRowCount(listGridRows(count));
    m_ItemIndex = listPreselectedRow(index, count);
    gList->setSelectedRow(m_ItemIndex);
    // Selecting a row may have scrolled the grid by a size that is not final yet, so the view goes
    // back to the top and showEvent decides.
    gList->setTopRow(0);
    pCaption->SetText(QStringLiteral("  ") + title);
}

// resizeEvent has run by the first show, so visibleRows counts rows of the final height. With 20
// rows of which 8 fit, item 15 gives min(15, 12) = 12 and a full last page, while item 3 gives 3.
void TfrmList::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The preselected item stands at the top, unless that would leave rows empty below while
    // items above it go unseen.
    if (m_ItemIndex >= 0)
        gList->setTopRow(std::min(m_ItemIndex, std::max(0, gList->rowCount() - gList->visibleRows())));
}

void TfrmList::resizeEvent(QResizeEvent*)
{
    placeTitleStrip({pCaption, btnClose}, width());
    const int buttonsTop = height() - kButtonHeight;
    gList->setGeometry(kMargin, kTitleHeight, width() - 2 * kMargin, buttonsTop - kTitleHeight);
    gList->setColumnWidths({gList->width()});
    gList->setRowHeight(listRowHeight(gList->height()));
    // Four margins: one at each side and two between the buttons. At width 557 a third is 541 / 3
    // = 180, which puts the buttons at 4, 188 and 372.
    const int third = (width() - 4 * kMargin) / 3;
    qel::TQelPanel* buttons[] = {panUp, panOK, panDown};
    for (int i = 0; i < 3; ++i) {
        qel::TQelPanel* b = buttons[i];
        b->setGeometry(kMargin + i * (third + kMargin), buttonsTop + kMargin, third, kButtonHeight - 2 * kMargin);
        for (QWidget* arrow : b->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            arrow->move((b->width() - arrow->width()) / 2, (b->height() - arrow->height()) / 2);
    }
}

void TfrmList::gListDrawCell(QPainter& canvas, int row, const QRect& cell)
{
    canvas.fillRect(cell, colorFromTColor(listRowBackground(row)));
    const QRect inner = cell.adjusted(2, 2, -2, -2);
    std::uint32_t textColor = 0xFFFFFF;
    if (row == gList->selectedRow()) {
        canvas.fillRect(inner, colorFromTColor(kListSelectedColor));
        textColor = 0x000000;
    }
    // The row count comes from listGridRows, not straight from the items, so a row without an item
    // gets its background and no text.
    if (m_pItems && row < static_cast<int>(m_pItems->size()))
        DrawCellText(canvas, inner, QString::fromStdString((*m_pItems)[static_cast<std::size_t>(row)]), 0, textColor);
}

void TfrmList::panOKClick()
{
    // Used when OK comes before any InitList, so that listChoice still gets a list.
    static const std::vector<std::string> kNone;
    const ListChoice choice = listChoice(m_pItems ? *m_pItems : kNone, gList->selectedRow());
    // Both results are set before done ends the modal loop, since the caller reads them right
    // after it.
    m_ItemIndex = choice.index;
    m_ItemText = QString::fromStdString(choice.text);
    done(1);
}

void TfrmList::startScroll(int key)
{
    m_ScrollKey = key;
    // The first step comes at once; the timer adds the repeats after a first wait of its own.
    sendScrollKey();
    tmrScroll.setInterval(kListFirstRepeatMs);
    tmrScroll.start();
}

void TfrmList::sendScrollKey()
{
    // sendEvent returns only after the grid has handled the key, so the event can live on the
    // stack. A key other than Key_Up scrolls down.
    QKeyEvent press(QEvent::KeyPress, m_ScrollKey == Qt::Key_Up ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(gList, &press);
}

void TfrmList::tmrScrollTimer()
{
    // Replaces the first wait set by startScroll; from here on the steps follow at the repeat
    // rate.
    tmrScroll.setInterval(kListRepeatMs);
    sendScrollKey();
}

bool TfrmList::eventFilter(QObject* watched, QEvent* event)
{
    // Lifting the finger stops the repeat wherever it is by then.
    if ((watched == panUp || watched == panDown) && event->type() == QEvent::MouseButtonRelease)
        tmrScroll.stop();
    // The release is only observed here and still goes on to the panel.
    return QDialog::eventFilter(watched, event);
}

} // namespace monitor
