#include "canvas/StrokeLayer.h"
#include "canvas/tools/BrushTool.h"
#include "platform/bitmap/BlurFilter.h"
#include "platform/display/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>

using canvas::BrushTool;
using canvas::StrokeLayer;
using platform::Point;

namespace {

// A small ARGB target to render a layer's content into, filled with background.
class Target {
  public:
    Target(int width, int height, uint32_t background = 0)
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
          m_cr(cairo_create(m_surface)) {
        cairo_set_source_rgba(m_cr, ((background >> 16) & 0xFF) / 255.0, ((background >> 8) & 0xFF) / 255.0,
                              (background & 0xFF) / 255.0, (background >> 24) / 255.0);
        cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(m_cr);
        cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
    }
    ~Target() {
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    cairo_t* cr() const { return m_cr; }
    // Premultiplied ARGB as stored.
    uint32_t pixel(int x, int y) const {
        cairo_surface_flush(m_surface);
        uint32_t value;
        std::memcpy(&value,
                    cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface) +
                        x * 4,
                    4);
        return value;
    }
    bool samePixels(const Target& other) const {
        cairo_surface_flush(m_surface);
        cairo_surface_flush(other.m_surface);
        const int height = cairo_image_surface_get_height(m_surface);
        const int rowBytes = cairo_image_surface_get_width(m_surface) * 4;
        for (int y = 0; y < height; ++y) {
            if (std::memcmp(cairo_image_surface_get_data(m_surface) +
                                y * cairo_image_surface_get_stride(m_surface),
                            cairo_image_surface_get_data(other.m_surface) +
                                y * cairo_image_surface_get_stride(other.m_surface),
                            rowBytes) != 0)
                return false;
        }
        return true;
    }
    // The largest difference of one channel between the two pictures, and where
    // the first pixel that differs by it lies.
    int largestDifference(const Target& other, int* atX = nullptr, int* atY = nullptr) const {
        cairo_surface_flush(m_surface);
        cairo_surface_flush(other.m_surface);
        int largest = 0;
        for (int y = 0; y < cairo_image_surface_get_height(m_surface); ++y) {
            for (int x = 0; x < cairo_image_surface_get_width(m_surface); ++x) {
                const uint32_t a = pixel(x, y);
                const uint32_t b = other.pixel(x, y);
                for (int shift = 0; shift < 32; shift += 8) {
                    const int d = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
                    if (d > largest) {
                        largest = d;
                        if (atX)
                            *atX = x;
                        if (atY)
                            *atY = y;
                    }
                }
            }
        }
        return largest;
    }

  private:
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

uint32_t alphaOf(uint32_t argb) {
    return argb >> 24;
}

} // namespace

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
    brush->apply(carrying, {0, 0});
    ASSERT_EQ(carrying->filters().size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<platform::BlurFilter>(carrying->filters()[0])->blurY(), 2);

