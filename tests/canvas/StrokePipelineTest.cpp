/*
 * Drives a canvas on a stage through press, move and release with the StageWithCanvas helpers,
 * then checks what reaches the canvas bitmap, the stroke layer, the active tool and the stage's
 * listeners. A press opens a stroke and, for tools that draw a path or drag, adds stage-level move
 * and up listeners. Moves feed the tool, and the release commits what the layer holds into the
 * canvas bitmap, resets the tool and empties the layer. Other tests cover erase mode, blur, a
 * disabled canvas, a tool swapped mid-stroke, and a canvas removed or dropped mid-stroke.
 */
#include "CanvasTestSupport.h"

#include "canvas/DrawingCanvas.h"
#include "canvas/tools/BrushTool.h"
#include "platform/bitmap/BlurFilter.h"
#include "platform/display/Sprite.h"
#include "platform/events/MouseEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using canvas::BrushTool;
using canvas::DrawingCanvas;
using platform::MouseEvent;
using platform::Point;
using namespace canvastest;

namespace {} // namespace

// A size 8 diamond tip lands centred on the press. The offset (98, 49) sums to 3 and is inked,
// while every offset checked below sums to 5 or more and stays clear.
TEST(StrokePipeline, PressAndReleaseWithoutMoveLeavesOneTip) {
    StageWithCanvas scene;
    scene.drawingCanvas->setActiveTool(BrushTool::create(8, 0x000000, 1, 0, "diamond"));
    scene.press(100, 50);
    scene.release(100, 50);
    auto picture = scene.snapshot();
    EXPECT_EQ(picture->getPixel32(100, 50), OPAQUE_BLACK);
    EXPECT_EQ(picture->getPixel32(98, 49), OPAQUE_BLACK);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{105, 50}, {94, 50}, {100, 55}, {100, 44}, {103, 53}})
        EXPECT_EQ(alphaOf(picture->getPixel32(x, y)), 0u) << x << ", " << y;
    EXPECT_TRUE(scene.strokeLayer()->graphics().isEmpty()) << "the stroke layer is emptied at the commit";
}

// The band runs from the press to each move; its second segment climbs one pixel per five, so the
// checked y is 50 + (x - 100) / 5, for example 55 at x = 125 and 59 at x = 149 by integer
// division.
TEST(StrokePipeline, DragPaintsTheBandBetweenThePoints) {
    StageWithCanvas scene;
    auto brush = BrushTool::create(8, 0xFF0000, 1, 0, "diamond");
    scene.drawingCanvas->setActiveTool(brush);
    scene.press(50, 50);
    scene.move(100, 50);
    scene.move(150, 60);
    // Before the release the band is on the stroke layer only.
    EXPECT_EQ(scene.drawingCanvas->drawing(true)->getPixel32(75, 50), 0xFFFF0000u);
    scene.release(150, 60);
    auto picture = scene.snapshot();
    for (int x : {50, 75, 100, 125, 149})
        EXPECT_EQ(picture->getPixel32(x, x < 100 ? 50 : 50 + (x - 100) / 5), 0xFFFF0000u) << x;
    // Six pixels below the first segment and ten left of the press both lie outside the band's
    // half-width of 4.
    EXPECT_EQ(alphaOf(picture->getPixel32(75, 56)), 0u);
    EXPECT_EQ(alphaOf(picture->getPixel32(40, 50)), 0u);
    EXPECT_TRUE(brush->commands()->empty()) << "the tool is reset after the commit";
}

// A continuous tool gets the press as a lone point (no second point), then each segment from the
// previous move. A click-drag tool gets every call from the anchor, starting with (anchor,
// anchor).
TEST(StrokePipeline, ContinuousToolIsFedSegmentBySegmentAndClickDragFromTheAnchor) {
    using Call = RecordingTool::Call;
    struct Case {
        const char* renderType;
        std::vector<Call> expected;
    } cases[] = {
        {"continuous", {{{10, 10}, std::nullopt}, {{10, 10}, Point{20, 15}}, {{20, 15}, Point{30, 40}}}},
        {"clickDrag", {{{10, 10}, Point{10, 10}}, {{10, 10}, Point{20, 15}}, {{10, 10}, Point{30, 40}}}},
    };
    for (const auto& c : cases) {
        StageWithCanvas scene;
        auto tool = RecordingTool::create(c.renderType);
        scene.drawingCanvas->setActiveTool(tool);
        scene.press(10, 10);
        scene.move(20, 15);
        scene.move(30, 40);
        EXPECT_EQ(tool->resets, 0) << c.renderType;
        scene.release(30, 40);
        EXPECT_EQ(tool->calls, c.expected) << c.renderType;
        // Exactly one reset, and only at the release, which is where the commit happens.
        EXPECT_EQ(tool->resets, 1) << c.renderType;
        // After the release moves feed nothing.
        scene.move(50, 50);
        // Still three calls: the listeners left with the release, so the later move reaches
        // nothing.
        EXPECT_EQ(tool->calls.size(), 3u) << c.renderType;
    }
}

