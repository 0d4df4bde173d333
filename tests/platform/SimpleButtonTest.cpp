/*
 * Checks that a SimpleButton draws the face for its current pointer state, is found by hit testing
 * only inside its hit state, and draws and hits nothing when it has no states. Each check drives
 * the button by dispatching mouse events straight to it, then renders the whole display tree into
 * a small bitmap with the Renderer and reads single pixels back.
 */
#include "platform/display/SimpleButton.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/events/MouseEvent.h"
#include "platform/render/Renderer.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Builds a filled size-by-size square at (x, y) in the shape's own coordinates; each state gets
// its own colour so one pixel tells which state is showing.
std::shared_ptr<Shape> square(uint32_t color, double x, double y, double size) {
    auto shape = Shape::create();
    shape->graphics().beginFill(color);
    shape->graphics().drawRect(x, y, size, size);
    return shape;
}

// Renders the tree from root onto a fresh 20x20 transparent bitmap and returns one pixel as ARGB,
// so any place left undrawn reads 0. The bitmap is marked dirty after Cairo has drawn into its
// surface and before the pixel is read.
uint32_t pixelAt(const DisplayObject& root, int32_t x, int32_t y) {
    auto bitmap = BitmapData::create(20, 20, true, 0);
    cairo_t* cr = cairo_create(bitmap->surface());
    Renderer renderer;
    renderer.render(cr, root, {});
    cairo_destroy(cr);
    bitmap->markDirty();
    return bitmap->getPixel32(x, y);
}

// Dispatches a non-bubbling mouse event of the given type directly on the button, with no pointer
// position involved.
void send(SimpleButton& button, const char* type) {
    button.dispatchEvent(MouseEvent::create(type, false));
}

} // namespace

TEST(SimpleButtonTest, ShowsTheStateThatFollowsThePointer) {
    auto root = Sprite::create();
    // Up is red, over green, down blue; the hit state is a square of colour 0 that must never
    // appear.
    auto button = SimpleButton::create(square(0xff0000, 0, 0, 10), square(0x00ff00, 0, 0, 10),
                                       square(0x0000ff, 0, 0, 10), square(0, 0, 0, 10));
    // Moving the button to (5, 5) puts its 10-pixel states over 5..15, so (7, 7) lies inside them
    // and (2, 2) outside.
    button->setX(5);
    button->setY(5);
    root->addChild(button);
    struct Step {
        const char* event;
        uint32_t shown;
    };
    // The null step checks the starting state; over, press, release and out then show up, over,
    // down, over and up again, each colour with full alpha 0xff.
    const Step steps[] = {
        {nullptr, 0xffff0000},
        {MouseEvent::ROLL_OVER, 0xff00ff00},
        {MouseEvent::MOUSE_DOWN, 0xff0000ff},
        {MouseEvent::MOUSE_UP, 0xff00ff00},
        {MouseEvent::ROLL_OUT, 0xffff0000},
    };
    for (const Step& step : steps) {
        if (step.event)
            send(*button, step.event);
        EXPECT_EQ(pixelAt(*root, 7, 7), step.shown) << (step.event ? step.event : "start");
        EXPECT_EQ(pixelAt(*root, 2, 2), 0u) << "the state is drawn at the button's place";
    }
}

TEST(SimpleButtonTest, ThePointerFindsItOnlyOverItsHitState) {
    auto root = Sprite::create();
    // The up face covers 0..10, the hit area only 0..4.
    auto button = SimpleButton::create(square(0xff0000, 0, 0, 10), nullptr, nullptr, square(0, 0, 0, 4));
    root->addChild(button);
    // (2, 2) is inside the 4-pixel hit square, while (8, 8) is on the red face but outside the hit
    // square.
    EXPECT_EQ(root->interactiveObjectUnderPoint(2, 2), button);
    EXPECT_NE(root->interactiveObjectUnderPoint(8, 8), button);
    EXPECT_EQ(pixelAt(*root, 8, 8), 0xffff0000) << "the hit state itself is never drawn over the face";
}

TEST(SimpleButtonTest, MissingStatesShowAndTakeNothing) {
    auto root = Sprite::create();
    // With no state objects the button has nothing to draw, hit or measure, and pointer events
    // sent to it must still not fail.
    auto button = SimpleButton::create();
    root->addChild(button);
    send(*button, MouseEvent::ROLL_OVER);
    send(*button, MouseEvent::MOUSE_DOWN);
    EXPECT_EQ(pixelAt(*root, 1, 1), 0u);
    EXPECT_EQ(root->interactiveObjectUnderPoint(0, 0), nullptr);
    EXPECT_EQ(button->width(), 0);
}
