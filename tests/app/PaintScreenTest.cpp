/*
 * Checks the paint screen that the fixture reaches by creating the main timeline, adding it to a
 * headless host's stage, walking it to the menu and clicking btbrovela until it shows frame 352.
 * Tests read the timeline's public members (canvas, diamondBrush, window, pages, thumbnails,
 * widgets) to check the display list, the brush and canvas lifetimes. They check pixels through
 * host.capture() or snapshotPicture(). Clicks and mouse-ups are dispatched straight onto objects,
 * with no hit test. Strokes instead go through the host's pointer calls at stage coordinates, so
 * they hit whatever lies there.
 */
#include "app/MainTimeline.h"
#include "app/simbolo1.h"
#include "app/simbolo2.h"
#include "app/simbolo3.h"
#include "app/simbolo4.h"
#include "app/simbolo5.h"
#include "app/simbolo6.h"
#include "canvas/DrawingCanvas.h"
#include "canvas/tools/BrushTool.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/Shape.h"
#include "platform/display/SimpleButton.h"
#include "platform/display/Stage.h"
#include "platform/events/MouseEvent.h"
#include "platform/host/HeadlessHost.h"
#include "platform/text/TextField.h"
#include "tests/support/AppWalk.h"
#include "widgets/ColorChooser.h"
#include "widgets/PushButton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

using app::MainTimeline;
using namespace platform;

namespace {

// The real main timeline in a headless host, brought to the paint screen.
class PaintScreenTest : public ::testing::Test {
  protected:
    // A fatal failure here makes gtest skip the test body, so no test runs unless frame 352 was
    // reached.
    void SetUp() override {
        root = MainTimeline::create();
        host.stage()->addChild(root);
        ASSERT_TRUE(testSupport::toMenu(host, *root));
        click(root->btbrovela);
        ASSERT_EQ(root->currentFrame(), 352);
    }

    // Steps one frame at a time and stops as soon as the wanted frame shows, giving up after limit
    // steps; runTo(351, 60) allows sixty. The ASSERT only returns from this helper, so the caller
    // carries on after a failure.
    void runTo(int32_t frame, int32_t limit = 400) {
        for (int32_t k = 0; k < limit && root->currentFrame() != frame; ++k)
            host.step(1);
        ASSERT_EQ(root->currentFrame(), frame);
    }

    // A null button fails the test and nothing is dispatched. The event goes to the object itself,
    // so where the button lies on the stage does not matter.
    static void click(const std::shared_ptr<EventDispatcher>& button) {
        ASSERT_TRUE(button);
        button->dispatchEvent(MouseEvent::create(MouseEvent::CLICK));
    }
    static void mouseUp(const std::shared_ptr<EventDispatcher>& target) {
        ASSERT_TRUE(target);
        target->dispatchEvent(MouseEvent::create(MouseEvent::MOUSE_UP, true));
    }

    // The number counts from 1 and must be 1 to 6; anything else reads outside the array.
    std::shared_ptr<SimpleButton> pageButton(int32_t number) const {
        const std::shared_ptr<SimpleButton> buttons[] = {root->bt1, root->bt2, root->bt3,
                                                         root->bt4, root->bt5, root->bt6};
        return buttons[number - 1];
    }
    // Same 1-based rule as pageButton, mapping number n to dibujo n.
    std::shared_ptr<DisplayObject> page(int32_t number) const {
        const std::shared_ptr<DisplayObject> pages[] = {root->dibujo1, root->dibujo2, root->dibujo3,
                                                        root->dibujo4, root->dibujo5, root->dibujo6};
        return pages[number - 1];
    }
    // How many of the six pages are children of the stage.
    int32_t pagesOnStage() const {
        int32_t count = 0;
        // A null page counts as absent; a page counts only when the stage is its direct parent.
        for (int32_t k = 1; k <= 6; ++k)
            count += page(k) && page(k)->parent() == host.stage().get() ? 1 : 0;
        return count;
    }
    // Counts only direct children of the root whose dynamic type is T or derives from it.
    template <class T> int32_t childrenOf() const {
        int32_t count = 0;
        for (const auto& child : root->children())
            count += std::dynamic_pointer_cast<T>(child) ? 1 : 0;
        return count;
    }

    HeadlessHost host;
    std::shared_ptr<MainTimeline> root;
};

// Reads the red, green and blue bytes of an ARGB pixel and ignores alpha: 0xFF000000 is dark,
// 0xFFFFFFFF is not.
bool dark(uint32_t argb) {
    return ((argb >> 16) & 0xFF) < 60 && ((argb >> 8) & 0xFF) < 60 && (argb & 0xFF) < 60;
}

} // namespace