// A single-click tool adds no stage listeners on press, while brush, click-drag and continuous
// tools add both listeners. Whichever tool is active, none are left after the release.
TEST(StrokePipeline, StageListenersLiveOnlyDuringAStroke) {
    struct Case {
        const char* name;
        std::shared_ptr<canvas::ITool> tool;
        bool listensDuringPress;
    } cases[] = {
        {"brush", BrushTool::create(), true},
        {"click-drag tool", RecordingTool::create("clickDrag"), true},
        {"continuous tool that draws no path", std::make_shared<PlainTool>("drawingLayer", "continuous"),
         true},
        {"single-click tool", std::make_shared<PlainTool>("drawingLayer", "singleClick"), false},
    };
    for (const auto& c : cases) {
        StageWithCanvas scene;
        scene.drawingCanvas->setActiveTool(c.tool);
        EXPECT_FALSE(scene.stage->hasEventListener(MouseEvent::MOUSE_MOVE)) << c.name;
        scene.press(10, 10);
        EXPECT_EQ(scene.stage->hasEventListener(MouseEvent::MOUSE_MOVE), c.listensDuringPress) << c.name;
        EXPECT_EQ(scene.stage->hasEventListener(MouseEvent::MOUSE_UP), c.listensDuringPress) << c.name;
        scene.move(20, 20);
        scene.release(20, 20);
        EXPECT_FALSE(scene.stage->hasEventListener(MouseEvent::MOUSE_MOVE)) << c.name;
        EXPECT_FALSE(scene.stage->hasEventListener(MouseEvent::MOUSE_UP)) << c.name;
    }
}

TEST(StrokePipeline, MovesOutsideTheCanvasStillFeedTheTool) {
    // The canvas sits at (10, 10), so stage (300, 60) becomes canvas (290, 50), and a size 8
    // square adds 4, which gives the 294 searched for below.
    StageWithCanvas scene(100, 100);
    scene.drawingCanvas->setX(10);
    scene.drawingCanvas->setY(10);
    auto brush = BrushTool::create(8, 0x000000, 1, 0, "square");
    scene.drawingCanvas->setActiveTool(brush);
    scene.press(60, 60);
    scene.move(300, 60); // canvas x 290, far outside
    const auto& data = *brush->drawingData();
    EXPECT_NE(std::find(data.begin(), data.end(), 290.0 + 4), data.end()) << "unclamped canvas pixels";
    scene.move(60, 90);
    scene.release(60, 90);
    auto picture = scene.snapshot();
    // The snapshot keeps the canvas size, so only the part of the band inside 100 x 100 survives,
    // such as (99, 50) on the first segment and (50, 79) near the end of the second.
    EXPECT_EQ(picture->width(), 100);
    EXPECT_EQ(picture->getPixel32(99, 50), OPAQUE_BLACK) << "the inside part of the band is kept";
    EXPECT_EQ(picture->getPixel32(50, 79), OPAQUE_BLACK);
}

// In erase mode each press and move clears the canvas at once. The brush keeps no path and the
// stroke layer stays empty, so the release has nothing left to commit.
TEST(StrokePipeline, EraseStrokeClearsUnderEachSegmentAtOnce) {
    StageWithCanvas scene(100, 100);
    auto black = platform::BitmapData::create(100, 100, true, OPAQUE_BLACK);
    scene.drawingCanvas->drawToCanvas(black);
    auto eraser = BrushTool::create(8, 0x000000, 1, 0, "square", "erase");
    scene.drawingCanvas->setActiveTool(eraser);
    scene.press(20, 20);
    EXPECT_EQ(alphaOf(scene.snapshot()->getPixel32(20, 20)), 0u);
    scene.move(60, 20);
    auto during = scene.snapshot();
    EXPECT_EQ(alphaOf(during->getPixel32(40, 20)), 0u) << "cleared before the release";
    EXPECT_TRUE(eraser->commands()->empty()) << "the path never grows in erase mode";
    EXPECT_TRUE(scene.strokeLayer()->graphics().isEmpty());
    scene.release(60, 20);
    auto after = scene.snapshot();
    EXPECT_EQ(alphaOf(after->getPixel32(40, 20)), 0u);
    EXPECT_EQ(alphaOf(after->getPixel32(59, 20)), 0u);
    EXPECT_EQ(after->getPixel32(40, 30), OPAQUE_BLACK);
    EXPECT_EQ(after->getPixel32(70, 20), OPAQUE_BLACK);
}

