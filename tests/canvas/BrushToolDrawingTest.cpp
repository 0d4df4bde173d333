/*
 * Draws brush strokes into Sprite layers and renders them through the cairo-backed Target to
 * compare pixels, bounds and filters. A BrushTool takes a size, colour, alpha, blur and tip type.
 * apply with one point records a press tip, and apply with two points records a segment. The cases
 * cover adding the blur filter, restyling a whole stroke, appending versus full recording,
 * round-tip thickness, tips that paint nothing, and the generateBrush preview.
 */
#include "canvas/tools/BrushTool.h"
#include "platform/bitmap/BlurFilter.h"
#include "platform/display/Sprite.h"
#include "tests/canvas/CairoTarget.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

using canvas::BrushTool;
using platform::Point;

namespace {

// Target pixels are 32-bit ARGB, so the top byte is alpha.
uint32_t alphaOf(uint32_t argb) {
    return argb >> 24;
}

} // namespace

// A blur of 9 yields one BlurFilter with blurX and blurY of 4 and quality 2. Repeated applies do
// not add a second one.
TEST(BrushToolDrawing, BlurFilterIsAddedOnceToALayerWithoutFilters) {
    auto layer = platform::Sprite::create();
    auto brush = BrushTool::create(8, 0, 1, 4, "diamond");
    brush->apply(layer, {10, 10});
    brush->setBlur(9);
    brush->apply(layer, {10, 10}, Point{20, 10});
    auto filters = layer->filters();
    ASSERT_EQ(filters.size(), 1u);
    auto blur = std::dynamic_pointer_cast<platform::BlurFilter>(filters[0]);
    ASSERT_TRUE(blur);
    EXPECT_EQ(blur->blurX(), 4);
    EXPECT_EQ(blur->blurY(), 4);
    EXPECT_EQ(blur->quality(), 2);

    auto carrying = platform::Sprite::create();
    carrying->setFilters({platform::BlurFilter::create(1, 2, 1)});
    // A layer that already carries a filter keeps it: its blurY stays 2 instead of becoming the
    // brush's 4.
    brush->apply(carrying, {0, 0});
    ASSERT_EQ(carrying->filters().size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<platform::BlurFilter>(carrying->filters()[0])->blurY(), 2);

    auto sharp = platform::Sprite::create();
    BrushTool::create(8, 0, 1, 0, "diamond")->apply(sharp, {0, 0});
    EXPECT_TRUE(sharp->filters().empty());
}

// After setColor and setAlpha, the next apply repaints the earlier press tip in the new style too.
// So the tip and the segment pixel are equal, alpha is 128 and no red remains.
TEST(BrushToolDrawing, EveryRedrawRestylesTheWholeStroke) {
    auto layer = platform::Sprite::create();
    auto brush = BrushTool::create(8, 0xFF0000, 1, 0, "square");
    brush->apply(layer, {10, 10});
    brush->setColor(0x0000FF);
    brush->setAlpha(0.5);
    brush->apply(layer, {10, 10}, Point{30, 10});
    Target target(40, 20);
    layer->drawContent(target.cr());
    // Premultiplied half-alpha blue, at the press tip as on the segment.
    EXPECT_EQ(target.pixel(10, 10), target.pixel(25, 10));
    EXPECT_EQ(alphaOf(target.pixel(10, 10)), 128u);
    EXPECT_EQ(target.pixel(10, 10) & 0xFFFF00, 0u) << "no red left";
}

