/*
 * Checks the shared painting helpers: the counted start-up, colour conversion, PNG bitmaps and the
 * rounded-rectangle path. The path tests probe points just inside and just outside the expected
 * outline, instead of comparing path elements. The start-up test relies on the process-wide count
 * being zero when it begins, and leaves it at zero again.
 */
#include "platform/gdiplus/Gdiplusext.h"

#include <gtest/gtest.h>

#include <QImage>

#include <climits>
#include <initializer_list>

using namespace gdiplus;

TEST(CountedStartUpTest, TheLastUseGivenBackShutsTheLayerDown)
{
    ASSERT_EQ(gdiplusUseCount(), 0);
    EXPECT_EQ(GdiplusInit(), Status::Ok); // the program's entry
    EXPECT_EQ(GdiplusInit(), Status::Ok); // a second user
    EXPECT_EQ(gdiplusUseCount(), 2);
    // Two uses were taken, so the first return leaves the layer running and the second stops it.
    GdiplusDone();
    EXPECT_TRUE(gdiplusRunning());
    GdiplusDone();
    EXPECT_FALSE(gdiplusRunning());
    GdiplusDone(); // one too many is harmless
    EXPECT_EQ(gdiplusUseCount(), 0);
    EXPECT_EQ(GdiplusInit(), Status::Ok); // and it starts again
    EXPECT_TRUE(gdiplusRunning());
    GdiplusDone();
}

// In 0x0080FF00 blue is 80, green FF and red 00, which reads 00FF80 in the result. The given alpha
// replaces the top byte: 0xFF0000FF with alpha 10 becomes 0x0AFF0000.
TEST(ColorToArgbTest, SwapsRedAndBlueAndDropsTheTopByte)
{
    struct Case {
        std::uint8_t alpha;
        TColor color;
        Argb want;
    };
    const Case cases[] = {
        {255, 0x0080FF00, 0xFF00FF80}, {0, 0x0080FF00, 0x0000FF80}, {255, 0x000000FF, 0xFFFF0000}, // red
        {128, 0x00FF0000, 0x800000FF},                                                             // blue
        {10, 0xFF0000FF, 0x0AFF0000}, // a system colour is not resolved
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ColorToArgb(c.alpha, c.color), c.want) << std::hex << c.color;
    }
}

TEST(PngToGpBitmapTest, GivesAnIndependentBitmapOrNull)
{
    EXPECT_EQ(PngToGpBitmap(QImage()), nullptr);
    std::unique_ptr<Bitmap> bitmap;
    {
        // The picture is destroyed at the end of this block, so the later reads work only if the
        // bitmap holds its own pixels. The half-transparent pixel shows that alpha survives the
        // trip through PNG.
        QImage picture(3, 2, QImage::Format_ARGB32);
        picture.fill(qRgba(10, 20, 30, 255));
        picture.setPixel(2, 1, qRgba(200, 0, 0, 128));
        bitmap = PngToGpBitmap(picture);
    }
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width(), 3);
    EXPECT_EQ(bitmap->height(), 2);
    const QImage argb = bitmap->image().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(argb.pixel(0, 0), qRgba(10, 20, 30, 255));
    EXPECT_EQ(argb.pixel(2, 1), qRgba(200, 0, 0, 128));
}

TEST(AddRoundRectPathTest, RadiusZeroGivesThePlainRectangleWhateverTheCorners)
{
    // 0x5 is the two left corners, and 0xFF also sets bits that name no corner.
    for (const std::uint8_t bits : std::initializer_list<std::uint8_t>{0x0, 0x5, 0xF, 0xFF}) {
        GraphicsPath path;
        AddRoundRectPath(path, 0, DrawArcs::fromBits(bits), 10, 20, 100, 50);
        const QPainterPath& q = path.painterPath();
        EXPECT_EQ(q.boundingRect(), QRectF(10, 20, 100, 50));
        // These points lie half a unit inside opposite corners, where even slight rounding would
        // begin to cut.
        EXPECT_TRUE(q.contains(QPointF(10.5, 20.5)));
        EXPECT_TRUE(q.contains(QPointF(109.5, 69.5)));
        EXPECT_EQ(path.lastStatus(), Status::Ok);
    }
}

TEST(AddRoundRectPathTest, RadiusTwentyGivesQuarterCirclesOfRadiusTen)
{
    GraphicsPath path;
    AddRoundRectPath(path, 20, DrawArcs::all(), 0, 0, 100, 50);
    const QPainterPath& q = path.painterPath();
    EXPECT_EQ(q.boundingRect(), QRectF(0, 0, 100, 50));
    // The arc boxes are 20 wide, so each arc's centre lies 10 in from both sides.
    const QPointF centres[] = {{10, 10}, {90, 10}, {90, 40}, {10, 40}};
    const QPointF outward[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QPointF d = outward[i] * (1 / std::sqrt(2.0));
        // Along the diagonal the outline is 10 from the centre, while the square corner would be
        // about 14.1 away. Probing at 9.8 and 10.3 pins the radius between them.
        EXPECT_TRUE(q.contains(centres[i] + d * 9.8));
        EXPECT_FALSE(q.contains(centres[i] + d * 10.3));
    }
    EXPECT_TRUE(q.contains(QPointF(50, 0.2))); // straight edges between the corners
    EXPECT_TRUE(q.contains(QPointF(0.2, 25)));
}

TEST(AddRoundRectPathTest, OnlyTheCornersInTheSetAreRounded)
{
    struct Case {
        DrawArc corner;
        QPointF tip; // just inside the rectangle's corner
    };
    const Case cases[] = {
        {DrawArc::TopLeft, {0.5, 0.5}},
        {DrawArc::TopRight, {99.5, 0.5}},
        {DrawArc::BotLeft, {0.5, 49.5}},
        {DrawArc::BotRight, {99.5, 49.5}},
    };
    // Rounds one corner at a time and probes all four. A tip is about 13.4 from its arc's centre,
    // so it falls outside the path when that corner is rounded with radius 10.
    for (const Case& rounded : cases) {
        GraphicsPath path;
        AddRoundRectPath(path, 20, {rounded.corner}, 0, 0, 100, 50);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << int(rounded.corner) << " probing " << int(c.corner));
            EXPECT_EQ(path.painterPath().contains(c.tip), c.corner != rounded.corner);
        }
    }
}

TEST(AddRoundRectPathTest, OutOfRangeSizesNeverCrash)
{
    struct Case {
        int radius;
        float w, h;
    };
    const Case cases[] = {{-20, 100, 50},  {INT_MAX, 100, 50}, {INT_MIN, 100, 50},
                          {20, -100, -50}, {20, 0, 0},         {200, 10, 10}};
    for (const Case& c : cases) {
        GraphicsPath path;
        // The sizes include a radius far larger than the rectangle and a rectangle of negative
        // size. Building the path and asking for its bounds must simply return.
        AddRoundRectPath(path, c.radius, DrawArcs::all(), 0, 0, c.w, c.h);
        (void)path.painterPath().boundingRect();
    }
    GraphicsPath negative;
    AddRoundRectPath(negative, -20, DrawArcs::all(), 0, 0, 100, 50);
    // A negative radius gives arc boxes of negative size, which addArc refuses, and the path keeps
    // that status.
    EXPECT_EQ(negative.lastStatus(), Status::InvalidParameter);
}
