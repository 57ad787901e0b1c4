/*
 * Shows and edits controller memory through a MemoryDump model that holds the text, caret, view
 * and status. Keys, clicks, buttons and timers are passed to the model, and sync copies its state
 * back into the controls; the text box never changes its text by itself. WorkDump opens the model,
 * shows the window and runs the model's passes in a loop of its own until the model ends them. A
 * close request therefore goes to the model first, and the window closes after the loop. The model
 * outlives the window, so its state is there at the next opening.
 */
#include "plclink/diag/windows/frmDump.h"

#include "plclink/diag/controller/MemoryDumpAreas.h"
#include "plclink/diag/controller/MemoryDumpEditor.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/ModuleStateReset.h"
#include "plclink/link/feedback/BusyHold.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/MainWindowServices.h"

#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <span>

using plclink::DumpKey;
using plclink::DumpView;
using plclink::MemoryDump;

namespace {

// The model's lines end in CR LF (64 a line), the text box's in LF (63 a line).
constexpr int kBoxStride = MemoryDump::kStride - 1;

int boxPosition(int modelPosition)
{
    return modelPosition / MemoryDump::kStride * kBoxStride +
           std::min(modelPosition % MemoryDump::kStride, kBoxStride - 1);
}
int modelPosition(int boxPosition) { return boxPosition / kBoxStride * MemoryDump::kStride + boxPosition % kBoxStride; }

// Both Enter keys count as one. Keys without a meaning of their own become Other and still reach
// the model, as typed characters arrive that way too.
DumpKey dumpKey(int key)
{
    switch (key) {
    case Qt::Key_Up: return DumpKey::Up;
    case Qt::Key_Down: return DumpKey::Down;
    case Qt::Key_Left: return DumpKey::Left;
    case Qt::Key_Right: return DumpKey::Right;
    case Qt::Key_Home: return DumpKey::Home;
    case Qt::Key_End: return DumpKey::End;
    case Qt::Key_PageUp: return DumpKey::PageUp;
    case Qt::Key_PageDown: return DumpKey::PageDown;
    case Qt::Key_Return:
    case Qt::Key_Enter: return DumpKey::Enter;
    default: return DumpKey::Other;
    }
}

int widestText(const QFontMetrics& metrics, std::span<const char* const> texts)
{
    int widest = 0;
    for (const char* text : texts)
        widest = std::max(widest, metrics.horizontalAdvance(QString::fromUtf8(text)));
    return widest;
}

QGroupBox* framed(QWidget* parent, const char* caption, QWidget* content)
{
    auto* box = new QGroupBox(caption, parent);
    auto* layout = new QHBoxLayout(box);
    layout->addWidget(content);
    return box;
}

} // namespace

