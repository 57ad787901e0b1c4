/*
 * Fills one grid with the controller's statistic counters and, for pvTricore, a second one with
 * its decoded log. LoadStatisticWindow is the common way in for the first load, the reloads and
 * the refresh after a clear, with a mode that picks the grids. A one-second timer appends newer
 * log entries through UpdateLogContinuous, and a click on a value cell leads to an address lookup
 * in a list file. The handlers that talk to the controller test gBusy first and drop the click or
 * tick when it is set.
 */
#include "plclink/diag/windows/frmShowSystemStatistic.h"

#include "plclink/diag/listing/LogAddressLookup.h"
#include "plclink/diag/log/StatisticCounters.h"
#include "plclink/diag/log/StatisticSave.h"
#include "plclink/diag/log/SystemLogReader.h"
#include "plclink/diag/windows/ControllerWindows.h"
#include "plclink/diag/windows/DiagnosisDialogs.h"
#include "plclink/diag/windows/WindowGeometry.h"
#include "plclink/diag/windows/frmListing.h"
#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/BusyHold.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/window/CloseRule.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace plclink;
using plclink::diag::FittedButtonWidth;
using plclink::diag::GridItem;
using plclink::diag::kButtonHeight;
using plclink::diag::px;

namespace {

constexpr int kWidth = 9000;
constexpr int kButtonWidth = 1200;
constexpr int kListFileButtonWidth = 1335;
// Columns of the log grid whose cells hold an address to look up; they must match the order in
// which addLogRow fills the row.
constexpr int kValue1Column = 3;
constexpr int kValue2Column = 4;
// The grid a reload or a clear serves; the window's first load serves both.
constexpr std::uint8_t kCounterGrid = 1;
constexpr std::uint8_t kLogGrid = 2;
constexpr char kAnyFile[] = "Files (*.*)|*.*";

// The row header is hidden because column 0 carries the row number. Its default section size still
// serves as the row height in UpdateLogContinuous.
QTableWidget* makeGrid(QWidget* parent, const QStringList& headings)
{
    auto* grid = new QTableWidget(0, static_cast<int>(headings.size()), parent);
    grid->setHorizontalHeaderLabels(headings);
    grid->verticalHeader()->setVisible(false);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return grid;
}

// The shares are fractions of gridTwips and add up to 1 in the calls here. With gridTwips 8280,
// the shares 0.10, 0.75 and 0.15 give 828, 6210 and 1242, rounded before the conversion to pixels.
void setWidths(QTableWidget* grid, int gridTwips, std::initializer_list<double> shares)
{
    int column = 0;
    for (const double share : shares)
        grid->setColumnWidth(column++, px(static_cast<int>(std::lround(gridTwips * share))));
}

// A pair of buttons centred on the window's middle, a quarter of a button's width apart from it.
void placePair(QPushButton* left, QPushButton* right, int top)
{
    // With the middle at 4500, the left button runs from 3000 to 4200 and the right one from 4800
    // to 6000.
    const int middle = kWidth / 2;
    left->setGeometry(px(middle - kButtonWidth / 4 - kButtonWidth), px(top), px(kButtonWidth), px(kButtonHeight));
    right->setGeometry(px(middle + kButtonWidth / 4), px(top), px(kButtonWidth), px(kButtonHeight));
}

void appendCounterRow(QTableWidget* grid, const StatisticCounter& counter)
{
    const int row = grid->rowCount();
    grid->insertRow(row);
    grid->setItem(row, 0, GridItem(std::to_string(row + 1)));
    grid->setItem(row, 1, GridItem(counter.name));
    grid->setItem(row, 2, GridItem(counter.value));
}

// The grid holds every counter the controller gave; false when the last request went unanswered.
bool loadCounters(QTableWidget* grid)
{
    LinkContext link = StartLink();
    grid->setRowCount(0);
    StatisticCounter counter;
    bool read = false;
    bool last = false;
    // The first request is marked so that the series starts anew. The flag last is tested after
    // the row has been added, so the counter that arrives with it still gets its row. Rows read
    // before a failed request stay in the grid.
    for (bool first = true; !last; first = false) {
        read = ReadStatisticCounter(link, first, counter, last);
        if (!read)
            break;
        appendCounterRow(grid, counter);
    }
    return read;
}

// The first step opens the bar at the controller's count, the later ones advance it by the news.
void showLogProgress(bool first, std::int32_t progress, std::int32_t shown)
{
    LinkContext link = StartLink();
    // The progress given is a running total, while psAdvance takes a difference: with 40 shown and
    // 43 reported, the bar moves on by 3.
    if (first)
        link.feedback.showTransferProgress(link.variant, psLoadStart, progress, "of logging, writing to buffer");
    else
        link.feedback.showTransferProgress(link.variant, psAdvance, progress - shown, "");
}

// Every entry of the controller's log in turn; false when it stopped answering.
bool readLog(const std::function<void(const DecodedLogEntry&)>& addRow)
{
    LinkContext link = StartLink();
    bool answered = true;
    DecodedLogEntry entry;
    std::int32_t progress = 0;
    std::int32_t shown = 0;
    bool last = false;
    for (bool first = true; !last; first = false) {
        const int result = ReadLogEntry(link, first, entry, progress, last);
        // Both results end the reading, but an empty log counts as answered and a silent
        // controller does not.
        if (result == kLogNothing || result == kLogNoAnswer) {
            answered = result != kLogNoAnswer;
            break;
        }
        // A result that is neither an entry nor one of the two endings adds no row, yet the bar
        // still advances and the loop goes on to the next request.
        if (result == kLogEntry)
            addRow(entry);
        showLogProgress(first, progress, shown);
        shown = progress;
    }
    // Placed after the loop so that the bar is ended on each way out, whether by last or by a
    // break.
    link.feedback.showTransferProgress(link.variant, psEnd, 0, "");
    return answered;
}

} // namespace

