/*
 * Shows the lines of a list file in a two-column grid and lets the user mark those that become
 * breakpoints. A chosen file passes a read check, then fillGrid reads its listing for the current
 * POU and a click toggles a line's mark. The mark exists only as the cell's background colour, so
 * refilling the grid loses it. Setting breakpoints collects the marked texts and sends them within
 * an operation on the handlers' range.
 */
#include "plclink/diag/windows/frmBreakList.h"

#include "plclink/diag/listing/DebugHandlers.h"
#include "plclink/diag/windows/DebugHandlerLoad.h"
#include "plclink/diag/windows/DiagnosisDialogs.h"
#include "plclink/diag/windows/WindowGeometry.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/FileChecks.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/window/CloseRule.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

using namespace plclink;
using plclink::diag::FittedButtonWidth;
using plclink::diag::px;

namespace {

// Row 0 is hidden and stays without items, so the grid shows at most 999 lines; listing rows
// beyond that are left out.
constexpr int kRows = 1000;
constexpr int kWidth = 9900;
constexpr int kHeight = 7500;
constexpr int kControlWidth = 2000;
constexpr int kControlHeight = 375;
const QColor kMarked(0x00, 0xFF, 0xFF); // FFFF00h as a Windows colour value

} // namespace

frmBreakList::frmBreakList(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setWindowTitle("Breakpoints");
    setFixedSize(px(kWidth), px(kHeight));
    const int gridWidth = kWidth - 85, gridHeight = kHeight - 2400;
    fg = new QTableWidget(kRows, 2, this);
    fg->setFont(QFont("Courier"));
    fg->horizontalHeader()->setVisible(false);
    fg->verticalHeader()->setVisible(false);
    fg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fg->setRowHidden(0, true);
    fg->setGeometry(0, 0, px(gridWidth), px(gridHeight));
    // The grid is 9815 twips wide, and 330 are held back before the split: 5 percent of 9485 is
    // 474 twips or 31 pixels, 95 percent is 9010 twips or 600 pixels.
    fg->setColumnWidth(0, px((gridWidth - 330) * 5 / 100));
    fg->setColumnWidth(1, px((gridWidth - 330) * 95 / 100));
    const auto button = [&](const char* caption, const char* tip) {
        auto* b = new QPushButton(caption, this);
        b->setToolTip(tip);
        return b;
    };
    LoadHandlerButton = button("Load Breakpoint Handler", "For example: QM4410_V06_BREAK.BIN");
    LoadLstButton = button("Load .LST File", "For example: C:\\Programme\\Gox\\CoDeSys V2.3\\Compile\\MyProgram.lst");
    SelectPOUButton = button("Select POU", "Selects a POU in the .LST-File");
    SetBreakpointsButton = button("Set Breakpoints", "Activates the breakpoint(s)");
    const int controlWidth =
        FittedButtonWidth(kControlWidth, {LoadHandlerButton, LoadLstButton, SelectPOUButton, SetBreakpointsButton});
    // The units differ: left is in pixels, because it may depend on the fitted button width, while
    // below is in twips under the grid's lower edge.
    const auto place = [&](QWidget* w, int left, int below) {
        w->setGeometry(left, px(gridHeight + below), controlWidth, px(kControlHeight));
    };
    place(LoadHandlerButton, px(450), 200);
    place(LoadLstButton, px(450), 800);
    place(SelectPOUButton, px(450), 1400);
    // Reckoned from the right edge at 9350 twips, or 623 pixels, so wider captions make the
    // controls grow to the left and not out of the window.
    const int right = px(kWidth - 550) - controlWidth;
    place(SetBreakpointsButton, right, 1400);
    Text1 = new QLineEdit("0", this);
    place(Text1, right, 800);
    const int middle = px(kWidth / 2 - 50) - controlWidth / 2;
    Text2 = new QLineEdit(QString::fromStdString(pou), this);
    place(Text2, middle, 1400);
    // Its two lines end above the boxes and the label 800 below the grid, which its width reaches.
    Label1 = new QLabel("TEST must be activ for setting breakpoints.\r\nNo support for Safety PLCs.", this);
    Label1->setGeometry(middle, px(gridHeight + 200), px(4000), Label1->sizeHint().height());
    Label2 = new QLabel("Check Tooltips", this);
    place(Label2, middle, 800);

    connect(fg, &QTableWidget::cellClicked, this, [this](int row, int) { toggleMark(row); });
    connect(LoadHandlerButton, &QPushButton::clicked, this, [this] { diag::LoadDebugHandler(this, true); });
    connect(LoadLstButton, &QPushButton::clicked, this, [this] { loadLstClicked(); });
    connect(SelectPOUButton, &QPushButton::clicked, this, [this] { selectPouClicked(); });
    connect(SetBreakpointsButton, &QPushButton::clicked, this, [this] { setBreakpointsClicked(); });
}

