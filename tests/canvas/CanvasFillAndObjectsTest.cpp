/*
 * Tests the drawing canvas's fills, colour sampling, the shift snapping of the line and shape
 * tools, and the text boxes that the text tool places. The boxes are followed through selection,
 * edit mode, dragging, deletion, clearing and freeing. Each scene from the support header drives
 * the active tool with press, move and release on a stage. CanvasEvents records which object
 * events a canvas passes on, in order. The object manager is a single instance that every canvas
 * shares, so tests check that it ends up empty or holds just the expected selection.
 */
#include "CanvasObjectTestSupport.h"
#include "canvas/CanvasObjectEvent.h"
#include "canvas/CanvasObjectManager.h"
#include "canvas/Text.h"
#include "canvas/tools/BrushTool.h"
#include "canvas/tools/FillBucketTool.h"
#include "canvas/tools/LineTool.h"
#include "canvas/tools/SelectionTool.h"
#include "canvas/tools/ShapeTool.h"
#include "canvas/tools/TextSettings.h"
#include "canvas/tools/TextTool.h"
#include "platform/events/Keyboard.h"
#include "platform/text/Font.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace canvas;
using platform::Point;
using namespace canvastest;

namespace {

// Keeps the type string of each select, deselect, delete, enter-edit and exit-edit event that a
// listened canvas dispatches, in arrival order, so that a test can compare the whole sequence with
// an expected vector.
struct CanvasEvents {
    std::vector<std::string> types;
    void listenTo(DrawingCanvas& canvas) {
        // The lambdas capture this, so a CanvasEvents must outlive any dispatch from the canvases
        // it listens to.
        for (const auto& type :
             {CanvasObjectEvent::SELECT, CanvasObjectEvent::DESELECT, CanvasObjectEvent::DELETE,
              CanvasObjectEvent::ENTER_EDIT, CanvasObjectEvent::EXIT_EDIT})
            canvas.addEventListener(type,
                                    platform::listener<CanvasObjectEvent>(
                                        this, [this](CanvasObjectEvent& e) { types.push_back(e.type()); }));
    }
};

} // namespace

TEST(CanvasFill, PlainFillPaintsTheConnectedAreaOpaqueUnlessGivenAnAlpha) {
    // Each pair is the colour given and the pixel expected: an 0xRRGGBB colour comes back opaque,
    // so 0x0000FF paints 0xFF0000FF. Both corners are checked because a fill from (3, 3) on an
    // empty 20 x 10 canvas should reach every pixel.
    const std::pair<uint32_t, uint32_t> cases[] = {{0x0000FF, 0xFF0000FF}, {0xFF0000, 0xFFFF0000}};
    for (const auto& [given, painted] : cases) {
        auto canvas = DrawingCanvas::create(20, 10);
        canvas->fill(Point(3, 3), given, false, false);
        auto picture = canvas->drawing(true);
        EXPECT_EQ(picture->getPixel32(0, 0), painted);
        EXPECT_EQ(picture->getPixel32(19, 9), painted);
    }
    auto halfway = DrawingCanvas::create(20, 10);
    // A colour with a nonzero alpha byte keeps it: 0x80FF0000 leaves alpha 0x80 rather than
    // becoming opaque.
    halfway->fill(Point(3, 3), 0x80FF0000, false, false);
    EXPECT_EQ(halfway->getColorAtPoint(Point(5, 5)) >> 24, 0x80u);
}

TEST(CanvasFill, StopsAtBordersAndIgnoresPointsOutsideTheCanvas) {
    auto canvas = DrawingCanvas::create(310, 320);
    auto wall = platform::BitmapData::create(310, 320, true, 0);
    wall->fillRect(platform::Rectangle(100, 0, 2, 320), 0xFF000000);
    canvas->drawToCanvas(wall);
    // x = 310 equals the width, so the point's pixel is outside and nothing is painted. 309.9
    // truncates to 309, which is inside.
    canvas->fill(Point(310, 0), 0x00FF00, false, false); // right edge lies outside
    EXPECT_EQ(canvas->getColorAtPoint(Point(309, 0)), CLEAR);
    canvas->fill(Point(309.9, 0), 0x00FF00, false, false);
    EXPECT_EQ(canvas->getColorAtPoint(Point(309, 0)), 0xFF00FF00u);
    // The fill started right of the wall at x 100..101, so the left side stays clear and the wall
    // keeps its black.
    EXPECT_EQ(canvas->getColorAtPoint(Point(50, 50)), CLEAR);
    EXPECT_EQ(canvas->getColorAtPoint(Point(101, 50)), 0xFF000000u);
}

