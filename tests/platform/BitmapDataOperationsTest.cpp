/*
 * Checks one operation at a time on small bitmaps built by filled: copyPixels replacing and
 * merging, clipping, masking and copying within one bitmap; flood fill connectivity and depth;
 * compare's size codes and difference pixels; colorTransform on a rectangle; and the halved
 * reductions kept for drawing. Expected values are straight ARGB read back through getPixel32.
 */
#include "platform/bitmap/BitmapData.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <variant>

using namespace platform;

namespace {

std::shared_ptr<BitmapData> filled(int32_t w, int32_t h, uint32_t argb, bool transparent = true) {
    return BitmapData::create(w, h, transparent, argb);
}

} // namespace

TEST(BitmapDataCopyPixels, ReplacesOrMergesAlphaAsAsked) {
    struct Case {
        const char* name;
        uint32_t source;
        uint32_t dest;
        bool merge;
        uint32_t expected;
    };
    // Merge example: 0x80FF0000 stores red 0x80; laid over blue, red is 0x80 and blue is 255 × (1
    // − 128/255) = 127, giving 0xFF80007F.
    const Case cases[] = {
        {"replace keeps source alpha", 0x80FF0000, 0xFF0000FF, false, 0x80FF0000},
        {"replace with transparent clears", 0x00000000, 0xFF0000FF, false, 0x00000000},
        {"merge lays half red over blue", 0x80FF0000, 0xFF0000FF, true, 0xFF80007F},
        {"merge of transparent keeps dest", 0x00000000, 0xFF0000FF, true, 0xFF0000FF},
    };
    for (const auto& c : cases) {
        auto src = filled(2, 2, c.source);
        auto dst = filled(2, 2, c.dest);
        dst->copyPixels(*src, src->rect(), Point(0, 0), nullptr, {}, c.merge);
        EXPECT_EQ(dst->getPixel32(1, 1), c.expected) << c.name;
    }
}

TEST(BitmapDataCopyPixels, CopiesOnlyTheRectangleAtTheDestinationClippedToBothBitmaps) {
    auto src = filled(4, 4, 0);
    src->setPixel32(1, 1, 0xFF111111);
    src->setPixel32(2, 1, 0xFF222222);
    auto dst = filled(3, 3, 0xFFFFFFFF);
    // The rectangle reaches beyond the source and the destination point lies left of the bitmap.
    dst->copyPixels(*src, Rectangle(1, 1, 10, 1), Point(-1, 2));
    EXPECT_EQ(dst->getPixel32(0, 2), 0xFF222222u);
    EXPECT_EQ(dst->getPixel32(1, 2), 0x00000000u);
    EXPECT_EQ(dst->getPixel32(0, 1), 0xFFFFFFFFu);
}

TEST(BitmapDataCopyPixels, AlphaBitmapScalesSourceAlphaAndHidesWhereItDoesNotReach) {
    auto src = filled(3, 1, 0xFFFF0000);
    auto alpha = filled(2, 1, 0);
    alpha->setPixel32(0, 0, 0xFF000000);
    alpha->setPixel32(1, 0, 0x80000000);
    auto dst = filled(3, 1, 0xFF0000FF);
    // Pixel 0 is kept whole, pixel 1 is scaled by 0x80 into half red over blue, and pixel 2 lies
    // past the 2-wide alpha bitmap, so merge leaves the blue.
    dst->copyPixels(*src, src->rect(), Point(0, 0), alpha.get(), Point(0, 0), true);
    EXPECT_EQ(dst->getPixel32(0, 0), 0xFFFF0000u);
    EXPECT_EQ(dst->getPixel32(1, 0), 0xFF80007Fu);
    EXPECT_EQ(dst->getPixel32(2, 0), 0xFF0000FFu) << "outside the alpha bitmap nothing is copied";

    // alphaPoint picks where in the alpha bitmap the rectangle's corner lies.
    auto shifted = filled(3, 1, 0xFF0000FF);
    // With alphaPoint (1, 0) the source corner takes its alpha from alpha pixel 1, the half one.
    shifted->copyPixels(*src, Rectangle(0, 0, 1, 1), Point(0, 0), alpha.get(), Point(1, 0), true);
    EXPECT_EQ(shifted->getPixel32(0, 0), 0xFF80007Fu);
}

