// The row-at-a-time bitmap operations against the plain pixel-by-pixel versions
// they replaced, kept here as the reference: a breadth-first flood fill, and
// compare, colorTransform and copyPixels written one pixel at a time. Both must
// give the very same stored pixels on fixtures with areas, edges and alphas.
#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/PixelMath.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <optional>
#include <random>
#include <vector>

using namespace platform;

namespace {

// A bare copy of a bitmap's stored words, row by row with w words to a row, kept apart from
// BitmapData so the reference code can change it freely; at() checks no bounds, so every caller
// checks x and y first.
struct Pixels {
    int32_t w = 0, h = 0;
    std::vector<uint32_t> p; // premultiplied, as stored
    uint32_t& at(int64_t x, int64_t y) { return p[size_t(y) * size_t(w) + size_t(x)]; }
};

// Flushes first so any drawing still pending reaches the rows, then copies w words from each row
// through rowData rather than assuming the rows lie end to end, giving a tightly packed array to
// compare.
Pixels pixelsOf(const BitmapData& bmp) {
    Pixels out{bmp.width(), bmp.height(), std::vector<uint32_t>(size_t(bmp.width()) * size_t(bmp.height()))};
    bmp.flush();
    for (int32_t y = 0; y < out.h; ++y)
        std::memcpy(&out.p[size_t(y) * size_t(out.w)], bmp.rowData(y), size_t(out.w) * 4);
    return out;
}

// Writes the words straight into the rows, already premultiplied, with no conversion; flush before
// writing and markDirty after bracket the raw access so the bitmap takes up the new pixels.
std::shared_ptr<BitmapData> bitmapOf(const Pixels& px, bool transparent = true) {
    auto bmp = BitmapData::create(px.w, px.h, transparent, 0);
    bmp->flush();
    for (int32_t y = 0; y < px.h; ++y)
        std::memcpy(bmp->mutableRowData(y), &px.p[size_t(y) * size_t(px.w)], size_t(px.w) * 4);
    bmp->markDirty();
    return bmp;
}

// Blocks of a few colours, some half transparent, and stray pixels: areas to
// fill, runs to compare and edges to cross.
Pixels paintLike(int32_t w, int32_t h, uint32_t seed) {
    // Blocks 5 wide and 4 tall use only the first three colours (index taken mod 3), e.g. seed 1
    // at x 7, y 0 gives (7 + 0 + 1) % 3 = 2, opaque black; the stray pixels then draw on all six,
    // half-transparent ones included.
    std::mt19937 random(seed);
    const uint32_t colours[] = {0, 0xFFFFFFFF, 0xFF000000, 0x80FF0000, 0xFF00FF00, 0x40123456};
    Pixels px{w, h, std::vector<uint32_t>(size_t(w) * size_t(h))};
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            px.at(x, y) = BitmapData::premultiply(colours[((x / 5) * 7 + (y / 4) * 3 + seed) % 3]);
    // One stray for every six pixels, rounded down: 31 on 17 x 11 and none at all on 1 x 1.
    for (int stray = 0; stray < w * h / 6; ++stray) {
        const auto x = int32_t(random() % uint32_t(w));
        const auto y = int32_t(random() % uint32_t(h));
        const uint32_t colour = colours[random() % 6];
        px.at(x, y) = BitmapData::premultiply(colour);
    }
    return px;
}

// Floors a coordinate to a whole pixel, so 2.7 gives 2 and -0.5 gives -1; NaN becomes 0 and the
// clamp to ±1e9 keeps the conversion to int64 in range.
int64_t wholePixel(double v) {
    return std::isnan(v) ? 0 : int64_t(std::clamp(std::floor(v), -1e9, 1e9));
}

// Breadth-first fill over the four side neighbours whose stored word equals the start word
// exactly. A pixel is painted when it is queued, so it no longer matches and is never queued
// twice; a start outside the bitmap, or one already of the paint colour, changes nothing, and the
// second check also keeps painted pixels from matching the target forever.
void referenceFloodFill(Pixels& px, int32_t x, int32_t y, uint32_t paint) {
    if (x < 0 || y < 0 || x >= px.w || y >= px.h)
        return;
    const uint32_t target = px.at(x, y);
    if (target == paint)
        return;
    std::deque<std::pair<int32_t, int32_t>> queue{{x, y}};
    px.at(x, y) = paint;
    while (!queue.empty()) {
        auto [cx, cy] = queue.front();
        queue.pop_front();
        const std::pair<int32_t, int32_t> next[] = {{cx - 1, cy}, {cx + 1, cy}, {cx, cy - 1}, {cx, cy + 1}};
        for (auto [nx, ny] : next)
            if (nx >= 0 && ny >= 0 && nx < px.w && ny < px.h && px.at(nx, ny) == target) {
                px.at(nx, ny) = paint;
                queue.emplace_back(nx, ny);
            }
    }
}

// 0 when equal; otherwise the difference pixels.
std::optional<Pixels> referenceCompare(Pixels& a, Pixels& b) {
    Pixels out{a.w, a.h, std::vector<uint32_t>(a.p.size(), 0)};
    bool any = false;
    for (size_t i = 0; i < a.p.size(); ++i) {
        if (a.p[i] == b.p[i])
            continue;
        any = true;
        // Only pixels that differ get a value: the difference is taken on straight colours and
        // stored premultiplied again, while equal pixels stay 0.
        out.p[i] = BitmapData::premultiply(
            pixels::difference(BitmapData::unpremultiply(a.p[i]), BitmapData::unpremultiply(b.p[i])));
    }
    // No differing pixel gives nullopt, which stands for compare's plain 0.
    if (!any)
        return std::nullopt;
    return out;
}

// Each edge is floored on its own and then clipped to the bitmap: rect {2.7, 1.2, 9.9, 6.5} covers
// x 2 to 11 and y 1 to 6, and a negative width ends before it starts, so nothing changes. Each
// pixel is unpremultiplied, transformed and premultiplied again.
void referenceColorTransform(Pixels& px, const Rectangle& r, const ColorTransform& ct) {
    for (int64_t y = std::max<int64_t>(0, wholePixel(r.y));
         y < std::min<int64_t>(px.h, wholePixel(r.y + r.height)); ++y)
        for (int64_t x = std::max<int64_t>(0, wholePixel(r.x));
             x < std::min<int64_t>(px.w, wholePixel(r.x + r.width)); ++x)
            px.at(x, y) = BitmapData::premultiply(ct.applyToArgb(BitmapData::unpremultiply(px.at(x, y))));
}

void referenceCopyPixels(Pixels& dest, const Pixels& source, const Rectangle& sourceRect,
                         const Point& destPoint, const Pixels* alpha, const Point& alphaPoint, bool merge) {
    // Copying the source, and below the mask, before any write lets dest also serve as source or
    // alpha bitmap while every read still sees the old pixels.
    const Pixels from = source; // read everything first
    const Pixels mask = alpha ? *alpha : Pixels{};
    // Offsets from the floored corner place each pixel at the same offset from destPoint and from
    // alphaPoint.
    const int64_t left = wholePixel(sourceRect.x), top = wholePixel(sourceRect.y);
    for (int64_t sy = top; sy < wholePixel(sourceRect.y + sourceRect.height); ++sy) {
        for (int64_t sx = left; sx < wholePixel(sourceRect.x + sourceRect.width); ++sx) {
            const int64_t dx = wholePixel(destPoint.x) + sx - left, dy = wholePixel(destPoint.y) + sy - top;
            // A pixel is skipped when it lies outside the source or when its target lies outside
            // dest, so each bitmap clips on its own.
            if (sx < 0 || sy < 0 || sx >= from.w || sy >= from.h || dx < 0 || dy < 0 || dx >= dest.w ||
                dy >= dest.h)
                continue;
            uint32_t p = from.p[size_t(sy) * size_t(from.w) + size_t(sx)];
            if (alpha) {
                const int64_t ax = wholePixel(alphaPoint.x) + sx - left,
                              ay = wholePixel(alphaPoint.y) + sy - top;
                // Outside the alpha bitmap the scale is 0 and the pixel vanishes; inside it, the
                // mask's alpha byte (the top 8 bits of the stored word) scales the premultiplied
                // source.
                const bool inside = ax >= 0 && ay >= 0 && ax < mask.w && ay < mask.h;
                p = pixels::scale(p, inside ? mask.p[size_t(ay) * size_t(mask.w) + size_t(ax)] >> 24 : 0);
            }
            uint32_t& d = dest.at(dx, dy);
            // Merge lays the scaled pixel over what dest holds; otherwise it replaces dest
            // outright, alpha included.
            d = merge ? pixels::over(p, d) : p;
        }
    }
}

// Includes 1 x 1, where paintLike adds no stray pixels and every start point is the only pixel.
const std::pair<int32_t, int32_t> SIZES[] = {{1, 1}, {17, 11}, {40, 33}};

} // namespace