TEST(CanvasFill, AdvancedFillCoversTheAreaWithASoftEdge) {
    auto canvas = DrawingCanvas::create(60, 20);
    auto wall = platform::BitmapData::create(60, 20, true, 0);
    wall->fillRect(platform::Rectangle(30, 0, 2, 20), 0xFF000000);
    canvas->drawToCanvas(wall);
    // With only a point and a colour, fill takes its defaults. The middle of the area is checked
    // for the hue and for an alpha above 0x80 rather than an exact value, because the edge is
    // soft.
    canvas->fill(Point(5, 5), 0xFF0000);
    const uint32_t middle = canvas->getColorAtPoint(Point(15, 10));
    EXPECT_EQ(middle & 0xFFFFFF, 0xFF0000u);
    EXPECT_GT(middle >> 24, 0x80u);
    EXPECT_EQ(canvas->getColorAtPoint(Point(45, 10)), CLEAR) << "the wall stops the fill";
}

TEST(CanvasFill, WholeCanvasFillUsesOverlayLinesAsBordersWithoutCopyingThem) {
    auto outline = platform::Sprite::create();
    outline->graphics().lineStyle(2, 0x000000);
    outline->graphics().drawRect(10, 10, 20, 20);
    // The outline is handed to create as an overlay, separate from the bitmap that getColorAtPoint
    // reads.
    auto canvas = DrawingCanvas::create(60, 60, 0, outline);
    // entire = true makes the fill search the composed picture, so the overlay's square bounds the
    // area. Inside (20, 20) is painted, outside (50, 50) is not, and the outline's own pixels are
    // not copied into the bitmap.
    canvas->fill(Point(20, 20), 0x0000FF, true, false);
    EXPECT_EQ(canvas->getColorAtPoint(Point(20, 20)), 0xFF0000FFu);
    EXPECT_EQ(canvas->getColorAtPoint(Point(50, 50)), CLEAR);
    EXPECT_EQ(canvas->getColorAtPoint(Point(10, 20)) >> 24, 0u) << "the outline stays in the overlay";
}

TEST(CanvasFill, AFillThatChangesNothingStillWritesASnapshot) {
    auto canvas = DrawingCanvas::create(10, 10, 5);
    canvas->fill(Point(1, 1), 0xFF0000, false, false);
    canvas->fill(Point(1, 1), 0xFF0000, false, false);
    // The count is the starting snapshot plus one per fill, 1 + 2 = 3, even though the second fill
    // repaints the same colour.
    EXPECT_EQ(canvas->historyLength(), 3u);
    // A start point outside the canvas paints nothing and adds no snapshot, so the count stays at
    // 3.
    canvas->fill(Point(-1, 1), 0xFF0000, false, false);
    EXPECT_EQ(canvas->historyLength(), 3u);
}

TEST(CanvasFill, APressWithTheBucketFillsAtThePointer) {
    StageWithCanvas scene(40, 40);
    scene.drawingCanvas->setActiveTool(FillBucketTool::create(0x00FF00, false, false));
    scene.press(10, 10);
    scene.release(10, 10);
    // The press at (10, 10) fills the whole empty 40 x 40 canvas, so the far corner (39, 39) turns
    // opaque green.
    EXPECT_EQ(scene.drawingCanvas->getColorAtPoint(Point(39, 39)), 0xFF00FF00u);
}

