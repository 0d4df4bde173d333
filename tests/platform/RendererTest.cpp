#include "platform/render/Renderer.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/BlurFilter.h"
#include "platform/bitmap/DropShadowFilter.h"
#include "platform/display/Bitmap.h"
#include "platform/display/GraphicsTypes.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"

#include "tests/platform/FilledRect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>
#include <tuple>
#include <utility>
#include <variant>

using namespace platform;

namespace {

uint32_t alphaAt(const BitmapData& bmp, int32_t x, int32_t y) {
    return bmp.getPixel32(x, y) >> 24;
}

// What renderer draws of root on a new width x height bitmap of background.
std::shared_ptr<BitmapData> rendered(Renderer& renderer, const DisplayObject& root, int32_t width,
                                     int32_t height, uint32_t background = 0) {
    auto bmp = BitmapData::create(width, height, true, background);
    cairo_t* cr = cairo_create(bmp->surface());
    renderer.render(cr, root, {});
    cairo_destroy(cr);
    bmp->markDirty();
    return bmp;
}

// What a fresh renderer draws of object alone on a stage, on a new width x
// height transparent bitmap.
std::shared_ptr<BitmapData> renderedAlone(const std::shared_ptr<DisplayObject>& object, int32_t width,
                                          int32_t height) {
    auto stage = Sprite::create();
    stage->addChild(object);
    Renderer renderer;
    return rendered(renderer, *stage, width, height);
}

bool samePixels(const BitmapData& a, const BitmapData& b) {
    auto result = a.compare(b);
    return std::holds_alternative<int32_t>(result) && std::get<int32_t>(result) == 0;
}

// The steam screen's pattern: a size x size view under a clipping item, the
// wiper, that keeps gaining discs on top.
struct WipedView {
    std::shared_ptr<Sprite> stage = Sprite::create();
    std::shared_ptr<Sprite> wiper = Sprite::create();
    std::shared_ptr<Shape> view;
    double diameter;

    WipedView(double size, double discDiameter)
        : view(rect(0, 0, size, size, 0x3366CC)), diameter(discDiameter) {
        view->setDepth(2);
        wiper->setDepth(1);
        wiper->setClipDepth(3);
        stage->addChild(wiper);
        stage->addChild(view);
    }

    // A disc whose bounding square's top left is at (x, y), added to the wiper.
    std::shared_ptr<Shape> addDisc(double x, double y) {
        auto s = Shape::create();
        s->graphics().beginFill(0xFF0000);
        s->graphics().drawCircle(diameter / 2, diameter / 2, diameter / 2);
        s->graphics().endFill();
        wiper->addChild(s);
        s->setX(x);
        s->setY(y);
        return s;
    }
};

} // namespace

TEST(BitmapDataDraw, BlendModesCombineWithThePixelsBelowAsNamed) {
    struct Case {
        const char* mode;
        uint32_t source;
        double sourceAlpha;
        uint32_t expected;
    };
    const Case cases[] = {
        {"normal", 0xFF0000, 1, 0xFFFF0000},   {"", 0xFF0000, 1, 0xFFFF0000},
        {"bogus", 0xFF0000, 1, 0xFFFF0000},    {"layer", 0xFF0000, 1, 0xFFFF0000},
        {"multiply", 0xFF0000, 1, 0xFF800000}, {"add", 0xFF0000, 1, 0xFFFF8080},
        {"erase", 0xFF0000, 1, 0x00000000},    {"alpha", 0xFF0000, 1, 0xFF808080},
        {"alpha", 0xFF0000, 0, 0x00000000},
    };
    for (const auto& c : cases) {
        auto bmp = BitmapData::create(3, 1, true, 0xFF808080);
        auto shape = rect(0, 0, 2, 1, c.source, c.sourceAlpha);
        bmp->draw(*shape, {}, {}, c.mode);
        EXPECT_EQ(bmp->getPixel32(0, 0), c.expected) << c.mode;
        EXPECT_EQ(bmp->getPixel32(2, 0), 0xFF808080u) << c.mode << ": beside the shape nothing changes";
    }
}

TEST(BitmapDataDraw, EraseReducesAlphaByTheSourceAlpha) {
    auto bmp = BitmapData::create(2, 1, true, 0xFF0000FF);
    bmp->draw(*rect(0, 0, 1, 1, 0x000000, 0.5), {}, {}, "erase");
    EXPECT_NEAR(double(alphaAt(*bmp, 0, 0)), 127.5, 1);
    EXPECT_EQ(bmp->getPixel32(0, 0) & 0xFFFFFF, 0x0000FFu) << "the colour stays";
    EXPECT_EQ(bmp->getPixel32(1, 0), 0xFF0000FFu);
}

TEST(BitmapDataDraw, MatrixReplacesTheSourcesOwnTransformAndClipRectLimitsTheChange) {
    auto shape = rect(0, 0, 2, 2, 0x00FF00);
    shape->setX(100); // ignored: the matrix takes its place
    shape->setAlpha(0.1);
    auto bmp = BitmapData::create(4, 4, true, 0);
    bmp->draw(*shape, Matrix(1, 0, 0, 1, 1, 1), {}, {}, Rectangle(0, 0, 2, 4));
    EXPECT_EQ(bmp->getPixel32(1, 1), 0xFF00FF00u);
    EXPECT_EQ(bmp->getPixel32(1, 2), 0xFF00FF00u);
    EXPECT_EQ(bmp->getPixel32(2, 1), 0u) << "outside the clip rectangle";
    EXPECT_EQ(bmp->getPixel32(0, 0), 0u);

    auto scaled = BitmapData::create(4, 4, true, 0);
    scaled->draw(*shape, Matrix(2, 0, 0, 2, 0, 0));
    EXPECT_EQ(scaled->getPixel32(3, 3), 0xFF00FF00u);
}

TEST(BitmapDataDraw, BitmapSourceWithMatrixColourTransformAndBlend) {
    auto source = BitmapData::create(2, 1, true, 0xFFFF0000);
    auto bmp = BitmapData::create(4, 1, true, 0xFF00FF00);
    ColorTransform blue(0, 1, 1, 1, 0, 0, 255, 0);
    bmp->draw(*source, Matrix(1, 0, 0, 1, 1, 0), blue);
    EXPECT_EQ(bmp->getPixel32(0, 0), 0xFF00FF00u);
    EXPECT_EQ(bmp->getPixel32(1, 0), 0xFF0000FFu);
    EXPECT_EQ(bmp->getPixel32(2, 0), 0xFF0000FFu);
    EXPECT_EQ(bmp->getPixel32(3, 0), 0xFF00FF00u);

    bmp->draw(*source, Matrix(1, 0, 0, 1, 2, 0), {}, "erase");
    EXPECT_EQ(bmp->getPixel32(1, 0), 0xFF0000FFu);
    EXPECT_EQ(bmp->getPixel32(2, 0), 0u);
    EXPECT_EQ(bmp->getPixel32(3, 0), 0u);

    // A bitmap drawn into itself reads the pixels as they were.
    auto self = BitmapData::create(2, 1, true, 0);
    self->setPixel32(0, 0, 0xFF123456);
    self->draw(*self, Matrix(1, 0, 0, 1, 1, 0));
    EXPECT_EQ(self->getPixel32(1, 0), 0xFF123456u);
}

