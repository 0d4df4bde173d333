#include "CanvasTestSupport.h"

#include "canvas/StrokeCoverage.h"
#include "canvas/StrokeLayer.h"
#include "canvas/tools/BrushTool.h"

#include "tests/canvas/CairoTarget.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using canvas::BrushTool;
using canvas::StrokeCoverage;
using canvas::StrokeLayer;
using platform::Point;

namespace {

const char* const CONVEX_TIPS[] = {"square",        "diamond",         "forward_line",
                                   "backward_line", "horizontal_line", "vertical_line"};

std::vector<uint8_t> bytesOf(cairo_surface_t* image) {
    cairo_surface_flush(image);
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const int bytesPerPixel = cairo_image_surface_get_format(image) == CAIRO_FORMAT_A8 ? 1 : 4;
    const unsigned char* data = cairo_image_surface_get_data(image);
    std::vector<uint8_t> bytes;
    for (int y = 0; y < height; ++y)
        bytes.insert(bytes.end(), data + y * stride, data + y * stride + width * bytesPerPixel);
    return bytes;
}

// The brush's whole path filed at once on a fresh grid.
std::vector<uint8_t> wholePathFiled(const BrushTool& brush, uint32_t width, uint32_t height, double density) {
    StrokeCoverage coverage;
    EXPECT_TRUE(coverage.resize(width, height));
    const std::vector<int32_t>& commands = *brush.commands();
    const std::vector<double>& data = *brush.drawingData();
    std::vector<double> polygon;
    auto file = [&] {
        if (!polygon.empty())
            coverage.fill(polygon.data(), polygon.size() / 2);
        polygon.clear();
    };
    for (size_t i = 0; i < commands.size(); ++i) {
        if (commands[i] == 1)
            file();
        polygon.push_back(data[2 * i] * density);
        polygon.push_back(data[2 * i + 1] * density);
    }
    file();
    return bytesOf(coverage.image());
}

// The layer drawn whole at scale on a new size x size grey target: what the
// renderer's partial redraws must build up to.
std::vector<uint8_t> drawnWhole(const StrokeLayer& layer, int size, double scale) {
    Target full(size, size, 0xFF808080);
    cairo_scale(full.cr(), scale, scale);
    layer.drawContent(full.cr());
    return full.pixels();
}

// Draws the layer into cr at scale where it changed since drawn (all of it the
// first time, or when it cannot tell), in whole pixels and one more on each
// side, cleared to grey first, as the renderer draws a frame. drawn becomes the
// layer's version.
void drawWhereChanged(StrokeLayer& layer, cairo_t* cr, double scale, std::optional<uint64_t>& drawn) {
    const std::optional<platform::Rectangle> changed =
        drawn ? layer.contentChangedSince(*drawn) : std::nullopt;
    const platform::Rectangle area = changed ? *changed : platform::Rectangle(-1e4, -1e4, 2e4, 2e4);
    const double x0 = std::floor(area.x * scale) - 1;
    const double y0 = std::floor(area.y * scale) - 1;
    const double x1 = std::ceil((area.x + area.width) * scale) + 1;
    const double y1 = std::ceil((area.y + area.height) * scale) + 1;
    cairo_save(cr);
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0x80 / 255.0, 0x80 / 255.0, 0x80 / 255.0);
    cairo_paint(cr);
    cairo_scale(cr, scale, scale);
    layer.drawContent(cr);
    cairo_restore(cr);
    drawn = layer.contentVersion();
}

// A scribble around the middle of a 100 x 100 grid that runs past each of its
// four sides in turn.
Point scribbleAt(int move, bool wholePixels, double density) {
    const double t = move * 0.09;
    Point p(50 + 70 * std::sin(t * 1.3) * std::cos(t * 0.17), 50 + 70 * std::sin(t * 0.53 + 0.4));
    if (wholePixels)
        p = Point(std::round(p.x * density) / density, std::round(p.y * density) / density);
    return p;
}

} // namespace

// Filing each move's polygon as it comes gives the bytes of the whole path
// filed at once, for every convex tip, at every density, with points on whole
// raster pixels and between them, while the stroke runs off each side.
TEST(StrokeLayer, CoverageFiledMoveByMoveEqualsTheWholePathFiledAtOnce) {
    for (const char* tip : CONVEX_TIPS) {
        for (double density : {1.0, 1.5, 2.25, 4.0}) {
            for (bool wholePixels : {true, false}) {
                auto layer = StrokeLayer::create();
                layer->setRasterGrid(100, 100, density);
                auto brush = BrushTool::create(9, 0x204080, 1, 0, tip);
                Point previous = scribbleAt(0, wholePixels, density);
                brush->apply(layer, previous);
                for (int move = 1; move <= 90; ++move) {
                    const Point next = scribbleAt(move, wholePixels, density);
                    brush->apply(layer, previous, next);
                    previous = next;
                    if (move % 15 != 0 && move < 88)
                        continue;
                    ASSERT_EQ(bytesOf(layer->coverage().image()),
                              wholePathFiled(*brush, uint32_t(std::ceil(100 * density)),
                                             uint32_t(std::ceil(100 * density)), density))
                        << tip << " at density " << density << (wholePixels ? "" : ", fractional points")
                        << ", move " << move;
                }
            }
        }
    }
}

