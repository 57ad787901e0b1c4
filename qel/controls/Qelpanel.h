// The panel: every button, caption, value field and frame of the monitor's pages. A shape with
// individually rounded corners, a two-colour gradient, an outline and a text aligned nine ways
// and rotated; a pressed look while touched and a fixed grey look while disabled.
#pragma once

#include "platform/gdiplus/Gdiplusext.h"
#include "qel/controls/Qelcontrol.h"

#include <QImage>
#include <QString>

#include <cstdint>

namespace qel {

using gdiplus::DrawArc;
using gdiplus::DrawArcs;
using gdiplus::LinearGradientMode;
using gdiplus::TColor;

enum TTextAlign : std::int32_t {
    taTopLeft = 0,
    taTopCenter = 1,
    taTopRight = 2,
    taMidLeft = 3,
    taMidCenter = 4,
    taMidRight = 5,
    taBotLeft = 6,
    taBotCenter = 7,
    taBotRight = 8,
};

// The panel's font: name, size in points, colour; of the styles only bold is used.
struct TQelFont {
    QString Name = QStringLiteral("Tahoma");
    int Size = 8;
    TColor Color = 0x000000;
    bool Bold = false;
    friend bool operator==(const TQelFont&, const TQelFont&) = default;
};

class TQelPanel : public TQelControl {
    Q_OBJECT

public:
    static constexpr TColor kDisabledStart = 0x808080;
    static constexpr TColor kDisabledEnd = 0x000000;
    static constexpr TColor kDisabledText = 0xC0C0C0;

    explicit TQelPanel(QWidget* owner = nullptr);

    // Shape and colour writes repaint at once when the value changes.
    TColor ColorStart() const { return m_colorStart; }
    void SetColorStart(TColor v);
    TColor ColorEnd() const { return m_colorEnd; }
    void SetColorEnd(TColor v);
    // Only the low byte is used: 255 opaque, 0 invisible.
    std::uint32_t Alpha() const { return m_alpha; }
    void SetAlpha(std::uint32_t v);
    DrawArcs Arcs() const { return m_arcs; }
    void SetArcs(DrawArcs v);
    int PenWidth() const { return m_penWidth; }
    void SetPenWidth(int v);
    TColor PenColor() const { return m_penColor; }
    void SetPenColor(TColor v);
    TTextAlign TextAlign() const { return m_textAlign; }
    void SetTextAlign(TTextAlign v);
    int Radius() const { return m_radius; }
    void SetRadius(int v);
    LinearGradientMode GradientMode() const { return m_gradientMode; }
    void SetGradientMode(LinearGradientMode v);
    // Degrees, clockwise.
    double TextAngle() const { return m_textAngle; }
    void SetTextAngle(double v);
    // A button: shows the reversed gradient while pressed.
    bool MouseEvent() const { return m_mouseEvent; }
    void SetMouseEvent(bool v);

    const TQelFont& Font() const { return m_font; }
    void SetFont(const TQelFont& font);

    // Invalidates only when the text changes, so writing the same text on every refresh is free.
    const QString& Text() const { return m_text; }
    void SetText(const QString& text);

    bool Pressed() const { return m_pressed; }

    // The font the text is drawn in: the named family, else the generic sans-serif one.
    gdiplus::Font TextFont() const;

    // The drawing rectangle: inset by half the pen width, one pixel short on the right and bottom.
    gdiplus::RectF GetMainRect() const;

    // The whole control drawn off-screen, as Paint copies it to the screen.
    QImage RenderImage() const;

    void UpdateControlData() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void MouseLeaveUpdate() override;
    void QelMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) override;
    void QelMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) override;

private:
    template <typename T>
    void setAndRepaint(T& field, const T& v);
    void setFontColor(TColor color);
    void drawText(gdiplus::Graphics& g, const gdiplus::RectF& rect) const;

    TColor m_colorStart = 0;
    TColor m_colorEnd = 0;
    std::uint32_t m_alpha = 0;
    DrawArcs m_arcs;
    int m_penWidth = 0;
    TColor m_penColor = 0;
    TQelFont m_font;
    QString m_text;
    TTextAlign m_textAlign = taTopLeft;
    int m_radius = 0;
    LinearGradientMode m_gradientMode = LinearGradientMode::LinearGradientModeHorizontal;
    double m_textAngle = 0;
    bool m_mouseEvent = false;
    bool m_pressed = false;
};

} // namespace qel
