// Redrawing only what changed on a target that keeps its pixels: after each
// change the target must hold exactly what a full repaint gives.
#include "platform/bitmap/BitmapData.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/render/Renderer.h"

#include "tests/platform/FilledRect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

using namespace platform;

namespace {

constexpr uint32_t BACKGROUND = 0xFFFFFFFF;
// What a target holds before anything is drawn on it: no drawing makes it.
constexpr uint32_t STALE = 0xFF123456;

// A shape that tells where it grew since the version before its last growth,
// as a stroke in progress does.
class GrowingShape : public Shape {
  public:
    void grow(const Rectangle& area) {
        m_before = contentVersion();
        m_grown = area;
        graphics().beginFill(0x000000);
        graphics().drawRect(area.x, area.y, area.width, area.height);
        graphics().endFill();
    }
    std::optional<Rectangle> contentChangedSince(uint64_t version) const override {
        if (version == m_before)
            return m_grown;
        return std::nullopt;
    }

  private:
    uint64_t m_before = 0;
    Rectangle m_grown;
};

// A target kept between frames and a renderer that draws only what changed on it.
struct KeptTarget {
    std::shared_ptr<BitmapData> pixels;
    Renderer renderer;
    // What the parts drawn again are cleared to before they are drawn.
    uint32_t background = BACKGROUND;

    KeptTarget(int32_t width, int32_t height) : pixels(BitmapData::create(width, height, true, STALE)) {}

    void resize(int32_t width, int32_t height) { pixels = BitmapData::create(width, height, true, STALE); }

    // The boxes drawn again.
    std::vector<PixelRect> renderChanges(const DisplayObject& root) {
        cairo_t* cr = cairo_create(pixels->surface());
        auto drawn = renderer.renderChanges(cr, root, {}, background);
        cairo_destroy(cr);
        pixels->markDirty();
        return drawn;
    }

    bool isUpToDate(const DisplayObject& root) {
        cairo_t* cr = cairo_create(pixels->surface());
        const bool upToDate = renderer.isUpToDate(cr, root, {});
        cairo_destroy(cr);
        return upToDate;
    }

    // The first pixel that differs from a fresh renderer's full repaint, as "x,y
    // kept vs repainted", or "" when there is none.
    std::string differenceFromFullRepaint(const DisplayObject& root) const {
        Renderer::forgetSharedMasks();
        Renderer fresh;
        auto full = BitmapData::create(pixels->width(), pixels->height(), true, background);
        cairo_t* cr = cairo_create(full->surface());
        fresh.render(cr, root, {});
        cairo_destroy(cr);
        full->markDirty();
        for (int32_t y = 0; y < full->height(); ++y)
            for (int32_t x = 0; x < full->width(); ++x)
                if (pixels->getPixel32(x, y) != full->getPixel32(x, y)) {
                    char text[64];
                    std::snprintf(text, sizeof text, "%d,%d %08x vs %08x", x, y, pixels->getPixel32(x, y),
                                  full->getPixel32(x, y));
                    return text;
                }
        return "";
    }
};

} // namespace

TEST(RendererChanges, AChangeOfStackingOrderAloneIsRedrawn) {
    // Overlapping opaque squares, so any order shows differently where they
    // meet; nothing about them changes but their order.
    struct Case {
        const char* name;
        std::function<void(Sprite& stage, std::vector<std::shared_ptr<DisplayObject>>& squares)> restack;
    };
    const Case cases[] = {
        {"the top one moved to the bottom", [](Sprite& stage, auto& s) { stage.setChildIndex(s[3], 0); }},
        {"the bottom one moved to the top", [](Sprite& stage, auto& s) { stage.setChildIndex(s[0], 3); }},
        {"a middle one moved up by one", [](Sprite& stage, auto& s) { stage.setChildIndex(s[1], 2); }},
        {"the two at the top swapped", [](Sprite& stage, auto& s) { stage.setChildIndex(s[3], 2); }},
        {"the two at the ends swapped",
         [](Sprite& stage, auto& s) {
             stage.setChildIndex(s[0], 3);
             stage.setChildIndex(s[3], 0);
         }},
        {"a child added under the others",
         [](Sprite& stage, auto&) { stage.addChildAt(rect(0, 0, 30, 30, 0x000000), 0); }},
        {"a child added between two",
         [](Sprite& stage, auto&) { stage.addChildAt(rect(9, 9, 4, 4, 0xFFFFFF), 2); }},
        {"a nested child moved to the bottom of its sprite",
         [](Sprite&, auto& s) {
             auto& nest = static_cast<Sprite&>(*s[2]);
             nest.setChildIndex(nest.getChildAt(1), 0);
         }},
    };
    for (const Case& c : cases) {
        auto stage = Sprite::create();
        auto nest = Sprite::create();
        nest->addChild(rect(10, 4, 8, 8, 0x00FFFF));
        nest->addChild(rect(14, 8, 8, 8, 0xFF00FF));
        std::vector<std::shared_ptr<DisplayObject>> squares{rect(4, 4, 10, 10, 0xFF0000),
                                                            rect(8, 8, 10, 10, 0x00FF00), nest,
                                                            rect(6, 12, 10, 10, 0x0000FF, 0.5)};
        for (const auto& square : squares)
            stage->addChild(square);
        KeptTarget target(30, 30);
        target.renderChanges(*stage);
        ASSERT_EQ(target.differenceFromFullRepaint(*stage), "") << "first frame";
        c.restack(*stage, squares);
        target.renderChanges(*stage);
        EXPECT_EQ(target.differenceFromFullRepaint(*stage), "") << c.name;
    }
}

