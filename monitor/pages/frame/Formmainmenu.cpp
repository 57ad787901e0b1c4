/*
 * Builds the menu page from the table of menuButtons() and carries out the entry whose button is
 * released: it starts the wireless network or shows a page, after a password where the entry has
 * one. Showing the menu also fills the read-only memo with the adapter addresses as they are at
 * that moment.
 */
#include "monitor/pages/frame/Formmainmenu.h"

#include "monitor/dialogs/Formpass.h"
#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/PageButton.h"
#include "monitor/pages/drawing/DrawCellText.h"
#include "monitor/pages/frame/MainMenu.h"
#include "qel/controls/Qelpanel.h"

#include <QPalette>
#include <QPlainTextEdit>

namespace monitor {

TfrmMainMenu::TfrmMainMenu(Form form, const QString& caption, QWidget* parent)
    : MonitorPage(caption, parent), m_form(form)
{
    fillWithColor(*this, MainForm::kColor);

    const auto& entries = menuButtons();
    // m_buttons has 12 slots and button() reads them without a null test, so the table must have
    // 12 entries.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const MenuButton& entry = entries[i];
        qel::TQelPanel* b = makePageButton(this, {entry.left, entry.top, kMenuButtonWidth, kMenuButtonHeight},
                                           QString::fromUtf8(entry.text));
        // The handler keeps a reference to the table's entry, so the table has to outlive the
        // page.
        connect(b, &qel::TQelControl::OnMouseUp, this, [this, &entry] { buttonMouseUp(entry); });
        m_buttons[i] = b;
    }
    // showEvent uses this pointer without a test, so an entry with this text must stay in the
    // table.
    pFile = button(QStringLiteral("Файл"));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setGeometry(20, 568, 765, 61);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    Memo1->setFont(font);
    QPalette memo = Memo1->palette();
    memo.setColor(QPalette::Base, colorFromTColor(MainForm::kColor));
    memo.setColor(QPalette::Text, colorFromTColor(0xC0C0C0));
    Memo1->setPalette(memo);
}

qel::TQelPanel* TfrmMainMenu::button(const QString& text) const
{
    for (qel::TQelPanel* b : m_buttons)
        if (b->Text() == text)
            return b;
    return nullptr;
}

void TfrmMainMenu::showEvent(QShowEvent* event)
{
    // The file page's button follows the main form's recording switch, which is always on.
    pFile->setEnabled(true);
    raise();
    update();
    QStringList lines;
    ListAdapterAddresses(lines);
    // Replaces the whole text, so showing the page again does not pile up old addresses.
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    MonitorPage::showEvent(event);
}

void TfrmMainMenu::ListAdapterAddresses(QStringList& lines)
{
    for (const std::string& line : adapterAddressLines(platform::adapterAddresses()))
        lines << QString::fromStdString(line);
}

void TfrmMainMenu::buttonMouseUp(const MenuButton& entry)
{
    // Tested first, so this action asks for no password and does not reach ShowPage.
    if (entry.action == MenuAction::StartWlan) {
        m_form.get<FormComputer>().StartWlan();
        return;
    }
    if (entry.password && !passwordGiven(entry))
        return;
    m_form.get<FormPages>().ShowPage(QString::fromUtf8(entry.text));
}

bool TfrmMainMenu::passwordGiven(const MenuButton& entry)
{
    // Over the main form's page area, which this page fills.
    const QWidget* area = parentWidget() ? parentWidget() : this;
    // Reads entry.password unconditionally; buttonMouseUp comes here only when it is set.
    return AskPagePassword(m_form.get<FormData>().pagePasswords(), *entry.password, *area);
}

} // namespace monitor
