/*
 * Asks for a password through a line edit that hands its input to external typing rules.
 * PasswordBox intercepts keys, pastes, composed text and middle-click pastes; each is turned into
 * a PasswordText, changed by the rules for the current variant, and written back with the cursor.
 * Keys that carry no printable text stay with QLineEdit. frmPass fills its widgets from the
 * globals and hands both values to ConfirmPassword on OK.
 */
#include "plclink/dialogs/frmPass.h"

#include "plclink/dialogs/DialogWidgets.h"
#include "plclink/dialogs/rules/PasswordEntry.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/lifecycle/MainState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/protocol/ProtocolState.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace plclink {

namespace {

// 2295 x 1470 twips at 15 twips a pixel.
constexpr int kWidth = 153;
constexpr int kHeight = 98;

// The box as the rules see it: UTF-8 text and the cursor as a byte index.
PasswordText boxOf(const QLineEdit& box)
{
    // QLineEdit counts UTF-16 units, the rules count bytes: with the cursor after a single "é" the
    // position is 1 but the index is 2.
    return {box.text().toStdString(), static_cast<std::size_t>(box.text().left(box.cursorPosition()).toUtf8().size())};
}

// The reverse of boxOf. The byte index must fall on a character boundary within the text, or the
// converted prefix would not match what is shown.
void showTyped(QLineEdit& box, const PasswordText& typed)
{
    box.setText(q(typed.text));
    const QString beforeCursor = QString::fromUtf8(typed.text.data(), static_cast<qsizetype>(typed.cursor));
    // Has to follow setText, which moves the cursor to the end.
    box.setCursorPosition(static_cast<int>(beforeCursor.size()));
}

} // namespace

PasswordBox::PasswordBox(QWidget* parent) : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    QFont font("Courier New");
    font.setPointSizeF(9.75);
    font.setStyleHint(QFont::Monospace);
    setFont(font);
    // The standard menu's Paste and a drop would insert their text past the rules.
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
}

void PasswordBox::type(const QString& text)
{
    PasswordText box = boxOf(*this);
    TypePasswordText(box, text.toStdString(), StartLink().variant);
    showTyped(*this, box);
}

void PasswordBox::typeBackspace()
{
    PasswordText box = boxOf(*this);
    TypePasswordKey(box, kBackspaceKey, StartLink().variant);
    showTyped(*this, box);
}

void PasswordBox::keyPressEvent(QKeyEvent* event)
{
    // Tested first: the base class would handle the paste shortcut itself and insert the clipboard
    // without the rules.
    if (event->matches(QKeySequence::Paste)) {
        type(QGuiApplication::clipboard()->text());
    } else if (event->key() == Qt::Key_Backspace) {
        typeBackspace();
    } else if (const QString typed = event->text();
               !typed.isEmpty() && typed[0].unicode() >= 32 && typed[0].unicode() != 127) {
        // Reached for text whose first unit is 32 or above, except 127, so control characters
        // never get here from a key.
        type(typed);
    } else {
        // Arrows, Home and Enter come this way. Returning early keeps the accept() below from
        // overriding the base class, so an Enter it ignores still reaches the dialog's default
        // button.
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
}

void PasswordBox::inputMethodEvent(QInputMethodEvent* event)
{
    // Only the committed text counts; a composition in progress is not shown.
    type(event->commitString());
    event->accept();
}

void PasswordBox::mouseReleaseEvent(QMouseEvent* event)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Where the platform has a mouse selection, QLineEdit would paste it on this button directly;
    // elsewhere the event goes on as usual.
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        type(clipboard->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

frmPass::frmPass(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_text1(named(new PasswordBox, "Text1")),
      m_check1(named(new QCheckBox("Store Password"), "Check1"))
{
    setObjectName("frmPass");
    setWindowTitle("Password");
    auto* ok = named(new QPushButton("OK"), "OkButton");
    ok->setDefault(true);
    auto* label = new QLabel("&Password:");
    label->setBuddy(m_text1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_text1);
    layout->addWidget(m_check1);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    setMinimumSize(kWidth, kHeight);

    // Set directly, so the stored password appears as it is, without passing through the typing
    // rules.
    m_text1->setText(q(gPassword));
    m_check1->setChecked(gStorePassword);
    connect(ok, &QPushButton::clicked, this, [this] {
        ConfirmPassword(m_text1->text().toStdString(), m_check1->isChecked());
        accept();
    });
}

} // namespace plclink
