// A target redrawn only where it changed must hold the very pixels of a full
// repaint, at any scale: these frames are drawn both ways and compared byte
// for byte.

#include "platform/bitmap/BitmapData.h"
#include "platform/display/Bitmap.h"
#include "platform/display/GraphicsTypes.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/render/Renderer.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

using namespace platform;

namespace {

// A target of the stage's size at a window scale that keeps what was drawn on
// it, and the same stage painted afresh, as the window host draws them.
class KeptTarget {
  public:
    KeptTarget(double stageWidth, double stageHeight, double scale)
        : m_width(int32_t(std::lround(stageWidth * scale))),
          m_height(int32_t(std::lround(stageHeight * scale))),
          m_kept(BitmapData::create(m_width, m_height, true, 0xFF000000)) {
        m_options.matrix = Matrix(scale, 0, 0, scale, 0, 0);
        m_options.filterScale = scale;
    }

    void drawChanges(const DisplayObject& root) {
        cairo_t* cr = cairo_create(m_kept->surface());
        m_renderer.renderChanges(cr, root, m_options, 0xFFFFFFFF);
        cairo_destroy(cr);
        m_kept->markDirty();
    }

    // The first pixel where the kept picture differs from a full repaint, as
    // "x,y kept vs fresh", or empty when they are the same.
    std::string differenceFromFullRepaint(const DisplayObject& root) const {
        auto fresh = BitmapData::create(m_width, m_height, true, 0xFFFFFFFF);
        cairo_t* cr = cairo_create(fresh->surface());
        Renderer::forgetSharedMasks();
        Renderer renderer;
        renderer.render(cr, root, m_options);
        cairo_destroy(cr);
        fresh->markDirty();
        for (int32_t y = 0; y < m_height; ++y)
            for (int32_t x = 0; x < m_width; ++x)
                if (m_kept->getPixel32(x, y) != fresh->getPixel32(x, y)) {
                    char text[80];
                    std::snprintf(text, sizeof text, "%d,%d %08x vs %08x", x, y, m_kept->getPixel32(x, y),
                                  fresh->getPixel32(x, y));
                    return text;
                }
        return {};
    }

  private:
    int32_t m_width;
    int32_t m_height;
    std::shared_ptr<BitmapData> m_kept;
    Renderer m_renderer;
    Renderer::RootOptions m_options;
};

// A ring drawn as the word-mark's letters are: a dark outline, a light line over
// it and a translucent highlight, each stroked along the same curves.
std::shared_ptr<Shape> letterO() {
    auto shape = Shape::create();
    auto ring = [&](double dx, double dy) {
        shape->graphics().moveTo(dx, -7 + dy);
        shape->graphics().curveTo(12 + dx, -7 + dy, 12 + dx, 7.5 + dy);
        shape->graphics().curveTo(12 + dx, 22 + dy, dx, 22 + dy);
        shape->graphics().curveTo(-13 + dx, 22 + dy, -13 + dx, 7.5 + dy);
        shape->graphics().curveTo(-13 + dx, -7 + dy, dx, -7 + dy);
    };
    shape->graphics().lineStyle(13, 0x3B1F4A);
    ring(0, 0);
    shape->graphics().lineStyle(9, 0xF6C945);
    ring(0, 0);
    shape->graphics().lineStyle(2, 0xFFFFFF, 0.45);
    ring(-1.5, -1.5);
    return shape;
}

} // namespace

TEST(RendererExact, AnObjectCutByTheRedrawnAreaKeepsThePixelsOfAFullRepaint) {
    // Only a square over the ring's right half changes. Cairo decides how to
    // sample a whole pixel row of a shape from every edge in that row, so a
    // clip that cuts the ring's left half off changes the right half's edge
    // pixels by a level.
    auto stage = Sprite::create();
    auto ring = letterO();
    ring->setX(28);
    ring->setY(26);
    auto square = Shape::create();
    square->graphics().beginFill(0x0000FF, 0.01);
    square->graphics().drawRect(0, 0, 44, 44);
    square->setX(32);
    square->setY(11);
    stage->addChild(ring);
    stage->addChild(square);
    KeptTarget target(100, 80, 1);
    target.drawChanges(*stage);
    square->setAlpha(0.5);
    target.drawChanges(*stage);
    EXPECT_EQ(target.differenceFromFullRepaint(*stage), "");
}

TEST(RendererExact, APictureEnlargedPixelForPixelSamplesTheSameRowsWhereverTheRedrawStarts) {
    // The canvas's picture shown half as large again: every third screen row's
    // centre falls exactly on the border between two picture rows. Which one it
    // shows must not depend on which rows are drawn again.
    for (bool clipped : {false, true}) {
        SCOPED_TRACE(clipped ? "under a scroll rectangle" : "plain");
        auto stage = Sprite::create();
        auto pixels = BitmapData::create(310, 320, true, 0xFFFFFFFF);
        for (int32_t y = 0; y < 320; y += 2)
            pixels->fillRect(Rectangle(0, y, 310, 1), 0xFF000000);
        auto holder = Sprite::create();
        auto picture = Bitmap::create(pixels);
        holder->addChild(picture);
        holder->setX(4);
        holder->setY(5);
        if (clipped)
            holder->setScrollRect(Rectangle(0, 0, 310, 320));
        auto marker = Shape::create();
        marker->graphics().beginFill(0xFF0000);
        marker->graphics().drawRect(0, 0, 4, 4);
        stage->addChild(holder);
        stage->addChild(marker);
        KeptTarget target(320, 330, 1.5);
        target.drawChanges(*stage);
        for (double y : {170.0, 171.5, 172.25, 173.0, 7.0, 300.0, 201.3}) {
            marker->setY(y);
            target.drawChanges(*stage);
            ASSERT_EQ(target.differenceFromFullRepaint(*stage), "") << "marker at " << y;
        }
    }
}
