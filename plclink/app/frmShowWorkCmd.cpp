/*
 * Shows the commands of a run as a table of number, result and command text, and writes each
 * result into its row as it comes in. ShowProcessing fills the table from gCommandQueue and has to
 * run before MarkCommandLine, which finds its row by position and does nothing when that row is
 * absent. The Close button, the close box and Escape all end in closeEvent, where
 * RequestProcessingWindowClose decides whether the window may go.
 */
#include "plclink/app/frmShowWorkCmd.h"

#include "plclink/app/commands/ProcessingGrid.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/link/feedback/BusyHold.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

namespace {

using namespace plclink;

constexpr int kTwipsPerPixel = 15;
constexpr int kCloseButtonWidth = 1215;
constexpr int kCloseButtonHeight = 375;
constexpr int kGridLeft = 120;
constexpr int kGridTop = 120;

// Sizes are held in twips and converted here before they reach Qt, any remainder dropped: the
// Close button's 1215 by 375 becomes 81 by 25 pixels.
int pixels(int twips) { return twips / kTwipsPerPixel; }

// The lowest byte is red, so 0x0000FF gives red and 0xFF0000 gives blue, the reverse of Qt's own
// RGB order.
QColor windowsColour(std::uint32_t colour)
{
    return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                  static_cast<int>((colour >> 16) & 0xFF));
}

QTableWidgetItem* cell(const std::string& text, Qt::Alignment alignment)
{
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setTextAlignment(alignment);
    item->setFlags(Qt::ItemIsEnabled);
    return item;
}

} // namespace

frmShowWorkCmd::frmShowWorkCmd(QWidget* parent)
    : QDialog(parent), fg1(new QTableWidget(this)), CloseButton(new QPushButton("Close", this))
{
    setWindowTitle("Command Processing");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setModal(false);
    setFixedSize(pixels(kProcessingWindowWidth), pixels(kProcessingWindowHeight));
    fg1->setGeometry(pixels(kGridLeft), pixels(kGridTop), pixels(kProcessingGridWidth), pixels(kProcessingGridHeight));
    fg1->verticalHeader()->hide();
    fg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fg1->setSelectionMode(QAbstractItemView::NoSelection);
    // Going back to the top-left cell after a mark must not undo the mark's scrolling.
    fg1->setAutoScroll(false);
    fg1->setColumnCount(3);
    fg1->setHorizontalHeaderLabels({"", "Result", "Command"});
    // Ten command rows of one text line each fill the grid under its header.
    fg1->setWordWrap(false);
    const int rowsHeight = fg1->height() - 2 * fg1->frameWidth() - fg1->horizontalHeader()->sizeHint().height();
    // A style's minimum section size could otherwise keep the rows taller than the height worked
    // out above.
    fg1->verticalHeader()->setMinimumSectionSize(0);
    fg1->verticalHeader()->setDefaultSectionSize(rowsHeight / static_cast<int>(kProcessingRowsShown));
    CloseButton->setGeometry((width() - pixels(kCloseButtonWidth)) / 2, pixels(kProcessingCloseTop),
                             pixels(kCloseButtonWidth), pixels(kCloseButtonHeight));
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
}

void frmShowWorkCmd::openWindow()
{
    // Later openings skip the centring, so the window stays where the user moved it.
    if (!m_placed) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
        m_placed = true;
    }
    show();
}

// The busy flag guards the filling only: between two commands of a run the window can be closed.
void frmShowWorkCmd::ShowProcessing()
{
    const BusyHold busy;
    const std::vector<std::string>& commands = gCommandQueue.commands();
    fg1->clearContents();
    fg1->setRowCount(0);
    fg1->setColumnWidth(0, pixels(kNumberColumnWidth));
    fg1->setColumnWidth(1, pixels(kResultColumnWidth));
    fg1->setColumnWidth(2, pixels(CommandColumnWidth(commands.size())));
    // Exactly kProcessingRowsShown commands still fit without a scroll bar; one more turns it on.
    fg1->setVerticalScrollBarPolicy(commands.size() > kProcessingRowsShown ? Qt::ScrollBarAlwaysOn
                                                                           : Qt::ScrollBarAlwaysOff);
    const std::vector<ProcessingRow> rows = ProcessingRows(commands);
    fg1->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const ProcessingRow& row = rows[static_cast<std::size_t>(r)];
        fg1->setItem(r, 0, cell(row.number, Qt::AlignCenter));
        // The empty result cell must exist from the start: MarkCommandLine looks this item up and
        // returns without marking if there is none.
        fg1->setItem(r, 1, cell("", Qt::AlignCenter));
        fg1->setItem(r, 2, cell(row.command, Qt::AlignLeft | Qt::AlignBottom));
    }
}

// Rows count the header as row 0, as the run numbers them.
void frmShowWorkCmd::MarkCommandLine(int row, const std::string& text, std::uint32_t colour, bool bold)
{
    // Row 1 of the run is table row 0. A row of 0 or one past the end yields a null item and is
    // ignored.
    QTableWidgetItem* item = fg1->item(row - 1, 1);
    if (!item)
        return;
    item->setText(QString::fromStdString(text));
    item->setForeground(windowsColour(colour));
    QFont font = item->font();
    font.setBold(bold);
    item->setFont(font);
    // The row count gets one added because the run's numbering includes the header.
    if (MarkScrollsTo(row, fg1->rowCount() + 1))
        fg1->scrollToItem(item);
    fg1->setCurrentCell(0, 0);
}

// QDialog's own handler is deliberately not called: it would call reject(), which here calls
// close() and so comes back to this event.
void frmShowWorkCmd::closeEvent(QCloseEvent* event)
{
    if (RequestProcessingWindowClose())
        event->accept();
    else
        event->ignore();
}

// Escape goes through the same rule as the close box.
void frmShowWorkCmd::reject() { close(); }