TEST(Renderer, AlphaActsOnEachChildUnlessTheContainerIsALayer) {
    for (bool layer : {false, true}) {
        auto group = Sprite::create();
        group->addChild(rect(0, 0, 2, 1, 0xFF0000));
        group->addChild(rect(1, 0, 2, 1, 0xFF0000));
        auto holder = Sprite::create();
        holder->addChild(group);
        group->setAlpha(0.5);
        if (layer)
            group->setBlendMode("layer");
        auto bmp = BitmapData::create(3, 1, true, 0);
        bmp->draw(*holder);
        EXPECT_NEAR(double(alphaAt(*bmp, 0, 0)), 127.5, 1);
        EXPECT_NEAR(double(alphaAt(*bmp, 1, 0)), layer ? 127.5 : 191.25, 1) << "overlap, layer " << layer;
    }
}

TEST(Renderer, ColourTransformsPassDownAndCombine) {
    auto holder = Sprite::create();
    auto group = Sprite::create();
    auto shape = rect(0, 0, 1, 1, 0xFF0000);
    group->addChild(shape);
    holder->addChild(group);
    group->setColorTransform(ColorTransform(0, 1, 1, 1, 0, 0, 255, 0));
    shape->setColorTransform(ColorTransform(1, 1, 1, 1, 0, 128, 0, 0));
    auto bmp = BitmapData::create(1, 1, true, 0);
    bmp->draw(*holder);
    // Red (255, 0, 0) gains green 128 from the shape, then loses red and gains blue from the group.
    EXPECT_EQ(bmp->getPixel32(0, 0), 0xFF0080FFu);
}

TEST(Renderer, InvisibleObjectsAndMasksAreNotDrawn) {
    auto holder = Sprite::create();
    auto hidden = rect(0, 0, 1, 1, 0xFF0000);
    hidden->setVisible(false);
    auto masked = rect(0, 0, 4, 1, 0x0000FF);
    auto mask = rect(2, 0, 1, 1, 0x00FF00);
    holder->addChild(hidden);
    holder->addChild(masked);
    holder->addChild(mask);
    masked->setMask(mask);
    auto bmp = BitmapData::create(4, 1, true, 0);
    bmp->draw(*holder);
    EXPECT_EQ(bmp->getPixel32(0, 0), 0u);
    EXPECT_EQ(bmp->getPixel32(1, 0), 0u) << "outside the mask";
    EXPECT_EQ(bmp->getPixel32(2, 0), 0xFF0000FFu)
        << "the masked object shows through the mask, in its own colour";
    EXPECT_EQ(bmp->getPixel32(3, 0), 0u);

    // A mask follows its own place on the display list.
    mask->setX(1);
    bmp->fillRect(bmp->rect(), 0);
    bmp->draw(*holder);
    EXPECT_EQ(bmp->getPixel32(2, 0), 0u);
    EXPECT_EQ(bmp->getPixel32(3, 0), 0xFF0000FFu);
}

TEST(Renderer, ScrollRectShowsOnlyItsWindowAtTheObjectsOrigin) {
    auto holder = Sprite::create();
    auto view = Sprite::create();
    view->addChild(rect(0, 0, 4, 4, 0x0000FF));
    view->addChild(rect(1, 1, 1, 1, 0xFF0000));
    view->setScrollRect(Rectangle(1, 1, 2, 2));
    view->setX(1);
    holder->addChild(view);
    auto bmp = BitmapData::create(5, 5, true, 0);
    bmp->draw(*holder);
    EXPECT_EQ(bmp->getPixel32(1, 0), 0xFFFF0000u) << "content (1, 1) at the view's origin";
    EXPECT_EQ(bmp->getPixel32(2, 1), 0xFF0000FFu);
    EXPECT_EQ(bmp->getPixel32(3, 1), 0u) << "right of the window";
    EXPECT_EQ(bmp->getPixel32(1, 2), 0u) << "below the window";
    EXPECT_EQ(bmp->getPixel32(0, 0), 0u);
}

TEST(Renderer, AScrollRectBetweenPixelsCutsNothingOfWhatLiesWithinIt) {
    // A view whose scroll rectangle holds exactly its content, placed so that
    // its edges fall inside pixels: each edge's half-covered pixels show as
    // they would with no scroll rectangle at all.
    struct Case {
        double scale, x, y;
    };
    for (const Case& c : {Case{1, 0.5, 0}, Case{1, 0, 0.5}, Case{1, 0.5, 0.5}, Case{1, 0.25, 0.75},
                          Case{1.5, 1, 1}, Case{1.5, 0, 1}}) {
        SCOPED_TRACE(testing::Message() << "scale " << c.scale << " at " << c.x << ", " << c.y);
        auto drawn = [&](bool scrolled) {
            auto holder = Sprite::create();
            holder->setScaleX(c.scale);
            holder->setScaleY(c.scale);
            auto view = Sprite::create();
            view->graphics().beginFill(0xFF0000);
            view->graphics().drawRect(0, 0, 10, 10);
            if (scrolled)
                view->setScrollRect(Rectangle(0, 0, 10, 10));
            view->setX(c.x);
            view->setY(c.y);
            holder->addChild(view);
            Renderer renderer;
            return rendered(renderer, *holder, 20, 20);
        };
        EXPECT_TRUE(samePixels(*drawn(true), *drawn(false)));
    }
}

TEST(Renderer, ClipDepthMasksTheFollowingItemsUpToItsDepth) {
    auto holder = Sprite::create();
    auto clip = rect(0, 0, 2, 1, 0xFF0000);
    clip->setDepth(2);
    clip->setClipDepth(4);
    auto inside = rect(0, 0, 5, 1, 0x0000FF);
    inside->setDepth(3);
    auto beyond = rect(4, 0, 1, 1, 0x00FF00);
    beyond->setDepth(5);
    auto byCode = rect(3, 0, 1, 1, 0x00FF00);
    holder->addChild(clip);
    holder->addChild(inside);
    holder->addChild(beyond);
    holder->addChild(byCode);
    auto bmp = BitmapData::create(5, 1, true, 0);
    bmp->draw(*holder);
    EXPECT_EQ(bmp->getPixel32(0, 0), 0xFF0000FFu);
    EXPECT_EQ(bmp->getPixel32(1, 0), 0xFF0000FFu);
    EXPECT_EQ(bmp->getPixel32(2, 0), 0u) << "masked out";
    EXPECT_EQ(bmp->getPixel32(3, 0), 0xFF00FF00u) << "added by code, not masked";
    EXPECT_EQ(bmp->getPixel32(4, 0), 0xFF00FF00u) << "placed deeper than the clip depth";

    // An empty clipping item hides what it masks.
    clip->graphics().clear();
    bmp->fillRect(bmp->rect(), 0);
    bmp->draw(*holder);
    EXPECT_EQ(bmp->getPixel32(0, 0), 0u);
}

