// The few GDI+ painting calls the bound controls use, on QPainter: paths of arcs and lines,
// two-colour linear gradients, pens, text with string alignment, images, world transforms.
// Angles are GDI+ angles (degrees, clockwise on the screen from the positive x axis).
#pragma once

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class QByteArray;

namespace gdiplus {

enum class Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    FontFamilyNotFound = 14,
    GdiplusNotInitialized = 18,
};

// 0xAARRGGBB, alpha not premultiplied (the layout of QRgb).
using Argb = std::uint32_t;

struct RectF {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
};

// Start-up of the painting layer; nothing paints while it is not running.
Status GdiplusStartup(std::uintptr_t* token);
void GdiplusShutdown(std::uintptr_t token);
bool gdiplusRunning();

// A path of figures; consecutive pieces of one figure are joined by straight lines.
class GraphicsPath {
public:
    // Elliptical arc in the bounding box, from startAngle over sweepAngle.
    Status addArc(RectF box, float startAngle, float sweepAngle);
    Status addLine(float x1, float y1, float x2, float y2);
    // Closes every open figure; the next piece starts a new one.
    Status closeFigures();

    // The status of the last call that failed (Ok while none has).
    Status lastStatus() const { return m_lastStatus; }
    const QPainterPath& painterPath() const { return m_path; }

private:
    Status fail(Status s);
    void continueFigureAt(QPointF p);

    QPainterPath m_path;
    bool m_figureOpen = false;
    Status m_lastStatus = Status::Ok;
};

// A decoded image that owns its pixels.
class Bitmap {
public:
    // A transparent bitmap for off-screen painting, at the screen resolution of 96 dpi.
    Bitmap(int width, int height);
    explicit Bitmap(QImage image) : m_image(std::move(image)) {}

    // Decodes the whole encoded image (PNG and the other formats Qt reads); null on failure.
    static std::unique_ptr<Bitmap> fromStream(const QByteArray& encoded, Status* status = nullptr);

    int width() const { return m_image.width(); }
    int height() const { return m_image.height(); }
    const QImage& image() const { return m_image; }
    QImage& image() { return m_image; }

private:
    QImage m_image;
};

enum class LinearGradientMode {
    LinearGradientModeHorizontal = 0,
    LinearGradientModeVertical = 1,
    LinearGradientModeForwardDiagonal = 2,
    LinearGradientModeBackwardDiagonal = 3,
};

enum class StringAlignment { Near = 0, Center = 1, Far = 2 };

struct Pen {
    Argb color = 0xFF000000;
    float width = 1;
};

// A font family by name; a name that is neither installed nor stood in for by a font of the same
// metrics is not found.
class FontFamily {
public:
    static std::optional<FontFamily> fromName(const QString& name);
    static FontFamily genericSansSerif();
    const QString& name() const { return m_name; }

private:
    explicit FontFamily(QString name) : m_name(std::move(name)) {}
    QString m_name;
};

struct Font {
    FontFamily family;
    float sizePoints;
    bool bold;
};

// The font as the screen draws it, and the free space GDI+'s default string format keeps at both
// ends of a line (a sixth of the em).
QFont qtFont(const Font& font);
double stringEndPadding(const Font& font);

// Painting on a bitmap with anti-aliasing on and pixel units.
class Graphics {
public:
    explicit Graphics(Bitmap& target);
    ~Graphics();
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // Ok, or GdiplusNotInitialized when made while the layer was not running (nothing paints).
    Status status() const { return m_status; }

    // Fills the path with a gradient from start to end over rect, repeated beyond it.
    Status fillPathLinearGradient(const GraphicsPath& path, RectF rect, LinearGradientMode mode, Argb start, Argb end);
    Status drawPath(const Pen& pen, const GraphicsPath& path);
    Status drawArc(const Pen& pen, RectF box, float startAngle, float sweepAngle);
    // A layout rectangle of size 0 places the text by its alignment around the point, unclipped;
    // otherwise the text wraps at word boundaries and is clipped to the rectangle.
    Status drawString(const QString& text, const Font& font, RectF layout, StringAlignment horizontal,
                      StringAlignment vertical, Argb color);
    Status drawImage(const Bitmap& image, float x, float y, float width, float height);

    Status translateWorldTransform(float dx, float dy);
    Status rotateWorldTransform(float angle);
    Status resetWorldTransform();

private:
    void applyWorldTransform();

    Status m_status;
    QPainter m_painter;
    QTransform m_world;
};

} // namespace gdiplus
