/*
 * Wraps process-wide start-up in a use count, and turns colours, pictures and rounded rectangles
 * into what the painting layer takes. GdiplusInit and GdiplusDone share the token and the count,
 * so each use taken is given back once. The other helpers keep no state.
 */
#include "platform/gdiplus/Gdiplusext.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace gdiplus {

namespace {

std::uintptr_t g_token = 0;
int g_useCount = 0;

} // namespace

Status GdiplusInit()
{
    Status status = Status::Ok;
    if (g_useCount == 0) {
        // Only a call that finds the count at zero starts the layer; the others just add a use.
        status = GdiplusStartup(&g_token);
    }
    ++g_useCount;
    return status;
}

void GdiplusDone()
{
    if (g_useCount <= 0) {
        return;
    }
    if (--g_useCount == 0) {
        GdiplusShutdown(g_token);
        g_token = 0;
    }
}

int gdiplusUseCount() { return g_useCount; }

Argb ColorToArgb(std::uint8_t alpha, TColor color)
{
    const Argb r = color & 0xFF;
    const Argb g = (color >> 8) & 0xFF;
    const Argb b = (color >> 16) & 0xFF;
    // Red and blue trade places: alpha 128 with 0x00FF0000 gives 0x800000FF.
    return Argb(alpha) << 24 | r << 16 | g << 8 | b;
}

std::unique_ptr<Bitmap> PngToGpBitmap(const QImage& png)
{
    if (png.isNull()) {
        return nullptr;
    }
    // The picture passes through PNG bytes in memory, so the bitmap is decoded from those and
    // shares no pixels with it.
    QByteArray encoded;
    QBuffer stream(&encoded);
    stream.open(QIODevice::WriteOnly);
    if (!png.save(&stream, "PNG") || encoded.isEmpty()) {
        return nullptr;
    }
    return Bitmap::fromStream(encoded);
}

void AddRoundRectPath(GraphicsPath& path, int radius, DrawArcs corners, float x, float y, float w, float h)
{
    const float r = float(radius);
    // Radius 0 makes each corner square, because addArc refuses an empty box.
    const auto rounded = [&](DrawArc c) { return radius != 0 && corners.contains(c); };

    if (rounded(DrawArc::TopLeft)) {
        path.addArc({x, y, r, r}, 180, 90);
    } else {
        path.addLine(x, y, x + w - r, y);
    }
    if (rounded(DrawArc::TopRight)) {
        path.addArc({x + w - r, y, r, r}, 270, 90);
    } else {
        path.addLine(x + w - r, y, x + w, y);
        path.addLine(x + w, y, x + w, y + h - r);
    }
    if (rounded(DrawArc::BotRight)) {
        path.addArc({x + w - r, y + h - r, r, r}, 0, 90);
    } else {
        path.addLine(x + w, y + h - r, x + w, y + h);
        path.addLine(x + w, y + h, x + r, y + h);
    }
    if (rounded(DrawArc::BotLeft)) {
        path.addArc({x, y + h - r, r, r}, 90, 90);
    } else {
        path.addLine(x + r, y + h, x, y + h);
    }
    path.closeFigures();
}

} // namespace gdiplus