TEST(Renderer, OffscreenLayersLandWhereTheObjectIs) {
    // Every way through an offscreen image, away from the target's origin.
    auto holder = Sprite::create();
    auto blurred = rect(6, 5, 1, 1, 0xFFFFFF);
    blurred->setFilters({BlurFilter::create(3, 3, 1)});
    auto layered = rect(2, 7, 1, 1, 0x00FF00);
    layered->setBlendMode("layer");
    auto masked = rect(8, 0, 2, 2, 0x0000FF);
    auto mask = rect(9, 1, 1, 1, 0);
    holder->addChild(blurred);
    holder->addChild(layered);
    holder->addChild(masked);
    holder->addChild(mask);
    masked->setMask(mask);
    auto bmp = BitmapData::create(10, 10, true, 0);
    bmp->draw(*holder, Matrix(1, 0, 0, 1, 0, 1));
    EXPECT_EQ(alphaAt(*bmp, 6, 6), 28u);
    EXPECT_EQ(alphaAt(*bmp, 7, 7), 28u);
    EXPECT_EQ(alphaAt(*bmp, 5, 5), 28u);
    EXPECT_EQ(alphaAt(*bmp, 4, 6), 0u);
    EXPECT_EQ(bmp->getPixel32(2, 8), 0xFF00FF00u);
    EXPECT_EQ(bmp->getPixel32(9, 2), 0xFF0000FFu);
    EXPECT_EQ(bmp->getPixel32(8, 1), 0u);
}

TEST(Renderer, FiltersOfTheDrawnObjectApply) {
    auto dot = rect(2, 2, 1, 1, 0xFFFFFF);
    dot->setFilters({BlurFilter::create(3, 3, 1)});
    auto bmp = BitmapData::create(5, 5, true, 0);
    bmp->draw(*dot);
    EXPECT_EQ(alphaAt(*bmp, 2, 2), 28u);
    EXPECT_EQ(alphaAt(*bmp, 1, 1), 28u);
    EXPECT_EQ(alphaAt(*bmp, 0, 0), 0u);

    // Drawn into the bitmap with "erase", the blurred stroke clears softly.
    auto canvas = BitmapData::create(5, 5, true, 0xFF000000);
    canvas->draw(*dot, {}, {}, "erase");
    EXPECT_EQ(alphaAt(*canvas, 2, 2), 255u - 28u);
    EXPECT_EQ(alphaAt(*canvas, 0, 0), 255u);
}

TEST(Renderer, AShadowIsShownWholeOnWhicheverSideItFalls) {
    // An unblurred shadow five pixels away: the object and its shadow drawn
    // as two plain squares give the very same pixels.
    struct Case {
        const char* side;
        double angle;
        double dx, dy;
    };
    const Case cases[] = {
        {"right", 0, 5, 0}, {"below", 90, 0, 5}, {"left", 180, -5, 0}, {"above", 270, 0, -5}};
    for (const Case& c : cases) {
        auto stage = Sprite::create();
        auto square = rect(10, 10, 6, 6, 0xFFFFFF);
        square->setFilters({DropShadowFilter::create(5, c.angle, 0x000080, 1, 0, 0)});
        stage->addChild(square);
        auto expected = Sprite::create();
        expected->addChild(rect(10 + c.dx, 10 + c.dy, 6, 6, 0x000080));
        expected->addChild(rect(10, 10, 6, 6, 0xFFFFFF));
        Renderer renderer;
        EXPECT_TRUE(samePixels(*rendered(renderer, *stage, 26, 26), *rendered(renderer, *expected, 26, 26)))
            << c.side;
    }

    // Blurred too, the shadow below reaches past the object's bottom by its
    // offset and its blur, and no further.
    auto square = rect(10, 4, 6, 6, 0xFFFFFF);
    square->setFilters({DropShadowFilter::create(6, 90, 0x000000, 1, 4, 4, 1, 1)});
    Renderer renderer;
    auto bmp = rendered(renderer, *square, 26, 26);
    EXPECT_GT(alphaAt(*bmp, 12, 17), 0u);
    EXPECT_EQ(alphaAt(*bmp, 12, 19), 0u);
    EXPECT_EQ(alphaAt(*bmp, 12, 1), 0u);
}

TEST(Renderer, KeptMaskImageGivesTheSamePixelsAsAFullRepaint) {
    WipedView steam(40, 25);
    auto& stage = steam.stage;
    auto& view = steam.view;
    auto& wiper = steam.wiper;

    Renderer kept;
    auto frame = [&](Renderer& renderer) { return rendered(renderer, *stage, 40, 40); };
    // A renderer that traces every mask afresh, not taking the images others drew.
    auto traced = [&] {
        Renderer::forgetSharedMasks();
        Renderer fresh;
        return frame(fresh);
    };
    frame(kept);
    for (int i = 0; i < 6; ++i) {
        steam.addDisc(i * 3.3, i * 2.1);
        auto incremental = frame(kept);
        EXPECT_TRUE(samePixels(*incremental, *traced())) << "after disc " << i;
        // A new renderer takes the image kept of the mask instead of tracing it.
        Renderer next;
        EXPECT_TRUE(samePixels(*incremental, *frame(next))) << "after disc " << i;
        EXPECT_EQ(next.maskRepaints(), 0u);
    }
    // The first disc makes the image, the second grows it to the whole target,
    // the others are only added to it.
    EXPECT_EQ(kept.maskRepaints(), 2u);
    EXPECT_EQ(kept.maskChildrenAppended(), 4u);
    uint64_t repaints = kept.maskRepaints();
    frame(kept);
    EXPECT_EQ(kept.maskRepaints(), repaints) << "an unchanged mask is not drawn again";

    // Moving a disc that is already there needs a full repaint, and gets one.
    wiper->getChildAt(0)->setX(20);
    auto moved = frame(kept);
    EXPECT_TRUE(samePixels(*moved, *traced()));
    EXPECT_EQ(kept.maskRepaints(), repaints + 1);

    // What lies under the mask is drawn as far as the first disc reaches, then
    // whole once the mask grows past that, and not again while it stays the same.
    EXPECT_EQ(kept.runRepaints(), 2u);
    view->graphics().beginFill(0x00FF00);
    view->graphics().drawRect(0, 0, 40, 40);
    auto recoloured = frame(kept);
    EXPECT_TRUE(samePixels(*recoloured, *traced()));
    EXPECT_EQ(kept.runRepaints(), 3u);

    // Drawn at another scale, the mask is traced there, not taken from the
    // image kept at scale 1.
    auto atDouble = [&](Renderer& renderer) {
        auto bmp = BitmapData::create(80, 80, true, 0);
        cairo_t* cr = cairo_create(bmp->surface());
        Renderer::RootOptions twice;
        twice.matrix = Matrix(2, 0, 0, 2, 0, 0);
        renderer.render(cr, *stage, twice);
        cairo_destroy(cr);
        bmp->markDirty();
        return bmp;
    };
    Renderer larger;
    auto doubled = atDouble(larger);
    EXPECT_EQ(larger.maskRepaints(), 1u);
    Renderer::forgetSharedMasks();
    Renderer tracedLarger;
    EXPECT_TRUE(samePixels(*doubled, *atDouble(tracedLarger)));

    // Emptying the mask hides the view again.
    while (wiper->numChildren() > 0)
        wiper->removeChildAt(wiper->numChildren() - 1);
    EXPECT_EQ(frame(kept)->getPixel32(20, 20), 0u);
}

