/*
 * Drives the recording engine from a one-second timer and shows its state, the operation folder
 * and the removable volumes. The first tick that finds the data model builds the engine and then
 * the commands on it; later ticks advance the engine, push the histories and refresh the buttons.
 * Record, New, Save, Copy and Delete go through FileCommands and do nothing until it exists.
 * Messages come back through m_operator, either as a modal box or as a notice whose answer is
 * passed on when the box closes.
 */
#include "monitor/pages/file/Formfile.h"

#include "monitor/core/settings/MonitorPaths.h"
#include "monitor/dialogs/Formmsg.h"
#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/PageButton.h"
#include "monitor/pages/drawing/ArrowPicture.h"
#include "monitor/pages/drawing/DrawCellText.h"
#include "qel/controls/Qelpanel.h"

#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QProgressBar>
#include <QSet>
#include <QStyledItemDelegate>

#include <algorithm>
#include <cstdio>

namespace monitor {

namespace {

// The delegate's row height and the list's height both come from this: 14 rows make 14 * 29 = 406
// pixels, so whole rows fill the list.
constexpr int kItemHeight = 29;
constexpr std::uint32_t kSelectedColor = 0x80FF00;
constexpr int kButtonHeight = 56;
const QSize kArrowSize{34, 26};

QString textOf(std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }

QFont pageFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(19);
    font.setBold(true);
    return font;
}

QLabel* makeLabel(QWidget* parent, const QString& text, const QRect& place)
{
    auto* label = new QLabel(text, parent);
    label->setFont(pageFont());
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    label->setGeometry(place);
    return label;
}

// Black rows with white names; a chosen row light green with a black name.
class FileItemDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->fillRect(option.rect, selected ? colorFromTColor(kSelectedColor) : QColor(Qt::black));
        painter->setPen(selected ? Qt::black : Qt::white);
        painter->setFont(option.font);
        painter->drawText(option.rect.adjusted(3, 3, 0, 0), Qt::AlignLeft | Qt::AlignTop, index.data().toString());
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        return {option.rect.width(), kItemHeight};
    }
};

// Scrolled only by moving the focus with the arrow buttons; each touch toggles an item.
QListWidget* makeFileList(QWidget* parent, const QRect& place)
{
    auto* list = new QListWidget(parent);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    list->setSortingEnabled(true);
    list->setUniformItemSizes(true);
    // A view does not own its delegate, so the list is also made its parent and frees it.
    list->setItemDelegate(new FileItemDelegate(list));
    list->setFont(pageFont());
    list->setFrameShape(QFrame::NoFrame);
    QPalette pal = list->palette();
    pal.setColor(QPalette::Base, Qt::black);
    list->setPalette(pal);
    list->setGeometry(place);
    return list;
}

} // namespace

