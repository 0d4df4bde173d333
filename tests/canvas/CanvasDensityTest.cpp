#include "CanvasTestSupport.h"
#include "canvas/tools/BrushTool.h"
#include "canvas/tools/BrushType.h"
#include "platform/display/Shape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <limits>

using canvas::BrushTool;
using canvas::DrawingCanvas;
using platform::BitmapData;
using platform::Point;
using namespace canvastest;

namespace {

constexpr uint32_t BLUE = 0xFF0000FF;
constexpr uint32_t RED = 0xFFFF0000;

// A shape of rectangles in one colour, in canvas pixels.
std::shared_ptr<platform::Shape> rectangles(uint32_t color, const std::vector<platform::Rectangle>& areas) {
    auto shape = platform::Shape::create();
    shape->graphics().beginFill(color & 0xFFFFFF, (color >> 24) / 255.0);
    for (const auto& r : areas)
        shape->graphics().drawRect(r.x, r.y, r.width, r.height);
    shape->graphics().endFill();
    return shape;
}

// The Bitmap that shows the canvas's committed picture.
std::shared_ptr<platform::Bitmap> shownBitmap(const StageWithCanvas& s) {
    auto box = s.container();
    for (int32_t i = 0; i < box->numChildren(); ++i)
        if (auto bitmap = std::dynamic_pointer_cast<platform::Bitmap>(box->getChildAt(i)))
            return bitmap;
    return nullptr;
}

// The largest difference of the two pixels' premultiplied channels: what they
// add to a picture, so that colours without alpha do not count.
int channelDistance(uint32_t a, uint32_t b) {
    a = BitmapData::premultiply(a);
    b = BitmapData::premultiply(b);
    int most = 0;
    for (int shift = 0; shift < 32; shift += 8)
        most = std::max(most, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
    return most;
}

} // namespace

TEST(CanvasDensity, IsAtLeastOneAndCappedToWhatABitmapHolds) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double given;
        double expected; // 0: the canvas's maxDensity()
    };
    for (const Case& c : {Case{0.5, 1}, Case{-2, 1}, Case{nan, 1}, Case{inf, 1}, Case{-inf, 1},
                          Case{1.5, 1.5}, Case{2.25, 2.25}, Case{3, 3}, Case{1e9, 0}}) {
        StageWithCanvas s;
        s.drawingCanvas->setDensity(c.given);
        const double expected = c.expected == 0 ? s.drawingCanvas->maxDensity() : c.expected;
        EXPECT_EQ(s.drawingCanvas->density(), expected) << c.given;
        auto bitmap = shownBitmap(s);
        ASSERT_TRUE(bitmap && bitmap->bitmapData());
        EXPECT_EQ(bitmap->bitmapData()->width(), int32_t(std::ceil(310 * expected - 1e-9))) << c.given;
        EXPECT_EQ(bitmap->bitmapData()->height(), int32_t(std::ceil(320 * expected - 1e-9))) << c.given;
        EXPECT_DOUBLE_EQ(bitmap->scaleX(), 1 / expected) << "shown at canvas size";
        EXPECT_EQ(s.drawingCanvas->width(), 310) << c.given;
    }
    // The largest canvas holds no more than one raster pixel per canvas pixel.
    auto largest = DrawingCanvas::create(DrawingCanvas::MAX_WIDTH, DrawingCanvas::MAX_HEIGHT);
    largest->setDensity(2);
    EXPECT_EQ(largest->density(), 1);
}