TEST(CanvasSampling, ReadsTheBitmapOrTheComposedCanvasOverWhite) {
    auto canvas = DrawingCanvas::create(310, 320);
    // Outside the canvas the sample is 0. Inside an empty canvas it is CLEAR, and with the second
    // argument true it is the composition over opaque white.
    EXPECT_EQ(canvas->getColorAtPoint(Point(-1, 5)), 0u);
    EXPECT_EQ(canvas->getColorAtPoint(Point(5, 5)), CLEAR);
    EXPECT_EQ(canvas->getColorAtPoint(Point(5, 5), true), 0xFFFFFFFFu);
}

TEST(CanvasLineShift, SnapsToTheNearestOfHorizontalVerticalAndDiagonal) {
    // Pointers and ends are canvas positions less 100, and the line starts at (10, 10). For (40,
    // 20) the offset (30, 10) is nearest horizontal, so the end is (40, 10). For (40, 35) the
    // offset (30, 25) is nearest diagonal and keeps the smaller size, so the end is (35, 35). For
    // (-20, -25) the offset (-30, -35) becomes (-30, -30), so the end is (-20, -20).
    const std::pair<Point, Point> cases[] = {
        {{40, 20}, {40, 10}},   {{20, 40}, {10, 40}},     {{40, 35}, {35, 35}},
        {{-20, 35}, {-15, 35}}, {{-20, -25}, {-20, -20}},
    };
    for (const auto& [pointer, end] : cases) {
        StageWithCanvas scene;
        scene.drawingCanvas->setZoom(2);
        scene.drawingCanvas->setCanvasPos(Point(-200, -200)); // canvas (100, 100) at the window's origin
        auto line = LineTool::create(1);
        scene.drawingCanvas->setActiveTool(line);
        // The first flag is the modifier the snapping reacts to. It is held from the press through
        // the move.
        scene.host.setModifiers({true, false, false});
        // Canvas (110, 110) is window (20, 20); a canvas offset d is 2d window pixels.
        scene.press(20, 20);
        // With zoom 2, a canvas position p relative to the start maps to window 20 + 2 * (p - 10),
        // so (40, 20) becomes window (80, 40).
        scene.move(20 + 2 * (pointer.x - 10), 20 + 2 * (pointer.y - 10));
        const auto& data = *line->drawingData();
        // The drawing data holds the start and end as four canvas coordinates. Entries 2 and 3 are
        // the snapped end, and taking 100 off them returns to the table's frame.
        ASSERT_EQ(data.size(), 4u);
        EXPECT_EQ(data[2] - 100, end.x) << pointer.x << "," << pointer.y;
        EXPECT_EQ(data[3] - 100, end.y) << pointer.x << "," << pointer.y;
        scene.release(0, 0);
        scene.host.setModifiers({false, false, false});
    }
}

TEST(CanvasShapeShift, TurnsOvalsIntoCirclesUntilAMoveWithoutShift) {
    StageWithCanvas scene;
    auto shape = ShapeTool::create(1, 0, 0xFFFFFF, 1, 1, "oval");
    scene.drawingCanvas->setActiveTool(shape);
    scene.host.setModifiers({true, false, false});
    scene.press(10, 10);
    scene.move(50, 30);
    scene.release(50, 30);
    // With the modifier held during the drag, the oval tool draws a circle. The next drag without
    // it sets the type back to oval.
    EXPECT_EQ(shape->type(), "circle");
    scene.host.setModifiers({false, false, false});
    scene.press(10, 10);
    scene.move(50, 30);
    scene.release(50, 30);
    EXPECT_EQ(shape->type(), "oval");
}

