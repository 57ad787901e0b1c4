/*
 * Lists the controller's files in a grid and runs one download, upload or erase per button click.
 * The handlers log in, do the work, rebuild the grid from the controller and log out again. A
 * close asked for while gBusy is set becomes a cancel request plus m_closePending, which
 * endOperation turns into the real close after a download or upload. A new window has to pass
 * Form_Load, which lays it out and reads the first listing, before it is shown.
 */
#include "plclink/diag/windows/frmFileSystem.h"

#include "plclink/diag/controller/ControllerFileSystem.h"
#include "plclink/diag/windows/WindowGeometry.h"
#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/BusyHold.h"
#include "plclink/link/protocol/Requests.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>

using namespace plclink;
using plclink::diag::FittedButtonWidth;
using plclink::diag::kButtonHeight;
using plclink::diag::px;

namespace {

constexpr int kWidth = 5000;
constexpr int kHeight = 4200;
constexpr int kButtonWidth = 900;
// Serves both as the least number of rows and as the limit for the scroll bar: 10 files fit, 11
// make SetupFileGrid narrow the name column.
constexpr int kShownFileRows = 10;
constexpr char kAnyFile[] = "Files (*.*)|*.*";

} // namespace

frmFileSystem::frmFileSystem(QWidget* owner, FileChooser chooser) : QDialog(owner), m_chooser(std::move(chooser))
{
    setWindowTitle("File System");
    fg1 = new QTableWidget(0, 3, this);
    fg1->setHorizontalHeaderLabels({"", "Size", "Name"});
    fg1->horizontalHeaderItem(2)->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fg1->verticalHeader()->setVisible(false);
    fg1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    diag::useCompactRows(fg1);
    fg1->setSelectionBehavior(QAbstractItemView::SelectRows);
    fg1->setSelectionMode(QAbstractItemView::SingleSelection);
    fg1->setToolTip("Double-Click -> Upload");
    DownloadButton = new QPushButton("Download", this);
    UploadButton = new QPushButton("Upload", this);
    ClearButton = new QPushButton("Erase All", this);
    CloseButton = new QPushButton("Close", this);

    connect(DownloadButton, &QPushButton::clicked, this, [this] { downloadClicked(); });
    connect(UploadButton, &QPushButton::clicked, this, [this] { uploadClicked(); });
    connect(ClearButton, &QPushButton::clicked, this, [this] { eraseAllClicked(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { closeClicked(); });
    connect(fg1, &QTableWidget::cellClicked, this, [this] { gDialogFileName = selectedName(); });
    connect(fg1, &QTableWidget::cellDoubleClicked, this, [this] {
        gDialogFileName = selectedName();
        uploadClicked();
    });
}

bool frmFileSystem::Form_Load()
{
    setFixedSize(px(kWidth), px(kHeight));
    fg1->setGeometry(px(120), px(120), px(kWidth - 360), px(kHeight - 1450));
    // Four buttons spread evenly, as wide as designed or as the widest caption needs.
    const int buttonWidth = FittedButtonWidth(kButtonWidth, {DownloadButton, UploadButton, ClearButton, CloseButton});
    // Five gaps surround the four buttons. At the designed width they share 5000 - 4 * 900 = 1400
    // twips, 280 each; wider captions shrink the gaps.
    const int gap = (px(kWidth) - 4 * buttonWidth) / 5;
    const int top = px(kHeight - 1100);
    int left = gap;
    for (QPushButton* button : {DownloadButton, UploadButton, ClearButton, CloseButton}) {
        button->setGeometry(left, top, buttonWidth, px(kButtonHeight));
        left += gap + buttonWidth;
    }
    SetupFileGrid(false);
    plclink::LinkContext link = plclink::StartLink();
    return RefreshFileList(link);
}

bool frmFileSystem::RefreshFileList(plclink::LinkContext& link)
{
    // The directory is read before the grid is touched, so a failed read leaves the old rows
    // standing.
    const auto rows = diag::ReadPlcFileList(link);
    if (!rows)
        return false;
    SetupFileGrid(rows->size() > kShownFileRows);
    for (const diag::PlcFileRow& row : *rows)
        AddFileRow(row.size, row.name);
    // Short lists are filled up with numbered rows without a name: 3 files get 7 of them.
    // selectedName returns an empty string for such a row.
    while (m_fileRows < kShownFileRows)
        AddFileRow("", "");
    return true;
}

void frmFileSystem::SetupFileGrid(bool manyFiles)
{
    fg1->setRowCount(0);
    // Must go back to zero together with the row count, because AddFileRow takes it as the index
    // of the next row.
    m_fileRows = 0;
    const int gridWidth = kWidth - 360;
    fg1->setColumnWidth(0, px(400));
    fg1->setColumnWidth(1, px(1000));
    // Of the grid's 4640 twips the name column gets 3120, or 2880 with many files; the 240 between
    // them make room for the scroll bar.
    fg1->setColumnWidth(2, px(gridWidth - (manyFiles ? 1760 : 1520)));
}

void frmFileSystem::AddFileRow(const std::string& size, const std::string& name)
{
    const int row = m_fileRows++;
    // The row has to exist before its items are set; the table then owns them and deletes them
    // when SetupFileGrid empties it.
    fg1->insertRow(row);
    fg1->setItem(row, 0, diag::GridItem(std::to_string(row + 1)));
    fg1->setItem(row, 1, diag::GridItem(size));
    fg1->setItem(row, 2, diag::GridItem(name, 0, Qt::AlignLeft));
}

std::string frmFileSystem::selectedName() const
{
    const int row = fg1->currentRow();
    const QTableWidgetItem* item = row >= 0 ? fg1->item(row, 2) : nullptr;
    return item ? item->text().toStdString() : std::string();
}

void frmFileSystem::downloadClicked()
{
    LinkContext link = StartLink();
    ByteArray response;
    ConnectToController(link, response);
    const bool chosen = m_chooser(kAnyFile, "", false);
    if (chosen) {
        // The hold ends with this block and so before endOperation, whose close() would be refused
        // by closeEvent while gBusy is set.
        const BusyHold busy;
        const bool downloaded = diag::DoDownload3SFile(link);
        RefreshFileList(link);
        if (!downloaded)
            link.feedback.showWarning("Download failed");
    }
    endOperation(link);
}

void frmFileSystem::uploadClicked()
{
    LinkContext link = StartLink();
    ByteArray response;
    ConnectToController(link, response);
    // Taken before RefreshFileList, which empties the grid and loses the current row.
    const std::string controllerName = selectedName();
    gDialogFileName = controllerName;
    const bool chosen = m_chooser(kAnyFile, "ALL", true);
    if (chosen) {
        const BusyHold busy;
        diag::DoUpload3SFile(link, controllerName, gCurrentFile);
        RefreshFileList(link);
    }
    endOperation(link);
}

void frmFileSystem::eraseAllClicked()
{
    LinkContext link = StartLink();
    ByteArray response;
    ConnectToController(link, response);
    diag::DoEraseAllFile(link);
    RefreshFileList(link);
    LogoutFromController(link, response);
}

// Logs out first and closes last, so that a close that had to wait does not leave the login open.
void frmFileSystem::endOperation(const plclink::LinkContext& link)
{
    ByteArray response;
    LogoutFromController(link, response);
    if (m_closePending)
        close();
}

void frmFileSystem::closeClicked()
{
    if (!gBusy) {
        close();
        return;
    }
    ProgramCancelRequest().request();
    m_closePending = true;
}

// Also catches closes that bypass the Close button, such as the title bar's. While busy it ignores
// the event and leaves the close to endOperation; otherwise it clears the cancel request, so that
// it cannot stop later work.
void frmFileSystem::closeEvent(QCloseEvent* event)
{
    if (gBusy) {
        ProgramCancelRequest().request();
        m_closePending = true;
        event->ignore();
        return;
    }
    ProgramCancelRequest().clear();
    m_closePending = false;
    event->accept();
}

namespace plclink::diag {

void ShowFileSystemWindow(QWidget* owner, frmFileSystem::FileChooser chooser)
{
    // Becomes null by itself when the closed window is deleted, so the next call makes a new one.
    static QPointer<frmFileSystem> open;
    if (open) {
        open->raise();
        open->activateWindow();
        return;
    }
    auto* window = new frmFileSystem(owner, std::move(chooser));
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (!window->Form_Load()) {
        delete window;
        return;
    }
    open = window;
    window->show();
}

} // namespace plclink::diag
