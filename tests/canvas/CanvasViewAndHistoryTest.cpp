/*
 * Tests the canvas view and its undo history. Zoom keeps the canvas point at the view's centre in
 * place by scaling and moving the container, and panning moves it; both are clamped so the content
 * covers the 310 x 320 view, and zoom and drag events carry the visible rectangle in canvas
 * pixels. The history tests cover the bound on snapshots, dropping the oldest entry and the redo
 * tail, what undo restores after a resize, and which calls announce a length change.
 */
#include "CanvasTestSupport.h"
#include "canvas/CanvasEvent.h"
#include "canvas/tools/BrushTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using canvas::BrushTool;
using canvas::CanvasEvent;
using canvas::DrawingCanvas;
using platform::Point;
using platform::Rectangle;
using namespace canvastest;

namespace {

// Records event types in arrival order; rects holds the visible rectangle of zoom and drag events
// only, so its indices match types only while no history event comes between.
struct Recorder {
    std::vector<std::string> types;
    std::vector<Rectangle> rects;
    void listenTo(DrawingCanvas& canvas) {
        for (const auto& type : {CanvasEvent::ZOOM, CanvasEvent::DRAG})
            canvas.addEventListener(type, platform::listener<CanvasEvent>(this, [this](CanvasEvent& e) {
                                        types.push_back(e.type());
                                        rects.push_back(*e.viewableRect());
                                    }));
        canvas.addEventListener(
            DrawingCanvas::HISTORY_LENGTH_CHANGE,
            platform::listener(this, [this](platform::Event& e) { types.push_back(e.type()); }));
    }
};

// A press and release at one point with no move, which with a brush leaves one dab and writes one
// history entry.
void stroke(StageWithCanvas& scene, double x, double y) {
    scene.press(x, y);
    scene.release(x, y);
}

} // namespace

TEST(CanvasZoom, KeepsTheViewCentreAndAnnouncesTheVisibleRectangle) {
    StageWithCanvas scene;
    Recorder recorder;
    recorder.listenTo(*scene.drawingCanvas);
    auto box = scene.container();

    // At zoom 2 the content is 620 x 640; keeping canvas centre (155, 160) at the view centre puts
    // the container at 155 - 2 x 155 = -155 and 160 - 2 x 160 = -160.
    scene.drawingCanvas->setZoom(2);
    EXPECT_EQ(box->x(), -155);
    EXPECT_EQ(box->y(), -160);
    EXPECT_EQ(box->scaleX(), 2);
    ASSERT_EQ(recorder.types, (std::vector<std::string>{"zoom"}));
    // The visible rectangle is the container's offset and the view size divided by the zoom: 155 /
    // 2 = 77.5, 160 / 2 = 80, then 310 / 2 and 320 / 2.
    EXPECT_EQ(recorder.rects[0].x, 77.5);
    EXPECT_EQ(recorder.rects[0].y, 80);
    EXPECT_EQ(recorder.rects[0].width, 155);
    EXPECT_EQ(recorder.rects[0].height, 160);

    scene.drawingCanvas->setZoom(1);
    EXPECT_EQ(box->x(), 0);
    EXPECT_EQ(box->y(), 0);

    scene.drawingCanvas->setZoom(2);
    // The view centre (155, 160) then shows canvas point ((155 + 300) / 2, (160 + 10) / 2) =
    // (227.5, 85); at zoom 1 that gives 155 - 227.5 and 160 - 85, but the content is exactly the
    // view's size there, so only (0, 0) is allowed.
    box->setX(-300);
    box->setY(-10);
    scene.drawingCanvas->setZoom(1); // computes (-72.5, 75), clamped to (0, 0)
    EXPECT_EQ(box->x(), 0);
    EXPECT_EQ(box->y(), 0);
}

TEST(CanvasZoom, IgnoresValuesOutsideItsRange) {
    StageWithCanvas scene;
    Recorder recorder;
    recorder.listenTo(*scene.drawingCanvas);
    EXPECT_EQ(scene.drawingCanvas->maxZoom(), 17);
    // Values below the minimum 1, above the maximum 17, and NaN are all dropped without changing
    // the zoom or dispatching.
    for (double z : {0.5, 18.0, std::nan("")})
        scene.drawingCanvas->setZoom(z);
    EXPECT_EQ(scene.drawingCanvas->zoom(), 1);
    EXPECT_TRUE(recorder.types.empty());
}

