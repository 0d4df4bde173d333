/*
 * Checks the geometry display objects share: points mapped through nested position, scale,
 * rotation and scroll rectangles, bounds and the width and height setters built on them, and hit
 * tests by box, shape, mask and pointer rules. It also covers dragging, mouse event stage
 * positions and how a Bitmap draws onto a cairo surface. Each test builds a small tree, changes
 * one property at a time and checks the numbers that follow.
 */
#include "platform/bitmap/BitmapData.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

using namespace platform;

namespace {

// 1e-9 absorbs the rounding of sine and cosine and of matrix products.
void expectPoint(const Point& actual, double x, double y) {
    EXPECT_NEAR(actual.x, x, 1e-9);
    EXPECT_NEAR(actual.y, y, 1e-9);
}

void expectRect(const Rectangle& actual, double x, double y, double w, double h) {
    EXPECT_NEAR(actual.x, x, 1e-9);
    EXPECT_NEAR(actual.y, y, 1e-9);
    EXPECT_NEAR(actual.width, w, 1e-9);
    EXPECT_NEAR(actual.height, h, 1e-9);
}

// A sprite holding one filled rectangle from its origin, so its bounds are exactly w x h.
std::shared_ptr<Sprite> box(double w, double h) {
    auto sprite = Sprite::create();
    sprite->graphics().beginFill(0);
    sprite->graphics().drawRect(0, 0, w, h);
    sprite->graphics().endFill();
    return sprite;
}

} // namespace

TEST(DisplayGeometry, NestedTransformsMapLocalToGlobalAndBack) {
    auto stage = Stage::create();
    auto outer = Sprite::create();
    auto inner = Sprite::create();
    stage->addChild(outer);
    outer->addChild(inner);
    outer->setX(100);
    outer->setY(50);
    outer->setScaleX(2);
    outer->setScaleY(2);
    inner->setRotation(90);
    inner->setX(10);

    // (5, 0) turned 90 degrees is (0, 5); inner's x adds 10, giving (10, 5); outer's scale 2 gives
    // (20, 10), and its offset gives (120, 60).
    Point global = inner->localToGlobal({5, 0});
    expectPoint(global, 100 + 2 * 10, 50 + 2 * 5); // rotated 90 degrees clockwise: +x becomes +y
    expectPoint(inner->globalToLocal(global), 5, 0);

    // The pointer sits on that same stage point, so inner sees it at (5, 0).
    stage->setMousePosition(120, 60);
    EXPECT_NEAR(inner->mouseX(), 5, 1e-9);
    EXPECT_NEAR(inner->mouseY(), 0, 1e-9);

    // The scroll origin 10 moves the content left by 10 in outer's space, which is 20 on the stage
    // after scale 2.
    outer->setScrollRect(Rectangle(10, 0, 50, 50));
    // A scroll rectangle shifts the content by its origin.
    expectPoint(inner->localToGlobal({5, 0}), 100, 60);
}

TEST(DisplayGeometry, ScaleRotationAndMatrixStayConsistent) {
    auto s = Sprite::create();
    s->setRotation(270);
    EXPECT_NEAR(s->rotation(), -90, 1e-9) << "kept within -180..180";
    s->setScaleX(3);
    EXPECT_NEAR(s->rotation(), -90, 1e-9);
    // Matrix b is scaleX × sin(rotation) = 3 × sin(-90°) = -3.
    EXPECT_NEAR(s->matrix().b, -3, 1e-9);

    s->setMatrix(Matrix(-1, 0, 0, 1, 7, 8));
    EXPECT_NEAR(std::fabs(s->scaleX()), 1, 1e-9);
    EXPECT_EQ(s->x(), 7);
    s->setX(9); // keeps the mirrored matrix
    EXPECT_NEAR(s->matrix().a, -1, 1e-9);

    s->setX(std::nan(""));
    s->setAlpha(std::nan(""));
    EXPECT_EQ(s->x(), 9) << "NaN is ignored";
    EXPECT_EQ(s->alpha(), 1);
}

