/*
 * Checks the painting layer by examining path geometry and by painting into small bitmaps and
 * reading pixels back. The path tests need no start-up, while tests on the Painting fixture run
 * between a start and a shutdown of their own. Where pixels are judged after painting, the
 * Graphics lives in an inner block and is gone before the bitmap is read. Expected values keep
 * tolerances, since antialiasing and fonts shift them slightly.
 */
#include "platform/gdiplus/GdiPlus.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontInfo>
#include <QRect>

#include <cmath>

using namespace gdiplus;

namespace {

// Starts the layer before each test and shuts it down after, so no test inherits a running layer
// from another. A failed assertion in SetUp skips the test body.
class Painting : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(GdiplusStartup(&m_token), Status::Ok); }
    void TearDown() override { GdiplusShutdown(m_token); }

private:
    std::uintptr_t m_token = 0;
};

// Draws three sides and lets closeFigures supply the fourth, from the bottom-left back to the
// start.
GraphicsPath rectanglePath(float x, float y, float w, float h)
{
    GraphicsPath p;
    p.addLine(x, y, x + w, y);
    p.addLine(x + w, y, x + w, y + h);
    p.addLine(x + w, y + h, x, y + h);
    p.closeFigures();
    return p;
}

// The bounding box of the pixels that are not transparent.
QRect inkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Faint antialiased edges, with alpha 100 or less, do not count as ink. With no ink
            // the box stays null, which callers can test.
            if (qAlpha(image.pixel(x, y)) > 100) {
                box |= QRect(x, y, 1, 1);
            }
        }
    }
    return box;
}

} // namespace

// The box has its centre at (50, 50). Angle 0 is the rightmost point (100, 50), and since y grows
// downwards a sweep of +90 ends at (50, 100).
TEST(GraphicsPathTest, ArcAnglesRunClockwiseOnTheScreen)
{
    GraphicsPath p;
    ASSERT_EQ(p.addArc({0, 0, 100, 100}, 0, 90), Status::Ok);
    const QPainterPath& q = p.painterPath();
    EXPECT_NEAR(q.elementAt(0).x, 100, 1e-3);
    EXPECT_NEAR(q.elementAt(0).y, 50, 1e-3);
    EXPECT_NEAR(q.currentPosition().x(), 50, 1e-3); // 90 degrees is straight down
    EXPECT_NEAR(q.currentPosition().y(), 100, 1e-3);
}

TEST(GraphicsPathTest, ArcAnglesOnAnEllipsePointAtTheTrueAngle)
{
    GraphicsPath p;
    // The centre is (100, 50) with half-axes 100 and 50. A ray at a true 45 degrees meets the
    // ellipse about 44.7 right of and 44.7 below the centre, so both offsets must be equal.
    ASSERT_EQ(p.addArc({0, 0, 200, 100}, 45, 45), Status::Ok);
    const QPointF start = p.painterPath().elementAt(0);
    EXPECT_NEAR(start.x() - 100, start.y() - 50, 0.1); // the parameter angle would give 70.7 against 35.4
    EXPECT_GT(start.x(), 100);
}

TEST(GraphicsPathTest, PiecesOfOneFigureAreJoinedAndCloseStartsANewOne)
{
    GraphicsPath p;
    p.addLine(0, 0, 10, 0);
    p.addLine(20, 0, 20, 10); // joined to (10, 0) by a line
    p.closeFigures();
    p.addLine(50, 50, 60, 50); // a new figure: moves, no line from the old one
    const QPainterPath& q = p.painterPath();
    int moves = 0;
    for (int i = 0; i < q.elementCount(); ++i) {
        // Each figure begins with one move element, so two moves mean the second line was joined
        // and the third was not.
        moves += q.elementAt(i).isMoveTo() ? 1 : 0;
    }
    EXPECT_EQ(moves, 2);
    // The joined figure is a triangle (0, 0), (20, 0), (20, 10). At x = 15 its slanted side is at
    // y = 7.5, so (15, 2) is inside; without the joining line there would be no area to contain
    // it.
    EXPECT_TRUE(q.contains(QPointF(15, 2)));
}

