#include "CanvasTestSupport.h"

#include "canvas/DrawingCanvas.h"
#include "canvas/tools/BrushTool.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/Bitmap.h"
#include "platform/events/MouseEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

using canvas::BrushTool;
using canvas::DrawingCanvas;
using platform::Point;
using namespace canvastest;

namespace {

// A blurred square-tipped band from (45, 50) to (55, 50) in canvas pixels, drawn
// with the view at the given zoom; returns the committed bitmap.
std::shared_ptr<platform::BitmapData> blurredBandAtZoom(double zoom, double blur) {
    StageWithCanvas scene(100, 100);
    scene.drawingCanvas->setZoom(zoom);
    scene.drawingCanvas->setActiveTool(BrushTool::create(8, 0x000000, 1, blur, "square"));
    // Both points lie in the zoomed view; the pointer is given on the stage and the
    // canvas reads it back in its own pixels.
    const Point from = scene.container()->localToGlobal(Point(45, 50));
    const Point to = scene.container()->localToGlobal(Point(55, 50));
    scene.press(from.x, from.y);
    scene.move(to.x, to.y);
    scene.release(to.x, to.y);
    EXPECT_TRUE(scene.strokeLayer()->filters().empty());
    return scene.snapshot();
}

} // namespace

TEST(StrokeCommit, BlurIsDividedByTheZoomBecauseTheCommitIsAtOneToOne) {
    // The stroke layer is enlarged on screen by the zoom, so its blur was seen
    // zoom times wider than the same number of canvas pixels.
    auto zoomedIn = blurredBandAtZoom(4, 8);
    auto quarterBlur = blurredBandAtZoom(1, 2);
    auto fullBlur = blurredBandAtZoom(1, 8);
    // The pointer goes through the zoom and back, which may move it by a rounding
    // error: a level or two of alpha is allowed, the blur of 8 differs by far more.
    auto largestAlphaDifference = [&](const platform::BitmapData& other) {
        int32_t largest = 0;
        for (int32_t y = 40; y < 61; ++y)
            for (int32_t x = 30; x < 71; ++x)
                largest = std::max(largest, std::abs(int32_t(alphaOf(zoomedIn->getPixel32(x, y))) -
                                                     int32_t(alphaOf(other.getPixel32(x, y)))));
        return largest;
    };
    EXPECT_LE(largestAlphaDifference(*quarterBlur), 2);
    EXPECT_GE(largestAlphaDifference(*fullBlur), 20);
}

TEST(CanvasLifetime, CanvasesShownWithStrokesAndDroppedFreeTheirBitmaps) {
    // The paint screen drops its canvas at every page choice: neither the stage,
    // the renderer that showed it nor the process-wide object manager may keep it.
    platform::HeadlessHost host;
    auto stage = host.stage();
    std::vector<std::weak_ptr<DrawingCanvas>> canvases;
    std::vector<std::weak_ptr<platform::BitmapData>> bitmaps;
    for (int i = 0; i < 100; ++i) {
        auto drawingCanvas = DrawingCanvas::create(310, 320);
        drawingCanvas->setActiveTool(BrushTool::create(8, 0x000000, 1, i % 3 == 0 ? 4 : 0, "diamond"));
        stage->addChild(drawingCanvas);
        host.step();
        host.pointerDown(20, 20);
        host.pointerMove(60, 40);
        host.capture();
        if (i % 2 == 0)
            host.pointerUp(60, 40);
        host.step();
        host.capture();
        auto container = std::dynamic_pointer_cast<platform::Sprite>(drawingCanvas->getChildAt(0));
        for (int32_t c = 0; c < container->numChildren(); ++c)
            if (auto bitmap = std::dynamic_pointer_cast<platform::Bitmap>(container->getChildAt(c)))
                bitmaps.push_back(bitmap->bitmapData());
        stage->removeChildAt(0);
        canvases.push_back(drawingCanvas);
        drawingCanvas.reset();
        host.pointerUp(60, 40);
        host.step();
        host.capture();
    }
    ASSERT_EQ(bitmaps.size(), canvases.size());
    for (size_t i = 0; i < canvases.size(); ++i) {
        EXPECT_TRUE(canvases[i].expired()) << "canvas " << i;
        EXPECT_TRUE(bitmaps[i].expired()) << "bitmap of canvas " << i;
    }
}

TEST(StrokeCommit, BrushWithoutAValidSizeOrAlphaStrokesWithoutHarm) {
    // A brush that never got a size greater than 0 has NaN coordinates, and NaN
    // alpha is stored as given; a stroke with either must still end cleanly.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double size, alpha;
        const char* type;
    } cases[] = {
        {"NaN size, diamond", 0, 1, "diamond"},
        {"NaN size, round", -4, 1, "round"},
        {"NaN alpha, square", 8, nan, "square"},
    };
    for (const auto& c : cases) {
        StageWithCanvas scene(100, 100);
        scene.drawingCanvas->setActiveTool(BrushTool::create(c.size, 0x000000, c.alpha, 0, c.type));
        scene.press(20, 20);
        scene.move(60, 40);
        scene.host.capture();
        scene.release(60, 40);
        scene.host.capture();
        EXPECT_TRUE(scene.strokeLayer()->graphics().isEmpty()) << c.name;
        EXPECT_FALSE(scene.stage->hasEventListener(platform::MouseEvent::MOUSE_MOVE)) << c.name;
    }
}