TEST(DisplayGeometry, WidthAndHeightComeFromBoundsAndSetTheScale) {
    auto parent = Sprite::create();
    auto child = box(40, 20);
    // A 2-wide line along the top reaches 1 past each end and above, so width is 42; in the
    // parent, offset by x 5, the bounds are 4, -1, 42, 21, while getRect leaves strokes out.
    child->graphics().lineStyle(2, 0);
    child->graphics().moveTo(0, 0);
    child->graphics().lineTo(40, 0);
    parent->addChild(child);
    child->setX(5);
    EXPECT_NEAR(child->width(), 42, 1e-9) << "the line's half width shows on both ends";
    expectRect(child->getBounds(parent.get()), 4, -1, 42, 21);
    expectRect(child->getRect(parent.get()), 5, 0, 40, 20);

    // 84 asked over 42 measured gives scale 2.
    child->setWidth(84);
    EXPECT_NEAR(child->scaleX(), 2, 1e-9);
    EXPECT_NEAR(parent->width(), 84, 1e-9);

    auto empty = Sprite::create();
    // With zero width there is nothing to scale from, so the scale stays 1.
    empty->setWidth(50);
    EXPECT_EQ(empty->scaleX(), 1) << "nothing to scale";
    EXPECT_EQ(empty->width(), 0);
}

TEST(DisplayGeometry, ContainerBoundsFollowEveryChangeBelowAfterBeingRead) {
    // Bounds are kept between reads; each change below must show in the next read.
    auto outer = Sprite::create();
    auto inner = Sprite::create();
    auto a = box(10, 10);
    auto b = box(5, 5);
    inner->addChild(a);
    outer->addChild(inner);
    auto scrolled = Sprite::create();
    scrolled->addChild(box(100, 100));
    struct Case {
        const char* name;
        std::function<void()> change;
        double x, y, w, h;
    };
    std::vector<Case> cases = {
        {"as built", [] {}, 0, 0, 10, 10},
        {"grandchild moved", [&] { a->setX(4); }, 4, 0, 10, 10},
        {"child added below",
         [&] {
             inner->addChild(b);
             b->setY(20);
         },
         0, 0, 14, 25},
        {"drawing grown",
         [&] {
             b->graphics().beginFill(0);
             b->graphics().drawRect(0, 0, 30, 5);
         },
         0, 0, 30, 25},
        {"child scaled", [&] { inner->setScaleX(2); }, 0, 0, 60, 25},
        {"child removed", [&] { inner->removeChild(b); }, 8, 0, 20, 10},
        {"drawing cleared", [&] { a->graphics().clear(); }, 0, 0, 0, 0},
        {"scroll window added",
         [&] {
             outer->addChild(scrolled);
             scrolled->setScrollRect(Rectangle(0, 0, 7, 9));
         },
         0, 0, 7, 9},
        {"scroll window moved",
         [&] {
             scrolled->setScrollRect(Rectangle(0, 0, 3, 4));
             scrolled->setX(2);
         },
         2, 0, 3, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reading the bounds first caches them, so each case checks that its change reaches the
        // next read; e.g. after removing b, a spans 4 to 14 and scale 2 gives x 8, width 20.
        outer->localBounds(true);
        c.change();
        expectRect(outer->getBounds(outer.get()), c.x, c.y, c.w, c.h);
    }
}

TEST(DisplayGeometry, ScrollRectGivesTheWindowsSizeWhateverTheContent) {
    auto window = Sprite::create();
    auto canvas = Sprite::create();
    canvas->addChild(box(600, 700));
    canvas->setScrollRect(Rectangle(0, 0, 310, 320));
    window->addChild(canvas);
    // The scroll window, not the 600 x 700 content, gives the size.
    EXPECT_EQ(canvas->width(), 310);
    EXPECT_EQ(canvas->height(), 320);
    EXPECT_EQ(window->height(), 320);
    // x 400 lies on the content but beyond the 310-wide window.
    EXPECT_FALSE(canvas->hitTestPoint(400, 10, true)) << "content outside the window cannot be hit";
    EXPECT_TRUE(canvas->hitTestPoint(300, 10, true));
}

TEST(DisplayGeometry, HitTestPointUsesBoundsOrTheShapeItself) {
    auto stage = Stage::create();
    auto disc = Shape::create();
    disc->graphics().beginFill(0);
    disc->graphics().drawCircle(0, 0, 10);
    disc->setX(50);
    disc->setY(50);
    stage->addChild(disc);

    struct Case {
        double x, y;
        bool byBounds, byShape;
    };
    // The disc has radius 10 around (50, 50): (42, 42) is inside its box but about 11.3 from the
    // centre.
    const Case cases[] = {
        {50, 50, true, true},  // centre
        {58, 50, true, true},  // inside near the edge
        {42, 42, true, false}, // bounding box corner
        {61, 50, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(disc->hitTestPoint(c.x, c.y, false), c.byBounds) << c.x << "," << c.y;
        EXPECT_EQ(disc->hitTestPoint(c.x, c.y, true), c.byShape) << c.x << "," << c.y;
    }

    // Without shapeFlag a rotated object is hit anywhere in the box it covers on the stage.
    auto diamond = box(10, 10);
    diamond->setRotation(45);
    diamond->setX(100);
    stage->addChild(diamond);
    // Turned 45 degrees about (100, 0), the box covers x about 92.9 to 107.1 on the stage; (95, 3)
    // lies in that span but outside the diamond itself.
    EXPECT_TRUE(diamond->hitTestPoint(95, 3, false));
    EXPECT_FALSE(diamond->hitTestPoint(95, 3, true));

    auto cover = box(100, 100);
    stage->addChild(cover);
    // cover spans 0 to 100 and overlaps the disc's box 40 to 60; at x 200 it no longer does.
    EXPECT_TRUE(disc->hitTestObject(*cover));
    cover->setX(200);
    EXPECT_FALSE(disc->hitTestObject(*cover));
}

TEST(DisplayGeometry, MaskLimitsWhereAnObjectCanBeHit) {
    auto stage = Stage::create();
    auto picture = box(100, 100);
    auto hole = Shape::create();
    hole->graphics().beginFill(0);
    hole->graphics().drawRect(0, 0, 10, 10);
    stage->addChild(picture);
    stage->addChild(hole);
    picture->setMask(hole);
    EXPECT_EQ(hole->maskedObject(), picture.get());
    EXPECT_TRUE(picture->hitTestPoint(5, 5, true));
    EXPECT_FALSE(picture->hitTestPoint(50, 50, true));

    auto other = box(10, 10);
    // Handing the mask to another object clears picture's mask, so picture is hit everywhere
    // again.
    other->setMask(hole); // takes the mask away from picture
    EXPECT_EQ(picture->mask(), nullptr);
    EXPECT_TRUE(picture->hitTestPoint(50, 50, true));
}

TEST(DisplayGeometry, ObjectsUnderPointAreListedBackToFront) {
    auto stage = Stage::create();
    auto layer = Sprite::create();
    stage->addChild(layer);
    auto back = box(50, 50);
    auto front = box(50, 50);
    auto elsewhere = box(10, 10);
    auto hidden = box(50, 50);
    elsewhere->setX(200);
    hidden->setVisible(false);
    layer->addChild(back);
    layer->addChild(elsewhere);
    layer->addChild(hidden);
    layer->addChild(front);
    auto bitmap = Bitmap::create(BitmapData::create(5, 5));
    front->addChild(bitmap);

    // Listed in drawing order, with a child after its parent; hidden and elsewhere are absent, and
    // layer itself draws nothing.
    auto hits = layer->getObjectsUnderPoint({2, 2});
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0], back);
    EXPECT_EQ(hits[1], front);
    EXPECT_EQ(hits[2], bitmap);
    EXPECT_TRUE(layer->getObjectsUnderPoint({300, 300}).empty());
}