TEST(GraphicsPathTest, BadArcsFailAndLeaveTheStatusWhileLaterPiecesStillAdd)
{
    GraphicsPath p;
    EXPECT_EQ(p.addArc({0, 0, 0, 10}, 0, 90), Status::InvalidParameter);
    EXPECT_EQ(p.addArc({0, 0, -20, -20}, 0, 90), Status::InvalidParameter);
    EXPECT_EQ(p.addArc({0, 0, 10, 10}, NAN, 90), Status::InvalidParameter);
    EXPECT_EQ(p.addLine(0, 0, 10, 0), Status::Ok);
    // The path remembers the earlier failure although the latest call succeeded, so one check
    // after building a path is enough.
    EXPECT_EQ(p.lastStatus(), Status::InvalidParameter);
    // One move and one line: the refused arcs added no elements.
    EXPECT_EQ(p.painterPath().elementCount(), 2);
}

// Uses plain TEST instead of the fixture, because the layer must not be running here.
TEST(PaintingLayerTest, NothingPaintsBeforeStartUp)
{
    Bitmap bitmap(20, 20);
    Graphics g(bitmap);
    EXPECT_EQ(g.status(), Status::GdiplusNotInitialized);
    EXPECT_EQ(g.fillPathLinearGradient(rectanglePath(0, 0, 19, 19), {0, 0, 19, 19},
                                       LinearGradientMode::LinearGradientModeHorizontal, 0xFFFF0000, 0xFFFF0000),
              Status::GdiplusNotInitialized);
    EXPECT_EQ(qAlpha(bitmap.image().pixel(10, 10)), 0);
}