// Each start point has its own seed; e.g. start 4 on 17 x 11 fills from (28 % 17, 20 % 11) = (11,
// 9). Every third start fills with a half-transparent colour, so the reference is given the
// premultiplied word as it is stored.
TEST(BitmapDataAgreement, FloodFillPaintsWhatABreadthFirstFillPaints) {
    uint32_t seed = 1;
    for (auto [w, h] : SIZES) {
        for (int32_t start = 0; start < 12; ++start) {
            Pixels expected = paintLike(w, h, seed++);
            auto bmp = bitmapOf(expected);
            const int32_t x = (start * 7) % w, y = (start * 5) % h;
            const uint32_t colour = start % 3 == 0 ? 0x80FF00FF : 0xFF0000FF;
            bmp->floodFill(x, y, colour);
            referenceFloodFill(expected, x, y, BitmapData::premultiply(colour));
            EXPECT_EQ(pixelsOf(*bmp).p, expected.p) << w << "x" << h << " from " << x << "," << y;
        }
    }
}

TEST(BitmapDataAgreement, CompareAndColorTransformMatchThePixelByPixelVersions) {
    uint32_t seed = 50;
    ColorTransform tint(0.5, 1, 0.25, 0.75, 10, -20, 30, 0);
    ColorTransform paint(1, 1, 1, 0, 0, 0, 0, 0x80);
    paint.setColor(0x3366CC);
    // Rectangles that overshoot the whole bitmap, have fractional edges, start at a negative
    // origin, or have a negative width.
    const Rectangle rects[] = {{0, 0, 1000, 1000}, {2.7, 1.2, 9.9, 6.5}, {-3, -3, 5, 5}, {5, 5, -2, 3}};
    for (auto [w, h] : SIZES) {
        Pixels a = paintLike(w, h, seed++), b = paintLike(w, h, seed++);
        auto compared = bitmapOf(a)->compare(*bitmapOf(b));
        auto expected = referenceCompare(a, b);
        // compare gives an int32_t when nothing differs and a bitmap otherwise, so both sides must
        // first agree on which kind of answer it is.
        ASSERT_EQ(expected.has_value(), std::holds_alternative<std::shared_ptr<BitmapData>>(compared));
        if (expected) {
            EXPECT_EQ(pixelsOf(*std::get<std::shared_ptr<BitmapData>>(compared)).p, expected->p);
        }
        EXPECT_EQ(std::get<int32_t>(bitmapOf(a)->compare(*bitmapOf(a))), 0);

        for (const auto& ct : {tint, paint}) {
            for (const auto& r : rects) {
                Pixels px = paintLike(w, h, seed++);
                auto bmp = bitmapOf(px);
                bmp->colorTransform(r, ct);
                referenceColorTransform(px, r, ct);
                EXPECT_EQ(pixelsOf(*bmp).p, px.p) << w << "x" << h << " rect " << r.x << "," << r.y;
            }
        }
    }
}

