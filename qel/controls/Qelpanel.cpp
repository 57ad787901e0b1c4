/*
 * Draws a panel or button as a rounded gradient shape with an outline and aligned text, rendered
 * off-screen and then copied to the widget. UpdateControlData takes the text and, for value texts,
 * the font colour from PanelContentOf for the bound object. The mouse hooks called by the base
 * class keep m_pressed, which RenderImage shows by swapping the gradient's colours. Property
 * setters repaint at once, while text and font colour only schedule an update, so a refresh that
 * changes both can be painted once.
 */
#include "qel/controls/Qelpanel.h"

#include "qel/controls/PanelContent.h"
#include "qel/model/Qelmanager.h"

#include <QPainter>

namespace qel {

using namespace gdiplus;

namespace {

// Near stands for left or top, Far for right or bottom.
struct Alignment {
    StringAlignment horizontal;
    StringAlignment vertical;
};

// An alignment outside the table keeps the string format's default, top left.
Alignment alignmentOf(TTextAlign align)
{
    using enum StringAlignment;
    switch (align) {
    case taTopLeft: return {Near, Near};
    case taTopCenter: return {Center, Near};
    case taTopRight: return {Far, Near};
    case taMidLeft: return {Near, Center};
    case taMidCenter: return {Center, Center};
    case taMidRight: return {Far, Center};
    case taBotLeft: return {Near, Far};
    case taBotCenter: return {Center, Far};
    case taBotRight: return {Far, Far};
    }
    return {Near, Near};
}

} // namespace

TQelPanel::TQelPanel(QWidget* owner) : TQelControl(owner) {}

// Paints before it returns, so setting several properties in a row on a visible panel paints once
// for each that changes.
template <typename T>
void TQelPanel::setAndRepaint(T& field, const T& v)
{
    if (field == v) {
        return;
    }
    field = v;
    repaint();
}

void TQelPanel::SetColorStart(TColor v) { setAndRepaint(m_colorStart, v); }
void TQelPanel::SetColorEnd(TColor v) { setAndRepaint(m_colorEnd, v); }
void TQelPanel::SetAlpha(std::uint32_t v) { setAndRepaint(m_alpha, v); }
void TQelPanel::SetArcs(DrawArcs v) { setAndRepaint(m_arcs, v); }
void TQelPanel::SetPenWidth(int v) { setAndRepaint(m_penWidth, v); }
void TQelPanel::SetPenColor(TColor v) { setAndRepaint(m_penColor, v); }
void TQelPanel::SetTextAlign(TTextAlign v) { setAndRepaint(m_textAlign, v); }
void TQelPanel::SetRadius(int v) { setAndRepaint(m_radius, v); }
void TQelPanel::SetGradientMode(LinearGradientMode v) { setAndRepaint(m_gradientMode, v); }
void TQelPanel::SetTextAngle(double v) { setAndRepaint(m_textAngle, v); }
void TQelPanel::SetMouseEvent(bool v) { setAndRepaint(m_mouseEvent, v); }

void TQelPanel::SetFont(const TQelFont& font)
{
    // Replaces the colour too, so one set earlier by a refresh is lost until the next refresh that
    // brings a colour.
    m_font = font;
    repaint();
}

void TQelPanel::setFontColor(TColor color)
{
    if (m_font.Color == color) {
        return;
    }
    m_font.Color = color;
    update();
}

void TQelPanel::SetText(const QString& text)
{
    if (text == m_text) {
        return;
    }
    m_text = text;
    update();
}

RectF TQelPanel::GetMainRect() const
{
    // A pen lies half on each side of the outline, so the shape is inset by half its width to keep
    // the stroke inside. At width 100 with a pen of 4 the shape runs from 2 to 97 and the stroke
    // covers 0 to 99.
    const float h = float(m_penWidth / 2);
    return {h, h, float(width()) - (2 * h + 1), float(height()) - (2 * h + 1)};
}

gdiplus::Font TQelPanel::TextFont() const
{
    const std::optional<FontFamily> named = FontFamily::fromName(m_font.Name);
    return {named ? *named : FontFamily::genericSansSerif(), float(m_font.Size), m_font.Bold};
}

void TQelPanel::drawText(Graphics& g, const RectF& rect) const
{
    const gdiplus::Font font = TextFont();
    const Argb color = isEnabled() ? ColorToArgb(255, m_font.Color) : ColorToArgb(255, kDisabledText);
    const Alignment align = alignmentOf(m_textAlign);
    if (m_textAngle == 0) {
        g.drawString(m_text, font, rect, align.horizontal, align.vertical, color);
        return;
    }
    // Rotated text is placed by its alignment around the control's centre.
    g.translateWorldTransform(float(width() / 2), float(height() / 2));
    g.rotateWorldTransform(float(m_textAngle));
    // The layout box has no size, so alignment works against the origin alone: Near text starts at
    // the centre, Center text straddles it and Far text ends there.
    g.drawString(m_text, font, {0, 0, 0, 0}, align.horizontal, align.vertical, color);
    g.resetWorldTransform();
}

QImage TQelPanel::RenderImage() const
{
    Bitmap bitmap(width(), height());
    {
        Graphics g(bitmap);
        const RectF rect = GetMainRect();
        GraphicsPath path;
        AddRoundRectPath(path, m_radius, m_arcs, rect.x, rect.y, rect.width, rect.height);

        // Only the low 8 bits count: 255 is opaque, and 256 becomes 0, fully transparent.
        const auto alpha = static_cast<std::uint8_t>(m_alpha & 0xFF);
        Argb start = ColorToArgb(alpha, m_colorStart);
        Argb end = ColorToArgb(alpha, m_colorEnd);
        // The disabled look comes first: it is opaque whatever m_alpha says, ignores a press and,
        // further down, has no outline.
        if (!isEnabled()) {
            start = ColorToArgb(255, kDisabledStart);
            end = ColorToArgb(255, kDisabledEnd);
        } else if (m_pressed && m_mouseEvent) {
            // Swaps the local copies only, so the colour properties keep their values and the look
            // returns when m_pressed falls.
            std::swap(start, end);
        }
        g.fillPathLinearGradient(path, rect, m_gradientMode, start, end);

        if (m_penWidth != 0 && isEnabled()) {
            g.drawPath({ColorToArgb(alpha, m_penColor), float(m_penWidth)}, path);
        }
        if (!m_text.isEmpty()) {
            drawText(g, rect);
        }
    }
    return bitmap.image();
}

void TQelPanel::paintEvent(QPaintEvent*)
{
    // An empty control has no pixels to render, so no bitmap of size 0 is made.
    if (width() <= 0 || height() <= 0) {
        return;
    }
    QPainter painter(this);
    painter.drawImage(0, 0, RenderImage());
}

void TQelPanel::QelMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    m_pressed = true;
    repaint(); // before the press pause, so the pressed look is seen
}

void TQelPanel::QelMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    m_pressed = false;
    repaint();
}

void TQelPanel::MouseLeaveUpdate()
{
    // The base class passes on a release only while the pointer is inside, so QelMouseUp does not
    // run after a slide off the panel and m_pressed has to be cleared here.
    if (m_pressed) {
        m_pressed = false;
        repaint(); // a finger sliding off a button releases its look
    }
}

void TQelPanel::UpdateControlData()
{
    if (Manager() == nullptr) {
        return;
    }
    // GetObj may find no object; PanelContentOf takes the null pointer and gives "--" or an empty
    // text.
    const PanelContent content = PanelContentOf(Manager()->GetObj(QelObjId()), QelObjProp());
    // A limit text of an object without a unit comes back as none, and the panel then keeps the
    // text it has.
    if (content.text) {
        SetText(QString::fromStdString(*content.text));
    }
    // Name and unit texts bring no colour, so the present font colour stays in force.
    if (content.fontColor) {
        setFontColor(*content.fontColor);
    }
}

} // namespace qel