// Long scribbles of every convex tip, slow and fast, back and forth over the
// same pixels: the saturating counts give the pixels an unbounded non-zero fill
// gives (cairo's, within the stated bound, at edge pixels only).
TEST(StrokeLayer, LongScribblesOfEveryTipAreFilledAsNonZeroFillsThem) {
    constexpr int SIZE = 60;
    for (const char* tip : CONVEX_TIPS) {
        for (double pace : {0.02, 0.3}) {
            auto layer = StrokeLayer::create();
            layer->setRasterGrid(SIZE, SIZE, 1);
            auto brush = BrushTool::create(12, 0x204080, 1, 0, tip);
            auto at = [pace](int move) {
                const double t = move * pace;
                return Point(30 + 22 * std::sin(t * 1.3) * std::cos(t * 0.21),
                             30 + 22 * std::sin(t * 0.57 + 0.4));
            };
            brush->apply(layer, at(0));
            for (int move = 1; move <= 800; ++move)
                brush->apply(layer, at(move - 1), at(move));

            cairo_surface_t* reference = cairo_image_surface_create(CAIRO_FORMAT_A8, SIZE, SIZE);
            cairo_t* cr = cairo_create(reference);
            std::vector<bool> edge(SIZE * SIZE, false);
            const std::vector<int32_t>& commands = *brush->commands();
            const std::vector<double>& data = *brush->drawingData();
            size_t start = 0;
            for (size_t i = 0; i < commands.size(); ++i) {
                const double x = data[2 * i];
                const double y = data[2 * i + 1];
                if (commands[i] == 1) {
                    cairo_move_to(cr, x, y);
                    start = i;
                } else {
                    cairo_line_to(cr, x, y);
                }
                // The pixels this point's edge (or the closing one) passes through.
                const bool closes = i + 1 == commands.size() || commands[i + 1] == 1;
                for (size_t to : {i + 1, start}) {
                    if (to == start && !closes)
                        continue;
                    if (to == i + 1 && (closes || to >= commands.size()))
                        continue;
                    const double x1 = data[2 * to];
                    const double y1 = data[2 * to + 1];
                    const int steps = int(std::ceil(std::max(std::abs(x1 - x), std::abs(y1 - y)) * 4)) + 1;
                    for (int s = 0; s <= steps; ++s) {
                        const double px = x + (x1 - x) * s / steps;
                        const double py = y + (y1 - y) * s / steps;
                        for (int dy = -1; dy <= 1; ++dy)
                            for (int dx = -1; dx <= 1; ++dx) {
                                const int ex = int(std::floor(px)) + dx;
                                const int ey = int(std::floor(py)) + dy;
                                if (ex >= 0 && ey >= 0 && ex < SIZE && ey < SIZE)
                                    edge[size_t(ey * SIZE + ex)] = true;
                            }
                    }
                }
            }
            cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
            cairo_fill(cr);
            cairo_destroy(cr);
            const std::vector<uint8_t> theirs = bytesOf(reference);
            cairo_surface_destroy(reference);
            const std::vector<uint8_t> ours = bytesOf(layer->coverage().image());
            int worst = 0;
            int wrongInside = 0;
            for (size_t i = 0; i < ours.size(); ++i) {
                const int difference = std::abs(int(ours[i]) - int(theirs[i]));
                worst = std::max(worst, difference);
                wrongInside += difference != 0 && !edge[i];
            }
            EXPECT_LE(worst, 18) << tip << " at pace " << pace;
            EXPECT_EQ(wrongInside, 0) << tip << " at pace " << pace;
        }
    }
}

