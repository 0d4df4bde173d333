// How the canvas drives its path tools from press to commit, checked on the
// committed pixels: what a click-drag stroke leaves, the blend mode of the commit,
// Shift on shapes, the history of an erase stroke, and the caps each tool draws.
#include "CanvasTestSupport.h"
#include "canvas/tools/BrushTool.h"
#include "canvas/tools/LineTool.h"
#include "canvas/tools/ShapeTool.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace canvas;
using namespace canvastest;

namespace {

constexpr uint32_t OPAQUE_RED = 0xFFFF0000;
constexpr int32_t NO_OUTLINE = -1;
constexpr int32_t NO_FILL = -1;

// A press at the first point, a move to each further point, a release at the last.
void drawStroke(StageWithCanvas& scene, const std::vector<std::pair<double, double>>& points) {
    scene.press(points.front().first, points.front().second);
    for (size_t i = 1; i < points.size(); ++i)
        scene.move(points[i].first, points[i].second);
    scene.release(points.back().first, points.back().second);
}

} // namespace

TEST(CanvasClickDrag, AShapeStrokeCommitsOnlyItsLastShape) {
    StageWithCanvas scene(120, 120);
    scene.drawingCanvas->setActiveTool(ShapeTool::create(1, NO_OUTLINE, 0xFF0000, 1, 1, "rectangle"));
    drawStroke(scene, {{10, 10}, {100, 100}, {60, 20}, {30, 30}});
    auto picture = scene.snapshot();
    EXPECT_EQ(picture->getPixel32(20, 20), OPAQUE_RED);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{90, 90}, {50, 15}, {35, 35}})
        EXPECT_EQ(picture->getPixel32(x, y), CLEAR) << x << ", " << y << ": no trail of earlier shapes";
}