TEST_F(PaintScreenTest, EntryBuildsTheEmptySheetOverAFreshCanvasWithABlackSize8Brush) {
    ASSERT_TRUE(root->canvas && root->diamondBrush && root->window);
    EXPECT_EQ(root->canvas->parent(), root->window.get());
    EXPECT_EQ(root->canvas->activeTool(), root->diamondBrush);
    EXPECT_EQ(root->diamondBrush->size(), 8);
    EXPECT_EQ(root->diamondBrush->color(), 0x000000u);
    EXPECT_EQ(root->fotofondo, 6);
    EXPECT_EQ(pagesOnStage(), 1);
    // The last child is drawn last, so the page covers everything else on the stage.
    EXPECT_EQ(host.stage()->getChildAt(host.stage()->numChildren() - 1), root->dibujo6)
        << "above the thumbnails";
    EXPECT_DOUBLE_EQ(root->dibujo6->x(), 4);
    EXPECT_DOUBLE_EQ(root->dibujo6->y(), 0);
    const std::shared_ptr<DisplayObject> thumbnails[] = {root->dibujobt1, root->dibujobt2, root->dibujobt3,
                                                         root->dibujobt4, root->dibujobt5, root->dibujobt6};
    for (int32_t k = 0; k < 6; ++k) {
        ASSERT_TRUE(thumbnails[k]);
        EXPECT_EQ(thumbnails[k]->parent(), host.stage().get());
        // Thumbnails sit 36 pixels apart: x is 100, 136, 172, 208, 244 and 280.
        EXPECT_DOUBLE_EQ(thumbnails[k]->x(), 100 + 36 * k);
        EXPECT_DOUBLE_EQ(thumbnails[k]->y(), 410);
        EXPECT_DOUBLE_EQ(thumbnails[k]->scaleX(), 0.12);
        EXPECT_DOUBLE_EQ(thumbnails[k]->scaleY(), 0.12);
    }
    ASSERT_TRUE(root->color_chooser && root->bt_snapshot);
    EXPECT_DOUBLE_EQ(root->color_chooser->x(), 5);
    EXPECT_DOUBLE_EQ(root->color_chooser->y(), 351);
    EXPECT_TRUE(root->color_chooser->usePopup());
    EXPECT_EQ(root->color_chooser->value(), 0x000000u);
    EXPECT_DOUBLE_EQ(root->bt_snapshot->x(), 216) << "215.5 rounds up";
    EXPECT_DOUBLE_EQ(root->bt_snapshot->y(), 351);
    EXPECT_EQ(root->bt_snapshot->label(), "GUARDAR");
    EXPECT_EQ(root->info->text(), "");
}

TEST_F(PaintScreenTest, AStrokeOnTheCanvasShowsUnderTheEmptySheet) {
    // The sampled point lies on the stroke's path from x 120 to 180. It is checked once before the
    // stroke and again after one frame step.
    EXPECT_FALSE(dark(host.capture()->getPixel32(150, 150)));
    host.pointerDown(120, 150);
    host.pointerMove(150, 150);
    host.pointerMove(180, 150);
    host.pointerUp(180, 150);
    host.step(1);
    EXPECT_TRUE(dark(host.capture()->getPixel32(150, 150)));
}

TEST_F(PaintScreenTest, EveryPageChoiceStartsAFreshCanvasUnderThatPageAndKeepsTheBrush) {
    // The chooser's value reaches the brush only with the mouse-up that follows; the size button
    // also acts on mouse-up.
    root->color_chooser->setValue(0x3366CC);
    mouseUp(root->color_chooser);
    mouseUp(root->btpincel2);
    ASSERT_EQ(root->diamondBrush->size(), 2);
    ASSERT_EQ(root->diamondBrush->color(), 0x3366CCu);
    // Kept so every new canvas can be checked to receive the very same tool object.
    auto brush = root->diamondBrush;

    // Each page, then the same page again, then the empty sheet.
    for (int32_t number : {1, 2, 3, 4, 5, 6, 3, 3, 6}) {
        SCOPED_TRACE(number);
        // A weak pointer keeps the test from holding the canvas alive, so expiry proves nothing
        // else still owns it.
        std::weak_ptr<canvas::DrawingCanvas> before = root->canvas;
        click(pageButton(number));
        EXPECT_NE(root->canvas, before.lock()) << "a new canvas";
        EXPECT_TRUE(before.expired()) << "the dropped canvas is freed";
        ASSERT_EQ(root->window->numChildren(), 1) << "only the canvas; the white rectangle went too";
        EXPECT_EQ(root->window->getChildAt(0), root->canvas);
        EXPECT_EQ(root->canvas->activeTool(), brush);
        EXPECT_EQ(root->fotofondo, number);
        EXPECT_EQ(pagesOnStage(), 1);
        EXPECT_EQ(host.stage()->getChildAt(host.stage()->numChildren() - 1), page(number));
        EXPECT_DOUBLE_EQ(page(number)->x(), 4);
    }
    EXPECT_EQ(root->diamondBrush->size(), 2);
    EXPECT_EQ(root->diamondBrush->color(), 0x3366CCu);
}

