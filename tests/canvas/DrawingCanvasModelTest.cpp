/*
 * Tests the drawing canvas as a model, without pointer input: how its size is bounded and sets the
 * zoom range, how resizing keeps pixels, the order of its layers, how drawing() composes them,
 * what drawToCanvas accepts, and which settings switch mouse input. The canvas has one child, a
 * container that zoom and panning scale and move; inside it, bottom to top, are an optional
 * underlay, the bitmap, the stroke layer, an optional overlay and the object layer. drawing()
 * renders this stack at one to one, over white unless asked for a transparent result.
 */
#include "CanvasTestSupport.h"

#include "canvas/DrawingCanvas.h"
#include "canvas/tools/BrushTool.h"
#include "canvas/tools/LayerType.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"

#include <gtest/gtest.h>

using canvas::BrushTool;
using canvas::DrawingCanvas;
using namespace canvastest;

namespace {

// The canvas's first child is the container holding every layer.
std::shared_ptr<platform::Sprite> containerOf(const DrawingCanvas& c) {
    return std::dynamic_pointer_cast<platform::Sprite>(c.getChildAt(0));
}

// Every pixel of bitmap equals argb.
::testing::AssertionResult isUniform(const platform::BitmapData& bitmap, uint32_t argb) {
    // Stops at the first differing pixel and reports its position and hex value, so a failure
    // shows where the bitmap differs.
    for (int32_t y = 0; y < bitmap.height(); ++y) {
        for (int32_t x = 0; x < bitmap.width(); ++x) {
            if (bitmap.getPixel32(x, y) != argb)
                return ::testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is " << std::hex << bitmap.getPixel32(x, y);
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(DrawingCanvasModel, SizesAreBoundedAndDecideTheMaximumZoom) {
    struct Case {
        uint32_t width, height;
        uint32_t expectedWidth, expectedHeight;
        double maxZoom;
    } cases[] = {
        {310, 320, 310, 320, 17},    {5000, 100, 4095, 100, 1}, {100, 5000, 100, 4095, 1},
        {4095, 4095, 4095, 4095, 1}, {0, 0, 1, 1, 5500},        {0, 320, 1, 320, 17},
    };
    // Each side is clamped into 1 to 4095, so 0 becomes 1 and 5000 becomes 4095. Every expected
    // maximum zoom here is 5500 divided by the longer side, rounded down: 320 gives 17, 4095 gives
    // 1, and 1 gives 5500.
    for (const auto& c : cases) {
        auto canvas = DrawingCanvas::create(c.width, c.height);
        EXPECT_EQ(canvas->canvasWidth(), c.expectedWidth) << c.width << "x" << c.height;
        EXPECT_EQ(canvas->canvasHeight(), c.expectedHeight) << c.width << "x" << c.height;
        EXPECT_EQ(canvas->maxZoom(), c.maxZoom) << c.width << "x" << c.height;
        EXPECT_EQ(canvas->minZoom(), 1);
        EXPECT_EQ(canvas->zoom(), 1);
        // The scroll rectangle matches the clamped size, so at zoom 1 the view shows the whole
        // canvas.
        EXPECT_EQ(canvas->scrollRect(), platform::Rectangle(0, 0, c.expectedWidth, c.expectedHeight));
        auto picture = canvas->drawing(true);
        EXPECT_EQ(picture->width(), int32_t(c.expectedWidth));
        EXPECT_EQ(picture->height(), int32_t(c.expectedHeight));
    }
}

TEST(DrawingCanvasModel, ResizingKeepsPixelsAtTheTopLeft) {
    auto canvas = DrawingCanvas::create(310, 320);
    // A transparent bitmap with two opaque pixels, drawn in as the canvas content.
    auto paint = platform::BitmapData::create(310, 320, true, 0);
    paint->setPixel32(5, 5, 0xFF112233);
    paint->setPixel32(300, 10, 0xFF445566);
    canvas->drawToCanvas(paint);

    // Growing keeps pixels at their coordinates and adds transparent area on the right; the
    // maximum zoom becomes 5500 / 400 = 13.75, rounded down to 13.
    canvas->setCanvasWidth(400);
    auto grown = canvas->drawing(true);
    EXPECT_EQ(grown->width(), 400);
    EXPECT_EQ(grown->getPixel32(5, 5), 0xFF112233u);
    EXPECT_EQ(grown->getPixel32(300, 10), 0xFF445566u);
    EXPECT_EQ(alphaOf(grown->getPixel32(350, 10)), 0u);
    EXPECT_EQ(alphaOf(grown->getPixel32(399, 319)), 0u);
    EXPECT_EQ(canvas->scrollRect(), platform::Rectangle(0, 0, 400, 320));
    EXPECT_EQ(canvas->maxZoom(), 13);

    // Shrinking to 100 drops columns 100 and beyond, and growing back does not restore them.
    canvas->setCanvasWidth(100);
    canvas->setCanvasWidth(310);
    auto regrown = canvas->drawing(true);
    EXPECT_EQ(regrown->getPixel32(5, 5), 0xFF112233u);
    EXPECT_EQ(alphaOf(regrown->getPixel32(300, 10)), 0u) << "pixels right of column 99 were dropped";

    // A height of 0 is clamped to 1; only row 0 remains, and it held no paint.
    canvas->setCanvasHeight(0);
    EXPECT_EQ(canvas->canvasHeight(), 1u);
    EXPECT_EQ(alphaOf(canvas->drawing(true)->getPixel32(5, 0)), 0u);
    // 9000 is clamped to 4095, and that side brings the maximum zoom down to 1.
    canvas->setCanvasHeight(9000);
    EXPECT_EQ(canvas->canvasHeight(), 4095u);
    EXPECT_EQ(canvas->maxZoom(), 1);
}

TEST(DrawingCanvasModel, LayersStackUnderlayBitmapStrokeOverlayObjects) {
    auto overlay = platform::Shape::create();
    auto underlay = platform::Shape::create();
    // The arguments after the history length are the overlay, then the underlay.
    auto canvas = DrawingCanvas::create(50, 50, 0, overlay, underlay);
    ASSERT_EQ(canvas->numChildren(), 1);
    auto box = containerOf(*canvas);
    ASSERT_EQ(box->numChildren(), 5);
    EXPECT_EQ(box->getChildAt(0), underlay);
    EXPECT_TRUE(std::dynamic_pointer_cast<platform::Bitmap>(box->getChildAt(1)));
    auto strokeLayer = box->getChildAt(2);
    auto objectLayer = box->getChildAt(4);
    EXPECT_EQ(box->getChildAt(3), overlay);

    auto newOverlay = platform::Shape::create();
    // Replacing the overlay takes the old one off the display list and puts the new one in the
    // same slot, still under the object layer.
    canvas->setOverlay(newOverlay);
    EXPECT_EQ(overlay->parent(), nullptr);
    ASSERT_EQ(box->numChildren(), 5);
    EXPECT_EQ(box->getChildAt(3), newOverlay);
    EXPECT_EQ(box->getChildAt(4), objectLayer);

    // Null removes a layer's slot, leaving only bitmap, stroke layer and object layer.
    canvas->setUnderlay(nullptr);
    canvas->setOverlay(nullptr);
    ASSERT_EQ(box->numChildren(), 3);
    EXPECT_TRUE(std::dynamic_pointer_cast<platform::Bitmap>(box->getChildAt(0)));
    EXPECT_EQ(box->getChildAt(1), strokeLayer);
    EXPECT_EQ(box->getChildAt(2), objectLayer);

    // Setting them again puts the underlay back at the bottom and the overlay just under the
    // object layer.
    canvas->setUnderlay(underlay);
    canvas->setOverlay(overlay);
    EXPECT_EQ(box->getChildAt(0), underlay);
    EXPECT_EQ(box->getChildAt(3), overlay);
    EXPECT_EQ(box->getChildAt(4), objectLayer);
}

TEST(DrawingCanvasModel, UntouchedCanvasDrawsAsWhite) {
    auto canvas = DrawingCanvas::create(31, 17);
    // Without the flag, drawing() composites onto opaque white; with it, an untouched canvas is
    // fully transparent.
    EXPECT_TRUE(isUniform(*canvas->drawing(), 0xFFFFFFFF));
    EXPECT_TRUE(isUniform(*canvas->drawing(true), CLEAR));
    EXPECT_FALSE(canvas->drawing(true)->isDisposed());
    // Pointer inequality shows each call allocates a new bitmap.
    EXPECT_NE(canvas->drawing(true), canvas->drawing(true)) << "each call returns a new bitmap";
}

TEST(DrawingCanvasModel, DrawingComposesUnderlayBitmapAndOverlay) {
    auto under = platform::Shape::create();
    under->graphics().beginFill(0x0000FF);
    under->graphics().drawRect(0, 0, 10, 10);
    auto over = platform::Shape::create();
    over->graphics().beginFill(0xFF0000);
    over->graphics().drawRect(5, 0, 10, 10);
    // The underlay is blue over x 0 to 9 and y 0 to 9, the overlay red over x 5 to 14 and y 0 to
    // 9, and the bitmap a green band over y 5 to 14, so each checked pixel below has a different
    // set of layers on it.
    auto canvas = DrawingCanvas::create(20, 20, 0, over, under);
    auto paint = platform::BitmapData::create(20, 20, true, 0);
    paint->fillRect({0, 5, 20, 10}, 0xFF00FF00);
    canvas->drawToCanvas(paint);

    auto picture = canvas->drawing();
    EXPECT_EQ(picture->getPixel32(1, 1), 0xFF0000FFu);   // underlay alone
    EXPECT_EQ(picture->getPixel32(1, 7), 0xFF00FF00u);   // the bitmap covers the underlay
    EXPECT_EQ(picture->getPixel32(7, 7), 0xFFFF0000u);   // the overlay covers the bitmap
    EXPECT_EQ(picture->getPixel32(17, 17), 0xFFFFFFFFu); // white below everything
}

TEST(DrawingCanvasModel, DrawToCanvasDrawsAtTheSourcesCoordinatesAndIgnoresWhatCannotBeDrawn) {
    auto canvas = DrawingCanvas::create(20, 20);
    // A null display object, a null bitmap and a disposed bitmap are each ignored, and the canvas
    // stays transparent.
    canvas->drawToCanvas(std::shared_ptr<platform::DisplayObject>());
    canvas->drawToCanvas(std::shared_ptr<platform::BitmapData>());
    auto disposed = platform::BitmapData::create(5, 5, false, 0xFF000000);
    disposed->dispose();
    canvas->drawToCanvas(disposed);
    EXPECT_TRUE(isUniform(*canvas->drawing(true), CLEAR));

    auto shape = platform::Shape::create();
    shape->graphics().beginFill(0x00FF00);
    shape->graphics().drawRect(2, 3, 4, 5);
    shape->setX(100); // its own position does not apply
    // The rectangle covers x 2 to 5 and y 3 to 7 in the shape's own coordinates and is drawn
    // there, so x 6 and x 1 fall outside it.
    canvas->drawToCanvas(shape);
    auto picture = canvas->drawing(true);
    EXPECT_EQ(picture->getPixel32(2, 3), 0xFF00FF00u);
    EXPECT_EQ(picture->getPixel32(5, 7), 0xFF00FF00u);
    EXPECT_EQ(alphaOf(picture->getPixel32(6, 3)), 0u);
    EXPECT_EQ(alphaOf(picture->getPixel32(1, 3)), 0u);
}

TEST(DrawingCanvasModel, ActiveToolDecidesWhetherTheObjectLayerTakesInput) {
    auto canvas = DrawingCanvas::create(20, 20);
    auto box = containerOf(*canvas);
    // The object layer is the container's last child.
    auto objectLayer = std::dynamic_pointer_cast<platform::Sprite>(box->getChildAt(box->numChildren() - 1));
    ASSERT_TRUE(objectLayer);
    EXPECT_TRUE(objectLayer->mouseChildren()) << "untouched before the first assignment";
    // Before any assignment the canvas already has a brush: size 16, "diamond", "normal".
    auto defaultTool = std::dynamic_pointer_cast<BrushTool>(canvas->activeTool());
    ASSERT_TRUE(defaultTool);
    EXPECT_EQ(defaultTool->size(), 16);
    EXPECT_EQ(defaultTool->type(), "diamond");
    EXPECT_EQ(defaultTool->mode(), "normal");

    auto objectTool = std::make_shared<PlainTool>(canvas::LayerType::OBJECT_LAYER, "singleClick");
    // A tool whose layer type is the object layer lets the object layer's children take mouse
    // input; a brush, or no tool, turns that off.
    canvas->setActiveTool(objectTool);
    EXPECT_TRUE(objectLayer->mouseChildren());
    EXPECT_EQ(canvas->activeTool(), objectTool);
    canvas->setActiveTool(BrushTool::create());
    EXPECT_FALSE(objectLayer->mouseChildren());
    canvas->setActiveTool(objectTool);
    canvas->setActiveTool(nullptr);
    EXPECT_FALSE(objectLayer->mouseChildren());
    EXPECT_EQ(canvas->activeTool(), nullptr);
}

TEST(DrawingCanvasModel, CanvasEnabledSwitchesMouseInput) {
    auto canvas = DrawingCanvas::create(20, 20);
    EXPECT_TRUE(canvas->canvasEnabled());
    // Disabling turns off mouse input for the canvas and its children together; enabling turns
    // both back on.
    canvas->setCanvasEnabled(false);
    EXPECT_FALSE(canvas->canvasEnabled());
    EXPECT_FALSE(canvas->mouseEnabled());
    EXPECT_FALSE(canvas->mouseChildren());
    canvas->setCanvasEnabled(true);
    EXPECT_TRUE(canvas->mouseEnabled());
    EXPECT_TRUE(canvas->mouseChildren());
}

TEST(DrawingCanvasModel, HistoryIsOffWithLengthZero) {
    // A history length of 0 gives no entries, a bound of 0 and position 0.
    auto canvas = DrawingCanvas::create(20, 20, 0);
    EXPECT_EQ(canvas->historyLength(), 0u);
    EXPECT_EQ(canvas->maxHistoryLength(), 0u);
    EXPECT_EQ(canvas->historyPosition(), 0u);
    EXPECT_EQ(DrawingCanvas::HISTORY_LENGTH_CHANGE, "historyLengthChange");
}

TEST(DrawingCanvasModel, DrawingIsAtOneToOneWhateverTheViewTransform) {
    auto canvas = DrawingCanvas::create(40, 30);
    auto paint = platform::BitmapData::create(40, 30, true, 0);
    paint->fillRect({30, 20, 10, 10}, OPAQUE_BLACK);
    canvas->drawToCanvas(paint);
    // What zoom and panning do to the view: scale and move the container.
    auto box = containerOf(*canvas);
    box->setScaleX(4);
    box->setScaleY(4);
    box->setX(-100);
    box->setY(-60);
    // Although the container is scaled by 4 and moved, the picture is still 40 wide with the black
    // square at x 30 to 39 and y 20 to 29, so the view transform does not reach drawing().
    auto picture = canvas->drawing();
    EXPECT_EQ(picture->width(), 40);
    EXPECT_EQ(picture->getPixel32(35, 25), OPAQUE_BLACK);
    EXPECT_EQ(picture->getPixel32(29, 19), 0xFFFFFFFFu);
    EXPECT_EQ(picture->getPixel32(0, 0), 0xFFFFFFFFu);
}