TEST(Renderer, KeptMaskNoticesChangedBitmapPixels) {
    auto stage = Sprite::create();
    auto pixels = BitmapData::create(2, 1, true, 0);
    auto wiper = Sprite::create();
    wiper->addChild(Bitmap::create(pixels));
    wiper->setDepth(1);
    wiper->setClipDepth(2);
    auto view = rect(0, 0, 2, 1, 0x0000FF);
    view->setDepth(2);
    stage->addChild(wiper);
    stage->addChild(view);
    Renderer kept;
    auto frame = [&] { return rendered(kept, *stage, 2, 1); };
    EXPECT_EQ(frame()->getPixel32(1, 0), 0u);
    pixels->setPixel32(1, 0, 0xFF000000);
    EXPECT_EQ(frame()->getPixel32(1, 0), 0xFF0000FFu);
}

TEST(Renderer, FilteredObjectIsFilteredAgainOnlyWhenItChanges) {
    auto stage = Sprite::create();
    auto button = Sprite::create();
    auto face = rect(4, 4, 8, 6, 0xCCCCCC);
    auto pixels = BitmapData::create(2, 2, true, 0xFF00FF00);
    button->addChild(face);
    button->addChild(Bitmap::create(pixels));
    button->setFilters({DropShadowFilter::create(2, 45, 0x000000, 1, 2, 2, 0.3, 1, true)});
    stage->addChild(button);
    Renderer kept;
    auto frame = [&](Renderer& renderer) { return rendered(renderer, *stage, 20, 20); };
    auto check = [&](const char* step, uint64_t repaints) {
        Renderer fresh;
        EXPECT_TRUE(samePixels(*frame(kept), *frame(fresh))) << step;
        EXPECT_EQ(kept.layerRepaints(), repaints) << step;
    };
    check("first frame", 1);
    check("unchanged", 1);
    face->graphics().beginFill(0xFF0000);
    face->graphics().drawRect(0, 0, 2, 2);
    check("graphics edited", 2);
    pixels->setPixel32(0, 0, 0xFFFF00FF);
    check("bitmap pixels edited", 3);
    button->setX(3);
    check("moved", 4);
    button->setAlpha(0.5);
    check("alpha changed", 5);
}

TEST(Renderer, TellsWhenTheLastFrameIsStillExact) {
    auto stage = Sprite::create();
    auto pixels = BitmapData::create(2, 2, true, 0xFF00FF00);
    auto shape = rect(0, 0, 3, 3, 0xFF0000);
    stage->addChild(shape);
    stage->addChild(Bitmap::create(pixels));
    auto target = BitmapData::create(8, 8, true, 0);
    cairo_t* cr = cairo_create(target->surface());
    Renderer renderer;
    Renderer::RootOptions options;
    EXPECT_FALSE(renderer.isUpToDate(cr, *stage, options)) << "nothing drawn yet";
    renderer.render(cr, *stage, options);
    EXPECT_TRUE(renderer.isUpToDate(cr, *stage, options));

    pixels->setPixel32(0, 0, 0);
    EXPECT_FALSE(renderer.isUpToDate(cr, *stage, options)) << "bitmap pixels changed";
    renderer.render(cr, *stage, options);
    shape->setX(1);
    EXPECT_FALSE(renderer.isUpToDate(cr, *stage, options)) << "a child moved";
    renderer.render(cr, *stage, options);
    EXPECT_TRUE(renderer.isUpToDate(cr, *stage, options));
    Renderer::RootOptions scaled;
    scaled.matrix = Matrix(2, 0, 0, 2, 0, 0);
    EXPECT_FALSE(renderer.isUpToDate(cr, *stage, scaled)) << "another matrix";
    EXPECT_FALSE(renderer.isUpToDate(cr, *shape, options)) << "another root";
    cairo_destroy(cr);
}

TEST(Renderer, RedrawingOnlyWhatChangedGivesTheSamePixelsAsAFullRepaint) {
    auto stage = Sprite::create();
    auto back = rect(0, 0, 30, 30, 0x336699);
    auto a = rect(2, 2, 6, 6, 0xFF0000);
    auto b = rect(5, 5, 6, 6, 0x00FF00, 0.5);
    auto pixels = BitmapData::create(4, 4, true, 0xFF0000FF);
    auto picture = Bitmap::create(pixels);
    picture->setX(20);
    auto group = Sprite::create();
    auto c = rect(0, 0, 4, 4, 0xFFFF00);
    group->addChild(c);
    group->setX(12);
    group->setY(18);
    auto shadowed = rect(20, 20, 5, 5, 0xFFFFFF);
    shadowed->setFilters({DropShadowFilter::create(2, 45, 0, 1, 2, 2, 1, 1)});
    for (auto child : std::vector<std::shared_ptr<DisplayObject>>{back, a, b, picture, group, shadowed})
        stage->addChild(child);

    auto target = BitmapData::create(30, 30, true, 0);
    cairo_t* cr = cairo_create(target->surface());
    Renderer renderer;
    auto full = [&] {
        Renderer::forgetSharedMasks();
        Renderer fresh;
        return rendered(fresh, *stage, 30, 30, 0xFFFFFFFF);
    };
    auto step = [&](const char* name, const std::function<void()>& change) {
        change();
        renderer.renderChanges(cr, *stage, {}, 0xFFFFFFFF);
        target->markDirty();
        auto expected = full();
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                if (target->getPixel32(x, y) != expected->getPixel32(x, y)) {
                    ADD_FAILURE() << name << " at " << x << "," << y << std::hex << " "
                                  << target->getPixel32(x, y) << " vs " << expected->getPixel32(x, y);
                    return;
                }
    };
    step("first frame", [] {});
    step("moved", [&] { a->setX(7); });
    step("recoloured", [&] {
        b->graphics().clear();
        b->graphics().beginFill(0x0000FF);
        b->graphics().drawRect(1, 1, 3, 3);
    });
    step("restacked", [&] { stage->setChildIndex(a, 1); });
    step("bitmap pixels", [&] { pixels->setPixel32(1, 1, 0xFFFFFFFF); });
    step("container moved", [&] { group->setY(10); });
    step("child added", [&] { group->addChild(rect(1, 1, 1, 1, 0x000000)); });
    step("child removed", [&] { stage->removeChild(b); });
    step("alpha", [&] { group->setAlpha(0.5); });
    step("filtered object moved", [&] { shadowed->setX(-3); });
    step("masked", [&] { group->setMask(a); });
    step("mask moved", [&] { a->setY(12); });
    // A masked group is drawn through an image; the bitmaps deep inside it
    // still tell when it must be drawn again.
    auto innerPixels = BitmapData::create(3, 3, true, 0xFF00FF00);
    auto swapped = BitmapData::create(3, 3, true, 0xFFFF00FF);
    auto inner = Bitmap::create(innerPixels);
    auto nest = Sprite::create();
    nest->addChild(inner);
    step("bitmap nested in the masked group", [&] { group->addChild(nest); });
    step("its pixels", [&] { innerPixels->setPixel32(0, 0, 0xFF000000); });
    step("its picture swapped", [&] { inner->setBitmapData(swapped); });
    step("the new picture's pixels", [&] { swapped->setPixel32(1, 0, 0xFF0000FF); });
    step("the old picture's pixels", [&] { innerPixels->fillRect(innerPixels->rect(), 0xFFFFFFFF); });
    step("nested child moved", [&] { nest->setX(-2); });
    cairo_destroy(cr);
}

