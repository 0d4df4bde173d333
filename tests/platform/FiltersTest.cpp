/*
 * Applies the blur, glow, drop shadow and gradient glow filters to small transparent bitmaps
 * holding one dot or a centred square, then checks chosen pixels and the margins each filter
 * reports. Alpha is read from the top byte of getPixel32. Most tests filter a bitmap onto itself
 * through applyFilter, using its whole rect and the origin; one writes a sub-rectangle into
 * another bitmap at an offset.
 */
#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/BlurFilter.h"
#include "platform/bitmap/DropShadowFilter.h"
#include "platform/bitmap/GlowFilter.h"
#include "platform/bitmap/GradientGlowFilter.h"

#include <gtest/gtest.h>

#include <limits>

using namespace platform;

namespace {

// For size 9 the dot lands at (4,4), for size 5 at (2,2).
std::shared_ptr<BitmapData> dotIn(int32_t size, uint32_t argb) {
    auto bmp = BitmapData::create(size, size, true, 0);
    bmp->setPixel32(size / 2, size / 2, argb);
    return bmp;
}

// Size 9 with inset 3 covers rows and columns 3 to 5.
std::shared_ptr<BitmapData> squareIn(int32_t size, int32_t inset, uint32_t argb) {
    auto bmp = BitmapData::create(size, size, true, 0);
    bmp->fillRect(Rectangle(inset, inset, size - 2 * inset, size - 2 * inset), argb);
    return bmp;
}

uint32_t alphaAt(const BitmapData& bmp, int32_t x, int32_t y) {
    return bmp.getPixel32(x, y) >> 24;
}

} // namespace

TEST(BlurFilter, SpreadsAPixelOverOneBoxPerPassAndKeepsItsColour) {
    struct Case {
        int32_t quality;
        int32_t reach;
    };
    // Each pass of a 3 pixel box spreads one pixel further, so the reach equals the quality used
    // as the pass count.
    for (auto c : {Case{1, 1}, Case{2, 2}, Case{3, 3}}) {
        auto bmp = dotIn(9, 0xFFFFFFFF);
        bmp->applyFilter(*bmp, bmp->rect(), Point(0, 0), BlurFilter(3, 3, c.quality));
        for (int32_t y = 0; y < 9; ++y) {
            for (int32_t x = 0; x < 9; ++x) {
                // Outside the reach alpha must be exactly zero; inside, any pixel that got alpha
                // reads back as white.
                bool inside = std::abs(x - 4) <= c.reach && std::abs(y - 4) <= c.reach;
                if (!inside) {
                    EXPECT_EQ(alphaAt(*bmp, x, y), 0u) << "quality " << c.quality << " at " << x << "," << y;
                } else if (alphaAt(*bmp, x, y) > 0) {
                    EXPECT_EQ(bmp->getPixel32(x, y) & 0xFFFFFF, 0xFFFFFFu);
                }
            }
        }
        EXPECT_GT(alphaAt(*bmp, 4 + c.reach, 4), 0u) << "quality " << c.quality << " reaches its last pixel";
        // Symmetric about the centre.
        EXPECT_EQ(bmp->getPixel32(3, 4), bmp->getPixel32(5, 4));
        EXPECT_EQ(bmp->getPixel32(4, 3), bmp->getPixel32(4, 5));
    }
    auto once = dotIn(5, 0xFFFFFFFF);
    once->applyFilter(*once, once->rect(), Point(0, 0), BlurFilter(3, 3, 1));
    // One pass spreads the dot's 255 over nine pixels: 255 / 9 is 28.3, read back as 28.
    EXPECT_EQ(alphaAt(*once, 2, 2), 28u) << "255 / 9";
}