// Keeps only a reference, so the model must outlive the window. The timers are created here but
// started in WorkDump, once the model is open.
frmDump::frmDump(MemoryDump& model, QWidget* parent) : QDialog(parent), m_model(model)
{
    setWindowTitle("Memory");
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    Label1 = new QLabel(QString::fromStdString(MemoryDump::header()), this);
    Label1->setFont(fixed);
    Text1 = new QPlainTextEdit(this);
    Text1->setFont(fixed);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setReadOnly(true); // every change goes through the model
    Text1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Text1->setContextMenuPolicy(Qt::NoContextMenu);
    Text1->setAcceptDrops(false);
    Text1->setMinimumSize(QFontMetrics(fixed).horizontalAdvance(QString(66, 'W')),
                          QFontMetrics(fixed).lineSpacing() * 17);
    // Key presses arrive at the text box itself but mouse events at its viewport, so eventFilter
    // has to watch both.
    Text1->installEventFilter(this);
    Text1->viewport()->installEventFilter(this);

    Text2 = new QLineEdit(this);
    // Eight hex digits reach FFFFFFFF, the full 32-bit range. The validator also accepts an empty
    // box, so Enter can pass an empty text to confirmAddress.
    Text2->setMaxLength(8);
    Text2->setFixedWidth(Text2->fontMetrics().horizontalAdvance(QString(10, '0')));
    Text2->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9A-Fa-f]*"), Text2));
    // textEdited comes only from the user's typing, so the setText in this handler does not
    // trigger it again.
    connect(Text2, &QLineEdit::textEdited, this, [this](const QString& text) { Text2->setText(text.toUpper()); });
    connect(Text2, &QLineEdit::returnPressed, this, [this] { confirmAddress(); });
    MinusButton = new QPushButton("-", this);
    PlusButton = new QPushButton("+", this);
    OkButton = new QPushButton("OK", this);
    for (QPushButton* button : {MinusButton, PlusButton, OkButton})
        button->setFixedWidth(button->fontMetrics().horizontalAdvance("OK") + 24);
    const auto page = [this](int direction) {
        m_model.scrollPage(direction);
        sync();
        // Without this the focus would stay on the button, and the next key would not reach the
        // model.
        Text1->setFocus();
    };
    connect(MinusButton, &QPushButton::clicked, this, [page] { page(-1); });
    connect(PlusButton, &QPushButton::clicked, this, [page] { page(1); });
    connect(OkButton, &QPushButton::clicked, this, [this] { confirmAddress(); });
    Label2 = new QLabel(this);
    Label3 = new QLabel(this);
    // As wide as their longest texts from the start: a longer area name or status would otherwise
    // widen the window while it is open.
    Label2->setMinimumWidth(widestText(Label2->fontMetrics(), plclink::DumpAreaNames()));
    Label3->setMinimumWidth(widestText(Label3->fontMetrics(), plclink::kDumpStatusTexts));
    CloseButton = new QPushButton("Close", this);
    // Only asks the model to end; the window closes when the loop in WorkDump has finished.
    connect(CloseButton, &QPushButton::clicked, this, [this] { m_model.requestClose(); });

    auto* address = new QWidget(this);
    auto* addressRow = new QHBoxLayout(address);
    addressRow->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{Text2, MinusButton, PlusButton, OkButton})
        addressRow->addWidget(w);
    auto* controls = new QHBoxLayout;
    controls->addWidget(framed(this, "Address", address));
    controls->addWidget(framed(this, "Type", Label2), 1);
    controls->addWidget(framed(this, "Status", Label3), 1);
    controls->addWidget(CloseButton);

    auto* bar = new QMenuBar(this);
    m_mapMenu = bar->addMenu("Memory Map");
    QMenu* views = bar->addMenu("View Settings");
    // The group is exclusive, so checking one entry unchecks the others. sync checks the entry of
    // the model's view, which keeps the marks right when the view changes by other means.
    auto* viewGroup = new QActionGroup(this);
    const auto viewEntry = [&](const char* text, DumpView view) {
        QAction* action = views->addAction(text);
        action->setCheckable(true);
        viewGroup->addAction(action);
        connect(action, &QAction::triggered, this, [this, view] { m_model.chooseView(view); });
        return action;
    };
    mnuHex = viewEntry("HEX", DumpView::Hex);
    mnuAsc = viewEntry("ASC", DumpView::Asc);
    mnuReal = viewEntry("REAL", DumpView::Real);
    mnuCopyToClipBoard = bar->addAction("Copy to Clipboard");
    connect(mnuCopyToClipBoard, &QAction::triggered, this, [this] {
        QClipboard* clipboard = QApplication::clipboard();
        clipboard->clear();
        clipboard->setText(QString::fromStdString(m_model.clipboardText()));
    });

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(bar);
    layout->addWidget(Label1);
    layout->addWidget(Text1);
    layout->addLayout(controls);

    Timer1 = new QTimer(this);
    Timer1->setInterval(500);
    // This tick is followed by sync, so changes in the model show within about half a second even
    // without input; the 100 ms tick leaves the display alone.
    connect(Timer1, &QTimer::timeout, this, [this] {
        m_model.tick500ms();
        sync();
    });
    Timer2 = new QTimer(this);
    Timer2->setInterval(100);
    connect(Timer2, &QTimer::timeout, this, [this] { m_model.tick100ms(); });
}

void frmDump::buildAreaMenu()
{
    m_mapMenu->clear();
    // Clearing the menu deletes the actions it owns, so the pointers kept here must go too.
    mnuMap.clear();
    const auto& entries = m_model.areaMenu().entries;
    for (std::size_t n = 0; n < entries.size(); ++n) {
        QAction* action = m_mapMenu->addAction(QString::fromStdString(plclink::DumpAreaMenuText(entries[n])));
        // Hidden entries get an action as well, so a position in mnuMap is also the position in
        // the model's entries and the number that chooseArea receives.
        action->setVisible(entries[n].visible);
        connect(action, &QAction::triggered, this, [this, n] {
            m_model.chooseArea(static_cast<int>(n));
            sync();
        });
        mnuMap.push_back(action);
    }
}

