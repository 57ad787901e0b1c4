/*
 * Shows a masked password field with a store check box and hands both to the global state on OK.
 * Printable characters and Backspace typed in the field go through TypePasswordKey, which applies
 * the rules of the current protocol variant. The globals are read when the dialog is built and
 * written when OK is clicked, so closing it otherwise leaves them as they were.
 */
#include "plclink/app/dialogs/frmPass.h"

#include "plclink/app/dialogs/DialogWidgets.h"
#include "plclink/app/dialogs/rules/PasswordEntry.h"
#include "plclink/app/lifecycle/MainState.h"
#include "plclink/link/base/GlobalState.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace plclink {

namespace {

// 2295 x 1470 twips at 15 twips a pixel.
constexpr int kWidth = 153;
constexpr int kHeight = 98;

} // namespace

PasswordBox::PasswordBox(QWidget* parent) : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    QFont font("Courier New");
    font.setPointSizeF(9.75);
    font.setStyleHint(QFont::Monospace);
    setFont(font);
}

void PasswordBox::keyPressEvent(QKeyEvent* event)
{
    char key = 0;
    if (event->key() == Qt::Key_Backspace)
        key = kBackspaceKey;
    else if (const QString typed = event->text(); typed.size() == 1 && typed[0].unicode() >= 32 && typed[0].unicode() < 127)
        key = static_cast<char>(typed[0].unicode());
    // Keys that give no printable ASCII character, such as the arrows, keep the normal line edit
    // behaviour.
    if (key == 0) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    PasswordText box{text().toStdString(), static_cast<std::size_t>(cursorPosition())};
    TypePasswordKey(box, key, gProtocolVariant);
    setText(q(box.text));
    // setText puts the cursor at the end, so the position worked out by TypePasswordKey must be
    // set after it.
    setCursorPosition(static_cast<int>(box.cursor));
    event->accept();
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
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text1);
    layout->addWidget(m_check1);
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    setMinimumSize(kWidth, kHeight);

    m_text1->setText(q(gPassword));
    m_check1->setChecked(gStorePassword);
    connect(ok, &QPushButton::clicked, this, [this] {
        // Stored before accept(), so a caller that resumes when the dialog closes already finds
        // the new values.
        ConfirmPassword(m_text1->text().toStdString(), m_check1->isChecked());
        accept();
    });
}

} // namespace plclink