// The renderer draws a stroke in progress again only where the layer says it
// changed: what builds up so equals a full draw of the layer after every frame,
// at the window's scale over a grid at the canvas's density.
TEST(StrokeLayer, RedrawnWhereItChangedItKeepsThePixelsOfAFullDraw) {
    struct Case {
        const char* tip;
        double scale;
        double density;
        bool wholePixels;
    } cases[] = {{"diamond", 1, 1, true},        {"diamond", 1.5, 1, false},
                 {"square", 2.25, 2.25, false},  {"backward_line", 4, 4, true},
                 {"forward_line", 3, 1, false},  {"vertical_line", 1.5, 1.5, true},
                 {"horizontal_line", 2, 1, true}};
    for (const Case& c : cases) {
        const int size = int(std::ceil(100 * c.scale));
        auto layer = StrokeLayer::create();
        layer->setRasterGrid(100, 100, c.density);
        auto brush = BrushTool::create(8, 0x204080, 1, 0, c.tip);
        Target screen(size, size, 0xFF808080);
        std::optional<uint64_t> drawn;
        Point previous = scribbleAt(0, c.wholePixels, c.scale);
        brush->apply(layer, previous);
        for (int move = 1; move <= 150; ++move) {
            const Point next = scribbleAt(move, c.wholePixels, c.scale);
            brush->apply(layer, previous, next);
            previous = next;
            if (move % 2 != 0)
                continue;
            ASSERT_GT(layer->coverage().runCount(), 0u) << "drawn through its coverage";
            drawWhereChanged(*layer, screen.cr(), c.scale, drawn);
            ASSERT_EQ(screen.pixels(), drawnWhole(*layer, size, c.scale))
                << c.tip << " at scale " << c.scale << ", move " << move;
        }
    }
}

// Colour, alpha and the round tip's size are read at every redraw, so a
// change mid-stroke restyles the whole stroke: the renderer's partial redraws
// must repaint the earlier part too, to keep the pixels of a full draw.
TEST(StrokeLayer, ARestyledStrokeIsRedrawnWholeNotOnlyWhereItGrew) {
    struct Case {
        const char* tip;
        double scale;
        double density;
        const char* change;
        std::function<void(BrushTool&, int)> restyle;
    };
    auto recolour = [](BrushTool& brush, int step) { brush.setColor(step % 2 ? 0xD02020 : 0x2040D0); };
    auto fade = [](BrushTool& brush, int step) { brush.setAlpha(step % 2 ? 0.5 : 1); };
    auto resize = [](BrushTool& brush, int step) { brush.setSize(step % 2 ? 14 : 6); };
    const Case cases[] = {{"diamond", 1, 1, "colour", recolour},  {"square", 2.25, 2.25, "colour", recolour},
                          {"round", 2, 1, "colour", recolour},    {"diamond", 1.5, 1.5, "alpha", fade},
                          {"vertical_line", 1, 1, "alpha", fade}, {"round", 1, 1, "size", resize}};
    for (const Case& c : cases) {
        const int size = int(std::ceil(100 * c.scale));
        auto layer = StrokeLayer::create();
        layer->setRasterGrid(100, 100, c.density);
        auto brush = BrushTool::create(8, 0x2040D0, 1, 0, c.tip);
        Target screen(size, size, 0xFF808080);
        std::optional<uint64_t> drawn;
        Point previous = scribbleAt(0, false, c.scale);
        brush->apply(layer, previous);
        for (int move = 1; move <= 40; ++move) {
            if (move % 8 == 0)
                c.restyle(*brush, move / 8);
            const Point next = scribbleAt(move, false, c.scale);
            brush->apply(layer, previous, next);
            previous = next;
            drawWhereChanged(*layer, screen.cr(), c.scale, drawn);
            ASSERT_EQ(screen.pixels(), drawnWhole(*layer, size, c.scale))
                << c.tip << " with its " << c.change << " changed, at scale " << c.scale << ", move " << move;
        }
    }
}

// What the layer cannot vouch for is drawn from its Graphics, as a Sprite
// draws: round and translucent strokes, and a change nobody announced.
TEST(StrokeLayer, RoundTranslucentAndUnannouncedDrawingsAreDrawnPlainly) {
    struct Case {
        const char* tip;
        double alpha;
        bool unannounced;
    } cases[] = {{"round", 1, false}, {"diamond", 0.5, false}, {"square", 1, true}};
    for (const Case& c : cases) {
        auto layer = StrokeLayer::create();
        layer->setRasterGrid(60, 60, 1);
        auto brush = BrushTool::create(8, 0x204080, c.alpha, 0, c.tip);
        brush->apply(layer, {10, 10});
        brush->apply(layer, {10, 10}, Point(45.5, 30.25));
        if (c.unannounced)
            layer->graphics().drawRect(0, 0, 20, 7);
        Target drawn(60, 60, 0xFFFFFFFF);
        Target plain(60, 60, 0xFFFFFFFF);
        layer->drawContent(drawn.cr());
        layer->platform::Sprite::drawContent(plain.cr());
        EXPECT_EQ(drawn.pixels(), plain.pixels()) << c.tip;
    }
}