TEST(CanvasZoom, ShrinkingTheMaximumLowersTheZoom) {
    StageWithCanvas scene;
    scene.drawingCanvas->setZoom(17);
    // A zoom above the new maximum falls to that maximum.
    scene.drawingCanvas->setCanvasWidth(1000); // maximum 5
    EXPECT_EQ(scene.drawingCanvas->zoom(), 5);
}

TEST(CanvasPosition, IsClampedSoTheContentCoversTheView) {
    StageWithCanvas scene;
    Recorder recorder;
    scene.drawingCanvas->setZoom(2);
    // The recorder goes on after setZoom, so only events from setCanvasPos could be recorded, and
    // there are none.
    recorder.listenTo(*scene.drawingCanvas);
    auto box = scene.container();
    // A positive offset would show space left of the content, so it is clamped to (0, 0); with 620
    // x 640 content the lowest offsets are 310 - 620 = -310 and 320 - 640 = -320.
    scene.drawingCanvas->setCanvasPos(Point(50, 50));
    EXPECT_EQ(box->x(), 0);
    EXPECT_EQ(box->y(), 0);
    scene.drawingCanvas->setCanvasPos(Point(-1000, -1000));
    EXPECT_EQ(box->x(), -310);
    EXPECT_EQ(box->y(), -320);
    EXPECT_TRUE(recorder.types.empty());
}

TEST(CanvasPan, DragsTheViewAnnouncingEachMoveButNotTheRelease) {
    StageWithCanvas scene;
    scene.drawingCanvas->setZoom(2);
    // Drags now pan the view instead of drawing.
    scene.drawingCanvas->setMouseDrag(true);
    Recorder recorder;
    recorder.listenTo(*scene.drawingCanvas);
    auto box = scene.container();
    scene.press(100, 100);
    scene.move(120, 110);
    scene.move(140, 130);
    scene.release(140, 130);
    // Zoom put the container at (-155, -160); the two moves add up to (40, 30).
    EXPECT_EQ(box->x(), -155 + 40);
    EXPECT_EQ(box->y(), -160 + 30);
    ASSERT_EQ(recorder.types, (std::vector<std::string>{"drag", "drag"}));
    // The second event reports the position after both moves: 115 / 2 = 57.5.
    EXPECT_EQ(recorder.rects[1].x, (155 - 40) / 2.0);
    // After the release, moves no longer pan.
    scene.move(200, 200);
    EXPECT_EQ(box->x(), -115) << "the release ends the pan";
    EXPECT_TRUE(scene.snapshot()->getPixel32(100, 100) == CLEAR) << "panning draws nothing";
}

TEST(CanvasPan, CannotMoveTheContentAtZoomOne) {
    StageWithCanvas scene;
    scene.drawingCanvas->setMouseDrag(true);
    scene.press(100, 100);
    scene.move(150, 150);
    scene.release(150, 150);
    // At zoom 1 the only allowed offset is (0, 0), so the drag leaves the container where it was.
    EXPECT_EQ(scene.container()->x(), 0);
    EXPECT_EQ(scene.container()->y(), 0);
}

TEST(CanvasZoom, StrokesLandInCanvasPixelsWhateverTheView) {
    StageWithCanvas scene;
    scene.drawingCanvas->setActiveTool(BrushTool::create(4, 0x000000, 1, 0, "diamond"));
    scene.drawingCanvas->setZoom(2); // view shows canvas (77.5, 80) at the window's origin
    // Window point (20, 40) maps to canvas (77.5 + 20 / 2, 80 + 40 / 2); the dab is checked at
    // pixel 87, and nothing lands at the window coordinates.
    stroke(scene, 20, 40);           // canvas pixel (87.5, 100)
    auto picture = scene.snapshot();
    EXPECT_EQ(picture->getPixel32(87, 100), OPAQUE_BLACK);
    EXPECT_EQ(picture->getPixel32(20, 40), CLEAR);
}

