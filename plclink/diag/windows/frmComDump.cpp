/*
 * Shows logged serial frames in a three-column grid that a timer refreshes. The constructor starts
 * the logging and fills the grid, and an accepted close stops and clears it, so the log lives as
 * long as the window. Layout is reckoned in twips and converted to pixels at the end; each refill
 * and each resize also sets the column widths anew.
 */
#include "plclink/diag/windows/frmComDump.h"

#include "plclink/diag/controller/ComDumpRows.h"
#include "plclink/diag/windows/WindowGeometry.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/serial/ComDump.h"

#include <QAbstractItemDelegate>
#include <QCloseEvent>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

using namespace plclink;
using plclink::diag::kButtonHeight;
using plclink::diag::px;
using plclink::diag::twips;

namespace {

constexpr int kColumns = 3;
constexpr int kButtonWidth = 1200;
constexpr int kDumpPollMs = 50;

} // namespace

frmComDump::frmComDump(QWidget* owner) : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setWindowTitle("RS232 Dump");
    fg = new QTableWidget(static_cast<int>(kComDumpSlots), kColumns, this);
    fg->setHorizontalHeaderLabels({"", "Data", "Comment"});
    fg->verticalHeader()->setVisible(false);
    fg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fg->setFont(QFont("Courier", 9));
    diag::useCompactRows(fg);
    ClearButton = new QPushButton("Clear", this);
    CloseButton = new QPushButton("Close", this);
    Timer1 = new QTimer(this);
    Timer1->setInterval(kDumpPollMs);
    connect(Timer1, &QTimer::timeout, this, [this] {
        // A refill replaces the items and measures the comments again, so ticks without new frames
        // skip it.
        if (ComDumpHasNewData())
            ShowComDump();
    });
    connect(ClearButton, &QPushButton::clicked, this, [this] { clearClicked(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });

    if (owner) {
        const QRect main = owner->window()->geometry();
        // For a main window at 300, 200 with a height of 500 pixels this gives position 234, 100
        // and size 600 by 526: the offsets are 66 and 100 pixels, the extra height 26.
        setGeometry(main.x() - px(1000), main.y() - px(1500), px(9000), main.height() + px(400));
    } else {
        resize(px(9000), px(6000));
    }
    Timer1->start();
    StartComDump();
    ShowComDump();
}

void frmComDump::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    const int width = twips(this->width());
    const int gridHeight = twips(height()) - 1400;
    fg->setGeometry(0, 0, px(width - 180), px(gridHeight));
    const int buttonTop = px(gridHeight + 150);
    // The two buttons lie evenly about the middle. At 600 pixels, or 9000 twips, Clear starts at
    // 3000 twips or pixel 200 and Close at 4800 twips or pixel 320; each is 80 wide, which leaves
    // 40 between them.
    ClearButton->setGeometry(px(width / 2 - kButtonWidth * 5 / 4), buttonTop, px(kButtonWidth), px(kButtonHeight));
    CloseButton->setGeometry(px(width / 2 + kButtonWidth / 4), buttonTop, px(kButtonWidth), px(kButtonHeight));
    layOutColumns();
}

// The number and comment columns take their shares of the grid; the comment column more where a
// comment needs it, so no service name is cut off; the data column the rest.
void frmComDump::layOutColumns()
{
    // At a width of 600 pixels 564 remain for the columns: 28 for the number, 84 for the comment
    // and 452 for the data, unless a comment needs more.
    const int columns = px(twips(width()) - 180 - 350);
    const int number = columns * 5 / 100;
    int comment = columns * 15 / 100;
    QStyleOptionViewItem option;
    option.initFrom(fg);
    option.font = fg->font();
    for (int row = 0; row < fg->rowCount(); ++row)
        if (const QTableWidgetItem* item = fg->item(row, 2); item && !item->text().isEmpty())
            comment = std::max(comment, fg->itemDelegate()->sizeHint(option, fg->model()->index(row, 2)).width() + 1);
    fg->setColumnWidth(0, number);
    // Long comments in a narrow window can use up more than the whole width, so the rest is held
    // at zero or above.
    fg->setColumnWidth(1, std::max(0, columns - number - comment));
    fg->setColumnWidth(2, comment);
}

void frmComDump::ShowComDump()
{
    const std::vector<diag::ComDumpRow> rows = diag::ComDumpRows(StartLink().variant);
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        const diag::ComDumpRow& shown = rows[static_cast<std::size_t>(row)];
        fg->setItem(row, 0, diag::GridItem(std::to_string(row + 1)));
        fg->setItem(row, 1, diag::GridItem(shown.text, shown.colour, Qt::AlignLeft));
        fg->setItem(row, 2, diag::GridItem(shown.comment, shown.colour));
    }
    // Needed after each refill, since the new comments may be wider than the column set for the
    // old ones.
    layOutColumns();
}

// Flat cell index, three to a row: row 2 and column 1 give 7.
int frmComDump::Fgi(int row, int column) const { return kColumns * row + column; }

void frmComDump::clearClicked()
{
    ClearComDump();
    ShowComDump();
    fg->setCurrentCell(0, 0);
    fg->setFocus();
    fg->scrollToTop();
}

void frmComDump::closeEvent(QCloseEvent* event)
{
    // While an operation runs, closing only requests its cancellation. The window stays open and
    // goes on logging until it is closed again with nothing running.
    if (gBusy) {
        ProgramCancelRequest().request();
        event->ignore();
        return;
    }
    ProgramCancelRequest().clear();
    Timer1->stop();
    StopComDump();
    ClearComDump();
    event->accept();
}

namespace plclink::diag {

void ShowComDumpWindow(QWidget* owner)
{
    // QPointer becomes null when the closed window is deleted, so the next choice builds a new
    // one. A plain pointer would dangle here.
    static QPointer<frmComDump> open;
    if (!open) {
        open = new frmComDump(owner);
        open->setAttribute(Qt::WA_DeleteOnClose);
    }
    open->show();
    open->raise();
}

} // namespace plclink::diag
