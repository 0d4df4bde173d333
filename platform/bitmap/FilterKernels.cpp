#include "platform/bitmap/FilterKernels.h"

#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/PixelMath.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace platform::filterKernels {
namespace {

// A box of fractional width b covers the pixel, `whole` full pixels on each side
// and one more pixel on each side at a fractional weight, so any width is
// centred and a blur of 2.5 lies between those of 2 and 3.
struct Box {
    int32_t whole = 0;
    uint64_t edgeWeight = 0; // of 256
    uint64_t total = 256;

    explicit Box(double width) {
        if (!(width > 1))
            return;
        // The runtime's largest blur.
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
    int32_t reach() const { return whole + (edgeWeight > 0 ? 1 : 0); }
};

// Blurs n pixels spaced `step` apart; pixels beyond the ends count as transparent.
void blurLine(uint32_t* first, int32_t n, ptrdiff_t step, const Box& box, std::vector<uint32_t>& copy) {
    copy.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i)
        copy[size_t(i)] = first[i * step];
    auto at = [&](int32_t i) -> uint32_t { return i >= 0 && i < n ? copy[size_t(i)] : 0u; };
    uint64_t sum[4] = {0, 0, 0, 0};
    auto addTo = [&sum](uint32_t p, int sign) {
        for (int c = 0; c < 4; ++c)
            sum[c] += uint64_t(int64_t(sign) * int64_t((p >> (8 * c)) & 0xFF));
    };
    for (int32_t i = -box.whole; i <= box.whole; ++i)
        addTo(at(i), 1);
    for (int32_t x = 0; x < n; ++x) {
        uint32_t outsideLeft = at(x - box.whole - 1);
        uint32_t outsideRight = at(x + box.whole + 1);
        uint32_t out = 0;
        for (int c = 0; c < 4; ++c) {
            uint64_t edges = ((outsideLeft >> (8 * c)) & 0xFF) + ((outsideRight >> (8 * c)) & 0xFF);
            uint64_t v = (sum[c] * 256 + edges * box.edgeWeight + box.total / 2) / box.total;
            out |= uint32_t(std::min<uint64_t>(v, 255)) << (8 * c);
        }
        first[x * step] = out;
        addTo(at(x - box.whole), -1);
        addTo(outsideRight, 1);
    }
}

// Blurs a w x h block of pixels whose rows are rowStep pixels apart. Passes
// alternate nothing: the box is centred, so repeated passes stay in place.
void blurPixels(uint32_t* pixels, int32_t w, int32_t h, ptrdiff_t rowStep, double boxX, double boxY,
                int32_t passes) {
    Box bx(boxX), by(boxY);
    std::vector<uint32_t> copy;
    for (int32_t pass = 0; pass < passes; ++pass) {
        if (bx.blurs())
            for (int32_t y = 0; y < h; ++y)
                blurLine(pixels + y * rowStep, w, 1, bx, copy);
        if (by.blurs())
            for (int32_t x = 0; x < w; ++x)
                blurLine(pixels + x, h, rowStep, by, copy);
    }
}

struct SurfacePixels {
    uint32_t* data;
    int32_t width;
    int32_t height;
    ptrdiff_t rowStep;

    explicit SurfacePixels(cairo_surface_t* surface) {
        cairo_surface_flush(surface);
        data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
        width = cairo_image_surface_get_width(surface);
        height = cairo_image_surface_get_height(surface);
        rowStep = cairo_image_surface_get_stride(surface) / 4;
    }
    uint32_t& at(int32_t x, int32_t y) { return data[y * rowStep + x]; }
};

} // namespace

int32_t passesFor(int32_t quality) {
    return std::clamp(quality, 0, 15);
}

int32_t blurReach(double box, int32_t passes) {
    return Box(box).reach() * std::max(0, passes);
}

void blurSurface(cairo_surface_t* surface, double boxX, double boxY, int32_t passes) {
    SurfacePixels px(surface);
    if (!px.data || passes <= 0)
        return;
    blurPixels(px.data, px.width, px.height, px.rowStep, boxX, boxY, passes);
    cairo_surface_mark_dirty(surface);
}