TEST(BitmapDataAgreement, CopyPixelsMatchesThePixelByPixelVersion) {
    struct Case {
        Rectangle sourceRect;
        Point destPoint;
        bool withAlpha;
        Point alphaPoint;
        bool merge;
        bool sameBitmap;
    };
    const Case cases[] = {
        {{0, 0, 40, 33}, {0, 0}, true, {0, 0}, true, false}, // the fill's copy through its mask
        {{0, 0, 40, 33}, {0, 0}, false, {0, 0}, false, false},
        {{3.5, 2.2, 20, 15}, {-4, 6.9}, true, {5, -2}, false, false},
        {{-5, -5, 60, 60}, {2, 3}, true, {1, 1}, true, false},
        {{0, 0, 30, 20}, {3, 2}, false, {0, 0}, true, true}, // overlapping, downwards
        {{4, 3, 30, 20}, {0, 0}, true, {2, 2}, false, true}, // overlapping, upwards, masked
    };
    uint32_t seed = 90;
    for (auto [w, h] : SIZES) {
        for (const auto& c : cases) {
            // The source is 3 wider and the alpha bitmap 2 taller than dest, so each clips at a
            // different edge.
            Pixels dest = paintLike(w, h, seed++), source = paintLike(w + 3, h, seed++),
                   alpha = paintLike(w, h + 2, seed++);
            auto destBitmap = bitmapOf(dest), sourceBitmap = bitmapOf(source), alphaBitmap = bitmapOf(alpha);
            // With sameBitmap the destination is read as its own source; the reference is handed
            // dest for both and copies it before writing.
            const BitmapData& from = c.sameBitmap ? *destBitmap : *sourceBitmap;
            destBitmap->copyPixels(from, c.sourceRect, c.destPoint, c.withAlpha ? alphaBitmap.get() : nullptr,
                                   c.alphaPoint, c.merge);
            referenceCopyPixels(dest, c.sameBitmap ? dest : source, c.sourceRect, c.destPoint,
                                c.withAlpha ? &alpha : nullptr, c.alphaPoint, c.merge);
            // (&c - cases) is the index of the failing case.
            EXPECT_EQ(pixelsOf(*destBitmap).p, dest.p) << w << "x" << h << " case " << (&c - cases);
        }
    }
    // The alpha bitmap may be the destination itself: the mask is read as it was.
    Pixels px = paintLike(17, 11, 7), source = paintLike(17, 11, 8);
    auto bmp = bitmapOf(px);
    // The alpha bitmap here is the destination itself, so the copy must use the mask as it stood
    // before any pixel was written.
    bmp->copyPixels(*bitmapOf(source), Rectangle(0, 0, 17, 11), Point(1, 1), bmp.get(), Point(0, 0), true);
    referenceCopyPixels(px, source, Rectangle(0, 0, 17, 11), Point(1, 1), &px, Point(0, 0), true);
    EXPECT_EQ(pixelsOf(*bmp).p, px.p);
}

TEST(BitmapDataAgreement, CloneCopiesEveryPixelAndADisposedBitmapCannotBeCloned) {
    Pixels px = paintLike(40, 33, 3);
    // An opaque bitmap alongside a transparent one, so clone is checked to keep transparent() as
    // well as the pixels.
    auto opaque = BitmapData::create(5, 4, false, 0x123456);
    for (auto bmp : {bitmapOf(px), opaque}) {
        auto copy = bmp->clone();
        EXPECT_EQ(pixelsOf(*copy).p, pixelsOf(*bmp).p);
        EXPECT_EQ(copy->transparent(), bmp->transparent());
        copy->setPixel32(0, 0, 0xFF00FF00);
        EXPECT_NE(bmp->getPixel32(0, 0), 0xFF00FF00u) << "the copy is independent";
    }
    opaque->dispose();
    EXPECT_THROW(opaque->clone(), ArgumentError);
}