frmShowSystemStatistic::frmShowSystemStatistic(QWidget* parent) : QDialog(parent)
{
    setWindowTitle("System Statistic");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint);
    fg1 = makeGrid(this, {"", "Object", "Value"});
    fg2 = makeGrid(this, {"", "Time", "Event", "Value 1", "Value 2"});
    fg2->setToolTip("Empty cell -> Address input");
    Clear1Button = new QPushButton("Clear", this);
    Reload1Button = new QPushButton("Reload", this);
    Clear2Button = new QPushButton("Clear", this);
    Reload2Button = new QPushButton("Reload", this);
    ContinuousCheck1 = new QCheckBox(this);
    ContinuousLabel1 = new QLabel("Continuous", this);
    SaveButton = new QPushButton("Save to File", this);
    CloseButton = new QPushButton("Close", this);
    Line1 = new QFrame(this);
    Line1->setFrameShape(QFrame::HLine);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    RTSListFileButton = new QPushButton("RTS Listfile", this);
    RTSListFileButton->setToolTip("For example: GOX_QM4432_V020104.LST");
    CoDeSysListfileButton = new QPushButton("CoDeSys Listfile", this);
    CoDeSysListfileButton->setToolTip("C:\\Programme\\Gox\\CoDeSys V2.3\\Compile\\risc.asm");
    // Held as a replaceable function, so the address prompt can be exchanged without touching
    // logCellClicked, which also copes with an empty one.
    inputBox = [this](const std::string& prompt, const std::string& title, const std::string& preset) {
        return diag::AskText(this, prompt, title, preset);
    };

    connect(Clear1Button, &QPushButton::clicked, this, [this] { clearClicked(kCounterGrid); });
    connect(Clear2Button, &QPushButton::clicked, this, [this] { clearClicked(kLogGrid); });
    connect(Reload1Button, &QPushButton::clicked, this, [this] {
        if (!gBusy)
            LoadStatisticWindow(kCounterGrid);
    });
    connect(Reload2Button, &QPushButton::clicked, this, [this] {
        if (!gBusy)
            LoadStatisticWindow(kLogGrid);
    });
    // The timer runs only while the box is ticked.
    connect(ContinuousCheck1, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            Timer1->start();
        else
            Timer1->stop();
    });
    // A tick that falls into a running operation is skipped, not queued; the next one comes a
    // second later.
    connect(Timer1, &QTimer::timeout, this, [this] {
        if (ContinuousCheck1->isChecked() && !gBusy)
            UpdateLogContinuous();
    });
    connect(RTSListFileButton, &QPushButton::clicked, this, [this] { chooseListFile(gRtsListFile); });
    connect(CoDeSysListfileButton, &QPushButton::clicked, this, [this] { chooseListFile(gCodesysListFile); });
    connect(fg2, &QTableWidget::cellClicked, this, [this](int row, int column) { logCellClicked(row, column); });
    connect(SaveButton, &QPushButton::clicked, this, [this] { saveClicked(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });
}

