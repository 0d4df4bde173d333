// What the plain and the soft-edged fill paint, and colour sampling. The fill
// finds its area and paints it one run at a time; the reference here is the fill
// as the canvas first made it, step by step with the bitmap operations (a copy
// flood-filled, compared with the original, the difference recoloured or glowed
// and copied in through a mask), with one mend: the soft edge's mask is the glow
// at full alpha, so a colour's alpha is applied once, not squared. For opaque
// colours that is exactly what the first version painted.
#include "CanvasTestSupport.h"
#include "canvas/CanvasObjectManager.h"
#include "canvas/Text.h"
#include "canvas/tools/TextSettings.h"
#include "canvas/tools/TextTool.h"
#include "platform/bitmap/GradientGlowFilter.h"
#include "platform/core/NumberConversions.h"
#include "platform/geom/ColorTransform.h"
#include "platform/text/Font.h"
#include "platform/text/TextFormat.h"

#include <gtest/gtest.h>

#include <variant>

using namespace canvas;
using namespace canvastest;
using platform::BitmapData;
using platform::Point;

namespace {

std::shared_ptr<platform::GradientGlowFilter> edgeGlow(uint32_t color, double outerAlpha, int32_t strength) {
    return platform::GradientGlowFilter::create(
        0.0, 90.0, std::vector<uint32_t>{color, color}, std::vector<double>{0, outerAlpha},
        std::vector<double>{0, 255}, 2.0, 2.0, double(strength), platform::BitmapFilterQuality::HIGH,
        std::string(platform::BitmapFilterType::FULL), true);
}

// The bitmap after a fill of `searched` at point, made the first way.
std::shared_ptr<BitmapData> referenceFill(const BitmapData& bmp, const BitmapData& searched, Point point,
                                          uint32_t color, bool soft, int32_t strength) {
    auto result = bmp.clone();
    if (color < 0x1000000)
        color |= 0xFF000000;
    auto src = searched.clone();
    auto untouched = src->clone();
    src->floodFill(platform::toInt32(point.x), platform::toInt32(point.y), color);
    auto compared = src->compare(*untouched);
    auto* changed = std::get_if<std::shared_ptr<BitmapData>>(&compared);
    if (!changed)
        return result;
    auto diff = *changed;
    auto mask = diff->clone();
    if (!soft) {
        platform::ColorTransform ct(1, 1, 1, 0, 0, 0, 0, color >> 24);
        ct.setColor(color);
        diff->colorTransform(diff->rect(), ct);
    } else {
        mask->applyFilter(*diff, diff->rect(), Point(0, 0), *edgeGlow(color, 1, strength));
        diff->applyFilter(*diff, diff->rect(), Point(0, 0),
                          *edgeGlow(color, (color >> 24) / 255.0, strength));
    }
    result->copyPixels(*diff, diff->rect(), Point(0, 0), mask.get(), Point(0, 0), true);
    return result;
}

// A 40 x 30 drawing with antialiased edges: a ring, a half-transparent diagonal
// and a half-transparent block.
std::shared_ptr<platform::Sprite> sketch() {
    auto art = platform::Sprite::create();
    art->graphics().lineStyle(2, 0x000000);
    art->graphics().drawCircle(14, 14, 9);
    art->graphics().lineStyle(1.5, 0xCC2200, 0.5);
    art->graphics().moveTo(20, 0);
    art->graphics().lineTo(40, 27);
    art->graphics().lineStyle();
    art->graphics().beginFill(0x2244FF, 0.6);
    art->graphics().drawRect(28, 2, 9, 6);
    art->graphics().endFill();
    return art;
}

std::shared_ptr<platform::Sprite> boxOutline() {
    auto outline = platform::Sprite::create();
    outline->graphics().lineStyle(2, 0x008800);
    outline->graphics().drawRect(3, 18, 30, 10);
    return outline;
}

// The first pixel (x + y * width) where the canvas's bitmap and expected differ, or -1.
int64_t firstDifference(DrawingCanvas& canvas, const BitmapData& expected) {
    for (int32_t y = 0; y < expected.height(); ++y)
        for (int32_t x = 0; x < expected.width(); ++x)
            if (canvas.getColorAtPoint(Point(x, y)) != expected.getPixel32(x, y))
                return int64_t(y) * expected.width() + x;
    return -1;
}

} // namespace