TEST_F(PaintScreenTest, AThousandPageChoicesLeaveTheDisplayListAsOneChoiceDoes) {
    // The baseline counts are taken after one choice, so the thousand later choices are compared
    // with that state.
    click(root->bt1);
    const int32_t stageChildren = host.stage()->numChildren();
    const int32_t rootChildren = root->numChildren();
    std::vector<std::weak_ptr<canvas::DrawingCanvas>> canvases;
    for (int k = 0; k < 1000; ++k) {
        click(pageButton(1 + k % 6));
        canvases.push_back(root->canvas);
        // Steps a frame when k is 0, 100, …, 900: ten frames interleaved with the clicks.
        if (k % 100 == 0)
            host.step(1);
    }
    EXPECT_EQ(host.stage()->numChildren(), stageChildren);
    EXPECT_EQ(root->numChildren(), rootChildren);
    EXPECT_EQ(root->window->numChildren(), 1);
    size_t alive = 0;
    for (const auto& canvas : canvases)
        alive += canvas.expired() ? 0 : 1;
    // Exactly one of the thousand recorded canvases survives: the last one, still shown.
    EXPECT_EQ(alive, 1u) << "only the canvas shown lives";
}

TEST_F(PaintScreenTest, MenuClearsTheStageAndTheNextVisitStartsAfresh) {
    // Changes size, colour and page first, so each later visit shows the defaults are restored.
    mouseUp(root->btpincel4);
    root->color_chooser->setValue(0xFF0000);
    mouseUp(root->color_chooser);
    click(root->bt2);
    for (int visit = 0; visit < 3; ++visit) {
        SCOPED_TRACE(visit);
        // The widgets are captured before leaving so they can be checked after the menu moves them
        // to y 600.
        auto chooser = root->color_chooser;
        auto button = root->bt_snapshot;
        click(root->menu);
        EXPECT_EQ(root->currentFrame(), 301);
        EXPECT_EQ(pagesOnStage(), 0);
        EXPECT_EQ(host.stage()->numChildren(), 1) << "only the main timeline";
        EXPECT_DOUBLE_EQ(chooser->y(), 600);
        EXPECT_DOUBLE_EQ(button->y(), 600);

        click(root->jugarbt);
        runTo(351, 60);
        click(root->btbrovela);
        EXPECT_EQ(root->diamondBrush->size(), 8);
        EXPECT_EQ(root->diamondBrush->color(), 0x000000u);
        EXPECT_EQ(root->fotofondo, 6);
        EXPECT_NE(root->color_chooser, chooser);
        // The unused pair of the visit before does not pile up.
        EXPECT_EQ(childrenOf<widgets::ColorChooser>(), 1);
        EXPECT_EQ(childrenOf<widgets::PushButton>(), 1);
    }
}

// Far coordinates come from a pointer dragged beyond the window; no position
// may be converted to an integer it does not fit (the sanitised build checks).
TEST_F(PaintScreenTest, AStrokeDraggedFarOffTheStageKeepsTheScreenDrawing) {
    // One past the largest int32; -far * 2 is -2^32, and 1e19 and 1e300 exceed even the int64
    // range of about 9.22e18.
    const double far = 2147483648.0; // 2^31
    host.pointerDown(100, 100);
    for (double x : {far, -far * 2, 1e300, -1e300, 1e19, -1e19})
        host.pointerMove(x, -x);
    host.pointerUp(1e300, 1e300);
    host.step(1);
    // The wild stroke must leave this point light. Then an ordinary stroke through it must still
    // darken it.
    EXPECT_FALSE(dark(host.capture()->getPixel32(150, 250)));
    host.pointerDown(120, 250);
    host.pointerMove(180, 250);
    host.pointerUp(180, 250);
    host.step(1);
    EXPECT_TRUE(dark(host.capture()->getPixel32(150, 250)));
}