// Places the controls from top to bottom, in units that px() converts. With the log the grids are
// 2500 high: the log grid starts at 120 + 2500 + 1000 = 3620, its buttons at 6320, the line at
// 7300 and the last pair at 7550. Without it the counter grid is 1550 high, its buttons stand at
// 1870 and the last pair at 2470.
void frmShowSystemStatistic::layOut(bool withLog)
{
    const int gridWidth = kWidth - 360;
    const int gridHeight = withLog ? 2500 : 1550;
    setFixedSize(px(kWidth), px(withLog ? 8600 : 3500));
    fg1->setGeometry(px(120), px(120), px(gridWidth), px(gridHeight));
    setWidths(fg1, gridWidth - (withLog ? 360 : 110), {0.10, 0.75, 0.15});
    placePair(Clear1Button, Reload1Button, 120 + gridHeight + 200);
    // The list-file buttons serve the log's addresses: without the log they are not shown either.
    for (QWidget* logControl :
         std::initializer_list<QWidget*>{fg2, Clear2Button, Reload2Button, ContinuousCheck1, ContinuousLabel1, Line1,
                                         RTSListFileButton, CoDeSysListfileButton})
        logControl->setVisible(withLog);
    if (!withLog) {
        placePair(SaveButton, CloseButton, 120 + gridHeight + 800);
        return;
    }
    const int logTop = 120 + gridHeight + 1000;
    fg2->setGeometry(px(120), px(logTop), px(gridWidth), px(gridHeight));
    setWidths(fg2, gridWidth - 350, {0.10, 0.20, 0.42, 0.14, 0.14});
    const int logButtons = logTop + gridHeight + 200;
    placePair(Clear2Button, Reload2Button, logButtons);
    // The position is taken from Reload2Button, which placePair must have placed before. It is
    // already in pixels and so does not go through px() again.
    ContinuousCheck1->setGeometry(Reload2Button->x(), px(logButtons + 500), px(250), px(250));
    ContinuousLabel1->setGeometry(ContinuousCheck1->x() + px(250 + 300), ContinuousCheck1->y(), px(1200), px(250));
    // Both list-file buttons get one common width, and their right edges line up with that of the
    // grid at 120 + 8640 = 8760. The width is already in pixels.
    const int listFileWidth = FittedButtonWidth(kListFileButtonWidth, {RTSListFileButton, CoDeSysListfileButton});
    const int listFileLeft = px(120 + gridWidth) - listFileWidth;
    RTSListFileButton->setGeometry(listFileLeft, px(logButtons), listFileWidth, px(kButtonHeight));
    CoDeSysListfileButton->setGeometry(listFileLeft, px(logButtons + 500), listFileWidth, px(kButtonHeight));
    const int lineTop = 8600 - 1300;
    Line1->setGeometry(0, px(lineTop), px(kWidth), 2);
    SaveButton->setToolTip("Save to STATISTIC.TXT");
    placePair(SaveButton, CloseButton, lineTop + 250);
}

// The variant decides the layout before anything is read; mode 0 then loads whatever that variant
// offers.
bool frmShowSystemStatistic::Form_Load()
{
    layOut(StartLink().variant == pvTricore);
    return LoadStatisticWindow(0);
}

// Without a log, any mode loads the counters. With one, mode 1 leaves out the log and mode 2 the
// counters. The result is false only if the counters were wanted and failed and no log was read
// either: in mode 0 a readable log makes up for missing counters, and mode 2 with a log returns
// true whatever the reading gave.
bool frmShowSystemStatistic::LoadStatisticWindow(std::uint8_t mode)
{
    const BusyHold busy;
    const bool log = StartLink().variant == pvTricore;
    const bool withCounters = !log || mode != kLogGrid;
    const bool withLog = log && mode != kCounterGrid;
    const bool countersRead = withCounters && loadCounters(fg1);
    bool logRead = false;
    if (withLog) {
        fg2->setRowCount(0);
        logRead = readLog([this](const DecodedLogEntry& entry) { addLogRow(entry); });
    }
    return !withCounters || countersRead || logRead;
}

// Serves both the full reading and the continuous one. The number comes from the rows already
// present, so entries added later carry on the count.
void frmShowSystemStatistic::addLogRow(const DecodedLogEntry& entry)
{
    const int row = fg2->rowCount();
    fg2->insertRow(row);
    fg2->setItem(row, 0, GridItem(std::to_string(row + 1)));
    fg2->setItem(row, 1, GridItem(entry.time, entry.colour));
    fg2->setItem(row, 2, GridItem(entry.event + "  " + entry.detail, entry.colour));
    fg2->setItem(row, 3, GridItem(entry.data1, entry.colour));
    fg2->setItem(row, 4, GridItem(entry.data2, entry.colour));
}

