// The blur and glow kernels against the straightforward versions they replaced:
// every channel of every pixel blurred one line at a time, along rows and then
// along columns, and the glow's colours computed over the whole surface. The
// fast kernels must give the very same pixels for every box, pass count, offset
// and kind. How each kind lays its glow and the object together is checked on
// pixels worked out by hand.
#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/FilterKernels.h"
#include "platform/bitmap/PixelMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace platform;

namespace {

// --- The reference: the first, plain implementation, kept as it was. ---

struct ReferenceBox {
    int32_t whole = 0;
    uint64_t edgeWeight = 0;
    uint64_t total = 256;

    explicit ReferenceBox(double width) {
        if (!(width > 1))
            return;
        width = std::min(width, 255.0);
        double radius = (width - 1) / 2;
        whole = int32_t(std::floor(radius));
        edgeWeight = uint64_t(std::lround((radius - whole) * 256));
        if (edgeWeight == 256) {
            ++whole;
            edgeWeight = 0;
        }
        total = uint64_t(2 * whole + 1) * 256 + 2 * edgeWeight;
    }
    bool blurs() const { return whole > 0 || edgeWeight > 0; }
};

void referenceBlurLine(uint32_t* first, int32_t n, ptrdiff_t step, const ReferenceBox& box) {
    std::vector<uint32_t> copy(static_cast<size_t>(n), 0u);
    for (int32_t i = 0; i < n; ++i)
        copy[size_t(i)] = first[i * step];
    auto at = [&](int32_t i) -> uint32_t { return i >= 0 && i < n ? copy[size_t(i)] : 0u; };
    for (int32_t x = 0; x < n; ++x) {
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c) {
            uint64_t sum = 0;
            for (int32_t i = x - box.whole; i <= x + box.whole; ++i)
                sum += (at(i) >> (8 * c)) & 0xFF;
            uint64_t edges =
                ((at(x - box.whole - 1) >> (8 * c)) & 0xFF) + ((at(x + box.whole + 1) >> (8 * c)) & 0xFF);
            uint64_t v = (sum * 256 + edges * box.edgeWeight + box.total / 2) / box.total;
            out |= uint32_t(std::min<uint64_t>(v, 255)) << (8 * c);
        }
        first[x * step] = out;
    }
}

void referenceBlur(std::vector<uint32_t>& pixels, int32_t w, int32_t h, double boxX, double boxY,
                   int32_t passes) {
    ReferenceBox bx(boxX), by(boxY);
    for (int32_t pass = 0; pass < passes; ++pass) {
        if (bx.blurs())
            for (int32_t y = 0; y < h; ++y)
                referenceBlurLine(pixels.data() + y * w, w, 1, bx);
        if (by.blurs())
            for (int32_t x = 0; x < w; ++x)
                referenceBlurLine(pixels.data() + x, h, w, by);
    }
}

// The glow's own pixels, before it meets the object: the object's alpha
// (inverted for inner glows) blurred, moved, times strength, looked up.
std::vector<uint32_t> referenceGlowColours(const std::vector<uint32_t>& px, int32_t w, int32_t h,
                                           const filterKernels::GlowSpec& spec) {
    const bool inner = spec.kind == filterKernels::GlowSpec::Kind::Inner;
    std::vector<uint32_t> blurred(px.size());
    for (size_t i = 0; i < px.size(); ++i)
        blurred[i] = pixels::alphaOf(px[i]);
    referenceBlur(blurred, w, h, spec.boxX, spec.boxY, spec.passes);
    const int32_t dx = int32_t(std::lround(std::clamp(spec.offsetX, -1e6, 1e6)));
    const int32_t dy = int32_t(std::lround(std::clamp(spec.offsetY, -1e6, 1e6)));
    const double strength = std::isnan(spec.strength) ? 0.0 : std::max(0.0, spec.strength);
    std::vector<uint32_t> glow(px.size());
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            int64_t sx = int64_t(x) - dx, sy = int64_t(y) - dy;
            bool inside = sx >= 0 && sy >= 0 && sx < w && sy < h;
            uint32_t a = inside ? blurred[size_t(sy) * size_t(w) + size_t(sx)] : 0;
            if (inner)
                a = 255 - a;
            uint32_t level = uint32_t(std::min(255.0, std::floor(a * strength + 0.5)));
            glow[size_t(y) * size_t(w) + size_t(x)] = spec.palette[level];
        }
    }
    return glow;
}

// --- Fixtures. ---

