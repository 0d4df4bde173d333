/*
 * Checks Graphics by drawing into transparent bitmaps through cairo and by asking it for bounds
 * and hit tests. It covers winding rules, fills left open, where the pen stands after closed
 * shapes, lines painted over fills, hairlines, and bounds kept while drawing matching bounds
 * worked out afterwards. It also covers ink bounds that reach over caps and joins, how drawPath
 * treats odd input, gradients and coordinates that are not finite. Pixels read back as 0xAARRGGBB,
 * so opaque red is 0xFFFF0000 and an untouched pixel is 0.
 */
#include "platform/display/Graphics.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>

using namespace platform;

namespace {

// Rasterises a drawing into a fresh transparent bitmap, optionally scaled.
std::shared_ptr<BitmapData> rasterise(const Graphics& g, int width, int height, double scale = 1) {
    // Transparent and cleared to 0, so an untouched pixel reads 0.
    auto bmp = BitmapData::create(width, height, true, 0);
    cairo_t* cr = cairo_create(bmp->surface());
    // The scale is set before drawing, so one drawing unit covers scale device pixels; the
    // hairline check below relies on this.
    cairo_scale(cr, scale, scale);
    g.draw(cr);
    cairo_destroy(cr);
    // The bitmap is told its surface changed before any pixels are read back.
    bmp->markDirty();
    return bmp;
}

// A square subpath, clockwise or anticlockwise on screen.
void square(std::vector<int32_t>& commands, std::vector<double>& data, double x, double y, double side,
            bool clockwise) {
    // With y pointing down, going right and then down is clockwise on screen.
    std::vector<double> corners =
        clockwise ? std::vector<double>{x, y, x + side, y, x + side, y + side, x, y + side}
                  : std::vector<double>{x, y, x, y + side, x + side, y + side, x + side, y};
    // One move (1) and four lines (2); the fourth line returns to the start, so the square is
    // closed explicitly.
    commands.insert(commands.end(), {1, 2, 2, 2, 2});
    data.insert(data.end(), corners.begin(), corners.end());
    data.insert(data.end(), {x, y});
}

// Bounds from curves come from arithmetic, so they are compared with a tolerance rather than
// exactly.
void expectNear(const Rectangle& actual, const Rectangle& expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
    EXPECT_NEAR(actual.width, expected.width, 1e-9);
    EXPECT_NEAR(actual.height, expected.height, 1e-9);
}

} // namespace

// The squares overlap from 10 to 20, where (15, 15) lies; (5, 5) is only in the first and (25, 25)
// only in the second. Wound the same way, the overlap has a winding number of 2 and non-zero fills
// it; wound opposite ways it has 0. Even-odd counts two edges either way and leaves it empty.
TEST(Graphics, OverlapOfTwoSquaresFollowsTheWindingRuleAndTheirDirections) {
    struct Case {
        const char* winding;
        bool sameDirection;
        bool overlapFilled;
    };
    const Case cases[] = {
        {GraphicsPathWinding::NON_ZERO, true, true},
        {GraphicsPathWinding::NON_ZERO, false, false},
        {GraphicsPathWinding::EVEN_ODD, true, false},
        {GraphicsPathWinding::EVEN_ODD, false, false},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> commands;
        std::vector<double> data;
        square(commands, data, 0, 0, 20, true);
        square(commands, data, 10, 10, 20, c.sameDirection);
        Graphics g;
        g.beginFill(0xFF0000);
        g.drawPath(commands, data, c.winding);
        g.endFill();
        auto bmp = rasterise(g, 32, 32);
        SCOPED_TRACE(std::string(c.winding) + (c.sameDirection ? " same" : " opposite"));
        EXPECT_EQ(bmp->getPixel32(5, 5), 0xFFFF0000u);
        EXPECT_EQ(bmp->getPixel32(25, 25), 0xFFFF0000u);
        EXPECT_EQ(bmp->getPixel32(15, 15), c.overlapFilled ? 0xFFFF0000u : 0u);
        // The hit test agrees with the pixels at the overlap.
        EXPECT_EQ(g.hitTest(15, 15), c.overlapFilled);
        EXPECT_TRUE(g.hitTest(5, 5));
    }
}

