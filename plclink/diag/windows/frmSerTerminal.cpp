/*
 * Builds a raw terminal on a serial port that the caller owns, and keeps it running from a timer.
 * On a tick the received bytes go through PollReceived into two text buffers, one hex and one
 * character, and addToPane carries them on to the two read-only panes. The buffers are kept beside
 * the panes so that text can be cut at the old end and the pane rewritten from what is left.
 * Sending runs the other way, from the send field through ParseTerminalSend to the port.
 */
#include "plclink/diag/windows/frmSerTerminal.h"

#include "platform/comm/CommControl.h"
#include "plclink/diag/controller/SerialTerminal.h"
#include "plclink/diag/windows/WindowGeometry.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/protocol/Interface.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

using namespace plclink;
using plclink::diag::px;

namespace {

constexpr int kTerminalPollMs = 20;
constexpr int kWidth = 9600;
constexpr int kHeight = 6600;

QPlainTextEdit* receivePane(QWidget* parent, const QFont& font)
{
    auto* pane = new QPlainTextEdit(parent);
    pane->setReadOnly(true);
    pane->setFont(font);
    return pane;
}

QLabel* caption(QWidget* parent, const char* text, int left, int top)
{
    auto* label = new QLabel(text, parent);
    label->move(px(left), px(top));
    return label;
}

// The toolkit ends a line with LF alone.
QString paneLines(const std::string& text)
{
    // Passing the length keeps zero bytes that a C string would end at, and Latin-1 turns each
    // byte into exactly one character.
    QString lines = QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
    lines.replace("\r\n", "\n");
    return lines;
}

} // namespace

// The port is held by reference, so it must outlive the window. The flags ask for a title bar
// without a close box, which is why the window brings its own Close button.
frmSerTerminal::frmSerTerminal(QWidget* owner, platform::CommControl& port)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_port(port)
{
    setWindowTitle("RS232 Terminal");
    setFixedSize(px(kWidth), px(kHeight));
    QFont font("Courier");
    font.setPointSizeF(9.75);
    font.setBold(true);
    caption(this, "Rx (Hex)", 120, 60);
    caption(this, "Rx (ASCII)", kWidth / 2 + 60, 60);
    RxText1 = receivePane(this, font);
    // Both panes are kWidth / 2 - 180 = 4620 wide: the left one runs from 120 to 4740, the right
    // one from 4860 to 9480, which leaves 120 at both edges and between them.
    RxText1->setGeometry(px(120), px(300), px(kWidth / 2 - 180), px(4200));
    RxText2 = receivePane(this, font);
    RxText2->setGeometry(px(kWidth / 2 + 60), px(300), px(kWidth / 2 - 180), px(4200));
    caption(this, "Tx   (Always Hex)", 120, 4620);
    TxText = new QLineEdit(this);
    TxText->setFont(font);
    TxText->setGeometry(px(120), px(4860), px(kWidth - 240), px(360));
    Check1 = new QCheckBox(this);
    Check1->setGeometry(px(120), px(5400), px(250), px(250));
    caption(this, "CR / LF", 450, 5420);
    ClearButton = new QPushButton("Clear", this);
    ClearButton->setGeometry(px(kWidth / 2 - 1500), px(5940), px(1200), px(diag::kButtonHeight));
    CloseButton = new QPushButton("Close", this);
    CloseButton->setGeometry(px(kWidth / 2 + 300), px(5940), px(1200), px(diag::kButtonHeight));
    Timer1 = new QTimer(this);
    Timer1->setInterval(kTerminalPollMs);

    RxText1->installEventFilter(this);
    RxText2->installEventFilter(this);
    connect(TxText, &QLineEdit::returnPressed, this, [this] { SendText(); });
    connect(Timer1, &QTimer::timeout, this, [this] { PollReceived(); });
    connect(ClearButton, &QPushButton::clicked, this, [this] { clearClicked(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { close(); });

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The interface is opened before the timer starts, so the first poll comes after the opening.
    OpenInterface(StartLink());
    Timer1->start();
}

// The buffer is trimmed before the new text is added, and its length then tells whether anything
// was cut. With 100 characters held and 6 added, 106 means nothing went and the 6 are simply
// inserted at the end; 66 means 40 were cut, and the pane has to be set again from the whole
// buffer.
void frmSerTerminal::addToPane(QPlainTextEdit* pane, std::string& text, const std::string& added)
{
    const std::size_t before = text.size();
    diag::TrimTerminalPane(text);
    text += added;
    if (text.size() == before + added.size()) {
        pane->moveCursor(QTextCursor::End);
        pane->insertPlainText(paneLines(added));
    } else {
        pane->setPlainText(paneLines(text));
    }
    pane->moveCursor(QTextCursor::End);
}

void frmSerTerminal::PollReceived()
{
    const ByteArray received = diag::PollTerminalInput(m_port);
    if (received.empty())
        return;
    const bool crlf = Check1->isChecked();
    addToPane(RxText1, m_hexText, diag::TerminalHexText(received, crlf));
    addToPane(RxText2, m_charText, diag::TerminalCharText(received, crlf));
}

void frmSerTerminal::SendText()
{
    const diag::TerminalSend send = diag::ParseTerminalSend(TxText->text().toStdString());
    // The parsed bytes go out one at a time before wrongInput is looked at, so the message box
    // does not mean that nothing was sent.
    for (const std::uint8_t b : send.bytes)
        m_port.Output(std::span<const std::uint8_t>(&b, 1));
    if (send.wrongInput)
        InstalledFeedback().showBox("Wrong Input", vbOKOnly | vbExclamation, "Transmit");
    TxText->clear();
}

void frmSerTerminal::clearClicked()
{
    // The buffers must be emptied together with the panes. Otherwise the next trim would set the
    // pane from the old buffer and bring the cleared text back.
    m_hexText.clear();
    m_charText.clear();
    RxText1->clear();
    RxText2->clear();
    TxText->clear();
}

bool frmSerTerminal::eventFilter(QObject* watched, QEvent* event)
{
    // Typing in a receive pane moves the focus to the send field. The key press itself is consumed
    // here and is not entered there.
    if ((watched == RxText1 || watched == RxText2) && event->type() == QEvent::KeyPress) {
        TxText->setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmSerTerminal::closeEvent(QCloseEvent* event)
{
    Timer1->stop();
    QWidget::closeEvent(event);
}

namespace plclink::diag {

void ShowSerTerminalWindow(QWidget* owner, platform::CommControl& port)
{
    // The window deletes itself on closing, which turns the QPointer null, so the next choice
    // builds a new one. While a window is open, the port passed in is not used.
    static QPointer<frmSerTerminal> open;
    if (!open) {
        open = new frmSerTerminal(owner, port);
        open->setAttribute(Qt::WA_DeleteOnClose);
    }
    open->show();
    open->raise();
}

} // namespace plclink::diag
