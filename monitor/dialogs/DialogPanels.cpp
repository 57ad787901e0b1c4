/*
 * Builds the panels, title strips and entry fields of the touch dialogs, so that they differ only
 * in their DialogLook, text and size. makeTitleStrip builds on makeDialogPanel and then overrides
 * some of its settings; the strip has no geometry until placeTitleStrip is called. The widgets
 * belong to their Qt parents, and the returned pointers do not own them.
 */
#include "monitor/dialogs/DialogPanels.h"

#include <QLineEdit>

namespace monitor {

namespace {
constexpr int kCloseWidth = 48;
constexpr int kCloseHeight = 34;
} // namespace

qel::TQelPanel* makeDialogPanel(QWidget* parent, const DialogLook& look, const QString& text, int fontSize, bool button,
                                qel::TTextAlign align)
{
    auto* p = new qel::TQelPanel(parent);
    p->SetColorStart(look.colorStart);
    p->SetColorEnd(look.colorEnd);
    p->SetAlpha(255);
    p->SetGradientMode(qel::LinearGradientMode::LinearGradientModeVertical);
    p->SetArcs(qel::DrawArcs::all());
    p->SetRadius(12);
    p->SetPenWidth(1);
    p->SetPenColor(0x202020);
    p->SetFont({QStringLiteral("Arial"), fontSize, look.textColor, true});
    p->SetTextAlign(align);
    p->SetText(text);
    p->SetMouseEvent(button);
    return p;
}

TitleStrip makeTitleStrip(QWidget* parent, const DialogLook& look, const QString& title)
{
    TitleStrip s;
    s.caption = makeDialogPanel(parent, look, title, 14, false, qel::taMidLeft);
    s.caption->SetArcs({qel::DrawArc::TopLeft, qel::DrawArc::TopRight});
    s.caption->SetRadius(20);
    // The caption is the parent, so the "X" moves with the strip and is placed in the strip's
    // coordinates.
    s.close = makeDialogPanel(s.caption, look, QStringLiteral("X"), 14, true);
    s.close->SetPenColor(look.textColor);
    return s;
}

void placeTitleStrip(const TitleStrip& strip, int width)
{
    strip.caption->setGeometry(0, 0, width, kTitleHeight);
    // For a width of 433 the button starts at x = 433 - 48 - 4 = 381 and y = (44 - 34) / 2 = 5.
    strip.close->setGeometry(width - kCloseWidth - 4, (kTitleHeight - kCloseHeight) / 2, kCloseWidth, kCloseHeight);
}

QLineEdit* makeEntryField(QWidget* parent, QRect at, const QString& textColor)
{
    auto* field = new QLineEdit(parent);
    field->setGeometry(at);
    field->setAlignment(Qt::AlignCenter);
    field->setFrame(false);
    QFont font(QStringLiteral("Arial"));
    // Set in pixels, so the text height does not follow the screen's DPI and keeps fitting the
    // fixed field.
    font.setPixelSize(43);
    field->setFont(font);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: black; color: %1; }").arg(textColor));
    return field;
}

} // namespace monitor