TEST(Renderer, SharpMiterJoinsAndSquareCapsAreNeitherClippedNorLeftBehind) {
    // The joint's tip lies about 16 pixels above the path's top, far past half
    // the line's thickness: the bounds the runtime reports do not reach it.
    auto spike = Shape::create();
    spike->graphics().lineStyle(6, 0xFF0000, 1, false, LineScaleMode::NORMAL, CapsStyle::SQUARE,
                                JointStyle::MITER, 10);
    spike->graphics().moveTo(10, 40);
    spike->graphics().lineTo(20, 20);
    spike->graphics().lineTo(30, 40);
    auto stage = Sprite::create();
    stage->addChild(spike);
    auto render = [&](Renderer& renderer, BitmapData& target, bool changesOnly) {
        cairo_t* cr = cairo_create(target.surface());
        if (changesOnly)
            renderer.renderChanges(cr, *stage, {}, 0xFFFFFFFF);
        else
            renderer.render(cr, *stage, {});
        cairo_destroy(cr);
        target.markDirty();
    };
    auto full = [&] {
        auto bmp = BitmapData::create(60, 60, true, 0xFFFFFFFF);
        Renderer fresh;
        render(fresh, *bmp, false);
        return bmp;
    };
    ASSERT_EQ(full()->getPixel32(20, 16), 0xFFFF0000u) << "the tip is drawn";

    auto target = BitmapData::create(60, 60, true, 0);
    Renderer renderer;
    render(renderer, *target, true);
    for (auto [dx, dy] : {std::pair{0, 12}, std::pair{15, 0}}) {
        spike->setX(spike->x() + dx);
        spike->setY(spike->y() + dy);
        render(renderer, *target, true);
        EXPECT_TRUE(samePixels(*target, *full())) << "after a move by " << dx << "," << dy;
    }

    // Tinted content is drawn through an offscreen image sized to what it paints:
    // a tint changes the colour of every painted pixel and where none lies.
    spike->setX(0);
    spike->setY(0);
    auto plain = BitmapData::create(60, 60, true, 0);
    plain->draw(*spike);
    auto tinted = BitmapData::create(60, 60, true, 0);
    tinted->draw(*spike, {}, ColorTransform(0, 0, 0, 1, 0, 0, 255, 0));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            ASSERT_EQ(alphaAt(*tinted, x, y), alphaAt(*plain, x, y)) << x << "," << y;
}

TEST(Renderer, RedrawingOnlyWhatChangedLeavesTheRestOfTheTargetAlone) {
    auto stage = Sprite::create();
    auto mover = rect(0, 0, 2, 2, 0xFF0000);
    stage->addChild(rect(0, 0, 20, 20, 0x00FF00));
    stage->addChild(mover);
    auto target = BitmapData::create(20, 20, true, 0);
    cairo_t* cr = cairo_create(target->surface());
    Renderer renderer;
    renderer.renderChanges(cr, *stage, {}, 0xFFFFFFFF);
    // Marks no drawing would make: a redraw of these pixels would remove them.
    target->setPixel32(18, 18, 0xFF123456);
    target->setPixel32(1, 1, 0xFF123456);
    renderer.renderChanges(cr, *stage, {}, 0xFFFFFFFF);
    EXPECT_EQ(target->getPixel32(1, 1), 0xFF123456u) << "nothing changed, nothing drawn";
    mover->setX(4);
    renderer.renderChanges(cr, *stage, {}, 0xFFFFFFFF);
    target->markDirty();
    EXPECT_EQ(target->getPixel32(1, 1), 0xFF00FF00u) << "where the shape was is drawn again";
    EXPECT_EQ(target->getPixel32(5, 1), 0xFFFF0000u);
    EXPECT_EQ(target->getPixel32(18, 18), 0xFF123456u) << "far from the change nothing is drawn";

    // A change that moves no pixel draws nothing and leaves the frame up to date.
    mover->setX(5);
    mover->setX(4);
    renderer.renderChanges(cr, *stage, {}, 0xFFFFFFFF);
    EXPECT_TRUE(renderer.isUpToDate(cr, *stage, {}));
    cairo_destroy(cr);
}

TEST(Renderer, LargePictureShownSmallIsAveragedAndFollowsPixelEdits) {
    // A one-pixel checkerboard shown at a quarter of its size: every screen pixel
    // covers sixteen picture pixels, half black and half white.
    auto pixels = BitmapData::create(64, 64, false, 0xFFFFFFFF);
    for (int32_t y = 0; y < 64; ++y)
        for (int32_t x = (y % 2); x < 64; x += 2)
            pixels->setPixel32(x, y, 0xFF000000);
    auto stage = Sprite::create();
    auto picture = Bitmap::create(pixels, PixelSnapping::AUTO, true);
    picture->setScaleX(0.25);
    picture->setScaleY(0.25);
    picture->setRotation(90);
    picture->setX(16);
    stage->addChild(picture);
    Renderer renderer;
    auto frame = [&] { return rendered(renderer, *stage, 16, 16); };
    auto shown = frame();
    for (auto [x, y] : {std::pair{4, 4}, std::pair{8, 11}, std::pair{12, 7}}) {
        uint32_t p = shown->getPixel32(x, y);
        EXPECT_EQ(p >> 24, 0xFFu);
        EXPECT_NEAR(double(p & 0xFF), 127.5, 12) << x << "," << y;
    }
    pixels->fillRect(pixels->rect(), 0xFFFF0000);
    EXPECT_EQ(frame()->getPixel32(8, 8), 0xFFFF0000u) << "the scaled copy follows the picture's pixels";
}

TEST(Renderer, FadingPictureKeptAtItsPlaceGivesTheSamePixelsAsDrawingItAfresh) {
    // A picture shown small and fading: from its second frame at a place the
    // renderer composites a kept image of it; every frame must match a fresh
    // renderer drawing the picture straight from its scaled copy.
    auto pixels = BitmapData::create(97, 83, true, 0);
    for (int32_t y = 0; y < 83; ++y)
        for (int32_t x = 0; x < 97; ++x)
            pixels->setPixel32(x, y,
                               0x80000000u * ((x + y) % 2) + uint32_t(x * 2) * 0x10000 + uint32_t(y * 3));
    struct Placement {
        double x, y, scaleX, scaleY, rotation;
        bool inLayer;
    };
    for (const Placement& place :
         {Placement{0, 0, 0.5, 0.5, 0, false}, Placement{3.3, 1.7, 0.31, 0.43, 0, false},
          Placement{-5.5, 10.25, 0.6, 0.6, 17, false}, Placement{2.5, 2.5, 0.4, 0.45, 0, true}}) {
        SCOPED_TRACE(place.x);
        auto makeStage = [&] {
            auto stage = Sprite::create();
            auto holder = Sprite::create();
            if (place.inLayer)
                holder->setFilters({BlurFilter::create(2, 2, 1)});
            auto picture = Bitmap::create(pixels, PixelSnapping::NEVER, true);
            picture->setX(place.x);
            picture->setY(place.y);
            picture->setScaleX(place.scaleX);
            picture->setScaleY(place.scaleY);
            picture->setRotation(place.rotation);
            holder->addChild(picture);
            stage->addChild(rect(0, 0, 60, 60, 0x3366CC));
            stage->addChild(holder);
            return std::pair{stage, picture};
        };
        auto frame = [](Renderer& renderer, const DisplayObject& stage) {
            return rendered(renderer, stage, 60, 60);
        };
        auto [stage, picture] = makeStage();
        Renderer kept;
        for (double alpha : {0.1, 0.37, 0.5, 0.83, 0.99}) {
            picture->setAlpha(alpha);
            auto shown = frame(kept, *stage);
            auto [freshStage, freshPicture] = makeStage();
            freshPicture->setAlpha(alpha);
            Renderer fresh;
            EXPECT_TRUE(samePixels(*shown, *frame(fresh, *freshStage))) << "alpha " << alpha;
        }
        pixels->setPixel32(40, 40, 0xFF00FF00);
        picture->setAlpha(0.5);
        auto edited = frame(kept, *stage);
        auto [freshStage, freshPicture] = makeStage();
        freshPicture->setAlpha(0.5);
        Renderer fresh;
        EXPECT_TRUE(samePixels(*edited, *frame(fresh, *freshStage))) << "follows the picture's pixels";
        pixels->setPixel32(40, 40, 0);
    }
}