// While the stroke runs, the layer carries one BlurFilter with both radii equal to the brush's
// blur and quality 2; the filter is gone after the release. Five pixels off the band's centre is
// clear for a sharp brush but partly inked for a blurred one.
TEST(StrokePipeline, BlurredBrushCommitsBlurredAndLeavesNoFilter) {
    auto edgeAlpha = [](double blur) {
        StageWithCanvas scene(100, 100);
        scene.drawingCanvas->setActiveTool(BrushTool::create(8, 0x000000, 1, blur, "square"));
        scene.press(20, 50);
        scene.move(80, 50);
        auto layer = scene.strokeLayer();
        if (blur > 0) {
            auto filters = layer->filters();
            EXPECT_EQ(filters.size(), 1u);
            auto filter =
                filters.empty() ? nullptr : std::dynamic_pointer_cast<platform::BlurFilter>(filters[0]);
            EXPECT_TRUE(filter);
            if (filter) {
                EXPECT_EQ(filter->blurX(), blur);
                EXPECT_EQ(filter->blurY(), blur);
                EXPECT_EQ(filter->quality(), 2);
            }
        }
        scene.release(80, 50);
        EXPECT_TRUE(layer->filters().empty());
        auto picture = scene.snapshot();
        return std::make_pair(alphaOf(picture->getPixel32(50, 50)), alphaOf(picture->getPixel32(50, 55)));
    };
    auto sharp = edgeAlpha(0);
    EXPECT_EQ(sharp.first, 255u);
    EXPECT_EQ(sharp.second, 0u);
    auto blurred = edgeAlpha(8);
    EXPECT_GT(blurred.second, 0u) << "the blur spreads past the band's edge";
    EXPECT_LT(blurred.second, 255u);
}

// Under the non-zero rule, the tip and the first segment wind in opposite directions where they
// overlap and cancel to empty. Where only the segment covers, for example six pixels along, the
// pixel stays inked.
TEST(StrokePipeline, BackwardLineTipAndFirstSegmentCancelUnderNonZero) {
    StageWithCanvas scene;
    scene.drawingCanvas->setActiveTool(BrushTool::create(16, 0x000000, 1, 0, "backward_line"));
    scene.press(50, 50);
    scene.move(60, 50);
    scene.release(60, 50);
    auto picture = scene.snapshot();
    EXPECT_EQ(alphaOf(picture->getPixel32(50, 50)), 0u) << "covered by both shapes with opposite turning";
    EXPECT_EQ(picture->getPixel32(56, 50), OPAQUE_BLACK) << "covered by the segment alone";
}

// drawing() shows a committed tip and the open stroke together. clearCanvas removes only what was
// committed, and the stroke still commits at its release.
TEST(StrokePipeline, DrawingIncludesTheStrokeInProgressAndClearCanvasKeepsIt) {
    StageWithCanvas scene;
    scene.drawingCanvas->setActiveTool(BrushTool::create(8, 0x000000, 1, 0, "square"));
    scene.press(10, 10);
    scene.release(10, 10);
    scene.press(100, 100);
    scene.move(120, 100);
    EXPECT_EQ(scene.drawingCanvas->drawing()->getPixel32(110, 100), OPAQUE_BLACK);

    scene.drawingCanvas->clearCanvas();
    auto during = scene.drawingCanvas->drawing(true);
    EXPECT_EQ(alphaOf(during->getPixel32(10, 10)), 0u);
    EXPECT_EQ(during->getPixel32(110, 100), OPAQUE_BLACK) << "the stroke in progress survives";
    scene.release(120, 100);
    EXPECT_EQ(scene.snapshot()->getPixel32(110, 100), OPAQUE_BLACK);
}

// While disabled, a press opens no stroke, so its move and release feed nothing. A stroke opened
// before disabling keeps its listeners: its move still gives a second call after the press tip,
// but its release is ignored until the canvas is enabled again.
TEST(StrokePipeline, DisabledCanvasIgnoresPressesAndReleasesButMovesStillDraw) {
    StageWithCanvas scene;
    auto tool = RecordingTool::create("continuous");
    scene.drawingCanvas->setActiveTool(tool);
    scene.drawingCanvas->setCanvasEnabled(false);
    scene.press(10, 10);
    scene.move(20, 20);
    scene.release(20, 20);
    EXPECT_TRUE(tool->calls.empty());

    scene.drawingCanvas->setCanvasEnabled(true);
    scene.press(10, 10);
    scene.drawingCanvas->setCanvasEnabled(false);
    scene.move(20, 20);
    scene.release(20, 20);
    EXPECT_EQ(tool->calls.size(), 2u) << "the move of the open stroke still draws";
    EXPECT_EQ(tool->resets, 0) << "the release is ignored";
    EXPECT_TRUE(scene.stage->hasEventListener(MouseEvent::MOUSE_UP));

    scene.drawingCanvas->setCanvasEnabled(true);
    scene.move(30, 30);
    scene.release(30, 30);
    EXPECT_EQ(tool->calls.size(), 3u);
    EXPECT_EQ(tool->resets, 1) << "the first release after enabling commits";
    EXPECT_FALSE(scene.stage->hasEventListener(MouseEvent::MOUSE_UP));
}