TEST(CanvasCommit, LineAndShapeToolsInEraseModeErase) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ITool>()> tool;
    };
    const Case cases[] = {
        {"line", [] { return LineTool::create(10, 0xFF0000, 1, "solid", "erase"); }},
        {"shape", [] { return ShapeTool::create(1, NO_OUTLINE, 0xFF0000, 1, 1, "rectangle", "erase"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StageWithCanvas scene(100, 100);
        scene.drawingCanvas->drawToCanvas(platform::BitmapData::create(100, 100, true, OPAQUE_BLACK));
        scene.drawingCanvas->setActiveTool(c.tool());
        drawStroke(scene, {{20, 20}, {60, 40}});
        auto picture = scene.snapshot();
        EXPECT_EQ(picture->getPixel32(40, 30), CLEAR);
        EXPECT_EQ(picture->getPixel32(40, 70), OPAQUE_BLACK);
    }
}

TEST(CanvasShapeShift, ShiftTurnsARectangleIntoASquareOnItsLongerSide) {
    StageWithCanvas scene(100, 100);
    auto shape = ShapeTool::create(1, NO_OUTLINE, 0xFF0000, 1, 1, "rectangle");
    scene.drawingCanvas->setActiveTool(shape);
    scene.host.setModifiers({true, false, false});
    drawStroke(scene, {{10, 10}, {50, 30}});
    scene.host.setModifiers({false, false, false});
    EXPECT_EQ(shape->type(), "square");
    auto picture = scene.snapshot();
    EXPECT_EQ(picture->getPixel32(45, 45), OPAQUE_RED) << "a 40 x 40 square, not the 40 x 20 rectangle";
    EXPECT_EQ(picture->getPixel32(45, 55), CLEAR);
}

TEST(CanvasShapeShift, ACircleSetByItsOwnerStaysACircleWithoutShift) {
    StageWithCanvas scene(100, 100);
    auto shape = ShapeTool::create(1, NO_OUTLINE, 0xFF0000, 1, 1, "circle");
    scene.drawingCanvas->setActiveTool(shape);
    drawStroke(scene, {{10, 10}, {50, 30}, {50, 30}});
    EXPECT_EQ(shape->type(), "circle");
    // Centre (30, 20), radius half the diagonal (22.4); the oval would reach y 30 only.
    auto picture = scene.snapshot();
    EXPECT_EQ(picture->getPixel32(30, 38), OPAQUE_RED);
    EXPECT_EQ(picture->getPixel32(30, 44), CLEAR);
}

TEST(CanvasHistory, AnEraseStrokeWritesOneEntryHoweverManySegmentsItClears) {
    StageWithCanvas scene(100, 100, 10);
    auto& canvas = *scene.drawingCanvas;
    canvas.drawToCanvas(platform::BitmapData::create(100, 100, true, OPAQUE_BLACK));
    int announced = 0;
    canvas.addEventListener(DrawingCanvas::HISTORY_LENGTH_CHANGE,
                            platform::listener(&announced, [&](platform::Event&) { ++announced; }));
    const uint32_t before = canvas.historyLength();
    canvas.setActiveTool(BrushTool::create(8, 0x000000, 1, 0, "square", "erase"));
    drawStroke(scene, {{10, 10}, {20, 10}, {30, 10}, {40, 10}, {50, 10}});
    EXPECT_EQ(canvas.historyLength(), before + 1);
    EXPECT_EQ(announced, 1);
    canvas.prevHistory();
    EXPECT_EQ(canvas.drawing(true)->getPixel32(30, 10), OPAQUE_BLACK)
        << "one undo brings the whole stroke back";
}

// Caps, told apart on a stroke of width 10 ending at (40, 20): a round cap covers
// (43, 20) but not the pixel at (44, 24), which a square cap would cover fully.
TEST(CanvasCaps, TheSolidLineAndTheRoundBrushEndInRoundCaps) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<ITool>()> tool;
    };
    const Case cases[] = {
        {"solid line", [] { return LineTool::create(10, 0x000000, 1, "solid"); }},
        {"round brush", [] { return BrushTool::create(10, 0x000000, 1, 0, "round"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StageWithCanvas scene(100, 100);
        scene.drawingCanvas->setActiveTool(c.tool());
        drawStroke(scene, {{20, 20}, {40, 20}});
        auto picture = scene.snapshot();
        EXPECT_EQ(picture->getPixel32(43, 20), OPAQUE_BLACK) << "the cap reaches beyond the end";
        EXPECT_EQ(picture->getPixel32(44, 24), CLEAR) << "and is round";
    }
}

TEST(CanvasCaps, RectanglesHaveSharpCornersAndOvalsRoundEnds) {
    StageWithCanvas scene(140, 140);
    // An outline of width 8 around (20, 20)-(60, 50): its outer corners reach (16, 16) and (64, 16).
    scene.drawingCanvas->setActiveTool(ShapeTool::create(8, 0x000000, NO_FILL, 1, 1, "rectangle"));
    drawStroke(scene, {{20, 20}, {60, 50}});
    auto picture = scene.snapshot();
    EXPECT_EQ(picture->getPixel32(16, 16), OPAQUE_BLACK) << "the corner where the outline starts and ends";
    EXPECT_EQ(picture->getPixel32(63, 16), OPAQUE_BLACK) << "a corner inside the outline";

    // A ring of width 20 around a circle of radius 40 at (60, 60) starts and ends at
    // (100, 60); a square cap there would fill the pixel at (109, 50), outside the ring.
    scene.drawingCanvas->clearCanvas();
    scene.drawingCanvas->setActiveTool(ShapeTool::create(20, 0x000000, NO_FILL, 1, 1, "oval"));
    drawStroke(scene, {{20, 20}, {100, 100}});
    picture = scene.snapshot();
    EXPECT_EQ(picture->getPixel32(95, 60), OPAQUE_BLACK);
    EXPECT_LT(alphaOf(picture->getPixel32(109, 50)), 0x80u);
}
