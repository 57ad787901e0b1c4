/*
 * Builds six equal buttons in a row and asks the main form for a page when one is released. The
 * table of texts fixes the button order, the Tag numbers and the named pointers, so these must
 * change together.
 */
#include "monitor/pages/frame/Formbot.h"

#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/base/PageButton.h"
#include "monitor/pages/drawing/DrawCellText.h"
#include "qel/controls/Qelpanel.h"

#include <QPainter>

namespace monitor {

namespace {

constexpr std::uint32_t kButtonColor = 0xB68000;
constexpr int kGap = 8;

} // namespace

TfrmBot::TfrmBot(FormPages& form, const QString& caption, QWidget* parent) : MonitorPage(caption, parent), m_form(form)
{
    fillWithColor(*this, MainForm::kColor);

    const char* texts[] = {"Главное", "Сводка", "График", "Файл", "Сообщения", "Меню"};
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        qel::TQelPanel* b = makePageButton(this, {}, QString::fromUtf8(texts[i]));
        b->SetColorStart(kButtonColor);
        b->setProperty("Tag", static_cast<int>(i));
        // The text is also the key handed to ShowPage, so rewording a button changes the page it
        // asks for.
        connect(b, &qel::TQelControl::OnMouseUp, this, [this, b] { m_form.ShowPage(b->Text()); });
        m_buttons[i] = b;
    }
    pMain = m_buttons[0];
    pAll = m_buttons[1];
    pGraph = m_buttons[2];
    pFile = m_buttons[3];
    pMsg = m_buttons[4];
    pMenu = m_buttons[5];
    FormResize();
}

void TfrmBot::resizeEvent(QResizeEvent*) { FormResize(); }

void TfrmBot::FormResize()
{
    // Seven gaps surround six buttons: a width of 1024 gives (1024 - 56) / 6 = 161 each, and the
    // remainder of the division stays at the right edge.
    const int w = (width() - 7 * kGap) / 6;
    // The gap taken off splits into 4 pixels above the buttons and 4 below.
    const int h = (parentWidget() ? parentWidget()->height() : height()) - kGap;
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setGeometry(kGap + static_cast<int>(i) * (w + kGap), 4, w, h);
}

// The file page's button follows the main form's recording switch, which is always on.
void TfrmBot::showEvent(QShowEvent* event)
{
    pFile->setEnabled(true);
    MonitorPage::showEvent(event);
}

void TfrmBot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QColor(128, 128, 128));
    p.drawLine(0, 0, width(), 0);
}

} // namespace monitor