    auto sharp = platform::Sprite::create();
    BrushTool::create(8, 0, 1, 0, "diamond")->apply(sharp, {0, 0});
    EXPECT_TRUE(sharp->filters().empty());
}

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
    for (const char* type : {"diamond", "round", "backward_line"}) {
        auto layer = platform::Sprite::create();
        auto brush = BrushTool::create(7, 0x336699, 1, 0, type);
        Point previous(20, 20);
        brush->apply(layer, previous);
        for (int move = 0; move < 60; ++move) {
            const Point next(20 + 15 * std::sin(move * 0.4), 20 + 12 * std::cos(move * 0.23));
            brush->apply(layer, previous, next);
            previous = next;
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

// The stroke layer re-rasterises only what a move appended; whatever the tip,
// style changes, transform or target, the pixels must equal a full repaint.
TEST(StrokeLayer, IncrementalRasterEqualsAFullRepaint) {
    struct Case {
        const char* type;
        double size;
        double alpha;
        double scale;
        uint32_t background;
    } cases[] = {
        {"diamond", 8, 1, 1, 0},
        {"diamond", 8, 0.6, 1, 0xFF336699},
        {"diamond", 8, 1, 1, 0x80FF0000},
        {"square", 5, 1, 1.5, 0x40000000},
        {"square", 5, 1, 1, 0xFFFFFFFF},
        {"round", 6, 1, 1, 0x80FF0000},
        {"round", 6, 0.8, 1.5, 0},
        {"forward_line", 16, 1, 2, 0},
        {"backward_line", 16, 1, 1.5, 0xFF000000},
        {"backward_line", 16, 0.5, 1.5, 0xFF000000},
        {"horizontal_line", 20, 1, 1, 0},
        {"vertical_line", 20, 1, 1.5, 0xFFFFFFFF},
    };
    bool clipped = false;
    for (const auto& c : cases) {
        clipped = !clipped; // every other case under a clip, the others under one now and then
        auto layer = StrokeLayer::create();
        auto brush = BrushTool::create(c.size, 0x204080, c.alpha, 0, c.type);
        std::mt19937 random(7);
        std::uniform_real_distribution<double> step(-12, 12);
        Point previous(60, 60);
        brush->apply(layer, previous);
        for (int move = 0; move < 120; ++move) {
            Point next(std::clamp(previous.x + step(random), -10.0, 130.0),
                       std::clamp(previous.y + step(random), -10.0, 130.0));
            brush->apply(layer, previous, next);
            previous = next;
            if (move == 60)
                brush->setColor(0xC02010); // restyles the whole stroke
            if (move == 90)
                layer->graphics().drawRect(0, 0, 50, 7); // a change the brush did not announce
            if (move % 3 == 2)
                continue; // several appends between two renders
            Target cached(120, 120, c.background);
            Target full(120, 120, c.background);
            for (cairo_t* cr : {cached.cr(), full.cr()}) {
                if (clipped || move % 4 == 1) {
                    // A clip such as the canvas's scroll rectangle.
                    cairo_rectangle(cr, 7, 9, 90, 80);
                    cairo_clip(cr);
                }
                cairo_scale(cr, c.scale, c.scale);
            }
            layer->drawContent(cached.cr());
            layer->platform::Sprite::drawContent(full.cr());
            ASSERT_TRUE(cached.samePixels(full)) << c.type << " after move " << move;
        }
        // A cleared layer draws nothing, and the next stroke starts afresh.
        layer->graphics().clear();
        brush->resetTool();
        brush->apply(layer, {30, 30});
        Target cached(120, 120, c.background);
        Target full(120, 120, c.background);
        layer->drawContent(cached.cr());
        layer->platform::Sprite::drawContent(full.cr());
        EXPECT_TRUE(cached.samePixels(full)) << c.type << " after a new stroke";
    }
}

// The stage and the commit see the stroke layer a whole number of pixels apart,
// through the canvas's window, or through just the area that changed (the
// layer's bounds); all of them must get a direct draw's pixels while they take
// turns with one kept raster.
TEST(StrokeLayer, TargetsAWholePixelApartGetExactPixels) {
    enum class Clip { Window, None, LayerBounds };
    struct View {
        int width, height;
        double x, y;
        Clip clip;
    } views[] = {{140, 150, 7, 11, Clip::Window},
                 {100, 100, 0, 0, Clip::None},
                 {140, 150, 7, 11, Clip::LayerBounds},
                 {140, 150, 7.5, 11, Clip::Window}};
    for (double reach : {90.0, 130.0}) { // within the window, and beyond it
        auto layer = StrokeLayer::create();
        auto brush = BrushTool::create(8, 0x204080, 1, 0, "diamond");
        std::mt19937 random(3);
        std::uniform_real_distribution<double> step(-10, 10);
        Point previous(50, 50);
        brush->apply(layer, previous);
        for (int move = 0; move < 120; ++move) {
            Point next(std::clamp(previous.x + step(random), 100 - reach, reach),
                       std::clamp(previous.y + step(random), 100 - reach, reach));
            brush->apply(layer, previous, next);
            previous = next;
            const View& view = views[move % 7 == 6 ? 3 : move % 3];
            Target cached(view.width, view.height, 0xFF808080);
            Target full(view.width, view.height, 0xFF808080);
            const platform::Rectangle bounds = layer->graphics().bounds(true);
            for (cairo_t* cr : {cached.cr(), full.cr()}) {
                if (view.clip == Clip::Window) {
                    cairo_rectangle(cr, std::floor(view.x), view.y, 100, 100);
                    cairo_clip(cr);
                } else if (view.clip == Clip::LayerBounds) {
                    const double left = std::floor(bounds.x + view.x);
                    const double top = std::floor(bounds.y + view.y);
                    cairo_rectangle(cr, left, top, std::ceil(bounds.x + bounds.width + view.x) - left,
                                    std::ceil(bounds.y + bounds.height + view.y) - top);
                    cairo_clip(cr);
                }
                cairo_translate(cr, view.x, view.y);
            }
            layer->drawContent(cached.cr());
            layer->platform::Sprite::drawContent(full.cr());
            ASSERT_TRUE(cached.samePixels(full)) << "reach " << reach << ", move " << move;
        }
    }
}

// Another brush taking over mid-stroke redraws the layer with its own path only:
// the kept raster must not keep the first brush's shapes.
TEST(StrokeLayer, AnotherBrushTakingOverRedrawsInFull) {
    auto layer = StrokeLayer::create();
    auto first = BrushTool::create(8, 0x204080, 1, 0, "diamond");
    auto second = BrushTool::create(8, 0x204080, 1, 0, "diamond");
    first->apply(layer, {20, 20});
    first->apply(layer, {20, 20}, Point{60, 30});
    {
        Target warm(100, 100);
        layer->drawContent(warm.cr());
    }
    second->apply(layer, {60, 30}, Point{70, 70});
    Target cached(100, 100);
    Target full(100, 100);
    layer->drawContent(cached.cr());
    layer->platform::Sprite::drawContent(full.cr());
    EXPECT_TRUE(cached.samePixels(full));
    EXPECT_EQ(cached.pixel(40, 25), 0u) << "the first brush's shapes are gone from the layer";

    // The same holds for a brush that starts a new path on the layer.
    first->resetTool();
    first->apply(layer, {80, 80});
    Target afterReset(100, 100);
    Target fullAfterReset(100, 100);
    layer->drawContent(afterReset.cr());
    layer->platform::Sprite::drawContent(fullAfterReset.cr());
    EXPECT_TRUE(afterReset.samePixels(fullAfterReset));
}

namespace {

// Draws the layer through its kept raster and directly, into targets filled with
// background, seen through scale and then a shift; true when every pixel agrees.
bool rasterMatchesDirectDraw(StrokeLayer& layer, int size, double scale = 1, double shiftX = 0,
                             double shiftY = 0, uint32_t background = 0xFFFFFFFF) {
    Target cached(size, size, background);
    Target full(size, size, background);
    for (cairo_t* cr : {cached.cr(), full.cr()}) {
        cairo_translate(cr, shiftX, shiftY);
        cairo_scale(cr, scale, scale);
    }
    layer.drawContent(cached.cr());
    layer.platform::Sprite::drawContent(full.cr());
    return cached.samePixels(full);
}

} // namespace

// A run of only level and upright edges is rasterised another way than a path
// with a slanted edge: after a straight run the first slanted move changes the
// pixels of the whole run, for every tip.
TEST(StrokeLayer, AStraightRunThenASlantedMoveGetsExactPixels) {
    for (const char* type : {"square", "vertical_line", "horizontal_line", "diamond", "forward_line"}) {
        for (double step : {1.5, 4.0}) {
            auto layer = StrokeLayer::create();
            auto brush = BrushTool::create(9, 0x204080, 1, 0, type);
            Point previous(30.3, 10.6);
            brush->apply(layer, previous);
            for (int move = 0; move < 40; ++move) {
                // Straight down, then across and down at once, then level.
                const Point next = move < 20   ? Point(previous.x, previous.y + step)
                                   : move < 30 ? Point(previous.x + step, previous.y + step * 0.7)
                                               : Point(previous.x - step, previous.y);
                brush->apply(layer, previous, next);
                previous = next;
                ASSERT_TRUE(rasterMatchesDirectDraw(*layer, 110))
                    << type << " step " << step << " move " << move;
            }
        }
    }
}

// A scribble that keeps crossing a small square: shapes whose pixels are all
// fully covered stop being drawn, and every pixel still equals a direct draw,
// for every tip (the backward line's first tip winds the other way).
TEST(StrokeLayer, AScribbleCrossingASmallSquareKeepsExactPixels) {
    struct View {
        const char* type;
        double scale, shiftX, shiftY;
    } views[] = {{"diamond", 1, 0, 0},        {"square", 1, 0, 0},
                 {"vertical_line", 1, 0, 0},  {"horizontal_line", 1, 0, 0},
                 {"forward_line", 1, 0, 0},   {"backward_line", 1, 0, 0},
                 {"round", 1, 0, 0},          {"diamond", 1.5, 0.3, 0.7},
                 {"square", 1.37, 0.55, 0.1}, {"forward_line", 0.8, 0.25, 0.5}};
    for (const View& view : views) {
        const char* type = view.type;
        auto layer = StrokeLayer::create();
        auto brush = BrushTool::create(10, 0x204080, 1, 0, type);
        auto at = [](int move) {
            const double t = move * 0.11;
            return Point(40 + 14 * std::sin(t * 1.7) * std::cos(t * 0.23),
                         40 + 14 * std::sin(t * 0.61 + 0.4));
        };
        Point previous = at(0);
        brush->apply(layer, previous);
        for (int move = 1; move <= 700; ++move) {
            brush->apply(layer, previous, at(move));
            previous = at(move);
            if (move % 7 == 0) { // several moves between two draws now and then
                ASSERT_TRUE(rasterMatchesDirectDraw(*layer, 120, view.scale, view.shiftX, view.shiftY))
                    << type << " at scale " << view.scale << ", move " << move;
            }
        }
    }
}

namespace {

// Draws the layer into cr at scale where it changed since drawn (all of it the
// first time, or when it cannot tell), in whole pixels and one more on each
// side, cleared to grey first, as the renderer draws a frame; clip, when given,
// adds the canvas window's clip. drawn becomes the layer's version.
void drawWhereChanged(StrokeLayer& layer, cairo_t* cr, double scale, std::optional<uint64_t>& drawn,
                      const std::function<void(cairo_t*)>& clip = nullptr) {
    const std::optional<platform::Rectangle> changed =
        drawn ? layer.contentChangedSince(*drawn) : std::nullopt;
    const platform::Rectangle area = changed ? *changed : layer.graphics().inkBounds();
    const double x0 = std::floor(area.x * scale) - 1;
    const double y0 = std::floor(area.y * scale) - 1;
    const double x1 = std::ceil((area.x + area.width) * scale) + 1;
    const double y1 = std::ceil((area.y + area.height) * scale) + 1;
    cairo_save(cr);
    if (clip)
        clip(cr);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0x80 / 255.0, 0x80 / 255.0, 0x80 / 255.0);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    layer.drawContent(cr);
    cairo_restore(cr);
    drawn = layer.contentVersion();
}

} // namespace

// The renderer draws a stroke in progress again only where the layer says it
// changed, in boxes that cut the stroke above and below; past the canvas's
// window they cut it at the sides too (a child scribbling off the canvas's left
// and right edges, or off all four). Points from a mouse lie on whole device
// pixels. What builds up so must equal a full repaint after every frame, for
// every tip.
TEST(StrokeLayer, RedrawnWhereItChangedItKeepsThePixelsOfAFullRepaint) {
    enum class Window { None, AllSides, LeftAndRight };
    struct Case {
        const char* tip;
        double scale;
        bool wholePixels;
        Window window;
        int movesAFrame;
        // How fast the scribble goes, and how often it swings across and down.
        double pace = 0.07, across = 1.3, down = 0.53;
    } cases[] = {{"diamond", 1, true, Window::None, 1},
                 {"diamond", 1, false, Window::None, 3},
                 {"diamond", 4, true, Window::None, 2},
                 {"horizontal_line", 1, true, Window::None, 1},
                 {"diamond", 1.5, true, Window::AllSides, 1},
                 {"diamond", 1, true, Window::AllSides, 4},
                 {"diamond", 1, true, Window::LeftAndRight, 1},
                 {"diamond", 1, false, Window::LeftAndRight, 2},
                 {"diamond", 4, true, Window::LeftAndRight, 1},
                 {"diamond", 1.5, false, Window::LeftAndRight, 1},
                 {"square", 1, true, Window::LeftAndRight, 1},
                 {"square", 1.5, false, Window::LeftAndRight, 2},
                 {"vertical_line", 1, true, Window::LeftAndRight, 1},
                 {"vertical_line", 1.5, false, Window::LeftAndRight, 1},
                 {"horizontal_line", 1, true, Window::LeftAndRight, 1},
                 {"horizontal_line", 1.5, false, Window::LeftAndRight, 3},
                 {"forward_line", 1, true, Window::LeftAndRight, 1},
                 {"forward_line", 1.5, false, Window::LeftAndRight, 1},
                 {"backward_line", 1, true, Window::LeftAndRight, 1},
                 {"backward_line", 1.5, false, Window::LeftAndRight, 2},
                 {"round", 1, true, Window::LeftAndRight, 1},
                 {"round", 1.5, false, Window::LeftAndRight, 1},
                 // Edges that meet in one place at a row's top, which cairo
                 // orders by what it drew above them.
                 {"diamond", 3, false, Window::None, 1, 0.06, 0.9, 0.71},
                 {"backward_line", 3, true, Window::None, 1, 0.06, 0.9, 0.71},
                 {"backward_line", 4, true, Window::None, 1},
                 {"forward_line", 2, false, Window::None, 1},
                 {"square", 4, false, Window::None, 1, 0.05, 1.7, 0.37},
                 {"horizontal_line", 4, false, Window::None, 1, 0.05, 1.7, 0.37},
                 {"vertical_line", 2, false, Window::LeftAndRight, 1, 0.08, 2.1, 0.61}};
    for (const Case& c : cases) {
        const int size = int(std::ceil(100 * c.scale));
        // The canvas's window, in device pixels: the scribble runs past it.
        const double w0 = std::lround(12 * c.scale);
        const double w1 = std::lround(88 * c.scale);
        auto windowClip = [&](cairo_t* cr) {
            if (c.window == Window::AllSides)
                cairo_rectangle(cr, w0, w0, w1 - w0, w1 - w0);
            else if (c.window == Window::LeftAndRight)
                cairo_rectangle(cr, w0, 0, w1 - w0, size);
            if (c.window != Window::None)
                cairo_clip(cr);
        };
        auto at = [&](int move) {
            const double t = move * c.pace;
            Point p(50 + 44 * std::sin(t * c.across) * std::cos(t * 0.17),
                    50 + 44 * std::sin(t * c.down + 0.4));
            if (c.wholePixels)
                p = Point(std::round(p.x * c.scale) / c.scale, std::round(p.y * c.scale) / c.scale);
            return p;
        };
        auto layer = StrokeLayer::create();
        auto brush = BrushTool::create(8, 0x204080, 1, 0, c.tip);
        Target screen(size, size, 0xFF808080);
        std::optional<uint64_t> drawn;
        Point previous = at(0);
        brush->apply(layer, previous);
        for (int move = 1; move <= 360; ++move) {
            brush->apply(layer, previous, at(move));
            previous = at(move);
            if (move % c.movesAFrame != 0)
                continue;
            drawWhereChanged(*layer, screen.cr(), c.scale, drawn, windowClip);

            Target full(size, size, 0xFF808080);
            windowClip(full.cr());
            cairo_scale(full.cr(), c.scale, c.scale);
            layer->platform::Sprite::drawContent(full.cr());
            int x = 0;
            int y = 0;
            ASSERT_TRUE(screen.samePixels(full))
                << c.tip << " at scale " << c.scale << (c.wholePixels ? "" : ", fractional points")
                << (c.window == Window::AllSides       ? " in a window"
                    : c.window == Window::LeftAndRight ? " past the window's sides"
                                                       : "")
                << ", move " << move << ": " << screen.largestDifference(full, &x, &y) << " levels at " << x
                << "," << y;
        }
    }
}

// The canvas bitmap the stroke is committed into sees the layer at 1:1 while the
// window sees it at its own scale: the layer follows the stroke for the bitmap
// too, and what it composites there, at the commit or at any time before, equals
// a direct draw, stroke after stroke, for a scribble inside the bitmap, one
// running past its sides and one running past its top and bottom.
TEST(StrokeLayer, TheBitmapFollowedThroughTheStrokeGetsExactPixels) {
    for (double scale : {1.0, 2.0, 1.5}) {
        auto layer = StrokeLayer::create();
        layer->keepRasterFor(100, 100);
        auto brush = BrushTool::create(8, 0x204080, 1, 0, "diamond");
        const int size = int(std::ceil(100 * scale));
        for (int stroke = 0; stroke < 3; ++stroke) {
            const double across = stroke == 1 ? 60 : 40;
            const double down = stroke == 2 ? 60 : 40;
            auto at = [&](int move) {
                const double t = move * 0.07 + stroke;
                const Point p(50 + across * std::sin(t * 1.3) * std::cos(t * 0.17),
                              50 + down * std::sin(t * 0.53 + 0.4));
                return Point(std::round(p.x * scale) / scale, std::round(p.y * scale) / scale);
            };
            layer->graphics().clear();
            brush->resetTool();
            Target screen(size, size, 0xFF808080);
            std::optional<uint64_t> drawn;
            Point previous = at(0);
            brush->apply(layer, previous);
            for (int move = 1; move <= 240; ++move) {
                brush->apply(layer, previous, at(move));
                previous = at(move);
                drawWhereChanged(*layer, screen.cr(), scale, drawn);
                if (move % 80 != 0)
                    continue;
                Target bitmap(100, 100, 0xFFFFFFFF);
                Target direct(100, 100, 0xFFFFFFFF);
                layer->drawContent(bitmap.cr());
                layer->platform::Sprite::drawContent(direct.cr());
                ASSERT_TRUE(bitmap.samePixels(direct))
                    << "scale " << scale << ", stroke " << stroke << ", move " << move << ": "
                    << bitmap.largestDifference(direct) << " levels";
            }
            // And the window's picture, built up where the layer changed, still
            // equals a full repaint.
            Target full(size, size, 0xFF808080);
            cairo_scale(full.cr(), scale, scale);
            layer->platform::Sprite::drawContent(full.cr());
            ASSERT_TRUE(screen.samePixels(full)) << "scale " << scale << ", stroke " << stroke << ": "
                                                 << screen.largestDifference(full) << " levels in the window";
        }
    }
}
