/*
 * Builds the gradient panel that serves as a page button; callers choose only the parent, the text
 * and the gradient's start colour, and the parent widget owns the result.
 */
#include "monitor/pages/PageButton.h"

#include "qel/controls/Qelpanel.h"

namespace monitor {

qel::TQelPanel* makePageButton(QWidget* parent, const QString& text, std::uint32_t colorStart)
{
    auto* b = new qel::TQelPanel(parent);
    b->SetColorStart(colorStart);
    b->SetColorEnd(0x664000);
    b->SetAlpha(255);
    b->SetGradientMode(qel::LinearGradientMode::LinearGradientModeVertical);
    b->SetArcs(qel::DrawArcs::all());
    b->SetRadius(20);
    b->SetPenWidth(1);
    b->SetPenColor(0x202020);
    b->SetFont({QStringLiteral("Arial"), 14, 0xFFFFFF, true});
    b->SetTextAlign(qel::taMidCenter);
    b->SetText(text);
    b->SetMouseEvent(true);
    return b;
}

} // namespace monitor