TEST(CanvasHistory, KeepsAtMostTheMaximumAndDropsTheRedoTailOnWrite) {
    platform::HeadlessHost host;
    auto canvas = DrawingCanvas::create(20, 20, 3);
    host.stage()->addChild(canvas);
    // A canvas with history on starts with one entry, its blank picture, at position 0.
    EXPECT_EQ(canvas->historyLength(), 1u);
    EXPECT_EQ(canvas->historyPosition(), 0u);
    canvas->setActiveTool(BrushTool::create(2, 0xFF0000, 1, 0, "diamond"));

    // Each call is one dab and one entry; the canvas is on the host's stage so pointer input
    // reaches it.
    auto pressAt = [&](double x) {
        host.pointerDown(x, 5);
        host.pointerUp(x, 5);
    };
    pressAt(2);
    pressAt(6);
    EXPECT_EQ(canvas->historyLength(), 3u);
    EXPECT_EQ(canvas->historyPosition(), 2u);
    // A fourth entry would exceed 3, so the oldest, the blank one, is dropped and the position
    // stays on the newest.
    pressAt(10);
    EXPECT_EQ(canvas->historyLength(), 3u); // the blank first snapshot is gone
    EXPECT_EQ(canvas->historyPosition(), 2u);

    canvas->prevHistory();
    canvas->prevHistory();
    canvas->prevHistory(); // already at the first: nothing
    EXPECT_EQ(canvas->historyPosition(), 0u);
    // Position 0 now holds the picture after the dab at x 2 but before the dab at x 6.
    auto shown = canvas->drawing(true);
    EXPECT_GT(alphaOf(shown->getPixel32(2, 5)), 0u);
    EXPECT_EQ(shown->getPixel32(6, 5), CLEAR);

    // Writing at position 0 drops the two entries after it, leaving the kept entry and the new
    // dab: length 2, position 1, nothing to redo.
    pressAt(14);
    EXPECT_EQ(canvas->historyLength(), 2u);
    EXPECT_EQ(canvas->historyPosition(), 1u);
    canvas->nextHistory();
    EXPECT_EQ(canvas->historyPosition(), 1u);
    EXPECT_GT(alphaOf(canvas->drawing(true)->getPixel32(14, 5)), 0u);
}

TEST(CanvasHistory, UndoAndRedoDispatchNothingAndClearingEmptiesIt) {
    auto canvas = DrawingCanvas::create(20, 20, 3);
    Recorder recorder;
    recorder.listenTo(*canvas);
    // With one entry there is nothing to undo or redo, and neither call dispatches.
    canvas->prevHistory();
    canvas->nextHistory();
    EXPECT_TRUE(recorder.types.empty());

    // Clearing announces one length change and leaves no entry; undo and redo then do nothing, and
    // the next write starts the history again at one entry.
    canvas->clearHistory();
    EXPECT_EQ(recorder.types, (std::vector<std::string>{"historyLengthChange"}));
    EXPECT_EQ(canvas->historyLength(), 0u);
    canvas->prevHistory();
    canvas->nextHistory();
    canvas->clearCanvas();
    EXPECT_EQ(canvas->historyLength(), 1u);
    EXPECT_EQ(canvas->historyPosition(), 0u);
}

TEST(CanvasHistory, OffItOnlyAnnouncesClearing) {
    auto canvas = DrawingCanvas::create(20, 20, 0);
    Recorder recorder;
    recorder.listenTo(*canvas);
    // With history off, clearCanvas writes and announces nothing, while clearHistory still
    // announces.
    canvas->clearCanvas();
    canvas->clearHistory();
    EXPECT_EQ(recorder.types, (std::vector<std::string>{"historyLengthChange"}));
    EXPECT_EQ(canvas->historyLength(), 0u);
}

TEST(CanvasHistory, WithMaximumOneEveryWriteReplacesTheOnlySnapshot) {
    auto small = DrawingCanvas::create(4, 4, 1);
    // Each write replaces the single entry.
    for (int i = 0; i < 5; ++i)
        small->clearCanvas();
    EXPECT_EQ(small->historyLength(), 1u);
}

TEST(CanvasHistory, RestoresAnOlderSizeAtTheTopLeft) {
    auto canvas = DrawingCanvas::create(310, 320, 5);
    auto red = platform::BitmapData::create(310, 320, true, 0xFFFF0000);
    canvas->drawToCanvas(red);
    for (uint32_t width : {400u, 200u}) {
        canvas->setCanvasWidth(width);
        // Undo then redo ends on the latest entry while the canvas keeps its new width; the red
        // 310 columns sit at the top left, reaching column 309 at width 400 and column 199 at
        // width 200, and columns 310 to 399 stay clear.
        canvas->prevHistory();
        canvas->nextHistory();
        auto shown = canvas->drawing(true);
        EXPECT_EQ(shown->width(), static_cast<int32_t>(width));
        EXPECT_EQ(shown->getPixel32(static_cast<int32_t>(std::min(width, 310u)) - 1, 10), 0xFFFF0000u);
        if (width > 310) {
            EXPECT_EQ(shown->getPixel32(310, 10), CLEAR);
        }
    }
}