TEST(Renderer, CachedAsBitmapIsDrawnOnceAndFadesAsAWhole) {
    auto stage = Sprite::create();
    stage->addChild(rect(0, 0, 20, 20, 0x0000FF));
    auto art = Sprite::create();
    auto under = rect(2, 2, 10, 10, 0xFF0000);
    art->addChild(under);
    art->addChild(rect(6, 6, 10, 10, 0x00FF00));
    art->setCacheAsBitmap(true);
    stage->addChild(art);
    Renderer kept;
    auto frame = [&](Renderer& renderer) { return rendered(renderer, *stage, 20, 20); };
    auto check = [&](const char* step, uint64_t repaints) {
        Renderer fresh;
        auto shown = frame(kept);
        EXPECT_TRUE(samePixels(*shown, *frame(fresh))) << step;
        EXPECT_EQ(kept.layerRepaints(), repaints) << step;
        return shown;
    };
    check("first frame", 1);
    check("unchanged", 1);
    under->setX(1);
    check("a child moved", 2);
    art->setX(0.5);
    check("moved by part of a pixel", 3);
    art->setX(0);
    art->setAlpha(0.5);
    auto faded = check("faded", 4);
    check("unchanged", 4);
    // The image fades as one: where the green square covers the red one only
    // green shows, half over the blue below.
    uint32_t overlap = faded->getPixel32(8, 8);
    EXPECT_NEAR(double((overlap >> 16) & 0xFF), 0, 1);
    EXPECT_NEAR(double((overlap >> 8) & 0xFF), 127.5, 2);
    EXPECT_NEAR(double(overlap & 0xFF), 127.5, 2);
    art->setCacheAsBitmap(false);
    check("drawn straight again", 4);
}

TEST(Renderer, CachedArtUnderAGrowingRevealIsDrawnWhenShownAndMatchesAFullRepaint) {
    // A reveal: a clipping item in the corner grows over cached art. The art is
    // drawn as far as the clip first reaches, then whole once it grows past
    // that; every frame shows what a fresh renderer shows.
    auto stage = Sprite::create();
    auto reveal = rect(0, 0, 4, 4, 0x000000);
    reveal->setDepth(1);
    reveal->setClipDepth(3);
    auto art = Shape::create();
    art->graphics().lineStyle(3, 0xCC3366);
    art->graphics().moveTo(2, 3);
    art->graphics().curveTo(30, 0, 37, 37);
    art->graphics().beginFill(0x33CC66);
    art->graphics().drawCircle(20, 20, 9);
    art->setDepth(2);
    art->setCacheAsBitmap(true);
    stage->addChild(reveal);
    stage->addChild(art);
    auto target = BitmapData::create(40, 40, true, 0);
    cairo_t* cr = cairo_create(target->surface());
    Renderer kept;
    for (double scale : {1.0, 1.5, 4.0, 10.0, 10.0}) {
        SCOPED_TRACE(scale);
        reveal->setScaleX(scale);
        reveal->setScaleY(scale);
        kept.renderChanges(cr, *stage, {}, 0xFFFFFFFF);
        target->markDirty();
        Renderer::forgetSharedMasks();
        Renderer fresh;
        EXPECT_TRUE(samePixels(*target, *rendered(fresh, *stage, 40, 40, 0xFFFFFFFF)));
    }
    EXPECT_EQ(kept.layerRepaints(), 2u) << "the part first shown, then the whole art once";
    EXPECT_EQ(kept.runRepaints(), 2u);
    cairo_destroy(cr);
}

TEST(Renderer, PictureShownSmallAndTurnedAQuarterKeepsItsOrientation) {
    // Quadrants red, green / blue, white, shown at a quarter of their size
    // turned a quarter either way, must land where the turn puts them.
    auto pixels = BitmapData::create(64, 48, false, 0xFFFFFFFF);
    pixels->fillRect(Rectangle(0, 0, 32, 24), 0xFFFF0000);
    pixels->fillRect(Rectangle(32, 0, 32, 24), 0xFF00FF00);
    pixels->fillRect(Rectangle(0, 24, 32, 24), 0xFF0000FF);
    struct Case {
        double rotation, x, y;
        uint32_t topLeft, topRight, bottomLeft, bottomRight;
    };
    // Turned clockwise the left column (red over blue) becomes the top row, blue first.
    for (const Case& c : {Case{90, 12, 0, 0xFF0000FF, 0xFFFF0000, 0xFFFFFFFF, 0xFF00FF00},
                          Case{-90, 0, 16, 0xFF00FF00, 0xFFFFFFFF, 0xFFFF0000, 0xFF0000FF}}) {
        SCOPED_TRACE(c.rotation);
        auto stage = Sprite::create();
        auto picture = Bitmap::create(pixels, PixelSnapping::AUTO, true);
        picture->setScaleX(0.25);
        picture->setScaleY(0.25);
        picture->setRotation(c.rotation);
        picture->setX(c.x);
        picture->setY(c.y);
        stage->addChild(picture);
        Renderer renderer;
        auto shown = rendered(renderer, *stage, 12, 16);
        EXPECT_EQ(shown->getPixel32(2, 3), c.topLeft);
        EXPECT_EQ(shown->getPixel32(9, 3), c.topRight);
        EXPECT_EQ(shown->getPixel32(2, 12), c.bottomLeft);
        EXPECT_EQ(shown->getPixel32(9, 12), c.bottomRight);
    }
}

TEST(Renderer, ASmoothedPictureShownScaledIsInterpolatedAndAnUnsmoothedOneIsNot) {
    // Columns of red and blue, two wide at twice the size and one wide at half
    // of it. Where a screen pixel falls between the two colours a smoothed
    // picture mixes them; an unsmoothed one shows one of them as it is.
    struct Case {
        double scale;
        int32_t band;
        int32_t x;
    };
    const Case cases[] = {{2, 2, 3}, {2, 2, 4}, {0.5, 1, 2}, {0.5, 1, 5}};
    for (const Case& c : cases)
        for (bool smoothing : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "scale " << c.scale << ", x " << c.x << ", smoothing " << smoothing);
            auto pixels = BitmapData::create(16, 16, false, 0xFFFF0000);
            for (int32_t x = c.band; x < 16; x += 2 * c.band)
                pixels->fillRect(Rectangle(x, 0, c.band, 16), 0xFF0000FF);
            auto picture = Bitmap::create(pixels, PixelSnapping::NEVER, smoothing);
            picture->setScaleX(c.scale);
            picture->setScaleY(c.scale);
            const uint32_t shown = renderedAlone(picture, 16, 16)->getPixel32(c.x, 3);
            const uint32_t red = (shown >> 16) & 0xFF, blue = shown & 0xFF;
            EXPECT_EQ(shown >> 24, 0xFFu);
            if (smoothing) {
                EXPECT_GT(red, 40u) << std::hex << shown;
                EXPECT_GT(blue, 40u) << std::hex << shown;
            } else {
                EXPECT_TRUE(shown == 0xFFFF0000u || shown == 0xFF0000FFu) << std::hex << shown;
            }
        }
}