TEST(RendererChanges, AChangeOfBlendModeAloneIsRedrawn) {
    // A half-transparent square over two others, so every mode shows
    // differently where they meet; only its mode changes, and inside a layer
    // the modes that work on what lies beneath.
    struct Case {
        const char* before;
        const char* after;
        bool inLayer;
    };
    const Case cases[] = {
        {"normal", "multiply", false}, {"normal", "add", false},  {"multiply", "normal", false},
        {"add", "multiply", false},    {"normal", "erase", true}, {"alpha", "normal", true},
    };
    for (const Case& c : cases) {
        auto stage = Sprite::create();
        auto group = Sprite::create();
        if (c.inLayer)
            group->setBlendMode("layer");
        stage->addChild(group);
        group->addChild(rect(2, 2, 12, 12, 0xC04020));
        group->addChild(rect(16, 2, 12, 12, 0x2080C0, 0.6));
        auto top = rect(8, 6, 14, 14, 0x60A0E0, 0.7);
        top->setBlendMode(c.before);
        group->addChild(top);
        KeptTarget target(30, 24);
        target.renderChanges(*stage);
        ASSERT_EQ(target.differenceFromFullRepaint(*stage), "") << c.before << ", first frame";
        top->setBlendMode(c.after);
        target.renderChanges(*stage);
        EXPECT_EQ(target.differenceFromFullRepaint(*stage), "") << c.before << " -> " << c.after;
    }
}

TEST(RendererChanges, ALargerTargetIsPaintedWhole) {
    // A window grown: the renderer goes on with a new, larger target whose
    // pixels are anything. The shapes stay inside the old size, so only the
    // background shows in the new area.
    auto stage = Sprite::create();
    stage->addChild(rect(2, 2, 10, 10, 0xFF0000));
    stage->addChild(rect(6, 6, 10, 10, 0x00FF00, 0.5));
    KeptTarget target(20, 20);
    target.renderChanges(*stage);
    for (auto [width, height] : {std::pair{40, 20}, std::pair{40, 50}, std::pair{60, 60}}) {
        target.resize(width, height);
        target.renderChanges(*stage);
        EXPECT_EQ(target.differenceFromFullRepaint(*stage), "") << width << " x " << height;
    }
}

TEST(RendererChanges, ABitmapAddedOnTopOfAMaskIsRedrawnWhenItsPixelsChange) {
    // A mask gaining children on top is redrawn only under them; a picture among
    // them must still be watched for its pixels.
    for (bool clippingItem : {true, false}) {
        auto stage = Sprite::create();
        auto mask = Sprite::create();
        auto view = rect(0, 0, 20, 20, 0x3366CC);
        mask->addChild(rect(0, 0, 4, 4, 0x000000));
        if (clippingItem) {
            mask->setDepth(1);
            mask->setClipDepth(3);
            view->setDepth(2);
            stage->addChild(mask);
            stage->addChild(view);
        } else {
            stage->addChild(view);
            stage->addChild(mask);
            view->setMask(mask);
        }
        KeptTarget target(20, 20);
        target.renderChanges(*stage);
        auto pixels = BitmapData::create(6, 6, true, 0);
        auto picture = Bitmap::create(pixels);
        auto holder = Sprite::create();
        holder->addChild(picture);
        holder->setX(8);
        holder->setY(8);
        const char* name = clippingItem ? "clipping item" : "mask";
        mask->addChild(holder);
        target.renderChanges(*stage);
        EXPECT_EQ(target.differenceFromFullRepaint(*stage), "") << name << ": picture added";
        pixels->fillRect(Rectangle(1, 1, 3, 3), 0xFF000000);
        target.renderChanges(*stage);
        EXPECT_EQ(target.differenceFromFullRepaint(*stage), "") << name << ": its pixels drawn";
        pixels->fillRect(Rectangle(0, 0, 6, 6), 0);
        target.renderChanges(*stage);
        EXPECT_EQ(target.differenceFromFullRepaint(*stage), "") << name << ": its pixels cleared";
        mask->addChild(rect(16, 0, 4, 4, 0x000000));
        pixels->setPixel32(5, 5, 0xFF000000);
        target.renderChanges(*stage);
        EXPECT_EQ(target.differenceFromFullRepaint(*stage), "")
            << name << ": pixels drawn as a child is added";
    }
}

