/*
 * Takes a password from a keypad or a keyboard by one path. DigitClick sends a key event to the
 * entry field, eventFilter catches it together with the real keys, and typed passes the character
 * to m_pad. The pad holds the entry and judges it; showPad then brings the field and the buttons
 * in line, so it has to follow each change of the pad. The field itself gets asterisks only.
 */
#include "monitor/dialogs/Formpass.h"

#include "monitor/dialogs/DialogPanels.h"
#include "monitor/pages/drawing/DrawCellText.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace monitor {

namespace {

constexpr std::uint32_t kDialogColor = 0x202020;
constexpr std::uint32_t kPanelColor = 0x4080FF; // orange
constexpr int kMargin = 12;
constexpr int kDigitWidth = 55;
constexpr int kDigitStep = 61;

} // namespace

TfrmPass::TfrmPass(QWidget* owner, const std::string& systemPassword)
    : QDialog(owner, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Dialog), m_pad(systemPassword)
{
    setModal(true);
    fillWithColor(*this, kDialogColor);

    auto* panel = makeDialogPanel(this, {kPanelColor, kPanelColor, 0x000000}, {}, 14, false);
    panel->SetRadius(20);
    pPanel = panel;
    pPanel->resize(kPanelWidth, kPanelHeight);
    const TitleStrip title = makeTitleStrip(pPanel, kYellowLook, QStringLiteral(" Ввод пароля"));
    pCaption = title.caption;
    btnClose = title.close;
    placeTitleStrip(title, kPanelWidth);

    edValue =
        makeEntryField(pPanel, {kMargin, kTitleHeight + 10, kPanelWidth - 2 * kMargin, 64}, QStringLiteral("yellow"));
    edValue->setReadOnly(true); // no caret; the characters arrive through the filter below
    edValue->installEventFilter(this);

    const int digitsTop = kTitleHeight + 84;
    // Keys are 55 wide at steps of 61, so 6 pixels lie between them: 1 stands at x = 16 and 0 in
    // the last column at 12 + 9 * 61 + 4 = 565. pDigits is indexed by the digit, not by the
    // column.
    for (int d = 0; d < 10; ++d) {
        // 1 .. 9, then 0, as on a telephone.
        const int column = d == 0 ? 9 : d - 1;
        qel::TQelPanel* p = makeDialogPanel(pPanel, kYellowLook, QString::number(d), 18, true);
        p->setGeometry(kMargin + column * kDigitStep + 4, digitsTop, kDigitWidth, 60);
        connect(p, &qel::TQelControl::OnMouseUp, this, [this, d] { DigitClick(d + 1); });
        pDigits[static_cast<std::size_t>(d)] = p;
    }
    const int bottomTop = digitsTop + 70;
    // Three margins: two sides and the gap. (637 - 36) / 2 = 300, so OK starts at 24 + 300 = 324.
    const int half = (kPanelWidth - 3 * kMargin) / 2;
    pClear = makeDialogPanel(pPanel, kYellowLook, QStringLiteral("Сброс"), 16, true);
    pClear->setGeometry(kMargin, bottomTop, half, kPanelHeight - bottomTop - kMargin);
    pOK = makeDialogPanel(pPanel, kYellowLook, QStringLiteral("ОК"), 16, true);
    pOK->setGeometry(2 * kMargin + half, bottomTop, half, kPanelHeight - bottomTop - kMargin);

    connect(btnClose, &qel::TQelControl::OnMouseUp, this, [this] { done(8); });
    connect(pOK, &qel::TQelControl::OnMouseUp, this, [this] { done(1); });
    connect(pClear, &qel::TQelControl::OnMouseUp, this, [this] { pClearClick(); });
    resize(kPanelWidth, kPanelHeight);
}

void TfrmPass::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Both stay disabled until the first character, when showPad asks the pad.
    pOK->setEnabled(false);
    pClear->setEnabled(false);
}

// The dialog may be larger than the keypad, as when it covers a page, so the panel is kept in the
// middle.
void TfrmPass::resizeEvent(QResizeEvent*) { pPanel->move((width() - kPanelWidth) / 2, (height() - kPanelHeight) / 2); }

void TfrmPass::DigitClick(int tag)
{
    // Tags run from 1 to 10, one above the digit: tag 5 gives the text "4" and Qt::Key_4.
    const QString digit(QChar('0' + tag - 1));
    QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + tag - 1, Qt::NoModifier, digit);
    QCoreApplication::sendEvent(edValue, &key);
}

bool TfrmPass::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != edValue || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    // Every character counts, from the keypad or a keyboard; editing keys do nothing.
    const QString text = static_cast<QKeyEvent*>(event)->text();
    // The text can be present and still not count: Backspace carries a control character, which
    // isPrint turns down.
    if (!text.isEmpty() && text.front().isPrint())
        typed(text);
    // Consumed even when ignored, so the field never handles a key press itself.
    return true;
}

void TfrmPass::typed(const QString& character)
{
    m_pad.type(character.toStdString());
    showPad();
}

void TfrmPass::pClearClick()
{
    // True when this clearing is the one that ends the dialog; it then closes with the same result
    // as "X".
    const bool closes = m_pad.clear();
    showPad();
    if (closes)
        done(8);
}

void TfrmPass::showPad()
{
    edValue->setText(QString(static_cast<qsizetype>(m_pad.shown()), QLatin1Char('*')));
    pOK->setEnabled(m_pad.okEnabled());
    pClear->setEnabled(m_pad.clearEnabled());
}

bool AskPagePassword(const PagePasswords& passwords, PagePassword which, const QWidget& area, QWidget* owner)
{
    // The system password is expected unless the engineering page is asked for.
    TfrmPass pass(owner, passwords.system);
    if (which == PagePassword::Engineering)
        pass.SetPassword(passwords.engineering);
    // The dialog is a window of its own, so the area's corner is converted to screen coordinates.
    pass.setGeometry(QRect(area.mapToGlobal(QPoint(0, 0)), area.size()));
    return pass.ShowModal() == 1;
}

} // namespace monitor