// The bound that applies to a long, narrow canvas is the longer side's: its
// bitmap stays within the largest side a bitmap may have, whichever way it lies.
TEST(CanvasDensity, IsCappedByTheLongerSideOfANarrowCanvas) {
    struct Case {
        uint32_t width;
        uint32_t height;
        double cap;
    };
    for (const Case& c : {Case{2000, 100, 4193.0 / 1024}, Case{100, 2000, 4193.0 / 1024},
                          Case{DrawingCanvas::MAX_WIDTH, 1, 2}, Case{1, DrawingCanvas::MAX_HEIGHT, 2}}) {
        StageWithCanvas s(c.width, c.height);
        EXPECT_EQ(s.drawingCanvas->maxDensity(), c.cap) << c.width << " x " << c.height;
        EXPECT_NO_THROW(s.drawingCanvas->setDensity(1e9)) << c.width << " x " << c.height;
        EXPECT_EQ(s.drawingCanvas->density(), c.cap) << c.width << " x " << c.height;
        auto bitmap = shownBitmap(s);
        ASSERT_TRUE(bitmap && bitmap->bitmapData());
        EXPECT_LE(std::max(bitmap->bitmapData()->width(), bitmap->bitmapData()->height()),
                  BitmapData::MAX_SIDE);
    }
}

TEST(CanvasDensity, KeepsItsCallsInCanvasPixels) {
    StageWithCanvas s;
    DrawingCanvas& c = *s.drawingCanvas;
    c.setDensity(2);
    c.drawToCanvas(rectangles(BLUE, {{100, 50, 100, 100}}));

    EXPECT_EQ(c.getColorAtPoint(Point(150, 100)), BLUE);
    EXPECT_EQ(c.getColorAtPoint(Point(100, 50)), BLUE) << "the rectangle's first canvas pixel";
    EXPECT_EQ(c.getColorAtPoint(Point(99.6, 100)), CLEAR) << "a point left of it";
    EXPECT_EQ(c.getColorAtPoint(Point(310, 100)), 0u) << "outside the canvas";
    EXPECT_EQ(c.getColorAtPoint(Point(150, 100), true), BLUE);
    EXPECT_EQ(c.getColorAtPoint(Point(20, 20), true), 0xFFFFFFFF) << "over opaque white";

    c.fill(Point(20, 20), RED, false, false);
    EXPECT_EQ(c.getColorAtPoint(Point(309.9, 319.9)), RED) << "the last raster pixel";
    EXPECT_EQ(c.getColorAtPoint(Point(150, 100)), BLUE);
    c.fill(Point(150, 100), 0x00FF00, true, false);
    EXPECT_EQ(c.getColorAtPoint(Point(150, 100)), 0xFF00FF00u) << "a fill found on the composed canvas";

    auto picture = c.drawing();
    ASSERT_EQ(picture->width(), 310);
    ASSERT_EQ(picture->height(), 320);
    EXPECT_EQ(picture->getPixel32(99, 100), RED);
    EXPECT_EQ(picture->getPixel32(100, 100), 0xFF00FF00u);
    EXPECT_EQ(picture->getPixel32(199, 149), 0xFF00FF00u);
    EXPECT_EQ(picture->getPixel32(200, 149), RED);

    // A resize keeps the pixels where they were.
    c.setCanvasWidth(400);
    EXPECT_EQ(c.getColorAtPoint(Point(150, 100)), 0xFF00FF00u);
    EXPECT_EQ(c.getColorAtPoint(Point(350, 100)), CLEAR) << "the new strip";
    EXPECT_EQ(shownBitmap(s)->bitmapData()->width(), 800);
    c.setCanvasWidth(120);
    EXPECT_EQ(c.getColorAtPoint(Point(110, 100)), 0xFF00FF00u);
    EXPECT_EQ(c.drawing()->width(), 120);
}