void frmShowSystemStatistic::UpdateLogContinuous()
{
    LinkContext link = StartLink();
    {
        const BusyHold busy;
        DecodedLogEntry entry;
        std::int32_t progress = 0;
        bool caughtUp = false;
        // The first call is marked as a check for news. Any result but an entry ends the round,
        // while an entry that arrives with caughtUp set is still added before the loop stops.
        for (bool check = true; !caughtUp; check = false) {
            const int result = ReadNewLogEntry(link, check, entry, progress, caughtUp);
            if (result != kLogEntry)
                break;
            addLogRow(entry);
        }
    }
    // The lower bound of 1 keeps the division below from dividing by zero.
    const int rowHeight = std::max(1, fg2->verticalHeader()->defaultSectionSize());
    // Two rows fewer than the height would hold: a grid 170 pixels high with rows of 30 gives 5 -
    // 2 = 3, so scrolling begins with the fourth row. A grid too low for that gives zero or less
    // and is not scrolled.
    const int fitting = fg2->height() / rowHeight - 2;
    if (fg2->rowCount() > fitting && fitting > 0)
        fg2->scrollToItem(fg2->item(fg2->rowCount() - 1, 0));
}

// Numbers the cells row by row from 0. With the three columns of fg1, row 2 and column 1 give 3 *
// 2 + 1 = 7; the five columns of fg2 make that 11.
int frmShowSystemStatistic::Fgi1(int row, int column) const { return fg1->columnCount() * row + column; }
int frmShowSystemStatistic::Fgi2(int row, int column) const { return fg2->columnCount() * row + column; }

// One selector names both what is cleared and which grid is loaded again, so the numbers used by
// ClearStatistic and LoadStatisticWindow must stay the same. The reload shows what the controller
// holds after the clear.
void frmShowSystemStatistic::clearClicked(std::uint8_t selector)
{
    LinkContext link = StartLink();
    if (gBusy)
        return;
    ClearStatistic(link, selector);
    LoadStatisticWindow(selector);
}

// The file is written from the link, not from the grids, which are not passed on. The wait cursor
// is taken back before a message appears.
void frmShowSystemStatistic::saveClicked()
{
    LinkContext link = StartLink();
    if (gBusy)
        return;
    setCursor(Qt::WaitCursor);
    const StatisticSaveResult saved = SaveStatisticFile(link, true);
    unsetCursor();
    if (saved.written)
        link.feedback.showInfo("File generated: STATISTIC.TXT");
    else
        link.feedback.showWarning("STATISTIC.TXT could not be written");
}

// The setting is changed in place, and a cancelled dialog leaves it as it was. The file name goes
// to the dialog through the global gDialogFileName, which is emptied afterwards so that this
// preset does not linger for a later dialog.
void frmShowSystemStatistic::chooseListFile(std::string& setting)
{
    gDialogFileName = setting;
    // The main window's caption names the chosen file, as after every file dialog.
    if (const auto chosen = diag::ChooseOtherFile(parentWidget(), kAnyFile, "ALL"))
        setting = *chosen;
    gDialogFileName.clear();
}

void frmShowSystemStatistic::logCellClicked(int row, int column)
{
    LinkContext link = StartLink();
    // The lookup may ask the controller whether the list file is its program's.
    if (gBusy || (column != kValue1Column && column != kValue2Column))
        return;
    // A cell without an item is treated like an empty one, and both lead to the prompt.
    const QTableWidgetItem* item = fg2->item(row, column);
    std::string text = item ? item->text().toStdString() : std::string();
    if (text.empty() && inputBox)
        text = inputBox("Enter address of application (or RTS)", "Address", "0").value_or("");
    // The text is taken as hexadecimal. The cast makes the result unsigned, so 80000000 stands for
    // a high address and not for a negative number.
    const auto address = static_cast<std::uint32_t>(HexToDWord(text));
    // The lookup gets its windows as two callbacks, one to choose a file and one to show a line in
    // the listing. The first empties gDialogFileName, so its dialog opens without the preset that
    // chooseListFile gives. It writes chosen only when a file was picked and returns false on
    // cancel.
    AddressLookupWindows windows{
        [this](std::string& chosen) {
            gDialogFileName.clear();
            const auto file = diag::ChooseOtherFile(parentWidget(), kAnyFile, "");
            if (file)
                chosen = *file;
            return file.has_value();
        },
        [](const std::string& path, int line) { diag::ListingWindow().ShowListFile(path, line, true, 0); }};
    ShowAddressInListFile(link, address, windows);
}

void frmShowSystemStatistic::closeEvent(QCloseEvent* event)
{
    // The close rule has to come first, because only then does isAccepted tell whether the window
    // really closes. If the close is refused, the timer keeps following the log.
    plclink::app::CloseUnlessBusy(event);
    if (event->isAccepted())
        Timer1->stop();
}

namespace plclink::diag {

void ShowSystemStatisticWindow(QWidget* owner)
{
    ShowLoadedWindow<frmShowSystemStatistic, &frmShowSystemStatistic::Form_Load>(owner);
}

} // namespace plclink::diag