TEST(RendererChanges, AMaskedChildAddedToAGroupDrawnAsOneFollowsItsMasksPixels) {
    // A group drawn as one step (kept as an image, blended as a layer, or under
    // a clipping item) gains a red child whose mask is a picture off the display
    // list, opaque on its left half; then the picture turns opaque throughout.
    struct Case {
        const char* name;
        std::function<void(Sprite& stage, Sprite& group)> drawAsOne;
    };
    const Case cases[] = {
        {"kept as an image", [](Sprite&, Sprite& group) { group.setCacheAsBitmap(true); }},
        {"blended as a layer", [](Sprite&, Sprite& group) { group.setBlendMode("layer"); }},
        {"under a clipping item",
         [](Sprite& stage, Sprite& group) {
             auto clip = rect(0, 0, 50, 50, 0x000000);
             clip->setDepth(1);
             clip->setClipDepth(3);
             group.setDepth(2);
             stage.addChildAt(clip, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stage = Sprite::create();
        auto group = Sprite::create();
        group->addChild(rect(0, 0, 4, 4, 0x0000FF));
        stage->addChild(group);
        c.drawAsOne(*stage, *group);
        KeptTarget target(50, 50);
        target.renderChanges(*stage);
        auto maskPixels = BitmapData::create(40, 40, true, 0);
        maskPixels->fillRect(Rectangle(0, 0, 20, 40), 0xFF000000);
        auto child = rect(0, 0, 40, 40, 0xFF0000);
        child->setMask(Bitmap::create(maskPixels));
        group->addChild(child);
        target.renderChanges(*stage);
        ASSERT_EQ(target.differenceFromFullRepaint(*stage), "") << "child added";
        maskPixels->fillRect(maskPixels->rect(), 0xFF000000);
        target.renderChanges(*stage);
        EXPECT_EQ(target.differenceFromFullRepaint(*stage), "") << "its mask made opaque";
    }
}

TEST(RendererChanges, AChangeThatPaintsNothingLeavesTheFrameUpToDate) {
    // Changes that alter no pixel of the target: nothing is drawn, and the
    // frame is then known to show the current state, so a host can skip the next.
    struct Case {
        const char* name;
        std::function<void(Shape& away, Shape& hidden)> change;
    };
    const Case cases[] = {
        {"moved from beyond the target to further beyond", [](Shape& away, Shape&) { away.setX(200); }},
        {"drawn on beyond the target", [](Shape& away, Shape&) { away.graphics().drawRect(0, 0, 3, 3); }},
        {"an invisible shape redrawn",
         [](Shape&, Shape& hidden) { hidden.graphics().drawRect(0, 0, 20, 20); }},
    };
    for (const Case& c : cases) {
        auto stage = Sprite::create();
        stage->addChild(rect(2, 2, 10, 10, 0xFF0000));
        auto away = rect(0, 0, 5, 5, 0x00FF00);
        away->setX(100);
        auto hidden = rect(0, 0, 5, 5, 0x0000FF);
        hidden->setVisible(false);
        stage->addChild(away);
        stage->addChild(hidden);
        KeptTarget target(30, 30);
        target.renderChanges(*stage);
        ASSERT_TRUE(target.isUpToDate(*stage)) << c.name;
        c.change(*away, *hidden);
        EXPECT_TRUE(target.renderChanges(*stage).empty()) << c.name;
        EXPECT_TRUE(target.isUpToDate(*stage)) << c.name << ": nothing drawn, nothing left to draw";
        EXPECT_EQ(target.differenceFromFullRepaint(*stage), "") << c.name;
    }
}

TEST(RendererChanges, AShapeThatTellsWhereItGrewIsRedrawnWholeWhenItAlsoMoves) {
    // A shape that knows where it grew (as a stroke in progress does) is redrawn
    // only there while it stays put; moved at the same time by its parent, its
    // old place must be cleared too.
    auto stage = Sprite::create();
    auto group = Sprite::create();
    auto grower = std::make_shared<GrowingShape>();
    grower->grow(Rectangle(5, 5, 10, 3));
    group->addChild(grower);
    stage->addChild(group);
    KeptTarget target(60, 40);
    target.renderChanges(*stage);
    for (int step = 1; step <= 3; ++step) {
        grower->grow(Rectangle(15, 5 + step * 4, 3, 4));
        auto drawn = target.renderChanges(*stage);
        EXPECT_EQ(target.differenceFromFullRepaint(*stage), "") << "step " << step << ", grown alone";
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_LE(drawn[0].height(), 8) << "only the rows it grew into are drawn";
        grower->grow(Rectangle(5, 5 + step * 4, 10, 3));
        group->setX(step * 6);
        target.renderChanges(*stage);
        EXPECT_EQ(target.differenceFromFullRepaint(*stage), "") << "step " << step << ", grown and moved";
    }
}

TEST(RendererChanges, WhatIsDrawnAgainIsClearedToATranslucentBackgroundFirst) {
    auto stage = Sprite::create();
    auto mover = rect(0, 0, 6, 6, 0xFF0000, 0.5);
    stage->addChild(mover);
    KeptTarget target(20, 20);
    target.background = 0x80FFFFFF;
    target.renderChanges(*stage);
    for (double x : {3.0, 5.5, 9.0}) {
        mover->setX(x);
        target.renderChanges(*stage);
        EXPECT_EQ(target.differenceFromFullRepaint(*stage), "") << "at " << x;
    }
}