// A transparent picture with a few premultiplied blobs of random colours and
// alphas, some touching the edges, and a stray pixel here and there.
std::vector<uint32_t> blobs(int32_t w, int32_t h, uint32_t seed, int32_t inset) {
    std::vector<uint32_t> px(size_t(w) * size_t(h), 0);
    std::mt19937 random(seed);
    auto any = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(random); };
    for (int blob = 0; blob < 3; ++blob) {
        const int32_t left = any(inset, std::max(inset, w - inset - 2));
        const int32_t top = any(inset, std::max(inset, h - inset - 2));
        const int32_t right = std::min(w - inset, left + any(1, std::max(1, w / 2)));
        const int32_t bottom = std::min(h - inset, top + any(1, std::max(1, h / 2)));
        const auto alpha = uint32_t(any(blob == 0 ? 255 : 1, 255));
        const auto rgb = uint32_t(any(0, 0xFFFFFF));
        const uint32_t argb = alpha << 24 | rgb;
        for (int32_t y = top; y < bottom; ++y)
            for (int32_t x = left; x < right; ++x)
                px[size_t(y) * size_t(w) + size_t(x)] = BitmapData::premultiply(argb);
    }
    for (int stray = 0; stray < 4; ++stray) {
        const auto y = size_t(any(inset, h - 1 - inset));
        const auto x = size_t(any(inset, w - 1 - inset));
        const uint32_t odd = uint32_t(any(0, 0x7FFFFFFF)) * 2 + 1;
        px[y * size_t(w) + x] = BitmapData::premultiply(odd);
    }
    return px;
}

// The kernel run on a cairo surface holding px; its pixels afterwards.
template <class Kernel>
std::vector<uint32_t> onSurface(const std::vector<uint32_t>& px, int32_t w, int32_t h, Kernel kernel) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    auto* data = cairo_image_surface_get_data(surface);
    const int32_t stride = cairo_image_surface_get_stride(surface);
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(data + y * stride, &px[size_t(y) * size_t(w)], size_t(w) * 4);
    cairo_surface_mark_dirty(surface);
    kernel(surface);
    cairo_surface_flush(surface);
    std::vector<uint32_t> out(px.size());
    for (int32_t y = 0; y < h; ++y)
        std::memcpy(&out[size_t(y) * size_t(w)], data + y * stride, size_t(w) * 4);
    cairo_surface_destroy(surface);
    return out;
}

// The index of the first pixel where the two differ, or -1.
int64_t firstDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    auto at = std::mismatch(a.begin(), a.end(), b.begin());
    return at.first == a.end() ? -1 : int64_t(at.first - a.begin());
}

std::array<uint32_t, 256> rainbowPalette(bool transparentAtZero) {
    std::array<uint32_t, 256> palette{};
    for (uint32_t level = 0; level < 256; ++level) {
        uint32_t alpha = transparentAtZero ? level : 40 + level * 215 / 255;
        palette[level] = BitmapData::premultiply((alpha << 24) | (level << 16) | ((255 - level) << 8) | 0x40);
    }
    return palette;
}

struct Size {
    int32_t w, h, inset;
};
const Size SIZES[] = {{1, 1, 0}, {7, 3, 0}, {23, 17, 0}, {40, 31, 6}, {70, 9, 2}};

} // namespace

TEST(FilterKernelsAgreement, BlurGivesTheSamePixelsAsTheLineByLineBlur) {
    const double boxes[] = {0, 1, 1.5, 2, 2.3, 3, 4.75, 9, 30, 300};
    uint32_t seed = 1;
    for (auto size : SIZES) {
        for (double boxX : boxes) {
            for (int32_t passes : {0, 1, 2, 3, 5}) {
                const double boxY = boxes[(seed * 7) % std::size(boxes)];
                auto px = blobs(size.w, size.h, seed++, size.inset);
                auto fast = onSurface(px, size.w, size.h, [&](cairo_surface_t* s) {
                    filterKernels::blurSurface(s, boxX, boxY, passes);
                });
                referenceBlur(px, size.w, size.h, boxX, boxY, passes);
                EXPECT_EQ(firstDifference(fast, px), -1)
                    << size.w << "x" << size.h << " box " << boxX << " x " << boxY << " passes " << passes;
            }
        }
    }
}