GlowSpec glowSpec(double blurX, double blurY, int32_t quality, double strength, double scale) {
    GlowSpec spec;
    spec.boxX = blurX * scale;
    spec.boxY = blurY * scale;
    spec.passes = passesFor(quality);
    spec.strength = strength;
    return spec;
}

void offsetGlow(GlowSpec& spec, double distance, double angle, double scale) {
    double radians = angle * std::numbers::pi / 180;
    spec.offsetX = std::cos(radians) * distance * scale;
    spec.offsetY = std::sin(radians) * distance * scale;
    if (!std::isfinite(spec.offsetX) || !std::isfinite(spec.offsetY))
        spec.offsetX = spec.offsetY = 0;
}

void applyGlow(cairo_surface_t* surface, const GlowSpec& spec) {
    SurfacePixels px(surface);
    if (!px.data || px.width <= 0 || px.height <= 0)
        return;
    const int32_t w = px.width, h = px.height;
    const bool inner = spec.kind == GlowSpec::Kind::Inner;

    std::vector<uint32_t> alpha(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
            alpha[size_t(y) * size_t(w) + size_t(x)] = pixels::alphaOf(px.at(x, y));
    std::vector<uint32_t> blurred = alpha;
    blurPixels(blurred.data(), w, h, w, spec.boxX, spec.boxY, spec.passes);

    const int32_t dx = int32_t(std::lround(std::clamp(spec.offsetX, -1e6, 1e6)));
    const int32_t dy = int32_t(std::lround(std::clamp(spec.offsetY, -1e6, 1e6)));
    const double strength = std::isnan(spec.strength) ? 0.0 : std::max(0.0, spec.strength);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            int64_t sx = int64_t(x) - dx, sy = int64_t(y) - dy;
            bool inside = sx >= 0 && sy >= 0 && sx < w && sy < h;
            // The inverted alpha of an inner glow is 255 wherever the object is not,
            // which includes everything beyond the surface.
            uint32_t a = inside ? blurred[size_t(sy) * size_t(w) + size_t(sx)] : 0;
            if (inner)
                a = 255 - a;
            uint32_t level = uint32_t(std::min(255.0, std::floor(a * strength + 0.5)));
            uint32_t glow = spec.palette[level];
            uint32_t objectAlpha = alpha[size_t(y) * size_t(w) + size_t(x)];
            uint32_t& out = px.at(x, y);
            switch (spec.kind) {
            case GlowSpec::Kind::Outer:
                out = spec.knockout     ? pixels::scale(glow, 255 - objectAlpha)
                      : spec.hideObject ? glow
                                        : pixels::over(out, glow);
                break;
            case GlowSpec::Kind::Full:
                out = spec.knockout || spec.hideObject ? glow : pixels::over(out, glow);
                break;
            case GlowSpec::Kind::Inner: {
                // Laid over the object without changing its alpha.
                uint32_t onObject = pixels::scale(glow, objectAlpha);
                out = spec.knockout || spec.hideObject
                          ? onObject
                          : pixels::add(onObject, pixels::scale(out, 255 - pixels::alphaOf(glow)));
                break;
            }
            }
        }
    }
    cairo_surface_mark_dirty(surface);
}

FilterMargins glowMargins(const GlowSpec& spec) {
    if (spec.kind == GlowSpec::Kind::Inner)
        return {};
    int32_t rx = blurReach(spec.boxX, spec.passes);
    int32_t ry = blurReach(spec.boxY, spec.passes);
    int32_t dx = int32_t(std::lround(std::clamp(spec.offsetX, -1e6, 1e6)));
    int32_t dy = int32_t(std::lround(std::clamp(spec.offsetY, -1e6, 1e6)));
    return {rx + std::max(0, -dx), ry + std::max(0, -dy), rx + std::max(0, dx), ry + std::max(0, dy)};
}

std::array<uint32_t, 256> solidPalette(uint32_t rgb, double alpha) {
    std::array<uint32_t, 256> palette{};
    double a = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
    for (uint32_t v = 0; v < 256; ++v) {
        uint32_t level = uint32_t(std::floor(v * a + 0.5));
        palette[v] = BitmapData::premultiply((level << 24) | (rgb & 0xFFFFFF));
    }
    return palette;
}

} // namespace platform::filterKernels