void frmDump::sync()
{
    QString text = QString::fromStdString(m_model.text());
    text.replace("\r\n", "\n");
    // Setting the text rebuilds the document and resets the scroll position, so it is done only
    // for a real change; sync runs often.
    if (Text1->toPlainText() != text)
        Text1->setPlainText(text);
    QTextCursor caret = Text1->textCursor();
    // Held to the text's length, because the model's caret may lie beyond a shorter or empty text
    // and Qt refuses such a position.
    caret.setPosition(std::min(boxPosition(m_model.caret()), static_cast<int>(text.size())));
    Text1->setTextCursor(caret);
    // The address box is rewritten only when the start address has moved. Otherwise the regular
    // sync would overwrite an address the user is still typing.
    if (m_shownStart != m_model.startAddress()) {
        m_shownStart = m_model.startAddress();
        Text2->setText(QString::fromStdString(m_model.addressText()));
    }
    Label2->setText(QString::fromStdString(m_model.typeText()));
    Label3->setText(QString::fromStdString(m_model.status()));
    const DumpView view = m_model.view();
    (view == DumpView::Hex ? mnuHex : view == DumpView::Asc ? mnuAsc : mnuReal)->setChecked(true);
}

void frmDump::confirmAddress()
{
    m_model.confirmAddress(Text2->text().toStdString());
    // Forgetting the shown address makes sync rewrite the box even if the start address stays the
    // same, so the model's form replaces what was typed.
    m_shownStart.reset();
    sync();
    Text1->setFocus();
}

bool frmDump::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Text1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const DumpKey dumpKeyCode = dumpKey(key->key());
        // One key press is played to the model as down, character and up, in that order; the real
        // release is not used. The letter A (65) lies within 32 to 126 and sends a character,
        // while an arrow key has no text and sends only down and up.
        m_model.keyDown(dumpKeyCode);
        const QString typed = key->text();
        if (typed.size() == 1 && typed[0].unicode() >= 32 && typed[0].unicode() <= 126)
            m_model.keyPress(static_cast<char>(typed[0].unicode()));
        m_model.keyUp(dumpKeyCode);
        sync();
        // Consumed here, so the text box does not also move its own caret or scroll for the key.
        return true;
    }
    if (watched == Text1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        // The mouse press has already placed the box's caret, so its position can be read here and
        // converted for the model. The event then goes on to its normal handling.
        m_model.click(modelPosition(Text1->textCursor().position()));
        sync();
    }
    return QDialog::eventFilter(watched, event);
}

void frmDump::WorkDump()
{
    // If the model does not open, the window is never shown and the call returns at once.
    if (!m_model.open(plclink::StartLink()))
        return;
    buildAreaMenu();
    show();
    Timer1->start();
    Timer2->start();
    sync();
    Text1->setFocus();
    plclink::WindowEventLoop* loop = plclink::InstalledFeedback().eventLoop();
    // Passed to the model, which can let the window handle events during a pass. If no event loop
    // is installed, Qt's own processing is used.
    const auto processEvents = [&] {
        if (!loop)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        else if (m_model.workDue())
            loop->processPendingEvents();
        else
            loop->processEvents();
    };
    while (m_model.pass(processEvents))
        sync();
    Timer1->stop();
    Timer2->stop();
    // Must be set before close, since closeEvent would otherwise refuse while gBusy is still set.
    m_unloading = true;
    close();
}

void frmDump::closeEvent(QCloseEvent* event)
{
    if (m_unloading || !plclink::gBusy) {
        plclink::ProgramCancelRequest().clear();
        event->accept();
        return;
    }
    // The model is asked to end and this event is dropped. The loop in WorkDump then runs out and
    // closes the window itself, so it is not destroyed in the middle of a pass.
    m_model.requestClose();
    event->ignore();
}

namespace plclink::diag {

namespace {
// The window keeps its lines and flags from one opening to the next.
MemoryDump s_model{StartLink().variant};
// Assigns a fresh model into the same object, so the lines and flags of earlier openings are gone
// but references to it stay valid.
const ModuleStateReset s_reset{StateLayer::App, [] { s_model = MemoryDump(StartLink().variant); }};
} // namespace

bool DoMemoryDump(QWidget* owner)
{
    // Declared before the window, so the hold is released only after the window is destroyed. The
    // result is true even if the model did not open.
    const BusyHold busy(InstalledFeedback());
    frmDump window(s_model, owner);
    window.WorkDump();
    return true;
}

} // namespace plclink::diag