// A fill that is neither closed nor ended is still painted when drawn.
TEST(Graphics, FillLeftOpenStillShowsAndALaterFillClosesTheEarlierOne) {
    Graphics g;
    g.beginFill(0x0000FF);
    g.moveTo(0, 0);
    g.lineTo(10, 0);
    g.lineTo(10, 10);
    g.lineTo(0, 10); // never closed, never ended
    auto bmp = rasterise(g, 12, 12);
    EXPECT_EQ(bmp->getPixel32(5, 5), 0xFF0000FFu);

    // Starting a second fill closes the first one, which stays as it was.
    g.beginFill(0x00FF00, 0.5);
    g.drawRect(0, 0, 4, 4);
    bmp = rasterise(g, 12, 12);
    EXPECT_EQ(bmp->getPixel32(8, 8), 0xFF0000FFu) << "the first fill is kept";
    uint32_t blended = bmp->getPixel32(2, 2);
    EXPECT_EQ(blended >> 24, 0xFFu);
    // Green at half alpha over opaque blue: green comes to about 255 × 0.5 ≈ 128, blue to about
    // 127, and alpha stays full.
    EXPECT_NEAR(int((blended >> 8) & 0xFF), 128, 2);
    EXPECT_NEAR(int(blended & 0xFF), 127, 2);
}

