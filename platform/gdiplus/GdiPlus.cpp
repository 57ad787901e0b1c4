/*
 * Carries out GDI+-style painting on Qt. Shapes are collected by GraphicsPath into a QPainterPath,
 * with GDI+ angles converted to Qt's on the way in, and Graphics then fills or strokes them on a
 * Bitmap through its world transform. The running flag set by GdiplusStartup is read once, when a
 * Graphics is constructed, so start-up has to come first; otherwise its painting calls return the
 * stored status and draw nothing. Bad numbers are turned away with InvalidParameter before Qt sees
 * them.
 */
#include "platform/gdiplus/GdiPlus.h"

#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLinearGradient>

#include <cmath>
#include <numbers>

namespace gdiplus {

namespace {

bool g_running = false;
// Starts at 1 so that the first token differs from 0, which GdiplusShutdown ignores.
std::uintptr_t g_nextToken = 1;

// GDI+ turns points into pixels at the screen's resolution.
constexpr double kScreenDpi = 96;
// 96 dots per inch over 0.0254 m is 3779.5, rounded because QImage takes whole dots per metre.
constexpr int kScreenDotsPerMeter = 3780;

bool finite(std::initializer_list<float> values)
{
    for (float v : values) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

// Sides above 0 matter beyond drawing: qtAngle divides by half of each, and gradientBrush scales
// by them.
bool usableBox(const RectF& r) { return finite({r.x, r.y, r.width, r.height}) && r.width > 0 && r.height > 0; }

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
double degrees(double radians) { return radians * 180.0 / std::numbers::pi; }

// GDI+ measures an arc's angles clockwise to the point on the ellipse; Qt measures them
// anticlockwise and as the ellipse's parameter, so both differ on a box that is not square.
double qtAngle(double gdiAngle, double rx, double ry)
{
    // The point at angle a lies along (cos a, sin a); dividing by the radii gives its parameter,
    // and the minus turns the direction round. In a 200 by 100 box, 45 degrees becomes
    // atan2(-0.707/50, 0.707/100), about -63.4. The result stays within -180 to 180.
    const double a = radians(gdiAngle);
    return degrees(std::atan2(-std::sin(a) / ry, std::cos(a) / rx));
}

struct QtArc {
    double start;
    double sweep;
};

// The sweep comes back with the opposite sign to sweepAngle, since the two libraries turn opposite
// ways.
QtArc qtArc(const RectF& box, float startAngle, float sweepAngle)
{
    const double rx = box.width / 2.0;
    const double ry = box.height / 2.0;
    const double start = qtAngle(startAngle, rx, ry);
    // A full turn ends where it began, so the subtraction below would give about 0; longer sweeps
    // are cut to one turn.
    if (std::fabs(sweepAngle) >= 360.0f) {
        return {start, sweepAngle > 0 ? -360.0 : 360.0};
    }
    double sweep = qtAngle(double(startAngle) + sweepAngle, rx, ry) - start; // within (-360, 360)
    // The sign is repaired where atan2 wrapped between the two ends. In a square box, start 170
    // and sweep 20 give -170 and 170, a difference of 340; taking off 360 leaves the right -20.
    if (sweepAngle > 0 && sweep > 0) {
        sweep -= 360.0;
    } else if (sweepAngle < 0 && sweep < 0) {
        sweep += 360.0;
    }
    return {start, sweep};
}

QColor color(Argb argb) { return QColor::fromRgba(argb); }

QPen qtPen(const Pen& pen)
{
    QPen p(color(pen.color));
    // Width 0, which drawPath accepts, is Qt's cosmetic pen: one pixel wide whatever the
    // transform.
    p.setWidthF(pen.width);
    // Set explicitly because a QPen otherwise has square caps and bevel joins.
    p.setCapStyle(Qt::FlatCap);
    p.setJoinStyle(Qt::MiterJoin);
    p.setMiterLimit(10); // GDI+'s default miter limit
    return p;
}

Qt::Alignment qtAlignment(StringAlignment horizontal, StringAlignment vertical)
{
    Qt::Alignment a;
    switch (horizontal) {
    case StringAlignment::Near: a |= Qt::AlignLeft; break;
    case StringAlignment::Center: a |= Qt::AlignHCenter; break;
    case StringAlignment::Far: a |= Qt::AlignRight; break;
    }
    switch (vertical) {
    case StringAlignment::Near: a |= Qt::AlignTop; break;
    case StringAlignment::Center: a |= Qt::AlignVCenter; break;
    case StringAlignment::Far: a |= Qt::AlignBottom; break;
    }
    return a;
}

// The gradient of a rectangle, built in the unit square and stretched onto it, so that a
// diagonal gradient has its lines of equal colour parallel to the other diagonal, as in GDI+.
QBrush gradientBrush(RectF rect, LinearGradientMode mode, Argb start, Argb end)
{
    QLinearGradient g;
    switch (mode) {
    case LinearGradientMode::LinearGradientModeHorizontal: g = QLinearGradient(0, 0, 1, 0); break;
    case LinearGradientMode::LinearGradientModeVertical: g = QLinearGradient(0, 0, 0, 1); break;
    case LinearGradientMode::LinearGradientModeForwardDiagonal: g = QLinearGradient(0, 0, 1, 1); break;
    case LinearGradientMode::LinearGradientModeBackwardDiagonal: g = QLinearGradient(1, 0, 0, 1); break;
    }
    g.setColorAt(0, color(start));
    g.setColorAt(1, color(end));
    g.setSpread(QGradient::RepeatSpread);
    QBrush brush(g);
    // Maps unit (0, 0) to the rectangle's top left and (1, 1) to its bottom right. For x 10, y 20,
    // width 200, height 50, the middle (0.5, 0.5) lands on (110, 45).
    brush.setTransform(QTransform(rect.width, 0, 0, rect.height, rect.x, rect.y));
    return brush;
}

} // namespace

Status GdiplusStartup(std::uintptr_t* token)
{
    if (token == nullptr) {
        return Status::InvalidParameter;
    }
    g_running = true;
    *token = g_nextToken++;
    return Status::Ok;
}

void GdiplusShutdown(std::uintptr_t token)
{
    if (token != 0) {
        g_running = false;
    }
}

bool gdiplusRunning() { return g_running; }

Status GraphicsPath::fail(Status s)
{
    // Kept until another failure overwrites it; a later successful call does not reset it to Ok.
    m_lastStatus = s;
    return s;
}

// Brings the path to p before a piece is added: a move when no figure is open, otherwise a joining
// line, left out when the path is already there.
void GraphicsPath::continueFigureAt(QPointF p)
{
    if (!m_figureOpen) {
        m_path.moveTo(p);
        m_figureOpen = true;
    } else if (m_path.currentPosition() != p) {
        m_path.lineTo(p);
    }
}

Status GraphicsPath::addArc(RectF box, float startAngle, float sweepAngle)
{
    if (!usableBox(box) || !finite({startAngle, sweepAngle})) {
        return fail(Status::InvalidParameter);
    }
    const QRectF r(box.x, box.y, box.width, box.height);
    const QtArc arc = qtArc(box, startAngle, sweepAngle);
    // Finds the arc's first point on a scratch path, because arcMoveTo on m_path would start a new
    // subpath and break the figure. Without the move that continueFigureAt makes, arcTo would draw
    // a line from the path's old position.
    QPainterPath probe;
    probe.arcMoveTo(r, arc.start);
    continueFigureAt(probe.currentPosition());
    m_path.arcTo(r, arc.start, arc.sweep);
    return Status::Ok;
}

Status GraphicsPath::addLine(float x1, float y1, float x2, float y2)
{
    if (!finite({x1, y1, x2, y2})) {
        return fail(Status::InvalidParameter);
    }
    continueFigureAt(QPointF(x1, y1));
    m_path.lineTo(x2, y2);
    return Status::Ok;
}

Status GraphicsPath::closeFigures()
{
    if (m_figureOpen) {
        m_path.closeSubpath();
        // Makes the next piece begin with a moveTo instead of a line from the closed figure.
        m_figureOpen = false;
    }
    return Status::Ok;
}

// Sizes below 1 are raised to 1, as a QImage without pixels is null and cannot be painted on.
Bitmap::Bitmap(int width, int height)
    : m_image(std::max(width, 1), std::max(height, 1), QImage::Format_ARGB32_Premultiplied)
{
    // A new QImage holds uninitialised pixels.
    m_image.fill(Qt::transparent);
    m_image.setDotsPerMeterX(kScreenDotsPerMeter);
    m_image.setDotsPerMeterY(kScreenDotsPerMeter);
}

std::unique_ptr<Bitmap> Bitmap::fromStream(const QByteArray& encoded, Status* status)
{
    QImage image;
    const bool ok = !encoded.isEmpty() && image.loadFromData(encoded);
    if (status != nullptr) {
        *status = ok ? Status::Ok : Status::InvalidParameter;
    }
    if (!ok) {
        return nullptr;
    }
    // Replaces any resolution stored in the encoded data, so that fonts sized in points come out
    // at 96 dpi when painted on this image too.
    image.setDotsPerMeterX(kScreenDotsPerMeter);
    image.setDotsPerMeterY(kScreenDotsPerMeter);
    return std::make_unique<Bitmap>(std::move(image));
}

std::optional<FontFamily> FontFamily::fromName(const QString& name)
{
    if (name.isEmpty()) {
        return std::nullopt;
    }
    if (QFontDatabase::hasFamily(name)) {
        return FontFamily(name);
    }
    // fontconfig stands in for well-known names with fonts of the same metrics (Arial: Liberation
    // Sans); such a name is installed as far as layout goes. A name it only meets with the generic
    // family is not.
    if (QFontInfo(QFont(name)).family() != genericSansSerif().name()) {
        return FontFamily(name);
    }
    return std::nullopt;
}

FontFamily FontFamily::genericSansSerif()
{
    // QFontInfo resolves the alias to the family really used, which gives fromName a concrete name
    // to compare with.
    QFont probe;
    probe.setStyleHint(QFont::SansSerif);
    probe.setFamilies({QStringLiteral("sans-serif")});
    return FontFamily(QFontInfo(probe).family());
}

QFont qtFont(const Font& font)
{
    QFont f(font.family.name());
    f.setPointSizeF(font.sizePoints);
    f.setBold(font.bold);
    return f;
}

// Points to pixels, then a sixth: 12 points are 16 pixels, so the padding is about 2.67.
double stringEndPadding(const Font& font) { return font.sizePoints * kScreenDpi / 72.0 / 6.0; }

Graphics::Graphics(Bitmap& target) : m_status(gdiplusRunning() ? Status::Ok : Status::GdiplusNotInitialized)
{
    if (m_status != Status::Ok) {
        return;
    }
    // The painter works directly on the target's image, so the Bitmap must outlive this Graphics.
    m_painter.begin(&target.image());
    m_painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    applyWorldTransform();
}

Graphics::~Graphics()
{
    if (m_painter.isActive()) {
        m_painter.end();
    }
}

// GDI+ puts a pixel's centre on the integer coordinate, Qt its top-left corner.
void Graphics::applyWorldTransform() { m_painter.setTransform(m_world * QTransform::fromTranslate(0.5, 0.5)); }

Status Graphics::fillPathLinearGradient(const GraphicsPath& path, RectF rect, LinearGradientMode mode, Argb start,
                                        Argb end)
{
    if (m_status != Status::Ok) {
        return m_status;
    }
    // The mode is range-checked because gradientBrush's switch has no case for other values.
    if (!usableBox(rect) || int(mode) < 0 || int(mode) > 3) {
        return Status::InvalidParameter;
    }
    m_painter.fillPath(path.painterPath(), gradientBrush(rect, mode, start, end));
    return Status::Ok;
}

Status Graphics::drawPath(const Pen& pen, const GraphicsPath& path)
{
    if (m_status != Status::Ok) {
        return m_status;
    }
    if (!std::isfinite(pen.width) || pen.width < 0) {
        return Status::InvalidParameter;
    }
    m_painter.strokePath(path.painterPath(), qtPen(pen));
    return Status::Ok;
}

Status Graphics::drawArc(const Pen& pen, RectF box, float startAngle, float sweepAngle)
{
    if (m_status != Status::Ok) {
        return m_status;
    }
    // The figure is left open, so the stroke has two flat ends and no chord between them.
    GraphicsPath arc;
    if (const Status s = arc.addArc(box, startAngle, sweepAngle); s != Status::Ok) {
        return s;
    }
    return drawPath(pen, arc);
}

Status Graphics::drawString(const QString& text, const Font& font, RectF layout, StringAlignment horizontal,
                            StringAlignment vertical, Argb argb)
{
    if (m_status != Status::Ok) {
        return m_status;
    }
    if (!finite({layout.x, layout.y, layout.width, layout.height, font.sizePoints}) || font.sizePoints <= 0 ||
        layout.width < 0 || layout.height < 0) {
        return Status::InvalidParameter;
    }
    m_painter.setFont(qtFont(font));
    m_painter.setPen(color(argb));
    const QRectF r(layout.x, layout.y, layout.width, layout.height);
    const double pad = stringEndPadding(font);
    int flags = int(qtAlignment(horizontal, vertical));
    QRectF lines = r;
    // Only a rectangle with both sides 0 counts as a point; one zero side still means wrapping and
    // clipping.
    if (layout.width == 0 && layout.height == 0) {
        flags |= Qt::TextDontClip;
        // Near text moves right by the padding and Far text left, while centred text stays. At 12
        // points and x 100, Near starts at about 102.67 and Far ends at about 97.33.
        lines.translate(horizontal == StringAlignment::Near ? pad : horizontal == StringAlignment::Far ? -pad : 0, 0);
    } else {
        flags |= Qt::TextWordWrap;
        // A box no wider than both paddings keeps its full width, as shrinking it would leave
        // nothing or a negative width.
        if (lines.width() > 2 * pad) {
            lines.adjust(pad, 0, -pad, 0);
        }
        // The clip is set inside save and restore so that it does not limit later painting. It
        // uses the whole layout rectangle, not the padded one.
        m_painter.save();
        m_painter.setClipRect(r, Qt::IntersectClip);
    }
    m_painter.drawText(lines, flags, text);
    // TextDontClip is set only in the branch that did not save, so this restore matches the save
    // above.
    if ((flags & Qt::TextDontClip) == 0) {
        m_painter.restore();
    }
    return Status::Ok;
}

Status Graphics::drawImage(const Bitmap& image, float x, float y, float width, float height)
{
    if (m_status != Status::Ok) {
        return m_status;
    }
    if (!finite({x, y, width, height}) || width <= 0 || height <= 0) {
        return Status::InvalidParameter;
    }
    // Images cover whole pixels: no half-pixel shift, so an unscaled image stays sharp.
    m_painter.setTransform(m_world);
    m_painter.drawImage(QRectF(x, y, width, height), image.image());
    // Brings back the half-pixel shift for the paths and text drawn next.
    applyWorldTransform();
    return Status::Ok;
}

Status Graphics::translateWorldTransform(float dx, float dy)
{
    if (!finite({dx, dy})) {
        return Status::InvalidParameter;
    }
    // The new step goes on the left, so it acts on points before the earlier ones. After a
    // translation by (100, 0) and a rotation by 90, the point (10, 0) turns to (0, 10) and then
    // lands on (100, 10).
    m_world = QTransform::fromTranslate(dx, dy) * m_world;
    // The matrix is kept up to date in any case, but a painter that was never begun must not be
    // given a transform.
    if (m_status == Status::Ok) {
        applyWorldTransform();
    }
    return m_status;
}

Status Graphics::rotateWorldTransform(float angle)
{
    if (!std::isfinite(angle)) {
        return Status::InvalidParameter;
    }
    // Rotation needs no sign change: with y pointing down both turn clockwise on the screen.
    QTransform r;
    r.rotate(angle);
    m_world = r * m_world;
    if (m_status == Status::Ok) {
        applyWorldTransform();
    }
    return m_status;
}

Status Graphics::resetWorldTransform()
{
    // Clears only the caller's transform; applyWorldTransform still adds the half-pixel shift.
    m_world.reset();
    if (m_status == Status::Ok) {
        applyWorldTransform();
    }
    return m_status;
}

} // namespace gdiplus