TfrmFile::TfrmFile(Form form, const QString& caption, QWidget* parent) : MonitorPage(caption, parent), m_form(form)
{
    fillWithColor(*this, MainForm::kColor);

    makeLabel(this, QStringLiteral("Текущий файл операции:"), {20, 14, 250, 30});
    lblCurrentFileName = makeLabel(this, {}, {275, 14, 400, 30});
    makeLabel(this, QStringLiteral("Состояние:"), {20, 48, 250, 30});
    lblState = makeLabel(this, {}, {275, 48, 400, 30});
    pRecord = makePageButton(this, QRect{20, 90, 180, kButtonHeight}, QStringLiteral("Запись"));
    pNew = makePageButton(this, QRect{210, 90, 180, kButtonHeight}, QStringLiteral("Новый"));
    pSave = makePageButton(this, QRect{400, 90, 180, kButtonHeight}, QStringLiteral("Сохранить"));

    makeLabel(this, QStringLiteral("Файлы операций:"), {20, 160, 300, 30});
    ListBox1 = makeFileList(this, {20, 192, 500, 14 * kItemHeight});
    pUp = makePageButton(this, QRect{530, 192, 90, kButtonHeight});
    addArrowPicture(pUp, kArrowSize, ArrowDirection::Up)->setObjectName(QStringLiteral("Image4"));
    pDown = makePageButton(this, QRect{530, 192 + 14 * kItemHeight - kButtonHeight, 90, kButtonHeight});
    addArrowPicture(pDown, kArrowSize, ArrowDirection::Down)->setObjectName(QStringLiteral("Image3"));

    pSelectAll = makePageButton(this, QRect{650, 192, 340, kButtonHeight}, QStringLiteral("Выделить все"));
    pCopy = makePageButton(this, QRect{650, 262, 180, kButtonHeight}, QStringLiteral("Копировать"));
    makeLabel(this, QStringLiteral("на диск"), {845, 275, 145, 30});
    pDrive = makePageButton(this, QRect{650, 332, 340, kButtonHeight}, QString::fromUtf8(kNoDrive));
    lblCopy = makeLabel(this, QStringLiteral("Копирование"), {650, 402, 340, 30});
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setGeometry(650, 436, 340, 24);
    ProgressBar1->setTextVisible(false);
    lblCopy->hide();
    ProgressBar1->hide();
    pOpDel = makePageButton(this, QRect{650, pDown->y(), 340, kButtonHeight}, QStringLiteral("Удалить"));

    // Disabled until StartStorage has an engine and has read the folder and the drives. Select all
    // stays enabled, as it touches the list only.
    for (qel::TQelPanel* b : {pRecord, pNew, pSave, pCopy, pOpDel, pUp, pDown, pDrive})
        b->setEnabled(false);

    connect(pRecord, &qel::TQelControl::OnMouseUp, this, [this] { pRecordMouseUp(); });
    connect(pNew, &qel::TQelControl::OnMouseUp, this, [this] { pNewMouseUp(); });
    connect(pSave, &qel::TQelControl::OnMouseUp, this, [this] { pSaveMouseUp(); });
    connect(pDrive, &qel::TQelControl::OnMouseUp, this, [this] { pDriveMouseUp(); });
    connect(pCopy, &qel::TQelControl::OnMouseUp, this, [this] { pCopyMouseUp(); });
    connect(pOpDel, &qel::TQelControl::OnMouseUp, this, [this] { pOpDelMouseUp(); });
    connect(pUp, &qel::TQelControl::OnMouseUp, this, [this] { pUpMouseUp(); });
    connect(pDown, &qel::TQelControl::OnMouseUp, this, [this] { pDownMouseUp(); });
    connect(pSelectAll, &qel::TQelControl::OnMouseUp, this, [this] { pSelectAllMouseUp(); });

    // The engine is not built here: the first timeout, a second later, tries it, and later ones
    // repeat that until the model is there.
    tmrSave.setInterval(kTickMs);
    connect(&tmrSave, &QTimer::timeout, this, &TfrmFile::tmrSaveTimer);
    tmrSave.start();
}

// The order matters: no tick or notice may reach the engine while it goes, and m_commands holds a
// reference to it. The explicit resets also destroy the engine while m_operator and m_form still
// exist; declared after m_pStorage, these members would otherwise go first.
TfrmFile::~TfrmFile()
{
    tmrSave.stop();
    // Their answers would reach an engine that is gone.
    for (const QPointer<TfrmMsg>& box : m_notices)
        delete box.data();
    if (m_pStorage)
        m_form.get<FormRecording>().SetStorage(nullptr);
    m_commands.reset();
    m_pStorage.reset();
}

void TfrmFile::tmrSaveTimer()
{
    if (!m_pStorage) {
        StartStorage();
        return;
    }
    m_pStorage->Tick();
    m_pStorage->PushHistories();
    // Read last, so the buttons show the state this tick left.
    UpdateButtons();
}

void TfrmFile::StartStorage()
{
    qel::TQelManager* model = m_form.get<FormData>().qelManager();
    // The timer is still running at this point, so the next second tries again.
    if (!model)
        return;
    // The engine's constructor is given m_operator, and a modal box opened through it would let
    // timer events in. With m_pStorage still null, such a tick would build a second engine.
    tmrSave.stop();
    const MonitorFiles& files = m_form.get<FormData>().monitorFiles();
    const MonitorPaths paths = MonitorPaths::fromProgramIni(platform::IniFile(files.programIni));
    m_operationFolder = paths.operationFolder();
    // Set only around the constructor, so ShowNotice gives its own yes just to questions raised
    // while the engine is being built.
    m_starting = true;
    m_pStorage = std::make_unique<records::TFileStorage>(
        m_form.get<FormData>().recordedObjects(),
        records::StoragePlace{paths.blackBoxFolder(), m_operationFolder, {files.settingsFile, files.programIni}, {}},
        records::StorageServices{*model, records::systemLocalClock(), m_form.get<FormRecording>().freeSpace(),
                                 m_operator});
    m_starting = false;
    m_form.get<FormRecording>().SetStorage(m_pStorage.get());
    m_commands = std::make_unique<FileCommands>(*m_pStorage, m_operationFolder, m_operator,
                                                [this] { return m_form.get<FormDialogs>().askEngineeringPassword(); });
    // None means that no earlier operation was taken up, so a new one starts, and in that state
    // New asks nothing. Otherwise the open operation goes on recording.
    if (m_recordFromStart) {
        if (m_pStorage->GetState() == records::OpState::None)
            m_commands->New();
        else
            m_pStorage->Record();
    }
    RefreshFileList();
    RefreshDrives();
    UpdateButtons();
    tmrSave.start();
}