TEST(CanvasObjects, TextToolPlacesABoxThenAPressBesideItDeselectsAndDropsItWhenEmpty) {
    StageWithCanvas scene;
    CanvasEvents events;
    events.listenTo(*scene.drawingCanvas);
    scene.drawingCanvas->setActiveTool(TextTool::create(textSettings()));
    scene.press(100, 50);
    scene.release(100, 50);
    auto boxes = boxesOn(scene);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->x(), 100);
    // The box's left edge sits at the press x, and it is centred vertically on the press y.
    EXPECT_DOUBLE_EQ(boxes[0]->y() + boxes[0]->height() / 2, 50);
    EXPECT_TRUE(boxes[0]->selected());
    EXPECT_TRUE(boxes[0]->editing());
    EXPECT_EQ(CanvasObjectManager::getInstance()->selectedObjects().size(), 1u);

    // Clearing the record leaves only the events caused by the press beside the box.
    events.types.clear();
    scene.press(250, 250);
    scene.release(250, 250);
    EXPECT_TRUE(boxesOn(scene).empty());
    // The empty box is dropped when it leaves edit mode, so the only event heard is exitEdit, with
    // no deselect or delete.
    EXPECT_EQ(events.types, (std::vector<std::string>{"exitEdit"})) << "no deselect for an empty box";
    EXPECT_TRUE(CanvasObjectManager::getInstance()->objects().empty());
}

TEST(CanvasObjects, SelectionToolDragsABoxNotInEditModeAndDeleteRemovesIt) {
    StageWithCanvas scene;
    CanvasEvents events;
    events.listenTo(*scene.drawingCanvas);
    scene.drawingCanvas->setActiveTool(TextTool::create(textSettings()));
    scene.press(100, 50);
    scene.release(100, 50);
    // Typing gives the box content, so it survives losing edit mode in the steps below.
    scene.host.typeText("Hola");
    auto box = boxesOn(scene).at(0);

    scene.drawingCanvas->setActiveTool(SelectionTool::create());
    EXPECT_FALSE(box->editing()) << "the selection tool ends edit mode";
    const double startX = box->x();
    scene.press(105, 50);
    scene.move(125, 60);
    scene.release(125, 60);
    // The press at x 105 lands on the box. A drag of 20 pixels right moves the box by exactly 20.
    EXPECT_EQ(box->x(), startX + 20);
    EXPECT_TRUE(box->selected());

    events.types.clear();
    // Key 65 is not Delete, so the selected box stays.
    scene.host.keyUp(65);
    EXPECT_EQ(boxesOn(scene).size(), 1u);
    scene.host.keyUp(platform::Keyboard::DELETE);
    EXPECT_TRUE(boxesOn(scene).empty());
    // Deleting the selected box sends exactly one delete event through the canvas.
    EXPECT_EQ(events.types, (std::vector<std::string>{"delete"}));
}

TEST(CanvasObjects, ABrushDeselectsAndClearCanvasDeletesAllButEditingBoxes) {
    StageWithCanvas scene;
    scene.drawingCanvas->setActiveTool(TextTool::create(textSettings()));
    scene.press(100, 50);
    scene.release(100, 50);
    scene.host.typeText("Uno");
    auto first = boxesOn(scene).at(0);
    scene.drawingCanvas->setActiveTool(BrushTool::create());
    // Taking the brush deselects the box, but its text keeps it on the canvas.
    EXPECT_FALSE(first->selected());
    EXPECT_EQ(boxesOn(scene).size(), 1u) << "a box with text stays";

    scene.drawingCanvas->setActiveTool(TextTool::create(textSettings()));
    scene.press(100, 200);
    scene.release(100, 200);
    scene.host.typeText("Dos");
    ASSERT_EQ(boxesOn(scene).size(), 2u);
    // At this point the first box is neither selected nor editing, and the second box is still in
    // edit mode.
    scene.drawingCanvas->clearCanvas();
    auto left = boxesOn(scene);
    ASSERT_EQ(left.size(), 1u);
    // clearCanvas removes every box except the one still being edited, here the one holding "Dos".
    EXPECT_TRUE(left[0]->editing());
}

TEST(CanvasObjects, EditEventsAreCaughtAboveTheObjectAndPassedOnByTheCanvas) {
    StageWithCanvas scene;
    CanvasEvents events;
    events.listenTo(*scene.drawingCanvas);
    scene.drawingCanvas->setActiveTool(TextTool::create(textSettings()));
    scene.press(100, 50);
    scene.release(100, 50);
    auto box = boxesOn(scene).at(0);
    int heardOnTheBox = 0;
    box->addEventListener("exitEdit",
                          platform::listener(&heardOnTheBox, [&](platform::Event&) { ++heardOnTheBox; }));
    box->setEditing(false);
    // The box's own listener hears nothing, while the canvas still reports exitEdit. The event is
    // caught above the object and dispatched again by the canvas.
    EXPECT_EQ(heardOnTheBox, 0);
    EXPECT_EQ(events.types.back(), "exitEdit");
}