TEST(DisplayGeometry, PointerTargetFollowsMouseEnabledAndMouseChildren) {
    auto stage = Stage::create();
    auto button = box(50, 50);
    auto label = box(20, 20); // a child sprite over the button
    auto shape = Shape::create();
    shape->graphics().beginFill(0);
    shape->graphics().drawRect(30, 30, 10, 10);
    button->addChild(label);
    button->addChild(shape);
    stage->addChild(button);

    // label, a sprite, takes the pointer itself; the shape is not a target, so its hit goes to
    // button.
    EXPECT_EQ(stage->interactiveObjectUnderPoint(5, 5), label);
    EXPECT_EQ(stage->interactiveObjectUnderPoint(35, 35), button) << "a shape's hit goes to its container";
    EXPECT_EQ(stage->interactiveObjectUnderPoint(45, 10), button);
    EXPECT_EQ(stage->interactiveObjectUnderPoint(100, 100), stage) << "nothing else: the stage";

    label->setMouseEnabled(false);
    EXPECT_EQ(stage->interactiveObjectUnderPoint(5, 5), button)
        << "a disabled object lets the pointer through";
    label->setMouseEnabled(true);
    button->setMouseChildren(false);
    EXPECT_EQ(stage->interactiveObjectUnderPoint(5, 5), button);
    button->setMouseEnabled(false);
    EXPECT_EQ(stage->interactiveObjectUnderPoint(5, 5), stage);
}