std::unique_ptr<TfrmMsg> TfrmFile::MakeMessageBox(const records::StorageMessage& message)
{
    QWidget* over = window();
    auto box = std::make_unique<TfrmMsg>(over);
    box->ShowMessage(textOf(message.caption), textOf(message.text), message.style, message.autoCloseSeconds);
    // A dialog is a window of its own, so the centre is taken in screen coordinates. A 1024 x 768
    // form at (0, 0) has its centre at (511, 383) and a 400 x 200 box at (199, 99), which puts the
    // box's corner at (312, 284).
    box->move(over->mapToGlobal(over->rect().center()) - box->rect().center());
    return box;
}

void TfrmFile::BoxOperator::log(std::string_view line)
{
    std::fprintf(stderr, "JomMonitor: %.*s\n", int(line.size()), line.data());
    std::fflush(stderr);
}

// The temporary box lives to the end of the statement, so it is destroyed only after ShowModal has
// returned.
int TfrmFile::ShowMessageBox(const records::StorageMessage& message) { return MakeMessageBox(message)->ShowModal(); }

TfrmMsg* TfrmFile::openNotice(const QString& text) const
{
    // A closed box stops counting at once: it is hidden until it is deleted, and after that its
    // pointer is null.
    for (const QPointer<TfrmMsg>& box : m_notices)
        if (box && box->isVisible() && box->pBody->Text() == text)
            return box.data();
    return nullptr;
}

void TfrmFile::ShowNotice(const records::StorageMessage& message, records::StorageOperator::Answered answered)
{
    // Recording from the start, nobody is there to answer: the answer is yes.
    if (m_starting && m_recordFromStart) {
        if (answered)
            answered(records::kAnswerOk);
        return;
    }
    if (openNotice(textOf(message.text)))
        return;
    // Closed boxes delete themselves and leave null pointers; dropping these keeps the list from
    // growing.
    std::erase_if(m_notices, [](const QPointer<TfrmMsg>& box) { return box.isNull(); });
    TfrmMsg* box = MakeMessageBox(message).release(); // the main form's child, freed when it closes
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (answered)
        connect(box, &QDialog::finished, this, [this, answered = std::move(answered)](int result) {
            // The answer can change the engine's state, so the buttons are read again without
            // waiting for the next tick.
            answered(result);
            UpdateButtons();
        });
    // Modal to the operator, yet not a loop of its own: the timer goes on meanwhile.
    box->show();
    m_notices.emplace_back(box);
}

void TfrmFile::WithdrawNotice(const records::StorageMessage& message)
{
    if (TfrmMsg* box = openNotice(textOf(message.text))) {
        // Cut off first, so closing the box cannot be taken for an answer. hide then makes
        // openNotice pass the box over before deleteLater frees it, and a new notice with the same
        // text can open at once.
        disconnect(box, &QDialog::finished, this, nullptr);
        box->hide();
        box->deleteLater();
    }
}

void TfrmFile::UpdateButtons()
{
    // m_commands exists only while m_pStorage does, so this one check also covers the file name
    // below.
    if (!m_commands)
        return;
    const RecordButtons b = m_commands->buttons();
    pRecord->SetText(QString::fromUtf8(b.recordText.data(), qsizetype(b.recordText.size())));
    pRecord->setEnabled(b.record);
    pSave->setEnabled(b.save);
    pNew->setEnabled(b.fresh);
    lblState->setText(QString::fromUtf8(b.stateText.data(), qsizetype(b.stateText.size())));
    lblCurrentFileName->setText(QString::fromStdString(m_pStorage->GetOpFileName()));
}

void TfrmFile::showEvent(QShowEvent* event)
{
    MonitorPage::showEvent(event);
    RefreshFileList();
}

void TfrmFile::RefreshIfShowing()
{
    // A hidden page can skip this, as showEvent reads the folder when the page appears.
    if (!isVisible())
        return;
    RefreshFileList();
    UpdateButtons();
}

