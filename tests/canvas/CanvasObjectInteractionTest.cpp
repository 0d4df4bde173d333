/*
 * Tests how presses, drags and keys act on text boxes that already hold text. It covers the text
 * tool on an existing box, the selection tool on a box in edit mode and beside every box, Delete
 * on a disabled canvas, deselection when a picture is taken, and drags and pans that end at their
 * release. boxesWithText builds the boxes through the same press, release and typing path that a
 * user takes, then leaves the selection tool active. Most tests start from that state and change
 * the tool or the selection as they need.
 */
#include "CanvasObjectTestSupport.h"
#include "canvas/CanvasObjectManager.h"
#include "canvas/tools/SelectionTool.h"
#include "canvas/tools/TextTool.h"
#include "platform/events/Keyboard.h"
#include "platform/events/MouseEvent.h"
#include "platform/text/TextField.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace canvas;
using platform::MouseEvent;
using namespace canvastest;

namespace {

// Places a text box at each point with the text tool and types its text, then
// takes the selection tool, which ends edit mode: the last box stays selected.
std::vector<std::shared_ptr<Text>> boxesWithText(StageWithCanvas& scene,
                                                 std::initializer_list<std::pair<double, double>> points) {
    // One text tool places every box. Each point gets a press, a release and typed text, so no box
    // is dropped for being empty.
    scene.drawingCanvas->setActiveTool(TextTool::create(textSettings()));
    for (const auto& [x, y] : points) {
        // A press beside a selection only clears it.
        CanvasObjectManager::getInstance()->deselectAll();
        scene.press(x, y);
        scene.release(x, y);
        scene.host.typeText("Hola");
    }
    scene.drawingCanvas->setActiveTool(SelectionTool::create());
    return boxesOn(scene);
}

} // namespace

// Press (105, 50) lands inside the first box, placed at (100, 50), while the second box is
// selected.
TEST(CanvasObjectPress, TextToolOnAnExistingBoxEntersItsEditModeAndSelectsItAlone) {
    StageWithCanvas scene;
    auto boxes = boxesWithText(scene, {{100, 50}, {100, 200}});
    ASSERT_EQ(boxes.size(), 2u);
    scene.drawingCanvas->setActiveTool(TextTool::create(textSettings()));
    ASSERT_FALSE(boxes[0]->editing());
    ASSERT_TRUE(boxes[1]->selected());

    scene.press(105, 50);
    scene.release(105, 50);
    EXPECT_TRUE(boxes[0]->editing());
    EXPECT_TRUE(boxes[0]->selected());
    EXPECT_FALSE(boxes[1]->selected());
    // The text tool opened the existing box for editing and moved the selection to it alone.
    EXPECT_EQ(boxesOn(scene).size(), 2u) << "no new box on a press on a box";
}

TEST(CanvasObjectPress, SelectionToolSelectsButDoesNotDragABoxInEditMode) {
    StageWithCanvas scene;
    auto box = boxesWithText(scene, {{100, 50}}).at(0);
    CanvasObjectManager::getInstance()->deselectAll();
    // Edit mode is forced back on with nothing selected, to see how the selection tool treats an
    // editing box.
    box->setEditing(true);
    const double startX = box->x();
    const double startY = box->y();
    scene.press(105, 50);
    scene.move(125, 60);
    // A box in edit mode gets no drag target, so the move leaves it where it was.
    EXPECT_FALSE(scene.stage->dragTarget());
    scene.release(125, 60);
    EXPECT_EQ(box->x(), startX);
    EXPECT_EQ(box->y(), startY);
    EXPECT_TRUE(box->selected());
    EXPECT_TRUE(box->editing());
}

TEST(CanvasObjectPress, SelectionToolBesideEveryBoxDeselectsThemAll) {
    StageWithCanvas scene;
    auto boxes = boxesWithText(scene, {{100, 50}, {100, 200}});
    CanvasObjectManager::getInstance()->selectAll();
    ASSERT_TRUE(boxes[0]->selected() && boxes[1]->selected());
    // Point (250, 290) is off both boxes, at (100, 50) and (100, 200).
    scene.press(250, 290);
    scene.release(250, 290);
    EXPECT_FALSE(boxes[0]->selected());
    EXPECT_FALSE(boxes[1]->selected());
    EXPECT_TRUE(CanvasObjectManager::getInstance()->selectedObjects().empty());
    EXPECT_EQ(boxesOn(scene).size(), 2u);
}