// A pointer flung far off the canvas mid-stroke: the move finishes, the band
// towards it is drawn, and the layer keeps no more state than the grid's rows
// call for, however far the pointer went.
TEST(StrokeLayer, AFarMoveMidStrokeCostsOnlyTheGridsRows) {
    struct Case {
        Point far;
        Point onBand;
        Point offBand;
    } cases[] = {{{-65000, 65000}, {100, 199}, {200, 100}}, {{1e6, 1e6}, {250, 250}, {250, 150}}};
    for (double density : {1.0, 4.0}) {
        for (const Case& c : cases) {
            auto layer = StrokeLayer::create();
            layer->setRasterGrid(310, 320, density);
            auto brush = BrushTool::create(16, 0x204080, 1, 0, "diamond");
            brush->apply(layer, {140, 140});
            brush->apply(layer, {140, 140}, Point(150, 150));
            brush->apply(layer, {150, 150}, c.far);
            brush->apply(layer, c.far, Point(c.far.x + 3, c.far.y));
            const uint32_t rasterRows = uint32_t(std::ceil(320 * density));
            EXPECT_LE(layer->coverage().runCount(), size_t(rasterRows) * StrokeCoverage::SUB_ROWS * 6);
            Target target(310, 320, 0);
            layer->drawContent(target.cr());
            const std::vector<uint8_t> pixels = target.pixels();
            auto alphaAt = [&](const Point& p) { return pixels[size_t(p.y * 310 + p.x) * 4 + 3]; };
            EXPECT_EQ(alphaAt(c.onBand), 255) << c.far.x << " at density " << density;
            EXPECT_EQ(alphaAt(c.offBand), 0) << c.far.x << " at density " << density;
            EXPECT_EQ(alphaAt({145, 145}), 255);
        }
    }
}

// The stroke the window showed while it was drawn is the stroke the release
// commits into the canvas bitmap, pixel for pixel, for every tip.
TEST(StrokeLayer, TheCommittedStrokeEqualsTheStrokeWhileDrawn) {
    for (const char* tip : CONVEX_TIPS) {
        canvastest::StageWithCanvas scene;
        scene.drawingCanvas->setActiveTool(BrushTool::create(11, 0xC02010, 1, 0, tip));
        scene.press(-20.5, 40.25);
        Point last;
        for (int move = 1; move <= 40; ++move) {
            last = Point(-20.5 + move * 9.3, 40.25 + 120 * std::sin(move * 0.3) + move * 2);
            scene.move(last.x, last.y);
        }
        const std::vector<uint8_t> whileDrawn = bytesOf(scene.drawingCanvas->drawing(true)->surface());
        scene.release(last.x, last.y);
        EXPECT_EQ(bytesOf(scene.snapshot()->surface()), whileDrawn) << tip;
    }
}

// The stroke's pixels are ours, not the rasteriser's of whichever cairo the
// machine has: the committed bitmap of one stroke, at density 1 and at a
// fractional density, hashes to the same value everywhere (these values were
// taken once and hold on every cairo the project builds with).
TEST(StrokeLayer, AStrokeCommitsToTheSamePixelsOnEveryCairo) {
    struct Case {
        double density;
        uint64_t hash;
    };
    for (const Case& c : {Case{1, 11911152846101445265ull}, Case{2.25, 5883371727124194140ull}}) {
        canvastest::StageWithCanvas scene(64, 48);
        scene.drawingCanvas->setDensity(c.density);
        scene.drawingCanvas->setActiveTool(BrushTool::create(8, 0x3366CC, 1, 0, "diamond"));
        scene.press(5.5, 7.25);
        for (int move = 1; move <= 12; ++move)
            scene.move(5.5 + move * 4.7, 7.25 + move * 2.9 + (move % 3) * 1.3);
        scene.release(0, 0);
        std::shared_ptr<platform::BitmapData> bitmap;
        auto box = scene.container();
        for (int32_t i = 0; i < box->numChildren(); ++i) {
            if (auto shown = std::dynamic_pointer_cast<platform::Bitmap>(box->getChildAt(i)))
                bitmap = shown->bitmapData();
        }
        ASSERT_TRUE(bitmap);
        // FNV-1a over every pixel, row by row.
        uint64_t hash = 14695981039346656037ull;
        int32_t inked = 0;
        for (int32_t y = 0; y < bitmap->height(); ++y) {
            for (int32_t x = 0; x < bitmap->width(); ++x) {
                const uint32_t pixel = bitmap->getPixel32(x, y);
                inked += pixel != 0;
                hash ^= pixel;
                hash *= 1099511628211ull;
            }
        }
        EXPECT_GT(inked, 100) << "density " << c.density;
        EXPECT_EQ(hash, c.hash) << "density " << c.density;
    }
}