TEST(CanvasFillPaints, WhatTheStepByStepFillPaints) {
    struct Case {
        Point point;
        uint32_t color;
        bool entire, soft;
        int32_t strength;
    };
    const Case cases[] = {
        {{14, 14}, 0xFF0000, false, false, 8},      {{14, 14}, 0xFF0000, false, true, 8},
        {{2, 28}, 0x00AA00, false, true, 8},        {{2, 28}, 0x00AA00, false, false, 8},
        {{14.9, 14.9}, 0xFF3366CC, false, true, 1}, {{30, 4}, 0xFFFFDD00, false, true, 3},
        {{35, 20}, 0x0000FF, false, true, 20},      {{10, 22}, 0xFF0000, true, false, 8},
        {{10, 22}, 0xFF0000, true, true, 8},        {{38, 1}, 0x808080, true, true, 2},
        {{0, 0}, 0x000000, false, true, 8}, // black over the ring's black: the edge glows onto the ring
    };
    for (const auto& c : cases) {
        auto canvas = DrawingCanvas::create(40, 30, 0, c.entire ? boxOutline() : nullptr);
        canvas->drawToCanvas(sketch());
        auto before = canvas->drawing(true);
        auto bitmapBefore = BitmapData::create(40, 30, true, 0);
        for (int32_t y = 0; y < 30; ++y)
            for (int32_t x = 0; x < 40; ++x)
                bitmapBefore->setPixel32(x, y, canvas->getColorAtPoint(Point(x, y)));
        auto expected = referenceFill(*bitmapBefore, c.entire ? *before : *bitmapBefore, c.point, c.color,
                                      c.soft, c.strength);
        canvas->fill(c.point, c.color, c.entire, c.soft, c.strength);
        EXPECT_EQ(firstDifference(*canvas, *expected), -1) << "case " << (&c - cases);
    }
}

TEST(CanvasFillPaints, TheSoftEdgeSpreadsOverTheBorderWhereThePlainFillStops) {
    // A black wall two pixels wide at x = 6 and 7; the fill covers x < 6.
    auto wall = BitmapData::create(14, 5, true, 0);
    wall->fillRect(platform::Rectangle(6, 0, 2, 5), 0xFF000000);
    auto plain = DrawingCanvas::create(14, 5), soft = DrawingCanvas::create(14, 5);
    plain->drawToCanvas(wall);
    soft->drawToCanvas(wall);
    plain->fill(Point(1, 2), 0xFF0000, false, false);
    soft->fill(Point(1, 2), 0xFF0000, false, true);
    // Row 2, x = 4 .. 10: the area, the wall, beyond it.
    const uint32_t plainRow[] = {0xFFFF0000, 0xFFFF0000, 0xFF000000, 0xFF000000, CLEAR, CLEAR, CLEAR};
    const uint32_t softRow[] = {0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFB70000, 0x04FF0000, CLEAR, CLEAR};
    for (int32_t i = 0; i < 7; ++i) {
        EXPECT_EQ(plain->getColorAtPoint(Point(4 + i, 2)), plainRow[i]) << "plain at x " << 4 + i;
        EXPECT_EQ(soft->getColorAtPoint(Point(4 + i, 2)), softRow[i]) << "soft at x " << 4 + i;
    }
    // A weaker glow leaves the edge softer.
    auto weak = DrawingCanvas::create(14, 5);
    weak->drawToCanvas(wall);
    weak->fill(Point(1, 2), 0xFF0000, false, true, 1);
    EXPECT_LT(weak->getColorAtPoint(Point(5, 2)) >> 24, 0xFFu) << "the area's own edge softens";
    const uint32_t onTheWall = weak->getColorAtPoint(Point(6, 2));
    EXPECT_GT(onTheWall & 0xFF0000, 0u);
    EXPECT_LT(onTheWall & 0xFF0000, 0xFF0000u);
}

TEST(CanvasFillPaints, TheColoursAlphaIsKeptByBothFills) {
    struct Case {
        uint32_t color;
        bool soft;
    };
    // On a transparent canvas, whatever the colour: the black ones differ from the
    // transparent pixels only in alpha.
    for (auto c : {Case{0x80FF0000, false}, Case{0x80FF0000, true}, Case{0x80000000, false},
                   Case{0x80000000, true}, Case{0x20FFFFFF, true}}) {
        auto canvas = DrawingCanvas::create(20, 10);
        canvas->fill(Point(3, 3), c.color, false, c.soft);
        EXPECT_EQ(canvas->getColorAtPoint(Point(10, 5)), c.color)
            << std::hex << c.color << " soft " << c.soft;
    }
}

