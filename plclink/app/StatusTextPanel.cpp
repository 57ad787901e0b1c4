/*
 * Draws one elided line of text and keeps the tool tip in step with it. Both a new text and a new
 * width change what fits, so both paths refresh the tip.
 */
#include "plclink/app/StatusTextPanel.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int kTextMargin = 2;

} // namespace

StatusTextPanel::StatusTextPanel(QWidget* parent) : QWidget(parent)
{
    // Ignored makes the layout disregard the hint's width, so a long text cannot push its
    // neighbours.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void StatusTextPanel::setText(const QString& text)
{
    m_text = text;
    updateToolTip();
    update();
}

QRect StatusTextPanel::textRoom() const { return rect().adjusted(kTextMargin, 0, -kTextMargin, 0); }

QString StatusTextPanel::shownText() const
{
    return fontMetrics().elidedText(m_text, Qt::ElideMiddle, textRoom().width());
}

QSize StatusTextPanel::sizeHint() const { return minimumSizeHint(); }

QSize StatusTextPanel::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void StatusTextPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawText(textRoom(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

void StatusTextPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateToolTip();
}

// An empty tip means the whole text is visible.
void StatusTextPanel::updateToolTip() { setToolTip(shownText() == m_text ? QString() : m_text); }