TEST(BlurFilter, BlursOnlyTheAxesWiderThanOnePixelAndReportsItsReach) {
    auto bmp = dotIn(5, 0xFF000000);
    bmp->applyFilter(*bmp, bmp->rect(), Point(0, 0), BlurFilter(3, 0, 1));
    // With blurY 0 only the horizontal 3-wide box runs: 255 / 3 = 85 beside the dot and nothing
    // above it.
    EXPECT_EQ(alphaAt(*bmp, 1, 2), 85u);
    EXPECT_EQ(alphaAt(*bmp, 2, 1), 0u);

    auto none = dotIn(5, 0xFF000000);
    none->applyFilter(*none, none->rect(), Point(0, 0), BlurFilter(8, 8, 0));
    EXPECT_EQ(alphaAt(*none, 2, 2), 255u) << "quality 0 makes no pass";

    // Margins depend on the device scale; doubling it doubles the left margin from 4 to 8.
    FilterMargins m = BlurFilter(4, 2, 2).margins(1);
    EXPECT_EQ(m.left, 4);
    EXPECT_EQ(m.top, 2);
    EXPECT_EQ(BlurFilter(4, 2, 2).margins(2).left, 8) << "the box grows with the device scale";
}

TEST(GlowFilter, OuterKnockoutGlowShowsOnlyAroundTheShape) {
    auto bmp = squareIn(9, 3, 0xFF000000);
    // The square spans 3 to 5, so (2,4) is the first pixel outside its edge and (0,4) lies two
    // further out.
    bmp->applyFilter(*bmp, bmp->rect(), Point(0, 0),
                     GlowFilter(0xFF0000, 1, 4, 4, 2, BitmapFilterQuality::HIGH, false, true));
    EXPECT_EQ(bmp->getPixel32(4, 4), 0u) << "the shape itself is knocked out";
    EXPECT_EQ(bmp->getPixel32(2, 4) & 0xFFFFFF, 0xFF0000u);
    EXPECT_GT(alphaAt(*bmp, 2, 4), alphaAt(*bmp, 0, 4)) << "fading away from the edge";
}

TEST(DropShadowFilter, InnerShadowDarkensTheEdgesFacingTheLightAndKeepsTheShape) {
    // A white square with the widgets' inset shadow: distance 2, angle 45, black.
    auto bmp = squareIn(12, 2, 0xFFFFFFFF);
    // The inner shadow is offset towards the square's right side, so its left edge (2,5) loses
    // some blue while its right edge (9,5) keeps full blue.
    bmp->applyFilter(*bmp, bmp->rect(), Point(0, 0), DropShadowFilter(2, 45, 0, 1, 2, 2, 1, 1, true));
    EXPECT_EQ(bmp->getPixel32(0, 0), 0u) << "nothing is painted outside the shape";
    EXPECT_EQ(alphaAt(*bmp, 2, 2), 255u);
    uint32_t topLeft = bmp->getPixel32(2, 5) & 0xFF;
    uint32_t bottomRight = bmp->getPixel32(9, 5) & 0xFF;
    EXPECT_LT(topLeft, 0xFFu) << "the edge away from the offset is shaded";
    EXPECT_EQ(bottomRight, 0xFFu);
}

TEST(DropShadowFilter, OuterShadowFallsTowardsTheAngleBehindTheObject) {
    auto bmp = squareIn(12, 3, 0xFFFFFFFF);
    // Angle 0 moves the shadow 3 pixels right, so (10,5) is solid black; the margin grows only on
    // that side.
    bmp->applyFilter(*bmp, bmp->rect(), Point(0, 0), DropShadowFilter(3, 0, 0x000000, 1, 1, 1));
    EXPECT_EQ(bmp->getPixel32(5, 5), 0xFFFFFFFFu) << "the object lies over its shadow";
    EXPECT_EQ(bmp->getPixel32(10, 5), 0xFF000000u) << "shadow to the right";
    EXPECT_EQ(bmp->getPixel32(1, 5), 0u) << "nothing to the left";
    EXPECT_EQ(DropShadowFilter(3, 0, 0, 1, 1, 1).margins(1).right, 3);
    EXPECT_EQ(DropShadowFilter(3, 0, 0, 1, 1, 1).margins(1).left, 0);
}