TEST(FilterKernelsAgreement, GlowsGiveTheSamePixelsAsTheWholeSurfaceGlow) {
    // Each glow alone: an outer or full one with the object hidden is its
    // colours, an inner one knocked out is its colours where the object is.
    using Kind = filterKernels::GlowSpec::Kind;
    struct Case {
        Kind kind;
        bool transparentAtZero;
        double box, strength, offsetX, offsetY;
        int32_t quality;
    };
    const Case cases[] = {
        {Kind::Full, true, 2, 8, 0, 0, 3},        // the soft fill's edge
        {Kind::Full, true, 2, 0, 0, 0, 3},        // strength 0
        {Kind::Outer, true, 6, 2, 0, 0, 1},       // a text box's glow
        {Kind::Outer, true, 4, 0.3, 2.8, 2.8, 1}, // a shadow
        {Kind::Outer, true, 5.5, 1, -3, 7, 2},    // shadow cast far
        {Kind::Inner, true, 4, 1, 2.8, 2.8, 1},   // inner shadow
        {Kind::Inner, true, 3, 3, 0, 0, 2},
        {Kind::Inner, false, 3, 1, -1, 0, 1},
        {Kind::Full, false, 2, 1, 1, 1, 3}, // a gradient visible at level 0
        {Kind::Outer, false, 9, 1.5, 0, -2, 2},
        {Kind::Outer, true, 30, 1, 100, 0, 1}, // offset beyond the surface
    };
    uint32_t seed = 100;
    for (const auto& c : cases) {
        for (auto size : SIZES) {
            filterKernels::GlowSpec spec =
                filterKernels::glowSpec(c.box, c.box * 0.75, c.quality, c.strength, 1.0);
            spec.kind = c.kind;
            spec.knockout = c.kind == Kind::Inner;
            spec.hideObject = c.kind != Kind::Inner;
            spec.offsetX = c.offsetX;
            spec.offsetY = c.offsetY;
            spec.palette = rainbowPalette(c.transparentAtZero);
            auto px = blobs(size.w, size.h, seed++, size.inset);
            auto fast =
                onSurface(px, size.w, size.h, [&](cairo_surface_t* s) { filterKernels::applyGlow(s, spec); });
            auto expected = referenceGlowColours(px, size.w, size.h, spec);
            if (c.kind == Kind::Inner)
                for (size_t i = 0; i < px.size(); ++i)
                    expected[i] = pixels::scale(expected[i], pixels::alphaOf(px[i]));
            EXPECT_EQ(firstDifference(fast, expected), -1)
                << "case " << (&c - cases) << " on " << size.w << "x" << size.h;
        }
    }
}

TEST(FilterKernelsAgreement, EachKindLaysTheGlowAndTheObjectTogetherAsWorkedOutByHand) {
    // No blur and no offset, so each pixel's glow comes from its own alpha: a
    // blue of that alpha (inner glows: of 255 minus it). The row holds an opaque
    // green, a red at alpha 128 (premultiplied 0x80), nothing, and the first two
    // again, so that a pixel repeated on a row is composited anew too.
    using Kind = filterKernels::GlowSpec::Kind;
    const std::vector<uint32_t> row = {0xFF00FF00, 0x80800000, 0, 0xFF00FF00, 0x80800000};
    struct Case {
        const char* name;
        Kind kind;
        bool knockout, hideObject;
        std::array<uint32_t, 3> expected; // for green, red and nothing
    };
    // Over a glow of alpha a, the half red keeps its 0x80 and adds 127/255 of
    // the glow: a 128 glow gives 64 more alpha and blue 64. An inner glow on it
    // has alpha 127, shown at 128/255 of it (64) above the red at 128/255 (64).
    const Case cases[] = {
        {"outer", Kind::Outer, false, false, {0xFF00FF00, 0xC0800040, 0}},
        {"outer knocked out", Kind::Outer, true, false, {0, 0x40000040, 0}},
        {"outer, object hidden", Kind::Outer, false, true, {0xFF0000FF, 0x80000080, 0}},
        {"full", Kind::Full, false, false, {0xFF00FF00, 0xC0800040, 0}},
        {"full knocked out", Kind::Full, true, false, {0xFF0000FF, 0x80000080, 0}},
        {"full, object hidden", Kind::Full, false, true, {0xFF0000FF, 0x80000080, 0}},
        {"inner", Kind::Inner, false, false, {0xFF00FF00, 0x80400040, 0}},
        {"inner knocked out", Kind::Inner, true, false, {0, 0x40000040, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        filterKernels::GlowSpec spec;
        spec.boxX = 0;
        spec.boxY = 0;
        spec.kind = c.kind;
        spec.knockout = c.knockout;
        spec.hideObject = c.hideObject;
        for (uint32_t level = 0; level < 256; ++level)
            spec.palette[level] = level << 24 | level;
        auto out = onSurface(row, int32_t(row.size()), 1,
                             [&](cairo_surface_t* s) { filterKernels::applyGlow(s, spec); });
        const std::vector<uint32_t> expected = {c.expected[0], c.expected[1], c.expected[2], c.expected[0],
                                                c.expected[1]};
        EXPECT_EQ(out, expected);
    }
}