// A point just inside the canvas's right or bottom border can land on the raster
// pixel one past the bitmap where the side times the density rounds to a whole
// number (15 x 1.6 is 24); a fill there starts from the last column or row.
TEST(CanvasDensity, AFillAtTheRightOrBottomBorderStartsFromTheLastRasterPixel) {
    struct Case {
        uint32_t side;
        double density;
    };
    for (const Case& c : {Case{310, 1}, Case{320, 2.25}, Case{15, 1.6}, Case{25, 1.12}}) {
        const double side = c.side;
        const double border = std::nextafter(side, 0.0);
        for (const Point& start :
             {Point(border, side / 2), Point(side * 3 / 4, border), Point(border, border)}) {
            for (bool soft : {false, true}) {
                auto canvas = DrawingCanvas::create(c.side, c.side);
                canvas->setDensity(c.density);
                ASSERT_EQ(canvas->density(), c.density);
                canvas->drawToCanvas(rectangles(BLUE, {{0, 0, side / 2, side}}));
                canvas->fill(start, RED, false, soft, 8);
                SCOPED_TRACE(testing::Message()
                             << std::setprecision(17) << c.side << " at " << c.density
                             << (soft ? ", soft, from " : ", from ") << start.x << ", " << start.y);
                EXPECT_EQ(canvas->getColorAtPoint(start), RED);
                EXPECT_EQ(canvas->getColorAtPoint(Point(side * 3 / 4, side / 2)), RED);
                EXPECT_EQ(canvas->getColorAtPoint(Point(side / 4, side / 2)), BLUE);
            }
        }
    }
}

TEST(CanvasDensity, AChangeResamplesThePictureOnceAndTheHistoryWithIt) {
    StageWithCanvas s(310, 320, 10);
    DrawingCanvas& c = *s.drawingCanvas;
    c.drawToCanvas(rectangles(BLUE, {{10, 20, 50, 50}}));
    c.drawToCanvas(rectangles(RED, {{100, 100, 40, 40}}));
    auto before = c.drawing(true);

    // Next to an edge of the shapes: a pixel whose neighbours are not all alike.
    auto nearEdge = [&](int32_t x, int32_t y) {
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx)
                if (before->getPixel32(std::clamp(x + dx, 0, 309), std::clamp(y + dy, 0, 319)) !=
                    before->getPixel32(x, y))
                    return true;
        return false;
    };
    // Each change re-samples what the last one left, so the softening adds up,
    // but only along the edges (a filter reaching further may leave a few levels).
    for (double density : {2.0, 3.0, 2.25, 1.0}) {
        c.setDensity(density);
        auto after = c.drawing(true);
        ASSERT_EQ(after->width(), 310);
        int32_t changedInside = 0;
        for (int32_t y = 0; y < 320; ++y)
            for (int32_t x = 0; x < 310; ++x)
                if (channelDistance(before->getPixel32(x, y), after->getPixel32(x, y)) > 10 &&
                    !nearEdge(x, y))
                    ++changedInside;
        EXPECT_EQ(changedInside, 0) << density;
        EXPECT_EQ(after->getPixel32(30, 40), BLUE) << density;
        EXPECT_EQ(after->getPixel32(120, 120), RED) << density;
        EXPECT_EQ(after->getPixel32(200, 200), CLEAR) << density;
    }

    c.setDensity(2);
    c.prevHistory();
    EXPECT_EQ(c.getColorAtPoint(Point(120, 120)), CLEAR) << "the red square undone";
    EXPECT_EQ(c.getColorAtPoint(Point(30, 40)), BLUE);
    EXPECT_EQ(shownBitmap(s)->bitmapData()->width(), 620);
    c.nextHistory();
    EXPECT_EQ(c.getColorAtPoint(Point(120, 120)), RED);
}