TEST(Renderer, APictureAtItsSizeBetweenPixelsIsCopiedOntoTheNearestWholePixels) {
    // Left unsnapped, a picture shown at its size still lands on whole pixels,
    // as a snapped one does: halves round away from zero on either side of the
    // origin. Each pixel it covers whole is a copy of one picture pixel.
    struct Case {
        double x, y;
        int32_t landsX, landsY;
    };
    const Case cases[] = {{-0.5, 0, -1, 0}, {-2.5, -0.5, -3, -1}, {0.5, -2.5, 1, -3},
                          {2.5, 1.5, 3, 2}, {-1.25, 0.75, -1, 1}, {-0.75, -1.5, -1, -2}};
    auto pixels = BitmapData::create(6, 6, false, 0);
    auto pictureAt = [](int32_t i, int32_t j) {
        return 0xFF000080u | uint32_t(i * 40) << 16 | uint32_t(j * 40) << 8;
    };
    for (int32_t j = 0; j < 6; ++j)
        for (int32_t i = 0; i < 6; ++i)
            pixels->setPixel32(i, j, pictureAt(i, j));
    for (const Case& c : cases)
        for (bool smoothing : {false, true}) {
            SCOPED_TRACE(testing::Message() << "at " << c.x << ", " << c.y << ", smoothing " << smoothing);
            auto picture = Bitmap::create(pixels, PixelSnapping::NEVER, smoothing);
            picture->setX(c.x);
            picture->setY(c.y);
            auto shown = renderedAlone(picture, 10, 10);
            int32_t checked = 0;
            for (int32_t y = 0; y < 10; ++y)
                for (int32_t x = 0; x < 10; ++x)
                    if (x >= c.x && x + 1 <= c.x + 6 && y >= c.y && y + 1 <= c.y + 6) {
                        ++checked;
                        ASSERT_EQ(shown->getPixel32(x, y), pictureAt(x - c.landsX, y - c.landsY))
                            << std::hex << "at " << x << "," << y;
                    }
            EXPECT_GT(checked, 0);
        }
}

TEST(Renderer, APictureStretchedAlongOneSideOnlyCoversItsStretchedSize) {
    // A 4 x 4 red picture at twice its size across or down, with and without
    // smoothing: 8 pixels along the stretched side, 4 along the other.
    auto pixels = BitmapData::create(4, 4, false, 0xFFFF0000);
    for (bool smoothing : {false, true})
        for (auto [scaleX, scaleY] : {std::pair{2.0, 1.0}, std::pair{1.0, 2.0}}) {
            SCOPED_TRACE(testing::Message()
                         << "scale " << scaleX << " x " << scaleY << ", smoothing " << smoothing);
            auto picture = Bitmap::create(pixels, PixelSnapping::NEVER, smoothing);
            picture->setScaleX(scaleX);
            picture->setScaleY(scaleY);
            auto shown = renderedAlone(picture, 10, 10);
            const int32_t farX = scaleX > 1 ? 6 : 1;
            const int32_t farY = scaleY > 1 ? 6 : 1;
            EXPECT_EQ(shown->getPixel32(farX, farY), 0xFFFF0000u) << "the far end of the stretched side";
            EXPECT_EQ(shown->getPixel32(farY, farX), 0u) << "beyond the side kept at its size";
        }
}

TEST(Renderer, PictureShownSmallGivesTheSamePixelsWhenItsCopiesAreMadeAgain) {
    // A picture standing still is drawn from its image at its place, and its
    // scaled copies are let go; moved, resized or turned, it needs them again.
    // Whatever the renderer kept, each frame must equal a fresh renderer's.
    auto pixels = BitmapData::create(64, 48, false, 0);
    for (int32_t y = 0; y < 48; ++y)
        for (int32_t x = 0; x < 64; ++x)
            pixels->setPixel32(
                x, y, 0xFF000000 | uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | uint32_t(x * y % 251));
    auto stage = Sprite::create();
    auto turned = Bitmap::create(pixels, PixelSnapping::AUTO, true);
    auto upright = Bitmap::create(pixels, PixelSnapping::AUTO, true);
    for (auto& [picture, rotation, x] : {std::tuple{turned, 90.0, 20.0}, std::tuple{upright, 0.0, 22.0}}) {
        picture->setScaleX(0.3);
        picture->setScaleY(0.3);
        picture->setRotation(rotation);
        picture->setX(x);
        stage->addChild(picture);
    }
    Renderer kept;
    auto sameAsFresh = [&](const char* step) {
        Renderer fresh;
        EXPECT_TRUE(samePixels(*rendered(kept, *stage, 48, 40), *rendered(fresh, *stage, 48, 40))) << step;
    };
    sameAsFresh("first frame");
    for (int32_t frame = 0; frame < 60; ++frame)
        rendered(kept, *stage, 48, 40);
    sameAsFresh("standing long after its copies were let go");
    turned->setX(21);
    sameAsFresh("moved");
    turned->setScaleX(0.35);
    sameAsFresh("widened");
    turned->setRotation(-90);
    sameAsFresh("turned the other way");
    upright->setRotation(90);
    upright->setY(1);
    sameAsFresh("both turned");
}

