/*
 * Builds a touch button as a panel with one fixed styling; the caller gives place and text and
 * connects the mouse signal.
 */
#include "monitor/pages/base/PageButton.h"

#include "qel/controls/Qelpanel.h"

namespace monitor {

qel::TQelPanel* makePageButton(QWidget* parent, const QRect& place, const QString& text)
{
    auto* b = new qel::TQelPanel(parent);
    b->setGeometry(place);
    // TColor order, blue in the high byte: 0xC88000 is blue 200, green 128, red 0.
    b->SetColorStart(0xC88000);
    b->SetColorEnd(0x664000);
    b->SetAlpha(255);
    b->SetGradientMode(qel::LinearGradientMode::LinearGradientModeVertical);
    b->SetArcs(qel::DrawArcs::all());
    b->SetRadius(20);
    b->SetPenWidth(1);
    b->SetPenColor(0x202020);
    b->SetFont({QStringLiteral("Arial"), 14, 0xFFFFFF, true}); // 19 pixels
    b->SetTextAlign(qel::taMidCenter);
    b->SetText(text);
    b->SetMouseEvent(true);
    return b;
}

} // namespace monitor