// The picture's edge pixels are repeated outward when it is re-sampled, so a
// picture painted to the canvas's borders keeps its colour along all four of
// them, up and down in density.
TEST(CanvasDensity, AChangeKeepsAPictureToItsBordersUnfaded) {
    StageWithCanvas s(310, 320, 10);
    DrawingCanvas& c = *s.drawingCanvas;
    c.drawToCanvas(rectangles(BLUE, {{0, 0, 310, 320}}));
    c.drawToCanvas(rectangles(RED, {{100, 100, 40, 40}}));
    // Every pixel along the four sides of the bitmap that shows the canvas.
    auto fadedAtBorders = [&] {
        auto bitmap = shownBitmap(s)->bitmapData();
        const int32_t right = bitmap->width() - 1;
        const int32_t bottom = bitmap->height() - 1;
        int32_t faded = 0;
        for (int32_t x = 0; x <= right; ++x)
            faded += (bitmap->getPixel32(x, 0) != BLUE) + (bitmap->getPixel32(x, bottom) != BLUE);
        for (int32_t y = 0; y <= bottom; ++y)
            faded += (bitmap->getPixel32(0, y) != BLUE) + (bitmap->getPixel32(right, y) != BLUE);
        return faded;
    };
    for (double density : {1.5, 2.0, 2.25, 1.0, 2.25}) {
        c.setDensity(density);
        EXPECT_EQ(fadedAtBorders(), 0) << "density " << density;
        for (const Point& p : {Point(0, 0), Point(309.9, 319.9)})
            EXPECT_EQ(c.getColorAtPoint(p), BLUE) << p.x << "," << p.y << " at density " << density;
    }
    // The history's snapshots are re-sampled alike.
    c.prevHistory();
    EXPECT_EQ(c.getColorAtPoint(Point(120, 120)), BLUE) << "the red square undone";
    EXPECT_EQ(fadedAtBorders(), 0) << "the snapshot undone to";
}

TEST(CanvasDensity, ASnapshotAveragesRasterPixelsInsteadOfPickingThem) {
    StageWithCanvas s;
    DrawingCanvas& c = *s.drawingCanvas;
    c.setDensity(2);
    // Black stripes half a canvas pixel wide: every other raster column.
    std::vector<platform::Rectangle> stripes;
    for (int32_t x = 0; x < 310; ++x)
        stripes.push_back({double(x), 0, 0.5, 320});
    c.drawToCanvas(rectangles(0xFF000000, stripes));
    auto picture = c.drawing();
    for (int32_t y = 10; y < 310; y += 37)
        for (int32_t x = 10; x < 300; x += 29) {
            const uint32_t level = picture->getPixel32(x, y) & 0xFF;
            EXPECT_NEAR(double(level), 127.5, 8) << x << "," << y;
        }
}

// A committed stroke looks as it did while drawn: the stage seen at the scale
// of a window, just before and just after the release.
TEST(CanvasDensity, ACommittedStrokeEqualsTheStrokeWhileDrawn) {
    for (double scale : {1.0, 2.0, 2.25, 3.0}) {
        StageWithCanvas s;
        s.drawingCanvas->setX(4);
        s.drawingCanvas->setY(5);
        s.host.setContentsScaleFactor(scale);
        s.drawingCanvas->setDensity(s.stage->contentsScaleFactor());
        s.drawingCanvas->setActiveTool(BrushTool::create(8, 0x000000, 1, 0, canvas::BrushType::DIAMOND));
        s.press(40, 60);
        for (int32_t k = 1; k <= 60; ++k) {
            const double t = k / 60.0;
            s.move(40 + 220 * t, 60 + 150 * t + 60 * std::sin(t * 9));
        }
        auto drawn = s.host.capture();
        s.release(260, 210 + 60 * std::sin(9.0));
        auto committed = s.host.capture();
        ASSERT_EQ(drawn->width(), int32_t(std::ceil(320 * scale)));

        int32_t inked = 0;
        int32_t changed = 0;
        int32_t moved = 0;
        for (int32_t y = 0; y < drawn->height(); ++y)
            for (int32_t x = 0; x < drawn->width(); ++x) {
                const uint32_t a = drawn->getPixel32(x, y);
                const uint32_t b = committed->getPixel32(x, y);
                if (a == 0xFFFFFFFF && b == 0xFFFFFFFF)
                    continue;
                ++inked;
                if (channelDistance(a, b) > 64)
                    ++changed;
                if (channelDistance(a, b) > 2)
                    ++moved;
            }
        EXPECT_GT(inked, 2000 * scale * scale) << scale;
        EXPECT_LE(changed * 100, inked) << "scale " << scale << ": " << changed << " of " << inked;
        // Stroke and bitmap share one raster grid on whole device pixels, also
        // where the canvas's origin falls between two (2.25): the same pixels.
        EXPECT_EQ(moved, 0) << "scale " << scale;
    }
}

