/*
 * Shows a list file through a fixed set of grid rows, with a separate scroll bar standing for the
 * position in the file. The model m_view holds the lines and turns scroll positions into line
 * indexes; whatever moves the view first calls its showFrom and then fillGrid, which copies the
 * lines into the cells. ShowListFile picks viewer or coverage mode, and layOut arranges the window
 * to match. The coverage buttons send commands with the address range in Text3 and Text4 and write
 * the range of the reply back there.
 */
#include "plclink/diag/windows/frmListing.h"

#include "plclink/diag/listing/ListFileCheck.h"
#include "plclink/diag/windows/DiagnosisDialogs.h"
#include "plclink/diag/windows/WindowGeometry.h"
#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/feedback/FileChecks.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/window/AppWindow.h"
#include "plclink/window/CloseRule.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include <algorithm>

using namespace plclink;
using plclink::diag::fromWindowsColour;
using plclink::diag::kButtonHeight;
using plclink::diag::px;
using plclink::diag::twips;

namespace {

constexpr int kMinWidth = 7600;
constexpr int kFrameMargin = 150;
constexpr int kFrameButtonWidth = 1800;
constexpr int kLabelWidth = 950;
constexpr int kBoxWidth = 1000;
constexpr int kBoxColumn = kFrameMargin + kFrameButtonWidth + 100;
// In twips: the boxes start at 150 + 1800 + 100 = 2050, which makes the frame 2050 + 950 + 1000 +
// 150 = 4150 wide.
constexpr int kFrameWidth = kBoxColumn + kLabelWidth + kBoxWidth + kFrameMargin;
constexpr int kFrameRows = 4;
constexpr int kFrameRowStep = 450;
constexpr int kFrameHeight = 300 + kFrameRows * kFrameRowStep;
constexpr int kScrollWidth = 300;
constexpr int kButtonWidth = 1200;

// Row 0 starts at 300 and row 3 at 1650; one more step gives 2100, the frame's height.
constexpr int frameRowTop(int row) { return 300 + row * kFrameRowStep; }

QTableWidgetItem* cellItem(const std::string& text, std::uint32_t foreground, std::uint32_t background)
{
    // Latin-1 with an explicit length turns each byte into one character, so a NUL byte does not
    // cut the line short.
    auto* item = new QTableWidgetItem(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
    item->setForeground(fromWindowsColour(foreground));
    item->setBackground(fromWindowsColour(background));
    return item;
}

std::string text(const QLineEdit* box) { return box->text().toStdString(); }

} // namespace

frmListing::frmListing(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("frmListing");
    menuBar = new QMenuBar(this);
    mnuSearch = menuBar->addAction("Search POU");
    mnuFileName = menuBar->addAction("CoDeSys Listfile");
    // The extra row is row 0, which fillGrid leaves alone; the file's lines go into rows 1 to
    // kGridLines.
    fg = new QTableWidget(ListFileView::kGridLines + 1, 2, this);
    fg->setFont(QFont("Courier"));
    fg->horizontalHeader()->setVisible(false);
    fg->verticalHeader()->setVisible(false);
    // The grid holds just one section of the file, so its own bar would scroll within that
    // section; VScroll1 moves through the file instead.
    fg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setFocusPolicy(Qt::NoFocus);
    CloseButton = new QPushButton("Close", this);
    CancelButton = new QPushButton("Cancel", this);
    CodeCoverageFrame = new QGroupBox("Code Coverage", this);
    // The buttons in a column, the boxes in a column right of them: the frame then ends left of
    // "Cancel" and "Close" also at the smallest width.
    const auto makeButton = [&](const char* name, const char* caption, int row) {
        auto* b = new QPushButton(caption, CodeCoverageFrame);
        // SetListingToolTip finds the buttons by this object name, so it must stay equal to the
        // name in controls.
        b->setObjectName(name);
        b->setGeometry(px(kFrameMargin), px(frameRowTop(row)), px(kFrameButtonWidth), px(kButtonHeight));
        return b;
    };
    SetTestpoints = makeButton(controls::SetTestpoints, "Set Testpoints", 0);
    RefreshButton = makeButton(controls::RefreshButton, "Refresh Display", 1);
    ShowTestPoints = makeButton(controls::ShowTestPoints, "Show Testpoints", 2);
    ProgressBar1 = new QProgressBar(CodeCoverageFrame);
    ProgressBar1->setGeometry(px(kFrameMargin), px(frameRowTop(3) + (kButtonHeight - 250) / 2), px(kFrameButtonWidth),
                              px(250));
    ProgressBar1->setTextVisible(false);
    const auto makeBox = [&](const char* caption, int row, bool readOnly) {
        auto* label = new QLabel(caption, CodeCoverageFrame);
        label->setGeometry(px(kBoxColumn), px(frameRowTop(row)), px(kLabelWidth), px(kButtonHeight));
        auto* box = new QLineEdit(CodeCoverageFrame);
        box->setGeometry(px(kBoxColumn + kLabelWidth), px(frameRowTop(row)), px(kBoxWidth), px(kButtonHeight));
        box->setReadOnly(readOnly);
        return box;
    };
    Text1 = makeBox("Testpoints", 0, true);
    Text2 = makeBox("Executed", 1, true);
    Text3 = makeBox("First Adr", 2, false);
    Text4 = makeBox("Last Adr", 3, false);
    CodeCoverageFrame->setFixedSize(px(kFrameWidth), px(kFrameHeight));
    inputBox = [this](const std::string& prompt, const std::string& title, const std::string& preset) {
        return diag::AskText(this, prompt, title, preset);
    };

    connect(VScroll1, &QScrollBar::valueChanged, this, [this](int position) { showFromPosition(position); });
    // Redraws during a drag, but only after the slider has moved a page or more from the last
    // drawn position: with a page of 20 and the last drawing at 100, 119 is skipped and 120 is
    // drawn. In coverage mode a file longer than kMaxScroll is not redrawn until the slider is
    // released.
    connect(VScroll1, &QScrollBar::sliderMoved, this, [this](int position) {
        if (m_view.coverageMode() && m_view.lineCount() > ListFileView::kMaxScroll)
            return;
        if (std::abs(position - m_lastDragPosition) >= pageSize()) {
            m_lastDragPosition = position;
            LinkContext link = StartLink();
            m_view.showFrom(link, m_view.firstLineAt(position));
            fillGrid();
        }
    });
    // Without tracking, valueChanged comes at the end of a drag rather than at each step, which
    // leaves the steps in between to the sliderMoved handler.
    VScroll1->setTracking(false);
    connect(CloseButton, &QPushButton::clicked, this, [this] {
        if (gBusy)
            ProgramCancelRequest().request();
        else
            close();
    });
    connect(CancelButton, &QPushButton::clicked, this, [] { ProgramCancelRequest().request(); });
    connect(SetTestpoints, &QPushButton::clicked, this, [this] { setTestpointsClicked(); });
    connect(RefreshButton, &QPushButton::clicked, this, [this] { refreshClicked(); });
    connect(ShowTestPoints, &QPushButton::clicked, this, [this] { showTestPointsClicked(); });
    connect(mnuSearch, &QAction::triggered, this, [this] { searchPou(); });
    connect(mnuFileName, &QAction::triggered, this, [this] { chooseListFile(); });
    m_view.progress = [this](int value) { ProgressBar1->setValue(value); };
    resize(px(9900), px(7230));
    // A hidden window gets its resize event only when it is shown, so the first layout is done by
    // hand.
    layOut();
}

// Counts the grid rows that fit, less 3 so that neighbouring pages overlap: 600 pixels at 30 a row
// give 17. Both lower limits matter, the first against division by zero, the second for a very low
// grid.
int frmListing::pageSize() const
{
    const int rowHeight = std::max(1, fg->verticalHeader()->defaultSectionSize());
    return std::max(1, fg->height() / rowHeight - 3);
}

// Calculates in twips and converts when placing. Below the minimum size the contents keep their
// places and are cut off instead of overlapping. In coverage mode at a height of 7230 with a menu
// bar of 330, the grid gets 7230 - 2100 - 1400 - 330 = 3400 and the frame starts at 3930.
void frmListing::layOut()
{
    const int width = std::max(twips(this->width()), kMinWidth);
    const bool coverage = m_view.coverageMode();
    const int height = std::max(twips(this->height()), coverage ? kFrameHeight + 2000 : 3000);
    const int top = twips(menuBar->sizeHint().height());
    menuBar->setGeometry(0, 0, px(width), px(top));
    const int gridWidth = width - kScrollWidth - 300;
    const int gridHeight = (coverage ? height - kFrameHeight - 1400 : height - 1840) - top;
    fg->setGeometry(0, px(top), px(gridWidth), px(gridHeight));
    VScroll1->setGeometry(px(gridWidth), px(top), px(kScrollWidth), px(gridHeight));
    fg->setColumnWidth(0, px(800));
    fg->setColumnWidth(1, px(gridWidth - 800 - 60));
    if (coverage) {
        const int frameTop = top + gridHeight + 200;
        CodeCoverageFrame->move(px(200), px(frameTop));
        const int buttonTop = frameTop + kFrameHeight - kButtonHeight;
        // At the smallest width, 7600, "Close" starts at 6100 and "Cancel" at 4400, just right of
        // the frame's end at 200 + 4150 = 4350.
        CloseButton->setGeometry(px(width - 300 - kButtonWidth), px(buttonTop), px(kButtonWidth), px(kButtonHeight));
        // x() is in pixels already, so only the distance is converted.
        CancelButton->setGeometry(CloseButton->x() - px(500 + kButtonWidth), px(buttonTop), px(kButtonWidth),
                                  px(kButtonHeight));
    } else {
        CloseButton->setGeometry(px((width - kButtonWidth) / 2), px(top + gridHeight + 200), px(kButtonWidth),
                                 px(kButtonHeight));
    }
    CancelButton->setVisible(coverage);
    VScroll1->setPageStep(pageSize());
}

void frmListing::resizeEvent(QResizeEvent*) { layOut(); }

void frmListing::ShowListFile(const std::string& fn, int markline_, bool syntaxcoloring_, int listingmode)
{
    LinkContext link = StartLink();
    if (fn.empty())
        return;
    setCursor(Qt::WaitCursor);
    // Worked out before open, while m_view still knows the mode of the previous file.
    const bool coverage = listingmode == 1 || (listingmode != 0 && m_view.coverageMode());
    CodeCoverageFrame->setVisible(coverage);
    CodeCoverageFrame->setEnabled(coverage);
    mnuFileName->setVisible(coverage);
    setWindowTitle(QString::fromStdString(fn));
    // Shown before the file is opened, so the window with its wait cursor is there while the model
    // loads.
    show();
    m_view.open(link, fn, markline_, syntaxcoloring_, coverage);
    // Repeated because layOut asks the model for the mode, which open may just have changed.
    layOut();
    ProgressBar1->setMaximum(m_view.scrollMax());
    ProgressBar1->setValue(0);
    // Keeps setRange and setValue from drawing through valueChanged. The explicit drawing below is
    // needed in any case, as an unchanged value sends no signal.
    const QSignalBlocker quiet(VScroll1);
    VScroll1->setRange(0, m_view.scrollMax());
    VScroll1->setValue(m_view.startPosition());
    m_view.showFrom(link, m_view.firstLineAt(VScroll1->value()));
    fillGrid();
    unsetCursor();
}

// Numbers the cells row by row: with two columns, row 3, column 1 is cell 7.
int frmListing::Fgi(int r, int c) const { return fg->columnCount() * r + c; }

void frmListing::showFromPosition(int position)
{
    LinkContext link = StartLink();
    // Later drags are measured from the position drawn here.
    m_lastDragPosition = position;
    m_view.showFrom(link, m_view.firstLineAt(position));
    fillGrid();
}

// Takes a zero-based line index, whereas positionFor counts lines from 1. Normally setValue draws
// through valueChanged, but it sends nothing when the bar already stands at that position, so that
// case draws directly.
void frmListing::bringToTop(int index)
{
    LinkContext link = StartLink();
    const int position = m_view.positionFor(index + 1);
    if (position == VScroll1->value())
        showFromPosition(position);
    else
        VScroll1->setValue(position);
    // The scroll position maps back onto the line only for files that fit the scroll range.
    if (m_view.firstShown() != index) {
        m_view.showFrom(link, index);
        fillGrid();
    }
}

void frmListing::fillGrid()
{
    // A nested call returns at once and leaves the filling to the one already running.
    if (m_filling)
        return;
    m_filling = true;
    for (int row = 1; row <= ListFileView::kGridLines; ++row) {
        const ListLine* line = m_view.row(row);
        // Past the end of the file the cells get empty items, otherwise the text of the previous
        // section would remain.
        if (!line) {
            fg->setItem(row, 0, new QTableWidgetItem());
            fg->setItem(row, 1, new QTableWidgetItem());
            continue;
        }
        // firstShown is zero-based and row starts at 1, so their sum is the line number: with 120
        // lines above, the first row shows 121.
        auto* number = cellItem(std::to_string(m_view.firstShown() + row), 0, 0xFFFFFF);
        number->setTextAlignment(Qt::AlignCenter);
        fg->setItem(row, 0, number);
        fg->setItem(row, 1, cellItem(line->text, line->foreground, line->background));
    }
    m_filling = false;
}

// The count goes to the caller's box, Text1 for set test points or Text2 for executed ones. The
// addresses replace the contents of Text3 and Text4 as hex and are thus the range of the next
// command.
void frmListing::showReply(const CoverageReply& reply, QLineEdit* countBox)
{
    countBox->setText(QString::number(reply.count));
    Text3->setText(QString::fromStdString(DWordToHex(reply.first)));
    Text4->setText(QString::fromStdString(DWordToHex(reply.last)));
}

void frmListing::setTestpointsClicked()
{
    LinkContext link = StartLink();
    if (gBusy)
        return;
    ByteArray response;
    if (!ConnectToController(link, response))
        return;
    if (const auto reply = RunCoverageCommand(link, CoverageCommand::SetTestPoints, text(Text3), text(Text4))) {
        showReply(*reply, Text1);
        // Runs before the logout because it sends a command of its own, using the range showReply
        // has just written.
        refreshClicked();
    }
    LogoutFromController(link, response);
}

void frmListing::refreshClicked()
{
    LinkContext link = StartLink();
    if (gBusy)
        return;
    // The grid is redrawn from the reloaded file first; the reply that follows changes only the
    // boxes.
    m_view.reload(link);
    fillGrid();
    if (const auto reply = RunCoverageCommand(link, CoverageCommand::ReportExecuted, text(Text3), text(Text4)))
        showReply(*reply, Text2);
}

void frmListing::showTestPointsClicked()
{
    LinkContext link = StartLink();
    if (gBusy)
        return;
    setCursor(Qt::WaitCursor);
    // A negative index means that nothing was found, and the view then stays where it is.
    if (const int index = m_view.findNextPatchedTestPoint(link); index >= 0)
        bringToTop(index);
    unsetCursor();
}

void frmListing::searchPou()
{
    if (gBusy || !inputBox)
        return;
    const auto answer = inputBox("Example: PLC_PRG", "Search POU", m_pou);
    // The answer becomes the preset of the next search. Cancelling counts as an empty answer, so
    // the box is empty next time.
    m_pou = answer.value_or("");
    if (m_pou.empty())
        return;
    if (const int index = m_view.findPou(InstalledFeedback(), ProgramCancelRequest(), m_pou); index >= 0)
        bringToTop(index);
}

// Cancelling the dialog keeps the previous list file. A chosen file stays in gCodesysListFile only
// if it passes the read check and is either up to date or accepted by the user in spite of its
// age.
void frmListing::chooseListFile()
{
    LinkContext link = StartLink();
    const std::optional<std::string> chosen = diag::ChooseOtherFile(this, "Files (*.*)|*.*", gCodesysListFile);
    if (!chosen)
        return;
    const std::string& file = *chosen;
    gCodesysListFile = file;
    if (!CheckFileToRead(link.feedback, file)) {
        gCodesysListFile.clear();
        return;
    }
    if (!CheckListFileUpToDate(link, file) &&
        link.feedback.askUser("File is out of date: " + file + "\r\rContinue?", vbYesNo | vbExclamation) != mbYes)
        gCodesysListFile.clear();
}

void frmListing::closeEvent(QCloseEvent* event) { app::CloseUnlessBusy(event); }

namespace plclink::diag {

frmListing& ListingWindow() { return app::appWindow<frmListing>(); }

bool SetListingToolTip(const std::string& control, const std::string& text)
{
    // Checked before ListingWindow is called, so a foreign name does not create the window. True
    // means that the name belongs to this window, even if no button was found for it.
    if (std::ranges::find(controls::kCoverageButtons, control) == controls::kCoverageButtons.end())
        return false;
    if (auto* b = ListingWindow().findChild<QPushButton*>(QString::fromStdString(control)))
        b->setToolTip(QString::fromStdString(text));
    return true;
}

} // namespace plclink::diag