TEST(CanvasHistory, DrawToCanvasWritesAnEntryForBitmapsAndDisplayObjects) {
    auto canvas = DrawingCanvas::create(20, 20, 5);
    Recorder recorder;
    recorder.listenTo(*canvas);
    // A bitmap and a display object each add an entry after the blank one, each announced once.
    canvas->drawToCanvas(platform::BitmapData::create(20, 20, true, 0xFFFF0000));
    auto square = platform::Sprite::create();
    square->graphics().beginFill(0x0000FF, 1);
    square->graphics().drawRect(0, 0, 5, 5);
    canvas->drawToCanvas(std::static_pointer_cast<platform::DisplayObject>(square));
    EXPECT_EQ(canvas->historyLength(), 3u);
    EXPECT_EQ(canvas->historyPosition(), 2u);
    EXPECT_EQ(recorder.types, (std::vector<std::string>{"historyLengthChange", "historyLengthChange"}));
    canvas->prevHistory();
    // Undo removes the blue 5 x 5 square drawn over the red, so (2, 2) is red again.
    EXPECT_EQ(canvas->drawing(true)->getPixel32(2, 2), 0xFFFF0000u);
}

TEST(CanvasHistory, UndoAfterGrowingClearsWhatLiesOutsideTheOlderSnapshot) {
    auto canvas = DrawingCanvas::create(310, 320, 5);
    canvas->drawToCanvas(platform::BitmapData::create(310, 320, true, 0xFFFF0000));
    canvas->setCanvasWidth(400);
    canvas->drawToCanvas(platform::BitmapData::create(400, 320, true, 0xFF0000FF));
    // Undo places the 310-wide red snapshot at the top left of the canvas, which stays 400 wide;
    // everything outside it is cleared, not kept blue.
    canvas->prevHistory();
    auto shown = canvas->drawing(true);
    EXPECT_EQ(shown->width(), 400);
    EXPECT_EQ(shown->getPixel32(309, 10), 0xFFFF0000u);
    EXPECT_EQ(shown->getPixel32(310, 10), CLEAR) << "the blue drawn after growing is gone";
    EXPECT_EQ(shown->getPixel32(399, 319), CLEAR);
}

TEST(CanvasHistory, ItsBoundIsTheGivenLengthLoweredToWhatMemoryHolds) {
    const uint64_t smallSnapshot = 310 * 320 * 4;
    const uint64_t largestSnapshot = 4095ull * 4095 * 4;
    struct Case {
        uint32_t width, height, length;
        uint64_t bound;
    };
    // The bound is the given length, lowered to how many snapshots of width x height x 4 bytes fit
    // in MAX_HISTORY_BYTES; 0x7FFFFFFF and 0xFFFFFFFF end at the same bound, and a 1 x 1 canvas is
    // counted at 4096 bytes a snapshot, not 4.
    const Case cases[] = {
        {310, 320, 0, 0},
        {310, 320, 3, 3},
        {310, 320, 0x7FFFFFFF, DrawingCanvas::MAX_HISTORY_BYTES / smallSnapshot},
        {310, 320, 0xFFFFFFFF, DrawingCanvas::MAX_HISTORY_BYTES / smallSnapshot},
        {1, 1, 0xFFFFFFFF, DrawingCanvas::MAX_HISTORY_BYTES / 4096},
        {4095, 4095, 100, DrawingCanvas::MAX_HISTORY_BYTES / largestSnapshot},
    };
    for (const auto& c : cases) {
        auto canvas = DrawingCanvas::create(c.width, c.height, c.length);
        EXPECT_EQ(canvas->maxHistoryLength(), c.bound) << c.width << " x " << c.height << ", " << c.length;
        // A non-zero length starts the history with its first entry.
        EXPECT_EQ(canvas->historyLength(), c.length == 0 ? 0u : 1u);
    }
}