TEST(Renderer, CachedShapeIsDrawnFromItsRasterWhenShownUprightAtMostFullSize) {
    auto art = [] {
        auto shape = Shape::create();
        shape->graphics().lineStyle(1.5, 0x1A171C);
        shape->graphics().moveTo(2, 3);
        shape->graphics().curveTo(30, 1, 37, 37);
        shape->graphics().beginFill(0x33CC66);
        shape->graphics().drawCircle(20, 20, 9.3);
        shape->setCacheAsBitmap(true);
        return shape;
    };
    // The raster as the movie makes it: the drawing at its own scale.
    auto traced = art();
    Rectangle ink = traced->graphics().inkBounds();
    int32_t x0 = int32_t(std::floor(ink.x)) - 1, y0 = int32_t(std::floor(ink.y)) - 1;
    auto pixels = BitmapData::create(int32_t(std::ceil(ink.right())) + 1 - x0,
                                     int32_t(std::ceil(ink.bottom())) + 1 - y0, true, 0);
    pixels->draw(*traced, Matrix(1, 0, 0, 1, -x0, -y0));

    auto show = [](const std::shared_ptr<Shape>& shape, double x, double y, double scale) {
        auto stage = Sprite::create();
        shape->setX(x);
        shape->setY(y);
        shape->setScaleX(scale);
        shape->setScaleY(scale);
        stage->addChild(shape);
        Renderer renderer;
        return rendered(renderer, *stage, 50, 50, 0xFFFFFFFF);
    };
    auto withRaster = [&] {
        auto shape = art();
        shape->graphics().setRaster({pixels, x0, y0});
        return shape;
    };
    EXPECT_TRUE(samePixels(*show(withRaster(), 3, 4, 1), *show(art(), 3, 4, 1)))
        << "at full size on whole pixels the raster gives the very pixels of tracing";

    // A raster that differs from the drawing tells which one was drawn.
    auto marked = BitmapData::create(pixels->width(), pixels->height(), true, 0xFFFF0000);
    auto markedShape = [&] {
        auto shape = art();
        shape->graphics().setRaster({marked, x0, y0});
        return shape;
    };
    EXPECT_EQ(show(markedShape(), 0, 0, 0.5)->getPixel32(10, 10), 0xFFFF0000u) << "smaller: from the raster";
    EXPECT_NE(show(markedShape(), 0, 0, 1.2)->getPixel32(24, 24), 0xFFFF0000u) << "enlarged: traced";
    EXPECT_NE(show(markedShape(), 0.5, 0, 1)->getPixel32(20, 20), 0xFFFF0000u)
        << "full size on part of a pixel: traced";
    auto rotated = markedShape();
    rotated->setRotation(10);
    EXPECT_NE(show(rotated, 10, 0, 1)->getPixel32(28, 22), 0xFFFF0000u) << "turned: traced";
    auto edited = markedShape();
    edited->graphics().lineTo(0, 0);
    EXPECT_EQ(edited->graphics().raster().pixels, nullptr) << "a changed drawing drops its raster";
    auto uncached = markedShape();
    uncached->setCacheAsBitmap(false);
    EXPECT_NE(show(uncached, 0, 0, 0.5)->getPixel32(10, 10), 0xFFFF0000u) << "not cached: traced";
}

TEST(Renderer, AMaskThatGainsChildrenIsRedrawnOnlyUnderThem) {
    // The steam screen's frames: each disc added to the mask changes the target
    // only under itself, and what is drawn again equals a full repaint.
    WipedView steam(60, 10);
    auto& stage = steam.stage;
    auto& wiper = steam.wiper;
    auto disc = [&](double x, double y) { return steam.addDisc(x, y); };
    auto target = BitmapData::create(60, 60, true, 0);
    cairo_t* cr = cairo_create(target->surface());
    Renderer renderer;
    auto fresh = [&] {
        Renderer::forgetSharedMasks();
        Renderer traced;
        return rendered(traced, *stage, 60, 60, 0xFFFFFFFF);
    };
    auto frame = [&](const char* name) {
        renderer.renderChanges(cr, *stage, {}, 0xFFFFFFFF);
        target->markDirty();
        EXPECT_TRUE(samePixels(*target, *fresh())) << name;
    };
    // The target is marked with a colour no frame paints before the disc comes:
    // every pixel the disc changes is painted as a full repaint has it, and
    // nothing away from the rows of the disc (and of the disc added before it,
    // whose place may be painted once more) is painted at all: what changed is
    // drawn again in whole rows.
    constexpr uint32_t MARK = 0xFF00FF00;
    Point previous(-100, -100);
    auto addDisc = [&](double x, double y) {
        auto before = fresh();
        target->fillRect(Rectangle(0, 0, 60, 60), MARK);
        disc(x, y);
        renderer.renderChanges(cr, *stage, {}, 0xFFFFFFFF);
        target->markDirty();
        auto after = fresh();
        for (int py = 0; py < 60; ++py)
            for (int px = 0; px < 60; ++px) {
                uint32_t got = target->getPixel32(px, py);
                auto nearDisc = [&](const Point& p) { return py >= p.y - 2 && py < p.y + 13; };
                bool near = nearDisc(Point(x, y)) || nearDisc(previous);
                uint32_t expected = after->getPixel32(px, py);
                if (expected != before->getPixel32(px, py)) {
                    EXPECT_EQ(got, expected) << px << "," << py;
                } else if (!near) {
                    EXPECT_EQ(got, MARK) << px << "," << py;
                } else if (got != MARK) {
                    EXPECT_EQ(got, expected) << px << "," << py;
                }
            }
        // Bring the target back to what the renderer believes it shows.
        renderer.render(cr, *stage, {});
        target->markDirty();
        previous = Point(x, y);
    };
    disc(10, 10);
    frame("first disc");
    addDisc(12.5, 11);
    addDisc(40, 40);
    wiper->getChildAt(2)->setX(30);
    frame("a disc moved");
    wiper->removeChildAt(0);
    frame("a disc taken off");
    previous = Point(-100, -100);
    addDisc(0, 45);
    cairo_destroy(cr);
}

TEST(Renderer, AMaskChangedEveryWayStillRedrawsAsAFullRepaint) {
    // Seeded changes of every kind to a growing mask, mostly discs added on top
    // as the steam screen does, each frame drawn only where it changed.
    for (uint32_t seed : {5u, 6u}) {
        WipedView steam(40, 8);
        auto nested = Sprite::create();
        steam.wiper->addChild(nested);
        auto target = BitmapData::create(40, 40, true, 0);
        cairo_t* cr = cairo_create(target->surface());
        Renderer renderer;
        std::mt19937 random(seed);
        auto coordinate = [&] { return double(random() % 36) - 2; };
        auto addDisc = [&] {
            const double x = coordinate();
            const double y = coordinate();
            steam.addDisc(x, y);
        };
        for (int frame = 0; frame < 400; ++frame) {
            auto& wiper = *steam.wiper;
            int32_t count = wiper.numChildren();
            int kind = int(random() % 20);
            if (kind < 12 || count < 2) {
                addDisc();
            } else if (kind == 12) {
                wiper.getChildAt(int32_t(random() % uint32_t(count)))->setX(coordinate());
            } else if (kind == 13) {
                wiper.getChildAt(count - 1)->setY(coordinate());
            } else if (kind == 14) {
                wiper.removeChildAt(int32_t(random() % uint32_t(count)));
            } else if (kind == 15) {
                wiper.setChildIndex(wiper.getChildAt(count - 1), int32_t(random() % uint32_t(count)));
            } else if (kind == 16) {
                const double x = coordinate();
                const double y = coordinate();
                auto s = rect(x, y, 5, 5, 0);
                nested->addChild(s);
            } else if (kind == 17) {
                wiper.graphics().beginFill(0);
                const double x = coordinate();
                const double y = coordinate();
                wiper.graphics().drawRect(x, y, 4, 4);
                wiper.graphics().endFill();
            } else if (kind == 18) {
                wiper.graphics().clear();
            } else {
                addDisc();
                addDisc();
            }
            if (nested->parent() != &wiper && random() % 4 == 0)
                wiper.addChild(nested);
            renderer.renderChanges(cr, *steam.stage, {}, 0xFFFFFFFF);
            target->markDirty();
            Renderer::forgetSharedMasks();
            Renderer fresh;
            ASSERT_TRUE(samePixels(*target, *rendered(fresh, *steam.stage, 40, 40, 0xFFFFFFFF)))
                << "seed " << seed << ", frame " << frame << ", change " << kind;
        }
        cairo_destroy(cr);
    }
}