TEST(CanvasObjects, PanModeDeselectsEveryObject) {
    StageWithCanvas scene;
    scene.drawingCanvas->setActiveTool(TextTool::create(textSettings()));
    scene.press(100, 50);
    scene.release(100, 50);
    scene.host.typeText("x");
    auto box = boxesOn(scene).at(0);
    // setMouseDrag(true) turns pan mode on, which deselects every object.
    scene.drawingCanvas->setMouseDrag(true);
    EXPECT_FALSE(box->selected());
}

TEST(CanvasObjects, ADroppedCanvasFreesItselfAndItsObjects) {
    std::weak_ptr<DrawingCanvas> watchCanvas;
    std::weak_ptr<Text> watchBox;
    {
        StageWithCanvas scene;
        scene.drawingCanvas->setActiveTool(TextTool::create(textSettings()));
        scene.press(100, 50);
        scene.release(100, 50);
        scene.host.typeText("Hola");
        watchBox = boxesOn(scene).at(0);
        watchCanvas = scene.drawingCanvas;
        // Removing the canvas from the stage, then leaving the scope that destroys the scene,
        // should drop the last owners of the canvas and its box.
        scene.stage->removeChild(scene.drawingCanvas);
    }
    EXPECT_TRUE(watchCanvas.expired());
    EXPECT_TRUE(watchBox.expired());
    // The shared manager must no longer hold the freed box, or later tests would see it.
    EXPECT_TRUE(CanvasObjectManager::getInstance()->objects().empty());
}

TEST(CanvasObjects, ATextToolWithoutSettingsPlacesNothing) {
    StageWithCanvas scene;
    // With null settings, the text tool creates no box on a press.
    scene.drawingCanvas->setActiveTool(TextTool::create(nullptr));
    scene.press(100, 50);
    scene.release(100, 50);
    EXPECT_TRUE(boxesOn(scene).empty());
}

TEST(CanvasObjects, SelectingOnOneCanvasDeselectsTheOtherCanvasesObjects) {
    StageWithCanvas scene;
    auto second = DrawingCanvas::create(100, 100);
    // The second canvas sits 330 pixels lower, so stage point (50, 380) is its point (50, 50).
    second->setY(330);
    scene.stage->addChild(second);
    CanvasEvents heardBySecond;
    heardBySecond.listenTo(*second);

    scene.drawingCanvas->setActiveTool(TextTool::create(textSettings()));
    scene.press(100, 50);
    scene.release(100, 50);
    scene.host.typeText("Uno");
    auto first = boxesOn(scene).at(0);

    second->setActiveTool(TextTool::create(textSettings()));
    // The first press on the second canvas happens while the first canvas's box is selected. It
    // only clears that selection and places nothing.
    scene.press(50, 380);
    scene.release(50, 380);
    EXPECT_FALSE(first->selected()) << "a press beside a selection, on any canvas, only clears it";
    EXPECT_EQ(boxesOn(scene).size(), 1u) << "the first canvas keeps its box with text";
    // With nothing selected now, the same press places a box on the second canvas.
    scene.press(50, 380);
    scene.release(50, 380);
    auto selection = CanvasObjectManager::getInstance()->selectedObjects();
    ASSERT_EQ(selection.size(), 1u);
    // Three parents up from the new box is the second canvas, which shows the selection belongs to
    // it.
    EXPECT_EQ(selection[0]->parent()->parent()->parent(), second.get());
    // Every canvas hears every object's selection changes through the one manager.
    EXPECT_NE(std::find(heardBySecond.types.begin(), heardBySecond.types.end(), "deselect"),
              heardBySecond.types.end());
}