TEST(BitmapDataCopyPixels, OverlappingCopyWithinOneBitmapReadsTheOldPixels) {
    auto bmp = filled(4, 1, 0);
    for (int32_t x = 0; x < 4; ++x)
        bmp->setPixel32(x, 0, 0xFF000000u | uint32_t(x + 1));
    // Shifting right by one within the same row: a plain front-to-back copy would smear 0x01
    // across, so the expected values show the old pixels being read.
    bmp->copyPixels(*bmp, Rectangle(0, 0, 3, 1), Point(1, 0));
    EXPECT_EQ(bmp->getPixel32(0, 0), 0xFF000001u);
    EXPECT_EQ(bmp->getPixel32(1, 0), 0xFF000001u);
    EXPECT_EQ(bmp->getPixel32(2, 0), 0xFF000002u);
    EXPECT_EQ(bmp->getPixel32(3, 0), 0xFF000003u);
}

TEST(BitmapDataCopyPixels, OpaqueDestinationStaysOpaque) {
    auto src = filled(1, 1, 0x80FF0000);
    auto dst = filled(1, 1, 0xFFFFFFFF, false);
    dst->copyPixels(*src, src->rect(), Point(0, 0));
    EXPECT_EQ(dst->getPixel32(0, 0) >> 24, 0xFFu);
}

// Fill must take only exact matches through side neighbours; 0xFFFFFFFE is one blue unit off white
// and must stay a wall.
TEST(BitmapDataFloodFill, FillsTheFourConnectedAreaOfTheExactStartColour) {
    // . . X .
    // . X . .
    // . . . Y    Y differs from the background by one unit of blue.
    auto bmp = filled(4, 3, 0xFFFFFFFF);
    bmp->setPixel32(2, 0, 0xFF000000);
    bmp->setPixel32(1, 1, 0xFF000000);
    bmp->setPixel32(3, 2, 0xFFFFFFFE);
    bmp->floodFill(0, 0, 0xFF00FF00);
    EXPECT_EQ(bmp->getPixel32(0, 0), 0xFF00FF00u);
    EXPECT_EQ(bmp->getPixel32(0, 2), 0xFF00FF00u);
    EXPECT_EQ(bmp->getPixel32(2, 1), 0xFF00FF00u) << "reached around the walls";
    EXPECT_EQ(bmp->getPixel32(3, 0), 0xFF00FF00u);
    EXPECT_EQ(bmp->getPixel32(3, 2), 0xFFFFFFFEu) << "a near colour is a border";
    EXPECT_EQ(bmp->getPixel32(2, 0), 0xFF000000u);

    // Diagonal neighbours are not connected.
    auto diag = filled(2, 2, 0xFF000000);
    diag->setPixel32(0, 0, 0xFFFFFFFF);
    diag->setPixel32(1, 1, 0xFFFFFFFF);
    diag->floodFill(0, 0, 0xFFFF0000);
    EXPECT_EQ(diag->getPixel32(1, 1), 0xFFFFFFFFu);
}

TEST(BitmapDataFloodFill, OutsideStartOrSameColourChangesNothingAndLargeAreasFinish) {
    auto bmp = filled(3, 3, 0xFF123456);
    bmp->floodFill(-1, 0, 0xFFFF0000);
    bmp->floodFill(0, 3, 0xFFFF0000);
    bmp->floodFill(1, 1, 0xFF123456);
    EXPECT_EQ(bmp->getPixel32(1, 1), 0xFF123456u);

    // A comb of one-pixel corridors: a recursive fill would run out of stack here.
    auto big = filled(2000, 2000, 0xFFFFFFFF);
    // Columns at odd x with a one-pixel gap at alternating ends (rows 0 to 1998 when x % 4 is 1,
    // rows 1 to 1999 otherwise) make a single snaking corridor about two million pixels long.
    for (int32_t x = 1; x < 2000; x += 2)
        big->fillRect(Rectangle(x, x % 4 == 1 ? 0 : 1, 1, 1999), 0xFF000000);
    big->floodFill(0, 0, 0xFFFF0000);
    EXPECT_EQ(big->getPixel32(1998, 1999), 0xFFFF0000u);
    EXPECT_EQ(big->getPixel32(1, 5), 0xFF000000u);
}

TEST(BitmapDataFloodFill, TransparentPixelsMatchWhateverTheirColourBits) {
    // Transparent pixels are stored as 0 whatever their colour bits, so 0x00FFFFFF and 0 count as
    // the same colour.
    auto bmp = filled(2, 1, 0x00FFFFFF);
    bmp->setPixel32(1, 0, 0x00000000);
    bmp->floodFill(0, 0, 0x800000FF);
    EXPECT_EQ(bmp->getPixel32(0, 0), 0x800000FFu);
    EXPECT_EQ(bmp->getPixel32(1, 0), 0x800000FFu);
}