TEST(DisplayGeometry, DragFollowsThePointerWithinItsBoundsUntilStopped) {
    auto stage = Stage::create();
    auto parent = Sprite::create();
    parent->setX(100);
    stage->addChild(parent);
    auto dragged = box(10, 10);
    parent->addChild(dragged);
    dragged->setX(5);

    // Stage 110 is 10 in the parent, 5 right of the sprite, and that offset is kept while
    // dragging.
    stage->setMousePosition(110, 0); // 10 in the parent: 5 to the right of the sprite
    dragged->startDrag(false, Rectangle(0, -10, 30, 20));
    // The pointer at 20 in the parent puts x at 15.
    stage->setMousePosition(120, 4);
    EXPECT_EQ(dragged->x(), 15);
    EXPECT_EQ(dragged->y(), 4);
    // The bounds hold x to 0..30 and y to -10..10.
    stage->setMousePosition(500, 500);
    EXPECT_EQ(dragged->x(), 30) << "held within the bounds";
    EXPECT_EQ(dragged->y(), 10);

    parent->stopDrag(); // any sprite ends the drag in progress
    stage->setMousePosition(110, 0);
    EXPECT_EQ(dragged->x(), 30);

    // The pointer is still at 10 in the parent, so lockCenter puts x at 10.
    dragged->startDrag(true);
    EXPECT_EQ(dragged->x(), 10) << "lockCenter puts the origin on the pointer";
    dragged->stopDrag();
}

TEST(DisplayGeometry, MouseEventStagePositionFollowsItsTarget) {
    auto stage = Stage::create();
    auto sprite = box(10, 10);
    sprite->setX(30);
    sprite->setY(40);
    stage->addChild(sprite);
    double stageX = 0, stageY = 0;
    sprite->addEventListener(MouseEvent::CLICK, listener(&stageX, [&](Event& e) {
                                 auto& mouse = static_cast<MouseEvent&>(e);
                                 stageX = mouse.stageX();
                                 stageY = mouse.stageY();
                             }));
    // Local (2, 3) plus the sprite's (30, 40) gives stage (32, 43); an event with no target
    // reports NaN.
    sprite->dispatchEvent(MouseEvent::create(MouseEvent::CLICK, true, false, 2, 3));
    EXPECT_EQ(stageX, 32);
    EXPECT_EQ(stageY, 43);
    EXPECT_TRUE(std::isnan(MouseEvent::create(MouseEvent::CLICK)->stageX()));
}

TEST(DisplayGeometry, BitmapDrawsItsPixelsSnappedToWholeDevicePixels) {
    auto source = BitmapData::create(2, 1, true, 0);
    source->setPixel32(0, 0, 0xFFFF0000);
    source->setPixel32(1, 0, 0xFF0000FF);
    struct Case {
        const char* snapping;
        bool sharp;
    };
    for (const Case& c : {Case{PixelSnapping::AUTO, true}, Case{PixelSnapping::NEVER, false}}) {
        auto bitmap = Bitmap::create(source, c.snapping);
        auto target = BitmapData::create(4, 1, true, 0);
        cairo_t* cr = cairo_create(target->surface());
        // Translating by 1.4 puts the bitmap's left edge between device pixels 1 and 2; AUTO snaps
        // it to 1, NEVER leaves pixel 1 partly covered.
        cairo_translate(cr, 1.4, 0);
        bitmap->drawContent(cr);
        cairo_destroy(cr);
        target->markDirty();
        SCOPED_TRACE(c.snapping);
        // Unsnapped, the left edge at 1.4 covers device pixel 1 only partly.
        EXPECT_EQ(target->getPixel32(1, 0) == 0xFFFF0000u, c.sharp);
        EXPECT_EQ(target->getPixel32(2, 0), 0xFF0000FFu);
    }
    auto bitmap = Bitmap::create(source);
    // The 2 x 1 picture covers x from 0 up to, but not including, 2.
    EXPECT_TRUE(bitmap->hitTestContent(1.5, 0.5, true)) << "the whole rectangle is hit";
    EXPECT_FALSE(bitmap->hitTestContent(2, 0.5, true));
    // With no bitmap data there is nothing to measure, so width is 0.
    bitmap->setBitmapData(nullptr);
    EXPECT_EQ(bitmap->width(), 0);
}