// Flat cell index counted row by row: with two columns, row 2 and column 1 give 5.
int frmBreakList::Fgi(int r, int c) const { return fg->columnCount() * r + c; }

void frmBreakList::fillGrid()
{
    const BreakpointListing listing = ReadBreakpointListing(InstalledFeedback(), listFile, pou);
    // A listing without an id keeps the one already known, for instance when only the POU changes.
    // loadListFile zeroes it first, so the id of an earlier file can't carry over.
    if (listing.programId != 0)
        programId = listing.programId;
    for (int row = 1; row < kRows; ++row) {
        const auto line = static_cast<std::size_t>(row - 1);
        const bool filled = line < listing.rows.size();
        // setItem deletes the cell's previous item, and the mark goes with it. Grid row 1 holds
        // listing row 0, and rows past the end of the listing get empty items, which wipes a
        // longer earlier listing.
        fg->setItem(row, 0, new QTableWidgetItem(filled ? QString::number(row) : QString()));
        fg->item(row, 0)->setTextAlignment(Qt::AlignCenter);
        fg->setItem(row, 1, new QTableWidgetItem(filled ? QString::fromLatin1(listing.rows[line].c_str()) : QString()));
    }
}

void frmBreakList::loadListFile(const std::string& path)
{
    listFile = path;
    programId = 0;
    fillGrid();
}

bool frmBreakList::isMarked(int row) const
{
    // Cells of the hidden row 0 have no item, hence the null check. The brush style is tested as
    // well as the colour, since an unmarked cell has no brush.
    const QTableWidgetItem* item = fg->item(row, 1);
    return item && item->background().color() == kMarked && item->background().style() != Qt::NoBrush;
}

void frmBreakList::toggleMark(int row)
{
    QTableWidgetItem* line = fg->item(row, 1);
    if (!line || !IsMarkableRow(line->text().toStdString()))
        return;
    const QBrush brush = isMarked(row) ? QBrush() : QBrush(kMarked);
    line->setBackground(brush);
    // The number cell is coloured for show only; isMarked looks at column 1 alone.
    fg->item(row, 0)->setBackground(brush);
}

// Gives the full texts of the marked lines from top to bottom, not their row numbers.
std::vector<std::string> frmBreakList::markedRows() const
{
    std::vector<std::string> rows;
    for (int row = 0; row < kRows; ++row)
        if (isMarked(row))
            rows.push_back(fg->item(row, 1)->text().toStdString());
    return rows;
}

bool frmBreakList::chooseListFile()
{
    const std::optional<std::string> chosen = diag::ChooseOtherFile(this, "Files (*.*)|*.*", ".LST");
    if (!chosen)
        return false;
    // listFile changes only after the read check, so a cancelled or failed choice keeps the
    // previous file.
    if (!CheckFileToRead(InstalledFeedback(), *chosen))
        return false;
    listFile = *chosen;
    return true;
}

void frmBreakList::loadLstClicked()
{
    std::optional<Operation> operation = StartOperation();
    if (!operation)
        return;
    LinkContext& link = operation->link;
    if (chooseListFile()) {
        // Must come before the comparison below, as it sets programId from the new file. The lines
        // are then in the grid even if the connection fails, in which case no comparison is made.
        loadListFile(listFile);
        ByteArray response;
        if (ConnectToController(link, response) && ReadProgramId(link) != programId)
            link.feedback.showWarning("File is out of date: " + listFile);
    }
}

void frmBreakList::selectPouClicked()
{
    // The new POU name is kept even if the file choice below is cancelled; the grid then still
    // shows the earlier lines. With a file already known, no dialog appears.
    pou = Text2->text().toStdString();
    if (listFile.empty() && !chooseListFile())
        return;
    fillGrid();
}

void frmBreakList::setBreakpointsClicked()
{
    diag::RunOnHandlerRange([this](LinkContext& link) {
        // The handler is checked on each click, because breakpoints are of use only with it in the
        // controller. The marks and the text of Text1 are read when the step runs, not when the
        // window opens.
        if (!BreakpointHandlerPresent(link))
            link.feedback.showWarning("Breakpoint Handler not loaded");
        else
            SetBreakpoints(link, markedRows(), Text1->text().toStdString());
    });
}

void frmBreakList::closeEvent(QCloseEvent* event) { app::CloseUnlessBusy(event); }