TEST(BitmapDataCompare, ReportsSizeMismatchEqualityAndADifferenceBitmap) {
    auto a = filled(2, 2, 0xFF102030);
    // Different widths give -3 and different heights -4.
    EXPECT_EQ(std::get<int32_t>(a->compare(*filled(3, 2, 0))), -3);
    EXPECT_EQ(std::get<int32_t>(a->compare(*filled(2, 3, 0))), -4);
    EXPECT_EQ(std::get<int32_t>(a->compare(*a->clone())), 0);

    auto b = a->clone();
    b->setPixel32(0, 0, 0xFF0A2040);
    b->setPixel32(1, 1, 0x80102030);
    auto diff = std::get<std::shared_ptr<BitmapData>>(a->compare(*b));
    // Per channel a − b, mod 256: 0x10 − 0x0A = 0x06, 0x20 − 0x20 = 0, 0x30 − 0x40 wraps to 0xF0.
    EXPECT_EQ(diff->getPixel32(0, 0), 0xFF0600F0u) << "colour difference a - b per channel, wrapping";
    EXPECT_EQ(diff->getPixel32(1, 1), 0x7FFFFFFFu) << "alpha-only difference";
    EXPECT_EQ(diff->getPixel32(1, 0), 0u);
}

TEST(BitmapDataColorTransform, TintsTheRectangleOnlyAndKeepsOpaqueBitmapsOpaque) {
    // The plain bucket fill: keep nothing of the colour, set it and a fixed alpha.
    ColorTransform tint(1, 1, 1, 0, 0, 0, 0, 0x80);
    tint.setColor(0x0000FF);
    auto bmp = filled(3, 1, 0xFFFF0000);
    // The rectangle from x 1 to 6 is clipped to pixels 1 and 2.
    bmp->colorTransform(Rectangle(1, 0, 5, 1), tint);
    EXPECT_EQ(bmp->getPixel32(0, 0), 0xFFFF0000u);
    EXPECT_EQ(bmp->getPixel32(1, 0), 0x800000FFu);
    EXPECT_EQ(bmp->getPixel32(2, 0), 0x800000FFu);

    auto opaque = filled(1, 1, 0xFFFF0000, false);
    opaque->colorTransform(opaque->rect(), tint);
    // The transform asks for alpha 0x80, but an opaque bitmap keeps 0xFF.
    EXPECT_EQ(opaque->getPixel32(0, 0), 0xFF0000FFu);
}

TEST(BitmapDataReductions, HalveByAveragingAndFollowThePixels) {
    // 5 x 3: the odd last column and row are left out of level 1 (2 x 1).
    auto bmp = filled(5, 3, 0xFF000000, false);
    bmp->setPixel32(0, 0, 0xFFFFFFFF);
    bmp->setPixel32(1, 1, 0xFF0000FF);
    bmp->setPixel32(2, 0, 0xFF646464);
    EXPECT_EQ(bmp->reduction(0), bmp->surface());
    cairo_surface_t* half = bmp->reduction(1);
    ASSERT_NE(half, nullptr);
    ASSERT_EQ(cairo_image_surface_get_width(half), 2);
    ASSERT_EQ(cairo_image_surface_get_height(half), 1);
    auto pixel = [](cairo_surface_t* image, int32_t x) {
        cairo_surface_flush(image);
        return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(image))[x];
    };
    // (255 + 0 + 0 + 0) / 4 rounds to 64; blue (255 + 0 + 255 + 0) / 4 to 128.
    EXPECT_EQ(pixel(half, 0), 0xFF404080u);
    EXPECT_EQ(pixel(half, 1), 0xFF191919u);
    // Level 2 of 5 x 3 would be 1 x 0.
    EXPECT_EQ(bmp->reduction(2), nullptr) << "a side would drop below one pixel";
    // reductionAtLeast picks the smallest copy still at least as large as asked; level 1 is
    // exactly 2 x 1.
    EXPECT_EQ(bmp->reductionAtLeast(2, 1), half);
    EXPECT_EQ(bmp->reductionAtLeast(3, 1), bmp->surface()) << "no halved copy is that large";
    EXPECT_EQ(bmp->reduction(-1), nullptr);

    bmp->fillRect(bmp->rect(), 0xFFFF0000);
    // Changed pixels reach the reductions when they are next asked for.
    EXPECT_EQ(pixel(bmp->reduction(1), 1), 0xFFFF0000u) << "the copies follow the pixels";

    // Half-transparent pixels average premultiplied, as they are drawn.
    auto seeThrough = filled(2, 2, 0);
    seeThrough->setPixel32(0, 0, 0xFFFF0000);
    // One opaque red pixel among three transparent ones averages to alpha 0x40 and premultiplied
    // red 0x40.
    EXPECT_EQ(pixel(seeThrough->reduction(1), 0), 0x40400000u);

    bmp->dispose();
    EXPECT_EQ(bmp->reduction(1), nullptr);
}