TEST(CanvasFillPaints, AColourWithoutAlphaIsOpaqueUpToWhite) {
    // Colours given as 0xRRGGBB are opaque, white included; one with an alpha byte
    // keeps it, however small.
    struct Case {
        uint32_t color, painted;
    };
    const Case cases[] = {{0xFFFFFF, 0xFFFFFFFF},   {0xFFFFFE, 0xFFFFFFFE},   {0x000000, 0xFF000000},
                          {0xFFFFFFFF, 0xFFFFFFFF}, {0x01FFFFFF, 0x01FFFFFF}, {0x01000000, 0x01000000}};
    for (const auto& c : cases)
        for (bool soft : {false, true})
            for (uint32_t below : {CLEAR, 0xFF3366CCu}) {
                // A translucent colour over another blends: that is checked elsewhere.
                if (below != CLEAR && c.painted >> 24 != 0xFF)
                    continue;
                auto canvas = DrawingCanvas::create(20, 10);
                canvas->drawToCanvas(BitmapData::create(20, 10, true, below));
                canvas->fill(Point(3, 3), c.color, false, soft);
                EXPECT_EQ(canvas->getColorAtPoint(Point(10, 5)), c.painted)
                    << std::hex << c.color << " soft " << soft << " over " << below;
            }
}

TEST(CanvasFillPaints, ASoftFillWithoutStrengthPaintsAndRecordsNothing) {
    for (int32_t strength : {0, -3}) {
        auto canvas = DrawingCanvas::create(10, 10, 5);
        canvas->fill(Point(1, 1), 0xFF0000, false, true, strength);
        EXPECT_EQ(canvas->getColorAtPoint(Point(1, 1)), CLEAR);
        EXPECT_EQ(canvas->historyLength(), 1u) << "strength " << strength;
    }
    auto plain = DrawingCanvas::create(10, 10, 5);
    plain->fill(Point(1, 1), 0xFF0000, false, false, 0);
    EXPECT_EQ(plain->getColorAtPoint(Point(1, 1)), 0xFFFF0000u) << "the plain fill has no glow to weaken";
}

TEST(CanvasFillPaints, AWholeCanvasFillLooksThroughTheTextBoxes) {
    StageWithCanvas scene(120, 60);
    auto font = platform::Font::createFromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                               platform::FontType::EMBEDDED, "Canvas Fill Text");
    platform::Font::registerFont(font);
    scene.drawingCanvas->setActiveTool(TextTool::create(
        TextSettings::create(font, platform::TextFormat::create(std::nullopt, 20.0, 0x000000u))));
    scene.press(20, 30);
    scene.release(20, 30);
    scene.host.typeText("WWWW");
    for (bool soft : {false, true}) {
        scene.drawingCanvas->fill(Point(2, 2), soft ? 0x00FF00 : 0x0000FF, true, soft);
        const uint32_t expected = soft ? 0xFF00FF00 : 0xFF0000FF;
        for (int32_t y = 0; y < 60; ++y)
            for (int32_t x = 0; x < 120; ++x)
                ASSERT_EQ(scene.drawingCanvas->getColorAtPoint(Point(x, y)), expected) << x << "," << y;
    }
    auto picture = scene.drawingCanvas->drawing(true);
    EXPECT_NE(picture->getPixel32(2, 2), 0u);
    bool textShows = false;
    for (int32_t x = 20; x < 100 && !textShows; ++x)
        textShows = picture->getPixel32(x, 30) != 0xFF00FF00;
    EXPECT_TRUE(textShows) << "the box is still there, shown above the fill";
    scene.drawingCanvas->clearCanvas(); // the object manager is shared by every test
    EXPECT_TRUE(CanvasObjectManager::getInstance()->objects().empty());
}

TEST(CanvasSampling, TruncatesFractionalPointsTowardsZero) {
    auto canvas = DrawingCanvas::create(20, 10);
    auto dots = BitmapData::create(20, 10, true, 0);
    dots->setPixel32(5, 7, 0xFF112233);
    dots->setPixel32(6, 8, 0xFF445566);
    canvas->drawToCanvas(dots);
    for (bool entire : {false, true}) {
        EXPECT_EQ(canvas->getColorAtPoint(Point(5.9, 7.99), entire), 0xFF112233u);
        EXPECT_EQ(canvas->getColorAtPoint(Point(5.0, 7.0), entire), 0xFF112233u);
        EXPECT_EQ(canvas->getColorAtPoint(Point(6.5, 8.5), entire), 0xFF445566u);
        EXPECT_EQ(canvas->getColorAtPoint(Point(19.99, 9.99), entire), entire ? 0xFFFFFFFFu : CLEAR);
        EXPECT_EQ(canvas->getColorAtPoint(Point(-0.5, 3), entire), 0u) << "left of the canvas";
    }
    // A fill starts from the truncated pixel too: from (6, 8), not (7, 9).
    canvas->fill(Point(6.9, 8.9), 0x0000FF, false, false);
    EXPECT_EQ(canvas->getColorAtPoint(Point(6, 8)), 0xFF0000FFu);
    EXPECT_EQ(canvas->getColorAtPoint(Point(7, 9)), CLEAR);
}