TEST(CanvasObjectKeys, DeleteIsIgnoredWhileTheCanvasIsDisabled) {
    StageWithCanvas scene;
    auto box = boxesWithText(scene, {{100, 50}}).at(0);
    ASSERT_TRUE(box->selected());
    // While the canvas is disabled, Delete leaves the selected box. Enabled again, the same key
    // removes it.
    scene.drawingCanvas->setCanvasEnabled(false);
    scene.host.keyUp(platform::Keyboard::DELETE);
    EXPECT_EQ(boxesOn(scene).size(), 1u);
    scene.drawingCanvas->setCanvasEnabled(true);
    scene.host.keyUp(platform::Keyboard::DELETE);
    EXPECT_TRUE(boxesOn(scene).empty());
}

TEST(CanvasObjectSnapshot, DrawingDeselectsSoNoSelectionFrameShows) {
    StageWithCanvas scene;
    auto box = boxesWithText(scene, {{100, 50}}).at(0);
    ASSERT_TRUE(box->selected());
    ASSERT_FALSE(box->editing());
    // right and middle locate the pixels just outside the box's frame, where a selection glow
    // would show.
    const int right = static_cast<int>(box->x() + box->frame()->width());
    const int middle = static_cast<int>(box->y() + box->frame()->height() / 2);
    // drawing() deselects before it takes the picture, so the pixels next to the box stay white.
    auto picture = scene.drawingCanvas->drawing();
    EXPECT_FALSE(box->selected());
    EXPECT_EQ(picture->getPixel32(right + 1, middle), 0xFFFFFFFFu) << "no red glow beside the box";
    EXPECT_EQ(picture->getPixel32(static_cast<int>(box->x()) - 2, middle), 0xFFFFFFFFu);
}

// A drag holds the pointer from its press to its release. Taking its tool away,
// switching pan mode off or disabling the canvas meanwhile must not leave the
// dragged thing following the pointer, nor the release listener on the stage.
TEST(CanvasDragRelease, DragsAndPansEndAtTheirReleaseWhateverChangedMeanwhile) {
    struct Case {
        const char* name;
        bool pan;
        // interrupt runs between the drag's start and its release, changing the tool, pan mode or
        // enabled state.
        std::function<void(DrawingCanvas&)> interrupt;
    };
    const Case cases[] = {
        {"object drag, tool cleared", false, [](DrawingCanvas& c) { c.setActiveTool(nullptr); }},
        {"object drag, canvas disabled", false, [](DrawingCanvas& c) { c.setCanvasEnabled(false); }},
        {"pan, pan mode off and no tool", true,
         [](DrawingCanvas& c) {
             c.setMouseDrag(false);
             c.setActiveTool(nullptr);
         }},
        {"pan, canvas disabled", true, [](DrawingCanvas& c) { c.setCanvasEnabled(false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StageWithCanvas scene;
        std::shared_ptr<platform::Sprite> dragged;
        if (c.pan) {
            scene.drawingCanvas->setZoom(2);
            scene.drawingCanvas->setMouseDrag(true);
            // In pan mode at zoom 2 the drag moves the canvas's container; otherwise it moves a
            // box with text.
            dragged = scene.container();
        } else {
            dragged = boxesWithText(scene, {{100, 50}}).at(0);
        }
        // Records whether the stage already had a mouse-up listener, so the test can check that
        // the drag leaves none of its own behind.
        const bool listenedBefore = scene.stage->hasEventListener(MouseEvent::MOUSE_UP);
        scene.press(105, 50);
        scene.move(115, 55);
        // The press and a first move must have started a drag of the expected sprite before the
        // interruption.
        ASSERT_TRUE(scene.stage->dragTarget() == dragged);
        c.interrupt(*scene.drawingCanvas);
        scene.move(125, 60);
        scene.release(125, 60);
        EXPECT_FALSE(scene.stage->dragTarget());
        // After the release, the stage has no drag target and its mouse-up listeners are back to
        // the count before the drag.
        EXPECT_EQ(scene.stage->hasEventListener(MouseEvent::MOUSE_UP), listenedBefore);
        const double x = dragged->x();
        const double y = dragged->y();
        // A move after the release must leave the dragged sprite in place.
        scene.move(60, 90);
        EXPECT_EQ(dragged->x(), x) << "the release ended the drag";
        EXPECT_EQ(dragged->y(), y);
    }
}