TEST(GradientGlowFilter, FullKnockoutGlowRecoloursTheShapeWithASoftEdge) {
    // The bucket fill's softening: the changed area becomes the fill colour at the
    // gradient's last alpha, fading to nothing beyond its edge.
    auto bmp = squareIn(11, 3, 0xFF123456);
    GradientGlowFilter glow(0, 90, {0x00FF00, 0x00FF00}, {0, 0.5}, {0, 255}, 2, 2, 8,
                            BitmapFilterQuality::HIGH, BitmapFilterType::FULL, true);
    bmp->applyFilter(*bmp, bmp->rect(), Point(0, 0), glow);
    // The knocked-out square takes the green at the gradient's last alpha, 0.5, read back as 0x80.
    EXPECT_EQ(bmp->getPixel32(5, 5), 0x8000FF00u);
    EXPECT_EQ(bmp->getPixel32(3, 3) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(bmp->getPixel32(0, 0), 0u);

    // With both alphas 0 and no knockout nothing is added; compare yielding the integer 0 means
    // the copy matches the source.
    GradientGlowFilter clear(0, 90, {0x00FF00, 0x00FF00}, {0, 0}, {0, 255}, 2, 2, 8,
                             BitmapFilterQuality::HIGH, BitmapFilterType::FULL, false);
    auto copy = BitmapData::create(11, 11, true, 0);
    copy->applyFilter(*bmp, bmp->rect(), Point(0, 0), clear);
    EXPECT_EQ(std::get<int32_t>(copy->compare(*bmp)), 0) << "a transparent glow leaves the object as it was";
}

TEST(BitmapFilters, CloneGivesAnEqualIndependentFilter) {
    auto shadow = DropShadowFilter::create(2, 45, 0x000000, 1, 2, 2, 0.3, 1, true);
    auto copy = std::dynamic_pointer_cast<DropShadowFilter>(shadow->clone());
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), shadow.get());
    EXPECT_EQ(copy->distance(), 2);
    EXPECT_EQ(copy->strength(), 0.3);
    EXPECT_TRUE(copy->inner());
    auto blur = std::dynamic_pointer_cast<BlurFilter>(BlurFilter(4, 4, 2).clone());
    ASSERT_TRUE(blur);
    EXPECT_EQ(blur->quality(), 2);
}

TEST(BitmapDataApplyFilter, WritesTheFilteredRectangleAtTheDestinationOnly) {
    auto src = dotIn(5, 0xFF000000);
    auto dst = BitmapData::create(6, 6, true, 0xFFFFFFFF);
    // The source rectangle is centred on the dot and lands at (3,3) to (5,5). Pixels outside it
    // stay white, and pixels inside are replaced rather than blended, so the corner (3,3) still
    // sees the dot through its box and reads 28.
    dst->applyFilter(*src, Rectangle(1, 1, 3, 3), Point(3, 3), BlurFilter(3, 3, 1));
    EXPECT_EQ(dst->getPixel32(2, 2), 0xFFFFFFFFu);
    EXPECT_EQ(alphaAt(*dst, 4, 4), 28u) << "the centre of the 3 x 3 result";
    EXPECT_EQ(alphaAt(*dst, 3, 3), 28u);
}

TEST(BitmapFilters, OddSizesAndQualitiesGiveAClearResult) {
    struct Case {
        const char* name;
        double blur;
        int32_t quality;
        bool blurs;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN, negative and 1 pixel boxes and a negative quality must leave the dot opaque. An
    // infinite box or a huge quality must blur. Every margin must stay between 0 and 128 * 15 =
    // 1920.
    for (auto c : {Case{"NaN", nan, 1, false}, Case{"negative", -5, 3, false}, Case{"one pixel", 1, 3, false},
                   Case{"negative quality", 4, -2, false}, Case{"infinite", inf, 1, true},
                   Case{"huge quality", 3, 1000000, true}}) {
        auto bmp = dotIn(9, 0xFF000000);
        bmp->applyFilter(*bmp, bmp->rect(), Point(0, 0), BlurFilter(c.blur, c.blur, c.quality));
        EXPECT_EQ(alphaAt(*bmp, 4, 4) < 255, c.blurs) << c.name;
        FilterMargins m = BlurFilter(c.blur, c.blur, c.quality).margins(1);
        EXPECT_GE(m.left, 0) << c.name;
        EXPECT_LE(m.left, 128 * 15) << c.name;
    }
    auto glow = squareIn(9, 3, 0xFF000000);
    // A NaN alpha, blurX and strength with an infinite blurY.
    glow->applyFilter(*glow, glow->rect(), Point(0, 0),
                      GlowFilter(0xFF0000, nan, nan, inf, nan, 2, false, false));
    EXPECT_EQ(glow->getPixel32(4, 4), 0xFF000000u) << "a NaN alpha paints no glow and keeps the object";
}