// A move appends its shape to the layer's drawing instead of recording the whole
// path again; the drawing must show what a full recording of the path shows,
// also across a restyle (which records it all again) and another drawing on the
// layer in between.
TEST(BrushToolDrawing, AppendingAShapeDrawsWhatRecordingTheWholePathDraws) {
    // The reference sprite replays the brush's full command and data lists in the final colour
    // 0x993300. The round type strokes a 7-wide line with round caps and joints, and the others
    // fill. The appended layer must match it in both bounds and pixels.
    for (const char* type : {"diamond", "round", "backward_line"}) {
        auto layer = platform::Sprite::create();
        auto brush = BrushTool::create(7, 0x336699, 1, 0, type);
        Point previous(20, 20);
        brush->apply(layer, previous);
        for (int move = 0; move < 60; ++move) {
            const Point next(20 + 15 * std::sin(move * 0.4), 20 + 12 * std::cos(move * 0.23));
            brush->apply(layer, previous, next);
            previous = next;
            // The restyle at move 30 makes the brush record everything again. Later moves go back
            // to appending.
            if (move == 30)
                brush->setColor(0x993300);
            if (move == 45)
                layer->graphics().lineTo(0, 0); // not the brush's: the next move records afresh
        }
        auto recorded = platform::Sprite::create();
        platform::Graphics& g = recorded->graphics();
        if (std::string(type) == "round")
            g.lineStyle(7, 0x993300, 1, false, platform::LineScaleMode::NORMAL, platform::CapsStyle::ROUND,
                        platform::JointStyle::ROUND, 3);
        else
            g.beginFill(0x993300, 1);
        g.drawPath(*brush->commands(), *brush->drawingData(), platform::GraphicsPathWinding::NON_ZERO);
        EXPECT_EQ(layer->graphics().bounds(true), g.bounds(true)) << type;
        Target appended(50, 50);
        Target whole(50, 50);
        layer->drawContent(appended.cr());
        recorded->drawContent(whole.cr());
        EXPECT_TRUE(appended.samePixels(whole)) << type;
    }
}

// A size-4 round tip is a capped line, so (20, 25), 5 pixels below the dot, stays empty. After
// setSize(16) the redraw thickens the whole stroke enough to cover it.
TEST(BrushToolDrawing, RoundTipIsACappedLineWhoseThicknessFollowsTheSize) {
    auto layer = platform::Sprite::create();
    auto brush = BrushTool::create(4, 0x000000, 1, 0, "round");
    brush->apply(layer, {20, 20});
    {
        Target target(40, 40);
        layer->drawContent(target.cr());
        EXPECT_EQ(alphaOf(target.pixel(20, 20)), 255u) << "the dot";
        EXPECT_EQ(alphaOf(target.pixel(20, 25)), 0u);
    }
    brush->setSize(16);
    brush->apply(layer, {20, 20}, Point{21, 21});
    Target target(40, 40);
    layer->drawContent(target.cr());
    EXPECT_EQ(alphaOf(target.pixel(20, 25)), 255u) << "the whole stroke thickens";
}

// At size 8 these tips are 2 * int(8 / 16) = 0 thick at a single point, so not one pixel is
// painted.
TEST(BrushToolDrawing, ZeroThicknessTipsPaintNothing) {
    for (const char* type : {"horizontal_line", "vertical_line"}) {
        auto layer = platform::Sprite::create();
        BrushTool::create(8, 0x000000, 1, 0, type)->apply(layer, {10, 10});
        Target target(20, 20);
        layer->drawContent(target.cr());
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(target.pixel(x, y), 0u) << type << " at " << x << ", " << y;
    }
}

// generateBrush centres the tip on the origin, so the square of 8 spans -4..4. After translating
// by 10, pixel (7, 7) is inside it and fully opaque, even though the brush's alpha is 0.3.
TEST(BrushToolDrawing, GenerateBrushShowsTheTipAtTheOrigin) {
    auto square = BrushTool::create(8, 0x00FF00, 0.3, 0, "square");
    auto preview = square->generateBrush();
    EXPECT_EQ(preview->graphics().bounds(false), platform::Rectangle(-4, -4, 8, 8));
    EXPECT_TRUE(preview->filters().empty());
    {
        Target target(20, 20);
        cairo_translate(target.cr(), 10, 10);
        preview->drawContent(target.cr());
        EXPECT_EQ(target.pixel(7, 7), 0xFF00FF00u) << "opaque whatever the brush's alpha";
    }

    auto round = BrushTool::create(8, 0x000000, 0.2, 3, "round");
    // The size and colour passed here replace the brush's own, giving a 6-wide red dot. The
    // brush's blur of 3 still adds one filter to the preview.
    auto dot = round->generateBrush(6, 0xFF0000);
    EXPECT_EQ(dot->graphics().bounds(false), platform::Rectangle(-3, -3, 6, 6));
    EXPECT_EQ(dot->filters().size(), 1u);
    Target target(20, 20);
    cairo_translate(target.cr(), 10, 10);
    dot->drawContent(target.cr());
    EXPECT_EQ(target.pixel(10, 10), 0xFFFF0000u);

    auto diamond = BrushTool::create(8, 0x000000, 1, 0, "diamond")->generateBrush();
    EXPECT_EQ(diamond->graphics().bounds(false), platform::Rectangle(-4, -4, 8, 8));
}