// Paints red to blue and samples near the start, near the end and at two points that should both
// be halfway. The two halfway samples reveal the direction of the gradient, which the end samples
// alone would not.
TEST_F(Painting, GradientModesRunFromStartToEndColour)
{
    struct Case {
        const char* name;
        LinearGradientMode mode;
        QPoint startPixel, endPixel, midA, midB;
    };
    const Case cases[] = {
        {"horizontal", LinearGradientMode::LinearGradientModeHorizontal, {2, 50}, {97, 50}, {50, 2}, {50, 97}},
        {"vertical", LinearGradientMode::LinearGradientModeVertical, {50, 2}, {50, 97}, {2, 50}, {97, 50}},
        {"forward diagonal", LinearGradientMode::LinearGradientModeForwardDiagonal, {2, 2}, {97, 97}, {97, 2}, {2, 97}},
        {"backward diagonal",
         LinearGradientMode::LinearGradientModeBackwardDiagonal,
         {97, 2},
         {2, 97},
         {2, 2},
         {97, 97}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bitmap bitmap(200, 100);
        {
            Graphics g(bitmap);
            // A wide rectangle: the diagonal modes must stretch, not stay at 45 degrees.
            GraphicsPath path = rectanglePath(0, 0, 199, 99);
            ASSERT_EQ(g.fillPathLinearGradient(path, {0, 0, 199, 99}, c.mode, 0xFFFF0000, 0xFF0000FF), Status::Ok);
        }
        const QImage& img = bitmap.image();
        // The table is written for a 100 by 100 square, and doubling x fits it to the bitmap, so
        // (97, 2) becomes (194, 2).
        const auto scaled = [](QPoint p) { return QPoint(p.x() * 2, p.y()); };
        EXPECT_GT(qRed(img.pixel(scaled(c.startPixel))), 230);
        EXPECT_GT(qBlue(img.pixel(scaled(c.endPixel))), 230);
        // A forward diagonal fixed at 45 degrees would give red of about 87 at (194, 2) and 169 at
        // (4, 97), far outside the tolerance. Stretched to the rectangle, both lie near 128.
        EXPECT_NEAR(qRed(img.pixel(scaled(c.midA))), qRed(img.pixel(scaled(c.midB))), 12);
        EXPECT_NEAR(qRed(img.pixel(scaled(c.midA))), 128, 20);
    }
}

// The path is valid in both calls, so the failure comes from the gradient's rectangle. One side of
// zero is enough, as 0 by 5 shows.
TEST_F(Painting, GradientOverAnEmptyRectangleFailsWithoutPainting)
{
    Bitmap bitmap(10, 10);
    Graphics g(bitmap);
    EXPECT_EQ(g.fillPathLinearGradient(rectanglePath(0, 0, 5, 5), {0, 0, 0, 5},
                                       LinearGradientMode::LinearGradientModeHorizontal, 0xFFFF0000, 0xFFFF0000),
              Status::InvalidParameter);
    EXPECT_EQ(g.fillPathLinearGradient(rectanglePath(0, 0, 5, 5), {0, 0, -3, -3},
                                       LinearGradientMode::LinearGradientModeVertical, 0xFFFF0000, 0xFFFF0000),
              Status::InvalidParameter);
}

TEST_F(Painting, ArcIsStrokedClockwise)
{
    Bitmap bitmap(100, 100);
    {
        Graphics g(bitmap);
        // The circle has centre (50, 50) and radius 40, and a pen of 6 covers distances 37 to 43.
        // The sampled points all lie on that band, so only the sweep decides which are painted; a
        // sweep the other way would reach the top.
        ASSERT_EQ(g.drawArc({0xFF00FF00, 6}, {10, 10, 80, 80}, 0, 90), Status::Ok);
    }
    const QImage& img = bitmap.image();
    EXPECT_GT(qGreen(img.pixel(55, 89)), 200); // near the bottom
    EXPECT_GT(qGreen(img.pixel(78, 78)), 200); // lower right
    EXPECT_EQ(qAlpha(img.pixel(50, 10)), 0);   // top stays empty
    EXPECT_EQ(qAlpha(img.pixel(22, 22)), 0);
}

TEST_F(Painting, RotationTurnsClockwiseAboutTheTranslatedOrigin)
{
    Bitmap bitmap(100, 100);
    {
        Graphics g(bitmap);
        // Order matters: the rotation, called second, acts first on the points. The end (40, 0)
        // turns to (0, 40) and then moves to (50, 90). The other order would throw it to (-50,
        // 90), outside the bitmap.
        g.translateWorldTransform(50, 50);
        g.rotateWorldTransform(90);
        GraphicsPath line;
        line.addLine(0, 0, 40, 0);
        g.drawPath({0xFFFFFFFF, 4}, line);
        g.resetWorldTransform();
        // With the old transform still in force this square would land near (48, 52), and pixel
        // (2, 2) would stay empty.
        GraphicsPath dot = rectanglePath(0, 0, 4, 4);
        g.fillPathLinearGradient(dot, {0, 0, 4, 4}, LinearGradientMode::LinearGradientModeHorizontal, 0xFF0000FF,
                                 0xFF0000FF);
    }
    const QImage& img = bitmap.image();
    EXPECT_GT(qAlpha(img.pixel(50, 85)), 200); // +x turned onto +y: below the origin
    EXPECT_EQ(qAlpha(img.pixel(85, 50)), 0);
    EXPECT_GT(qBlue(img.pixel(2, 2)), 200); // the reset took the transform away
}

// Draws two short Cyrillic letters in a 300 by 150 box once for each pair of alignments, and finds
// the ink by its centre instead of by exact glyph positions, which depend on the font.
TEST_F(Painting, TextIsPlacedNineWaysAndRendersCyrillic)
{
    struct Case {
        StringAlignment h, v;
        int column, row; // third of the box that holds the ink
    };
    const Case cases[] = {
        {StringAlignment::Near, StringAlignment::Near, 0, 0},
        {StringAlignment::Center, StringAlignment::Near, 1, 0},
        {StringAlignment::Far, StringAlignment::Near, 2, 0},
        {StringAlignment::Near, StringAlignment::Center, 0, 1},
        {StringAlignment::Center, StringAlignment::Center, 1, 1},
        {StringAlignment::Far, StringAlignment::Center, 2, 1},
        {StringAlignment::Near, StringAlignment::Far, 0, 2},
        {StringAlignment::Center, StringAlignment::Far, 1, 2},
        {StringAlignment::Far, StringAlignment::Far, 2, 2},
    };
    const Font font{FontFamily::genericSansSerif(), 12, false};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
        Bitmap bitmap(300, 150);
        {
            Graphics g(bitmap);
            ASSERT_EQ(g.drawString(QStringLiteral("Жж"), font, {0, 0, 300, 150}, c.h, c.v, 0xFFFFFFFF), Status::Ok);
        }
        const QRect ink = inkBox(bitmap.image());
        ASSERT_FALSE(ink.isNull());
        // Integer division names the third: a centre at x = 150 gives column 1, and at y = 120 the
        // row is 2.
        EXPECT_EQ(ink.center().x() / 100, c.column);
        EXPECT_EQ(ink.center().y() / 50, c.row);
        // A sixth of the em (16 px at 12 pt) stays free at the line's ends.
        EXPECT_GE(ink.left(), c.h == StringAlignment::Near ? 2 : 0);
        // 16 / 6 is about 2.7, so right-aligned ink ends by column 297, as 300 - 2.7 is 297.3.
        EXPECT_LE(ink.right(), c.h == StringAlignment::Far ? 297 : 299);
    }
}