TEST(Graphics, DrawingGoesOnFromWhereAClosedShapeBegan) {
    // Each closed shape ends where it began; what is drawn next starts there,
    // not at the pen's place before the shape (the origin here).
    struct Case {
        const char* name;
        std::function<void(Graphics&)> shape;
        std::function<void(Graphics&)> next;
        // A pixel on what is drawn next, and one on what would be drawn from the origin.
        int onX, onY, offX, offY;
    };
    // Shared next step: a line to (45, 45) from wherever the pen was left.
    auto lineOn = [](Graphics& g) { g.lineTo(45, 45); };
    // The circle begins and ends at its rightmost point (35, 25), so the line to (45, 45) crosses
    // (40, 35). The ellipse ends at (40, 25), and its line passes (42.5, 35). For the curve,
    // halfway along from (10, 10) the point is (18.75, 36.25). Each off pixel would be covered
    // only by drawing from the origin.
    const Case cases[] = {
        {"rectangle, then a line", [](Graphics& g) { g.drawRect(10, 10, 20, 20); }, lineOn, 40, 40, 5, 4},
        {"circle, then a line", [](Graphics& g) { g.drawCircle(25, 25, 10); }, lineOn, 40, 35, 5, 4},
        {"ellipse, then a line", [](Graphics& g) { g.drawEllipse(10, 15, 30, 20); }, lineOn, 42, 35, 5, 4},
        {"rectangle, then a curve", [](Graphics& g) { g.drawRect(10, 10, 20, 20); },
         [](Graphics& g) { g.curveTo(10, 45, 45, 45); }, 18, 36, 3, 12},
        {"rectangle, then a fill",
         [](Graphics& g) {
             // With no thickness the rectangle leaves no line, but it still moves the pen to (10,
             // 10).
             g.lineStyle();
             g.drawRect(10, 10, 20, 20);
         },
         [](Graphics& g) {
             g.beginFill(0xFF0000);
             g.lineTo(45, 10);
             g.lineTo(45, 45);
             g.endFill();
         },
         40, 15, 5, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graphics g;
        g.lineStyle(1, 0x0000FF);
        c.shape(g);
        g.lineStyle(3, 0xFF0000);
        c.next(g);
        auto bmp = rasterise(g, 50, 50);
        // Only the colour is compared, since anti-aliasing can lower the alpha.
        EXPECT_EQ(bmp->getPixel32(c.onX, c.onY) & 0xFFFFFF, 0xFF0000u) << "on what was drawn next";
        EXPECT_EQ(bmp->getPixel32(c.offX, c.offY), 0u) << "on what would start at the origin";
    }
}

// The 4-wide line is centred on the edge at x = 10, so it covers 8 to 12: column 8 is red and
// column 7 is clear.
TEST(Graphics, LinesArePaintedOverTheirFillAndThicknessZeroIsAHairline) {
    Graphics g;
    g.lineStyle(4, 0xFF0000);
    g.beginFill(0x0000FF);
    g.drawRect(10, 10, 20, 20);
    g.endFill();
    auto bmp = rasterise(g, 40, 40);
    EXPECT_EQ(bmp->getPixel32(10, 20), 0xFFFF0000u) << "the edge shows the line, not the fill";
    EXPECT_EQ(bmp->getPixel32(20, 20), 0xFF0000FFu);
    EXPECT_EQ(bmp->getPixel32(8, 20), 0xFFFF0000u) << "half the thickness lies outside";
    EXPECT_EQ(bmp->getPixel32(7, 20), 0u);

    Graphics hair;
    hair.lineStyle(0, 0x00FF00);
    // At 4 device pixels per unit, 2.625 becomes 10.5, the middle of device row 10.
    hair.moveTo(0, 2.625); // centred on device row 10
    hair.lineTo(10, 2.625);
    auto scaled = rasterise(hair, 40, 20, 4); // 4 device pixels per unit: still one pixel wide
    EXPECT_EQ(scaled->getPixel32(20, 10) >> 24, 0xFFu);
    EXPECT_EQ(scaled->getPixel32(20, 8), 0u);
    EXPECT_EQ(scaled->getPixel32(20, 12), 0u);

    Graphics none;
    // Without a line nothing is painted, and the bounds stay empty as well.
    none.lineStyle(); // NaN thickness: no line
    none.moveTo(0, 2);
    none.lineTo(10, 2);
    EXPECT_EQ(rasterise(none, 12, 4)->getPixel32(5, 2), 0u);
    EXPECT_TRUE(none.bounds().isEmpty());
}

TEST(Graphics, BoundsIncludeHalfTheLineWidthAndFollowCurvesExactly) {
    Graphics g;
    g.lineStyle(6, 0);
    g.moveTo(0, 0);
    // The quadratic from (0, 0) through control (50, 100) to (100, 0) peaks at t = 0.5 with y =
    // 0.5 × 100 = 50. Including the line adds half of 6, that is 3, on every side.
    g.curveTo(50, 100, 100, 0); // a quadratic peaking at y = 50
    expectNear(g.bounds(false), Rectangle(0, 0, 100, 50));
    expectNear(g.bounds(true), Rectangle(-3, -3, 106, 56));

    Graphics fill;
    fill.beginFill(0);
    fill.drawCircle(10, 20, 5);
    expectNear(fill.bounds(), Rectangle(5, 15, 10, 10));

    // Clearing removes all drawing and leaves default empty bounds.
    fill.clear();
    EXPECT_EQ(fill.bounds(), Rectangle());
    EXPECT_TRUE(fill.isEmpty());
}

// Bounds kept while a drawing grows must be exactly those worked out afresh over
// the finished drawing, whatever was drawn: fills, lines of several styles (their
// ink reaching past miter joins and square caps), curves, closed shapes.
TEST(Graphics, BoundsKeptWhileDrawingEqualThoseWorkedOutAfterwards) {
    // between runs after each step, so one drawing can ask for its bounds as it grows while the
    // other asks only at the end.
    auto draw = [](Graphics& g, const std::function<void()>& between) {
        g.beginFill(0x112233);
        g.moveTo(3.25, 4.5);
        for (int i = 0; i < 40; ++i) {
            g.lineTo(10 + 7.3 * std::sin(i * 0.7), 12 + 9.1 * std::cos(i * 1.3));
            between();
        }
        g.lineStyle(5, 0, 1, false, LineScaleMode::NORMAL, CapsStyle::SQUARE, JointStyle::MITER, 4);
        g.curveTo(40, -30, 60, 10);
        between();
        g.cubicCurveTo(80, 90, -20, 70, 5, 33);
        between();
        g.endFill();
        g.moveTo(-8, 2);
        g.lineTo(-12.5, 50);
        between();
        g.lineStyle(2, 0);
        g.drawRect(70, 70, 30, -90);
        between();
        g.lineStyle();
        g.beginFill(0, 0.5);
        g.drawCircle(120, 5, 9);
        between();
        g.lineTo(130, 130);
        between();
    };
    Graphics kept;
    draw(kept, [&] {
        kept.bounds(false);
        kept.bounds(true);
        kept.inkBounds();
    });
    Graphics afterwards;
    draw(afterwards, [] {});
    EXPECT_EQ(kept.bounds(false), afterwards.bounds(false));
    EXPECT_EQ(kept.bounds(true), afterwards.bounds(true));
    EXPECT_EQ(kept.inkBounds(), afterwards.inkBounds());
    // With a miter limit of 4 and a width of 5, the miter tips reach past the half width that
    // bounds(true) adds.
    EXPECT_LT(kept.inkBounds().x, kept.bounds(true).x) << "the miter joins reach further than the line";
}

// Whatever a line's caps and joins paint lies within the ink bounds, kept while
// it was drawn: square caps reach half a width past the ends and, on a slant,
// their corners further; a miter join's tip reaches up to the miter limit times
// half the width past its corner.
TEST(Graphics, InkBoundsKeptWhileDrawingHoldEveryPaintedPixel) {
    struct Case {
        const char* name;
        const std::string& caps;
        const std::string& joints;
        double miterLimit;
        std::vector<Point> points;
    };
    const std::vector<Point> slant{{30, 30}, {50, 50}};
    const std::vector<Point> spike{{20, 60}, {60, 50}, {20, 40}};
    const Case cases[] = {
        {"square caps on a slant", CapsStyle::SQUARE, JointStyle::ROUND, 3, slant},
        {"square caps across", CapsStyle::SQUARE, JointStyle::ROUND, 3, {{20, 40}, {60, 40}}},
        {"a long miter on a spike", CapsStyle::NONE, JointStyle::MITER, 10, spike},
        {"a miter on a right angle", CapsStyle::NONE, JointStyle::MITER, 3, {{20, 20}, {60, 20}, {60, 60}}},
        {"square caps and a miter", CapsStyle::SQUARE, JointStyle::MITER, 10, spike},
        {"square caps on a slant, miters cut short", CapsStyle::SQUARE, JointStyle::MITER, 1, slant},
        {"round caps and joins", CapsStyle::ROUND, JointStyle::ROUND, 3, spike},
    };
    for (const Case& c : cases) {
        Graphics g;
        // Asked before drawing and after each segment, so the ink bounds are kept step by step and
        // never worked out afresh from the whole path.
        g.inkBounds();
        g.lineStyle(10, 0, 1, false, LineScaleMode::NORMAL, c.caps, c.joints, c.miterLimit);
        g.moveTo(c.points[0].x, c.points[0].y);
        for (size_t i = 1; i < c.points.size(); ++i) {
            g.lineTo(c.points[i].x, c.points[i].y);
            g.inkBounds();
        }
        const Rectangle ink = g.inkBounds();
        auto bmp = rasterise(g, 100, 100);
        int32_t painted = 0;
        for (int32_t y = 0; y < 100; ++y)
            for (int32_t x = 0; x < 100; ++x) {
                // An untouched pixel has alpha 0; any partly covered pixel counts as painted.
                if (bmp->getPixel32(x, y) >> 24 == 0)
                    continue;
                ++painted;
                // The pixel covers [x, x + 1) by [y, y + 1); it must overlap the ink rectangle.
                EXPECT_TRUE(x + 1 > ink.x && x < ink.right() && y + 1 > ink.y && y < ink.bottom())
                    << c.name << ": " << x << "," << y << " is painted outside " << ink.x << "," << ink.y
                    << " " << ink.width << "x" << ink.height;
            }
        // More than 300 painted pixels shows that the line was really drawn.
        EXPECT_GT(painted, 300) << c.name;
    }
}

TEST(Graphics, HitTestFollowsTheFilledAreaAndTheLine) {
    Graphics g;
    g.beginFill(0);
    g.drawCircle(50, 50, 20);
    g.endFill();
    // Radius 20: (65, 50) lies 15 from the centre and is inside, while (33, 33) lies about 24
    // away.
    EXPECT_TRUE(g.hitTest(50, 50));
    EXPECT_TRUE(g.hitTest(65, 50));
    EXPECT_FALSE(g.hitTest(33, 33)) << "inside the bounds, outside the circle";

    Graphics line;
    line.lineStyle(10, 0);
    line.moveTo(0, 0);
    line.lineTo(100, 0);
    // Half of the width of 10 is 5, so y = 4 is on the line and y = 6 is off it.
    EXPECT_TRUE(line.hitTest(50, 4));
    EXPECT_FALSE(line.hitTest(50, 6));
    EXPECT_FALSE(line.hitTest(50, 4, false)) << "without strokes only fills count";
}

TEST(Graphics, DrawPathSkipsUnknownCommandsStopsWhenDataRunsOutAndRejectsUnknownWinding) {
    // Below, 0 is a no-op and 99 is unknown; both are skipped, and the last line finds no data
    // left.
    Graphics g;
    g.beginFill(0);
    // no-op, an unknown command, then a square whose last line has no data.
    g.drawPath({0, 99, 1, 2, 2, 2, 2}, {0, 0, 10, 0, 10, 10, 0, 10}, GraphicsPathWinding::NON_ZERO);
    EXPECT_EQ(g.bounds(), Rectangle(0, 0, 10, 10));
    // The move to (20, 20) alone does not widen the bounds, and the line holding only 30 is
    // dropped.
    g.drawPath({1, 2}, {20, 20, 30}, GraphicsPathWinding::NON_ZERO); // lineTo lacks its y
    EXPECT_EQ(g.bounds(), Rectangle(0, 0, 10, 10)) << "the line without its y is dropped";
    EXPECT_THROW(g.drawPath({}, {}, "spiral"), ArgumentError);
    EXPECT_THROW(g.beginGradientFill("conic", {0}, {1}, {0}), ArgumentError);
}

// A wide command reads four numbers and uses only the second pair.
TEST(Graphics, WideCommandsSkipTheirFirstPairAndGoToTheSecond) {
    using C = GraphicsPathCommand;
    struct Case {
        const char* name;
        std::vector<int32_t> commands;
        std::vector<double> data;
    };
    // Each draws the square from (10, 20) to (30, 40); the skipped pairs lie far outside it.
    const Case cases[] = {
        {"wide move",
         {C::WIDE_MOVE_TO, C::LINE_TO, C::LINE_TO, C::LINE_TO},
         {90, 90, 10, 20, 30, 20, 30, 40, 10, 40}},
        {"wide lines",
         {C::MOVE_TO, C::WIDE_LINE_TO, C::WIDE_LINE_TO, C::WIDE_LINE_TO},
         {10, 20, -90, -90, 30, 20, 90, 90, 30, 40, -90, 90, 10, 40}},
        {"a second wide move",
         {C::MOVE_TO, C::WIDE_MOVE_TO, C::LINE_TO, C::LINE_TO, C::LINE_TO},
         {0, 0, 0, 0, 10, 20, 30, 20, 30, 40, 10, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Graphics g;
        g.beginFill(0xFF0000);
        g.drawPath(c.commands, c.data, GraphicsPathWinding::NON_ZERO);
        g.endFill();
        EXPECT_EQ(g.bounds(), Rectangle(10, 20, 20, 20));
        auto bmp = rasterise(g, 50, 50);
        EXPECT_EQ(bmp->getPixel32(20, 30), 0xFFFF0000u);
        EXPECT_EQ(bmp->getPixel32(5, 5), 0u);
    }
}

TEST(Graphics, LinearGradientRunsAcrossItsBox) {
    Graphics g;
    Matrix box;
    // The box is 100 x 10, so ratio 0 falls at the left edge and ratio 255 at the right.
    box.createGradientBox(100, 10);
    g.beginGradientFill(GradientType::LINEAR, {0xFF0000, 0x0000FF}, {1, 1}, {0, 255}, box);
    g.drawRect(0, 0, 100, 10);
    g.endFill();
    auto bmp = rasterise(g, 100, 10);
    uint32_t left = bmp->getPixel32(0, 5), right = bmp->getPixel32(99, 5), middle = bmp->getPixel32(50, 5);
    EXPECT_GT((left >> 16) & 0xFF, 240u);
    EXPECT_LT(left & 0xFF, 15u);
    EXPECT_GT(right & 0xFF, 240u);
    // Halfway across, red and blue are each about half.
    EXPECT_NEAR(int((middle >> 16) & 0xFF), 127, 6);
    EXPECT_NEAR(int(middle & 0xFF), 127, 6);
}

TEST(Graphics, CoordinatesThatAreNotNumbersAreIgnored) {
    // Each step given NaN or infinity is dropped, so the fill is the triangle (0, 0), (10, 0), (0,
    // 10), and (8, 8) lies outside it because 8 + 8 > 10.
    const double nan = std::nan("");
    Graphics g;
    g.beginFill(0xFF0000);
    g.moveTo(0, 0);
    g.lineTo(nan, 5);
    g.lineTo(10, 0);
    g.curveTo(10, INFINITY, 10, 10);
    g.lineTo(0, 10);
    g.moveTo(nan, nan);
    g.endFill();
    EXPECT_EQ(g.bounds(), Rectangle(0, 0, 10, 10));
    auto bmp = rasterise(g, 12, 12); // the triangle (0, 0), (10, 0), (0, 10)
    EXPECT_EQ(bmp->getPixel32(2, 2), 0xFFFF0000u);
    EXPECT_EQ(bmp->getPixel32(8, 8), 0u);

    Graphics far;
    far.beginFill(0x00FF00);
    // The rectangle still fills the small bitmap, even though it lies far beyond the coordinates
    // cairo can hold.
    far.drawRect(-1e12, -1e12, 2e12, 2e12); // covers everything, far beyond cairo's range
    EXPECT_EQ(rasterise(far, 4, 4)->getPixel32(2, 2), 0xFF00FF00u);
}

TEST(Graphics, RadialGradientRunsFromItsFocusOutwards) {
    struct Case {
        double focalPointRatio;
        int brightestX; // where the first colour shows unmixed
    };
    // The focus moves along x from the centre: a ratio of 0.8 puts it at 50 + 0.8 × 50 = 90.
    for (const Case& c : {Case{0, 50}, Case{0.8, 90}}) {
        Graphics g;
        Matrix box;
        box.createGradientBox(100, 100);
        g.beginGradientFill(GradientType::RADIAL, {0xFFFFFF, 0x000000}, {1, 1}, {0, 255}, box,
                            SpreadMethod::PAD, InterpolationMethod::RGB, c.focalPointRatio);
        g.drawRect(0, 0, 100, 100);
        auto bmp = rasterise(g, 100, 100);
        SCOPED_TRACE(c.focalPointRatio);
        EXPECT_GT(bmp->getPixel32(c.brightestX, 50) & 0xFF, 235u);
        // The corner (0, 0) lies outside the circle and takes the last colour, black.
        EXPECT_LT(bmp->getPixel32(0, 0) & 0xFF, 10u) << "beyond the circle the last colour pads";
        EXPECT_LT(bmp->getPixel32(10, 50) & 0xFF, bmp->getPixel32(c.brightestX, 50) & 0xFF);
    }
}