TEST(CanvasDensity, AChangeDuringAStrokeCommitsTheWholeStroke) {
    StageWithCanvas s;
    s.drawingCanvas->setActiveTool(BrushTool::create(8, 0x000000, 1, 0, canvas::BrushType::DIAMOND));
    s.press(20, 20);
    s.move(100, 20);
    s.host.capture();
    s.drawingCanvas->setDensity(3);
    s.move(100, 100);
    s.host.capture();
    s.release(100, 100);
    for (const Point& p : {Point(60, 20), Point(100, 60), Point(100, 100)})
        EXPECT_EQ(s.drawingCanvas->getColorAtPoint(p), OPAQUE_BLACK) << p.x << "," << p.y;
    EXPECT_EQ(s.drawingCanvas->getColorAtPoint(Point(60, 60)), CLEAR);
}

TEST(CanvasDensity, ASoftFillLooksAsItDoesAtDensityOne) {
    std::shared_ptr<BitmapData> pictures[2];
    for (int k = 0; k < 2; ++k) {
        StageWithCanvas s;
        s.drawingCanvas->setDensity(k + 1);
        // A frame with a round hole, filled from inside with the soft edge.
        auto frame = platform::Shape::create();
        frame->graphics().beginFill(0x000000);
        frame->graphics().drawRect(50, 50, 200, 200);
        frame->graphics().drawCircle(150, 150, 70);
        frame->graphics().endFill();
        s.drawingCanvas->drawToCanvas(frame);
        s.drawingCanvas->fill(Point(150, 150), RED, false, true, 8);
        pictures[k] = s.drawingCanvas->drawing();
    }
    int32_t painted = 0;
    int32_t far = 0;
    for (int32_t y = 0; y < 320; ++y)
        for (int32_t x = 0; x < 310; ++x) {
            const uint32_t a = pictures[0]->getPixel32(x, y);
            if (a == RED)
                ++painted;
            if (channelDistance(a, pictures[1]->getPixel32(x, y)) > 64)
                ++far;
        }
    EXPECT_GT(painted, 10000);
    EXPECT_LE(far * 100, painted) << far << " of " << painted;
}

// Above density 1 the glow is as wide as it is tall, in canvas pixels: a soft
// fill around a black square tints its left and right sides as far in as its
// top and bottom, and at every density most of a canvas pixel deep.
TEST(CanvasDensity, ASoftFillsEdgeIsAsSoftAcrossAsDown) {
    for (double density : {1.5, 2.0, 3.0}) {
        StageWithCanvas s;
        DrawingCanvas& c = *s.drawingCanvas;
        c.setDensity(density);
        c.drawToCanvas(rectangles(OPAQUE_BLACK, {{50, 50, 200, 200}}));
        c.fill(Point(10, 10), RED, false, true, 1);
        for (double d : {0.25, 0.75, 1.25, 2.25}) {
            const uint32_t left = c.getColorAtPoint(Point(50 + d, 150));
            const uint32_t right = c.getColorAtPoint(Point(250 - d, 150));
            EXPECT_EQ(c.getColorAtPoint(Point(150, 50 + d)), left)
                << d << " in from the top, density " << density;
            EXPECT_EQ(c.getColorAtPoint(Point(150, 250 - d)), right)
                << d << " in from the bottom, density " << density;
            if (d < 1) {
                EXPECT_NE(left, OPAQUE_BLACK) << d << " in from the left, density " << density;
            }
        }
    }
}