// The brush has blur 4, so the layer carries a filter and the band's middle stays above 200 alpha
// rather than 255. Swapping to null or a non-path tool stops feeding, yet the release still
// commits, clears graphics and filters, and removes both listeners.
TEST(StrokePipeline, ToolReplacedMidStrokeByNullOrANonPathToolStillCommits) {
    std::vector<std::shared_ptr<canvas::ITool>> replacements = {
        nullptr, std::make_shared<PlainTool>("drawingLayer", "singleClick"),
        std::make_shared<PlainTool>("objectLayer", "continuous")};
    for (const auto& replacement : replacements) {
        StageWithCanvas scene;
        auto brush = BrushTool::create(8, 0x000000, 1, 4, "square");
        scene.drawingCanvas->setActiveTool(brush);
        scene.press(50, 50);
        scene.move(80, 50);
        scene.drawingCanvas->setActiveTool(replacement);
        scene.move(80, 90);
        scene.release(80, 90);
        auto picture = scene.snapshot();
        EXPECT_GT(alphaOf(picture->getPixel32(65, 50)), 200u) << "what the layer held is committed";
        EXPECT_EQ(alphaOf(picture->getPixel32(80, 70)), 0u) << "nothing was fed after the change";
        EXPECT_TRUE(scene.strokeLayer()->graphics().isEmpty());
        EXPECT_TRUE(scene.strokeLayer()->filters().empty());
        EXPECT_FALSE(scene.stage->hasEventListener(MouseEvent::MOUSE_MOVE)) << "the stroke ended";
        EXPECT_FALSE(scene.stage->hasEventListener(MouseEvent::MOUSE_UP));
    }
}

// Every other canvas is removed while its stage listeners are registered; each weak pointer
// expiring shows those listeners hold no strong reference to the canvas. pointerUp then runs with
// no canvas on the stage.
TEST(StrokePipeline, DroppedCanvasesAreFreedEvenMidStroke) {
    platform::HeadlessHost host;
    auto stage = host.stage();
    std::vector<std::weak_ptr<DrawingCanvas>> dropped;
    for (int i = 0; i < 200; ++i) {
        auto canvas = DrawingCanvas::create(310, 320);
        canvas->setActiveTool(BrushTool::create(8, 0x000000, 1, 0, "diamond"));
        stage->addChild(canvas);
        if (i % 2 == 0) {
            // Half of them are dropped in the middle of a stroke, with stage listeners registered.
            host.pointerDown(20, 20);
            host.pointerMove(30, 25);
        }
        stage->removeChild(canvas);
        dropped.push_back(canvas);
        canvas.reset();
        host.pointerUp(30, 25);
    }
    for (size_t i = 0; i < dropped.size(); ++i)
        EXPECT_TRUE(dropped[i].expired()) << "canvas " << i;
    EXPECT_EQ(stage->numChildren(), 0);
}

// The release still reaches the stroke after the canvas leaves the stage, so the tool is reset and
// both listeners go.
TEST(StrokePipeline, CanvasTakenOffTheStageMidStrokeStillEndsItsStroke) {
    StageWithCanvas scene;
    auto tool = RecordingTool::create("continuous");
    scene.drawingCanvas->setActiveTool(tool);
    scene.press(10, 10);
    scene.stage->removeChild(scene.drawingCanvas);
    scene.release(10, 10);
    EXPECT_EQ(tool->resets, 1);
    EXPECT_FALSE(scene.stage->hasEventListener(MouseEvent::MOUSE_MOVE));
    EXPECT_FALSE(scene.stage->hasEventListener(MouseEvent::MOUSE_UP));
}

TEST(StrokePipeline, MovesAskForAnImmediateUpdate) {
    StageWithCanvas scene;
    scene.press(10, 10);
    // Taking the request here clears anything left from the press, so the true read after the move
    // comes from the move alone.
    MouseEvent::takeUpdateAfterEventRequest();
    scene.move(20, 20);
    EXPECT_TRUE(MouseEvent::takeUpdateAfterEventRequest());
    scene.release(20, 20);
}