// The list is refilled only when the folder's names changed, and keeps the operator's choice and
// focus by name: a message box's countdown asks for a refresh every second.
void TfrmFile::RefreshFileList()
{
    if (!m_commands)
        return;
    QStringList names;
    for (const std::string& name : m_commands->files())
        names << QString::fromStdString(name);
    // Both lists are sorted the same way before they are compared, so a mere change in the order
    // found does not refill the widget.
    names.sort();
    QStringList shown;
    for (int i = 0; i < ListBox1->count(); ++i)
        shown << ListBox1->item(i)->text();
    shown.sort();
    if (names != shown) {
        // Focus and choice are saved as text, because clear deletes the items.
        const QString focused = ListBox1->currentItem() ? ListBox1->currentItem()->text() : QString();
        QSet<QString> chosen;
        for (const QListWidgetItem* item : ListBox1->selectedItems())
            chosen.insert(item->text());
        ListBox1->clear();
        ListBox1->addItems(names);
        for (int i = 0; i < ListBox1->count(); ++i)
            ListBox1->item(i)->setSelected(chosen.contains(ListBox1->item(i)->text()));
        // names is in the order of the sorted rows, so its index is the row. If b has the focus in
        // a, b, c and its file goes, indexOf gives -1 and max makes that row 0. NoUpdate moves the
        // focus without changing the choice.
        if (ListBox1->count() > 0)
            ListBox1->setCurrentRow(std::max(int(names.indexOf(focused)), 0), QItemSelectionModel::NoUpdate);
    }
    UpdateListButtons();
}

void TfrmFile::UpdateListButtons()
{
    const ListButtons b =
        listButtonsFor(!m_drives.empty(), std::size_t(ListBox1->count()), ListBox1->currentRow() >= 0);
    pDrive->setEnabled(b.drive);
    pCopy->setEnabled(b.copy);
    pUp->setEnabled(b.up);
    pDown->setEnabled(b.down);
    pOpDel->setEnabled(b.del);
}

void TfrmFile::RefreshDrives()
{
    // Starts over at the first volume. With none, m_drive is left empty, and pCopyMouseUp then
    // does nothing.
    m_drives = m_form.get<FormRecording>().removableVolumes();
    m_drive = m_drives.empty() ? std::string() : m_drives.front();
    pDrive->SetText(m_drive.empty() ? QString::fromUtf8(kNoDrive) : QString::fromStdString(m_drive));
    UpdateListButtons();
}

std::vector<std::string> TfrmFile::selectedNames() const
{
    std::vector<std::string> names;
    for (const QListWidgetItem* item : ListBox1->selectedItems())
        names.push_back(item->text().toStdString());
    return names;
}

void TfrmFile::RunCommand(void (FileCommands::*command)())
{
    if (!m_commands)
        return;
    (*m_commands.*command)();
    // New and Save can also change which files are listed, as a closed operation's file is no
    // longer the one being written.
    UpdateButtons();
    RefreshFileList();
}

void TfrmFile::pRecordMouseUp() { RunCommand(&FileCommands::Record); }

void TfrmFile::pNewMouseUp() { RunCommand(&FileCommands::New); }

void TfrmFile::pSaveMouseUp() { RunCommand(&FileCommands::Save); }

void TfrmFile::pDriveMouseUp()
{
    if (m_drives.empty())
        return;
    // With no answer, or an index outside the list, the drive stays as it was.
    if (const std::optional<std::size_t> chosen =
            m_form.get<FormDialogs>().chooseFromList("Доступные носители", m_drives, 0);
        chosen && *chosen < m_drives.size()) {
        m_drive = m_drives[*chosen];
        pDrive->SetText(QString::fromStdString(m_drive));
    }
}

void TfrmFile::pCopyMouseUp()
{
    if (!m_commands || m_drive.empty() || ListBox1->currentRow() < 0)
        return;
    const std::vector<std::string> names = selectedNames();
    // One step a file: with 3 names the bar runs from 0 to 3, as progress reports the number done.
    ProgressBar1->setRange(0, int(names.size()));
    ProgressBar1->setValue(0);
    lblCopy->show();
    ProgressBar1->show();
    m_commands->Copy(
        names, m_drive, [this](std::size_t done) { ProgressBar1->setValue(int(done)); },
        [this] {
            lblCopy->hide();
            ProgressBar1->hide();
        });
}

void TfrmFile::pOpDelMouseUp()
{
    if (m_commands && m_commands->Delete(selectedNames()))
        RefreshFileList();
}

void TfrmFile::moveFocus(int step)
{
    const int row = ListBox1->currentRow() + step;
    // The current row is checked by itself: with no focus it is -1, and a step down would give 0,
    // which looks like a valid row.
    if (ListBox1->currentRow() < 0 || row < 0 || row >= ListBox1->count())
        return;
    ListBox1->setCurrentRow(row, QItemSelectionModel::NoUpdate);
    // The scroll bars are off, so this is what brings the focused row into view.
    ListBox1->scrollToItem(ListBox1->currentItem());
}

void TfrmFile::pUpMouseUp() { moveFocus(-1); }

void TfrmFile::pDownMouseUp() { moveFocus(1); }

void TfrmFile::pSelectAllMouseUp() { ListBox1->selectAll(); }

} // namespace monitor
