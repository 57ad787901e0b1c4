// The painting helpers the bound controls share: the counted start-up of the painting layer,
// colour conversion, PNG pictures as bitmaps and the rounded-rectangle path.
#pragma once

#include "platform/gdiplus/GdiPlus.h"

#include <cstdint>
#include <initializer_list>
#include <memory>

class QImage;

namespace gdiplus {

// A colour 0x00BBGGRR: red in the low byte.
using TColor = std::uint32_t;

// Takes one use of the process-wide start-up; the first use starts the layer.
Status GdiplusInit();
// Gives one use back; the last one shuts the layer down.
void GdiplusDone();
int gdiplusUseCount();

// The top byte of the colour is dropped.
Argb ColorToArgb(std::uint8_t alpha, TColor color);

// A bitmap of its own, independent of the picture; null for an empty picture or on failure.
std::unique_ptr<Bitmap> PngToGpBitmap(const QImage& png);

enum class DrawArc : std::uint8_t { TopLeft = 0, TopRight = 1, BotLeft = 2, BotRight = 3 };

// A set of corners in one byte (bits 1, 2, 4, 8); other bits are kept and ignored.
class DrawArcs {
public:
    constexpr DrawArcs() = default;
    constexpr DrawArcs(std::initializer_list<DrawArc> corners)
    {
        for (DrawArc c : corners) {
            m_bits |= std::uint8_t(1u << unsigned(c));
        }
    }
    static constexpr DrawArcs fromBits(std::uint8_t bits)
    {
        DrawArcs s;
        s.m_bits = bits;
        return s;
    }
    static constexpr DrawArcs all()
    {
        return {DrawArc::TopLeft, DrawArc::TopRight, DrawArc::BotLeft, DrawArc::BotRight};
    }
    constexpr bool contains(DrawArc c) const { return (m_bits >> unsigned(c)) & 1u; }
    constexpr std::uint8_t bits() const { return m_bits; }
    friend constexpr bool operator==(DrawArcs, DrawArcs) = default;

private:
    std::uint8_t m_bits = 0;
};

// Appends one closed figure, clockwise from the top-left: a rounded corner is a quarter of the
// ellipse in a radius by radius box (so its visible radius is half of it).
void AddRoundRectPath(GraphicsPath& path, int radius, DrawArcs corners, float x, float y, float width, float height);

} // namespace gdiplus