TEST_F(PaintScreenTest, TheCanvasKeepsItsBitmapAtTheScreensDensity) {
    EXPECT_EQ(root->canvas->density(), 1);
    // The density changes on the existing canvas, without a page change.
    host.setContentsScaleFactor(3);
    EXPECT_EQ(root->canvas->density(), 3) << "the canvas of the visit";
    host.pointerDown(100, 100);
    host.pointerMove(200, 150);
    std::weak_ptr<canvas::DrawingCanvas> painted = root->canvas;
    // The page changes while the pointer is still down; the release afterwards reaches only the
    // fresh canvas.
    click(pageButton(2));
    EXPECT_TRUE(painted.expired()) << "the dense canvas goes with its page, mid-stroke too";
    host.pointerUp(200, 150);
    EXPECT_EQ(root->canvas->density(), 3) << "a fresh canvas";
    host.setContentsScaleFactor(2.25);
    EXPECT_EQ(root->canvas->density(), 2.25);
}

// The snapshot stays a 1:1 picture of the top of the stage whatever the
// window's scale: the denser canvas is averaged down into it.
TEST_F(PaintScreenTest, TheSnapshotAtScale2IsTheScale1PictureAveragedDown) {
    // Forty moves from x 65 to 260 in steps of 5, with y following a sine and drifting down 3
    // pixels a step.
    auto paint = [&] {
        host.pointerDown(60, 80);
        for (int32_t k = 1; k <= 40; ++k)
            host.pointerMove(60 + 5 * k, 80 + 40 * std::sin(k / 6.0) + 3 * k);
        host.pointerUp(260, 80 + 40 * std::sin(40 / 6.0) + 120);
    };
    host.setContentsScaleFactor(2);
    // A page choice at scale 2 gives a fresh canvas at density 2. Its snapshot before painting is
    // the blank reference.
    click(pageButton(1));
    auto blank = root->snapshotPicture();
    paint();
    auto dense = root->snapshotPicture();
    host.setContentsScaleFactor(1);
    click(pageButton(1));
    paint();
    auto plain = root->snapshotPicture();
    // At scale 2 the snapshot keeps 320 by 330 pixels, so the dense canvas was averaged down.
    ASSERT_EQ(dense->width(), 320);
    ASSERT_EQ(dense->height(), 330);

    int32_t inked = 0;
    int32_t far = 0;
    for (int32_t y = 0; y < 330; ++y)
        for (int32_t x = 0; x < 320; ++x) {
            const uint32_t a = plain->getPixel32(x, y);
            const uint32_t b = dense->getPixel32(x, y);
            // Pixels that stayed blank in both pictures are not counted.
            if (a == blank->getPixel32(x, y) && b == a)
                continue;
            ++inked;
            // Shifts 0, 8 and 16 compare blue, green and red; alpha is not compared.
            for (int32_t shift = 0; shift < 24; shift += 8)
                if (std::abs(int32_t((a >> shift) & 0xFF) - int32_t((b >> shift) & 0xFF)) > 64) {
                    ++far;
                    break;
                }
        }
    EXPECT_GT(inked, 1500);
    // Only the stroke's edge pixels may differ that much: a stroke rasterised
    // at twice the resolution and averaged is not the very same as one at 1:1.
    EXPECT_LE(far * 100, inked * 2) << far << " of " << inked;

    // Black stripes one raster pixel wide average to grey, not to one of their colours.
    host.setContentsScaleFactor(2);
    click(pageButton(1));
    auto stripes = Shape::create();
    stripes->graphics().beginFill(0x000000);
    // Each half-pixel rectangle at x = 0, 1, …, 309 covers one of the two raster pixels per stage
    // pixel at scale 2. Averaging two raster pixels, one black and one white, gives 127.5 in each
    // colour channel.
    for (int32_t x = 0; x < 310; ++x)
        stripes->graphics().drawRect(x, 0, 0.5, 320);
    stripes->graphics().endFill();
    root->canvas->drawToCanvas(stripes);
    auto striped = root->snapshotPicture();
    int32_t checked = 0;
    // A sparse grid, every 7th row and 11th column, keeps the check cheap.
    for (int32_t y = 20; y < 320; y += 7)
        for (int32_t x = 20; x < 300; x += 11) {
            // Away from the page's own lines.
            bool clear = true;
            // A sample counts only if its whole 3 by 3 neighbourhood is opaque white in the blank
            // snapshot.
            for (int32_t dy = -1; dy <= 1; ++dy)
                for (int32_t dx = -1; dx <= 1; ++dx)
                    clear = clear && blank->getPixel32(x + dx, y + dy) == 0xFFFFFFFF;
            if (!clear)
                continue;
            ++checked;
            // Only the blue byte is checked, within 8 levels of an even mix.
            EXPECT_NEAR(double(striped->getPixel32(x, y) & 0xFF), 127.5, 8) << x << "," << y;
        }
    EXPECT_GT(checked, 100);
}