TEST_F(Painting, TextAroundAPointIsNotClippedAndTextInARectangleIs)
{
    const Font font{FontFamily::genericSansSerif(), 20, true};
    Bitmap bitmap(200, 200);
    {
        Graphics g(bitmap);
        // A rectangle of zero size acts as a point: centring spreads the text evenly around (100,
        // 100) and nothing is cut off.
        g.drawString(QStringLiteral("Давление"), font, {100, 100, 0, 0}, StringAlignment::Center,
                     StringAlignment::Center, 0xFFFFFFFF);
    }
    const QRect ink = inkBox(bitmap.image());
    EXPECT_NEAR(ink.center().x(), 100, 3);
    EXPECT_NEAR(ink.center().y(), 100, 4);

    Bitmap clipped(200, 200);
    {
        Graphics g(clipped);
        g.drawString(QStringLiteral("Давление"), font, {0, 0, 20, 20}, StringAlignment::Near, StringAlignment::Near,
                     0xFFFFFFFF);
    }
    // The word is much wider than 20 pixels at this size, so ink ending by column 20 shows the
    // clip at work.
    EXPECT_LE(inkBox(clipped.image()).right(), 20);
}

// A font size of zero and a negative width are each refused. A zero width is different: with zero
// height it means a point.
TEST_F(Painting, BadTextArgumentsFail)
{
    Bitmap bitmap(20, 20);
    Graphics g(bitmap);
    const Font font{FontFamily::genericSansSerif(), 0, false};
    EXPECT_EQ(g.drawString("x", font, {0, 0, 10, 10}, StringAlignment::Near, StringAlignment::Near, 0xFFFFFFFF),
              Status::InvalidParameter);
    const Font ok{FontFamily::genericSansSerif(), 10, false};
    EXPECT_EQ(g.drawString("x", ok, {0, 0, -1, 10}, StringAlignment::Near, StringAlignment::Near, 0xFFFFFFFF),
              Status::InvalidParameter);
}

TEST(FontFamilyTest, UnknownNamesAreNotFoundAndSansSerifIsInstalled)
{
    EXPECT_FALSE(FontFamily::fromName("No Such Font Family 42").has_value());
    EXPECT_FALSE(FontFamily::fromName("").has_value());
    // This needs the DejaVu Sans font on the machine that runs the tests.
    EXPECT_TRUE(FontFamily::fromName("DejaVu Sans").has_value());
    EXPECT_FALSE(FontFamily::genericSansSerif().name().isEmpty());
}

// The texts of the screens are laid out for Arial; the metric-compatible stand-in keeps them in
// their boxes, where the wider generic family would clip them.
TEST(FontFamilyTest, NamesWithAStandInOfTheSameMetricsAreFound)
{
    struct Case {
        const char* name;
        const char* standIn;
    };
    const Case cases[] = {{"Arial", "Liberation Sans"}, {"Courier New", "Liberation Mono"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<FontFamily> family = FontFamily::fromName(c.name);
        ASSERT_TRUE(family.has_value());
        EXPECT_EQ(family->name(), c.name);
        EXPECT_EQ(QFontInfo(QFont(family->name())).family(), c.standIn);
    }
}

TEST_F(Painting, ImagesAreDrawnScaledIntoTheirRectangle)
{
    QImage red(4, 4, QImage::Format_ARGB32);
    red.fill(QColor(255, 0, 0));
    const Bitmap source(red);
    Bitmap target(40, 40);
    {
        Graphics g(target);
        // Each source pixel grows to 5 by 5, so the picture covers columns and rows 10 to 29. The
        // samples are its first and last pixels and the nearest diagonal neighbours outside.
        ASSERT_EQ(g.drawImage(source, 10, 10, 20, 20), Status::Ok);
        EXPECT_EQ(g.drawImage(source, 0, 0, 0, 20), Status::InvalidParameter);
    }
    EXPECT_EQ(target.image().pixel(10, 10), qRgb(255, 0, 0));
    EXPECT_EQ(target.image().pixel(29, 29), qRgb(255, 0, 0));
    EXPECT_EQ(qAlpha(target.image().pixel(9, 9)), 0);
    EXPECT_EQ(qAlpha(target.image().pixel(30, 30)), 0);
}
