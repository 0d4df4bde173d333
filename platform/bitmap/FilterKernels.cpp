/*
 * Pixel kernels behind the blur, shadow and glow filters, working in place on premultiplied ARGB32
 * cairo image surfaces. blurSurface copies each channel into a byte plane, blurs it with boxBlur
 * and writes it back. applyGlow blurs only the alpha, then for each pixel it may change reads the
 * blurred alpha at the offset position, maps it through a 256-entry palette and composites that
 * glow with the object by kind. Both shrink their work to the box around non-zero pixels grown by
 * the blur reach, and glowMargins uses the same reach and rounded offset so callers reserve
 * matching room.
 */
#include "platform/bitmap/FilterKernels.h"

#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/BoxBlur.h"
#include "platform/bitmap/PixelMath.h"
#include "platform/geom/PixelRect.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace platform::filterKernels {
namespace {

using Area = PixelRect;

// A view of a cairo image surface's pixels as 32-bit words; rowStep is the byte stride divided by
// 4, so row(y) steps in whole pixels.
struct SurfacePixels {
    uint32_t* data;
    int32_t width;
    int32_t height;
    ptrdiff_t rowStep;

    explicit SurfacePixels(cairo_surface_t* surface) {
        // Flushing makes pending cairo drawing visible in the raw data; each writer here pairs it
        // with cairo_surface_mark_dirty once done.
        cairo_surface_flush(surface);
        data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
        width = cairo_image_surface_get_width(surface);
        height = cairo_image_surface_get_height(surface);
        rowStep = cairo_image_surface_get_stride(surface) / 4;
    }
    uint32_t* row(int64_t y) const { return data + y * rowStep; }
};

// The smallest area holding every pixel that is not 0 (transparent black): the
// only pixels a blur or an outer glow can spread from.
Area contentOf(const SurfacePixels& px) {
    // Starts inverted, with left and top at the far edges and right and bottom at 0, so the first
    // row with content sets every side. A surface with none stays inverted and comes back as an
    // empty Area.
    Area found{px.width, px.height, 0, 0};
    for (int32_t y = 0; y < px.height; ++y) {
        const uint32_t* row = px.row(y);
        int32_t first = 0;
        while (first < px.width && row[first] == 0)
            ++first;
        if (first == px.width)
            continue;
        int32_t last = px.width - 1;
        // Cannot run past the row's start, since row[first] is non-zero.
        while (row[last] == 0)
            --last;
        found.left = std::min<int64_t>(found.left, first);
        found.right = std::max<int64_t>(found.right, last + 1);
        found.top = std::min<int64_t>(found.top, y);
        // Rows are scanned downwards, so the latest row with content is always the bottom.
        found.bottom = y + 1;
    }
    return found.empty() ? Area{} : found;
}

// The glow's offset in whole pixels.
int64_t wholeOffset(double offset) {
    // Clamping to a million pixels keeps lround and the int32 casts in glowMargins in range;
    // halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
    return std::lround(std::clamp(offset, -1e6, 1e6));
}

} // namespace

int32_t passesFor(int32_t quality) {
    // A negative quality gives 0 passes, which blurSurface treats as no blur at all.
    return std::clamp(quality, 0, 15);
}

int32_t blurReach(double box, int32_t passes) {
    return boxBlur::reach(box, passes);
}

void blurSurface(cairo_surface_t* surface, double boxX, double boxY, int32_t passes) {
    SurfacePixels px(surface);
    if (!px.data || passes <= 0)
        return;
    // Only the content and what it spreads to change; the rest stays transparent.
    Area area =
        contentOf(px).grown(blurReach(boxX, passes), blurReach(boxY, passes)).within(px.width, px.height);
    // Empty means no non-zero pixel, and blurring zeros changes nothing.
    if (area.empty())
        return;
    const int32_t w = area.width(), h = area.height();
    // Each channel blurs on its own, as a plane of bytes.
    std::vector<uint8_t> channel(size_t(w) * size_t(h));
    // One buffer, its stride equal to its width, serves all four channels. Treating its edges as 0
    // is exact, since pixels outside the area are beyond the surface or out of reach of any
    // content.
    const boxBlur::BytePlane plane{channel.data(), w, h, w};
    // Shifts 0, 8, 16 and 24 take blue, green, red and alpha in turn.
    for (int shift = 0; shift < 32; shift += 8) {
        for (int32_t y = 0; y < h; ++y) {
            const uint32_t* row = px.row(area.top + y) + area.left;
            uint8_t* to = plane.row(y);
            for (int32_t x = 0; x < w; ++x)
                to[x] = uint8_t(row[x] >> shift);
        }
        boxBlur::blurPlane(plane, boxX, boxY, passes);
        // keep clears only this channel's byte, so the write-back leaves the other three as they
        // are.
        const uint32_t keep = ~(uint32_t(0xFF) << shift);
        for (int32_t y = 0; y < h; ++y) {
            uint32_t* row = px.row(area.top + y) + area.left;
            const uint8_t* from = plane.row(y);
            for (int32_t x = 0; x < w; ++x)
                row[x] = (row[x] & keep) | (uint32_t(from[x]) << shift);
        }
    }
    cairo_surface_mark_dirty(surface);
}

// Leaves the offset at zero, kind Outer, knockout and hideObject off and the palette all zero, for
// the caller to set.
GlowSpec glowSpec(double blurX, double blurY, int32_t quality, double strength, double scale) {
    GlowSpec spec;
    spec.boxX = blurX * scale;
    spec.boxY = blurY * scale;
    spec.passes = passesFor(quality);
    spec.strength = strength;
    return spec;
}

void offsetGlow(GlowSpec& spec, double distance, double angle, double scale) {
    // Example: angle 90, distance 4 and scale 1 give offsetX about 0 and offsetY 4, downwards.
    double radians = angle * std::numbers::pi / 180;
    spec.offsetX = std::cos(radians) * distance * scale;
    spec.offsetY = std::sin(radians) * distance * scale;
    // An infinite or NaN distance or angle makes these non-finite.
    if (!std::isfinite(spec.offsetX) || !std::isfinite(spec.offsetY))
        spec.offsetX = spec.offsetY = 0;
}

uint32_t glowLevel(uint32_t blurredAlpha, double strength) {
    // Example: blurred alpha 100 at strength 2 gives 200, alpha 200 gives 400 capped at 255, and
    // alpha 3 at strength 0.5 gives 2, as 1.5 rounds up.
    const double s = std::isnan(strength) ? 0.0 : std::max(0.0, strength);
    return uint32_t(std::min(255.0, std::floor(blurredAlpha * s + 0.5)));
}

void applyGlow(cairo_surface_t* surface, const GlowSpec& spec) {
    SurfacePixels px(surface);
    if (!px.data || px.width <= 0 || px.height <= 0)
        return;
    using Kind = GlowSpec::Kind;
    const bool inner = spec.kind == Kind::Inner;
    const int64_t dx = wholeOffset(spec.offsetX), dy = wholeOffset(spec.offsetY);
    const int32_t reachX = blurReach(spec.boxX, spec.passes), reachY = blurReach(spec.boxY, spec.passes);

    // What can change: an inner glow stays on the object; an outer or full one
    // reaches the blurred object's moved copy too, or everything when the palette
    // shows even where there is nothing to blur.
    const Area content = contentOf(px);
    Area changed = content;
    // A gradient whose stop at ratio 0 has non-zero alpha is one such palette.
    if (!inner)
        changed =
            spec.palette[glowLevel(0, spec.strength)] != 0
                ? Area{0, 0, px.width, px.height}
                : content.joined(content.grown(reachX, reachY).moved(dx, dy)).within(px.width, px.height);
    // An inner glow on a blank surface, or an outer one with nothing to spread from, leaves the
    // surface untouched.
    if (changed.empty())
        return;

    // The blurred alpha is read at the changed pixels moved back by the offset;
    // blurring reachX x reachY around them is exact there.
    const Area read = changed.moved(-dx, -dy).within(px.width, px.height);
    // An empty read means every changed pixel's source lies off the surface; then no plane is
    // filled and every lookup below gets alpha 0.
    const Area blurred = read.empty() ? Area{} : read.grown(reachX, reachY).within(px.width, px.height);
    std::vector<uint8_t> alpha(blurred.empty() ? 0 : size_t(blurred.width()) * size_t(blurred.height()));
    const boxBlur::BytePlane plane{alpha.data(), blurred.width(), blurred.height(), blurred.width()};
    for (int32_t y = 0; y < plane.height; ++y) {
        const uint32_t* row = px.row(blurred.top + y) + blurred.left;
        uint8_t* to = plane.row(y);
        for (int32_t x = 0; x < plane.width; ++x)
            to[x] = uint8_t(pixels::alphaOf(row[x]));
    }
    if (!blurred.empty())
        boxBlur::blurPlane(plane, spec.boxX, spec.boxY, spec.passes);

    // The glow for every blurred alpha. The inverted alpha of an inner glow is 255
    // wherever the object is not, which includes everything beyond the surface.
    std::array<uint32_t, 256> glowFor{};
    // Precomputing all 256 results takes the strength, inversion and palette lookup out of the
    // per-pixel loop.
    for (uint32_t a = 0; a < 256; ++a)
        glowFor[a] = spec.palette[glowLevel(inner ? 255 - a : a, spec.strength)];

    // Neighbouring pixels often meet the same glow over the same pixel.
    uint32_t lastPixel = 0, lastGlow = 0, lastOut = 0;
    // remembered stops the first pixel matching the zero-initialised memory; the memory carries
    // across rows, since the result depends only on the pixel and its glow.
    bool remembered = false;
    for (int64_t y = changed.top; y < changed.bottom; ++y) {
        uint32_t* row = px.row(y);
        const int64_t sy = y - dy;
        const bool rowInside = sy >= blurred.top && sy < blurred.bottom;
        const uint8_t* blurredRow = rowInside ? plane.row(int32_t(sy - blurred.top)) : nullptr;
        for (int64_t x = changed.left; x < changed.right; ++x) {
            const int64_t sx = x - dx;
            // A source outside the blurred area reads 0: off the surface nothing is there, and on
            // it the plane covers every source the changed area needs.
            const uint32_t a =
                blurredRow && sx >= blurred.left && sx < blurred.right ? blurredRow[sx - blurred.left] : 0;
            const uint32_t glow = glowFor[a];
            uint32_t& out = row[x];
            if (remembered && out == lastPixel && glow == lastGlow) {
                out = lastOut;
                continue;
            }
            lastPixel = out;
            lastGlow = glow;
            remembered = true;
            const uint32_t objectAlpha = pixels::alphaOf(out);
            switch (spec.kind) {
            case Kind::Outer:
                // Knockout keeps the glow only where the object is not, fading it by the object's
                // coverage, so under an opaque pixel it vanishes.
                out = spec.knockout     ? pixels::scale(glow, 255 - objectAlpha)
                      : spec.hideObject ? glow
                                        : pixels::over(out, glow);
                break;
            case Kind::Full:
                // A full glow covers the object too, so knockout and hideObject both leave only
                // the glow.
                out = spec.knockout || spec.hideObject ? glow : pixels::over(out, glow);
                break;
            case Kind::Inner: {
                // Laid over the object without changing its alpha.
                uint32_t onObject = pixels::scale(glow, objectAlpha);
                out = spec.knockout || spec.hideObject
                          ? onObject
                          : pixels::add(onObject, pixels::scale(out, 255 - pixels::alphaOf(glow)));
                break;
            }
            }
            lastOut = out;
        }
    }
    cairo_surface_mark_dirty(surface);
}

FilterMargins glowMargins(const GlowSpec& spec) {
    // An inner glow stays on the object and needs no room.
    if (spec.kind == GlowSpec::Kind::Inner)
        return {};
    int32_t rx = blurReach(spec.boxX, spec.passes);
    int32_t ry = blurReach(spec.boxY, spec.passes);
    int32_t dx = int32_t(wholeOffset(spec.offsetX));
    int32_t dy = int32_t(wholeOffset(spec.offsetY));
    // Example: reach 6 and a shadow moved 6 right and 6 down give 6, 6, 12 and 12. The sides it
    // moves towards get reach plus offset, the others just the reach.
    return {rx + std::max(0, -dx), ry + std::max(0, -dy), rx + std::max(0, dx), ry + std::max(0, dy)};
}

std::array<uint32_t, 256> solidPalette(uint32_t rgb, double alpha) {
    std::array<uint32_t, 256> palette{};
    // Example: alpha 0.5 maps level 255 to 128 and level 1 to 1, both as halves rounding up; a NaN
    // alpha counts as 0.
    double a = std::isnan(alpha) ? 0.0 : std::clamp(alpha, 0.0, 1.0);
    for (uint32_t v = 0; v < 256; ++v) {
        uint32_t level = uint32_t(std::floor(v * a + 0.5));
        palette[v] = BitmapData::premultiply((level << 24) | (rgb & 0xFFFFFF));
    }
    return palette;
}

std::array<uint32_t, 256> gradientPalette(const std::vector<uint32_t>& colors,
                                          const std::vector<double>& alphas,
                                          const std::vector<double>& ratios) {
    std::array<uint32_t, 256> palette{};
    const size_t n = std::min({colors.size(), alphas.size(), ratios.size()});
    if (n == 0)
        return palette;
    // NaN takes the low end, so a NaN ratio sits at 0 and a NaN alpha is transparent.
    auto clampedOr = [](double v, double lo, double hi) {
        return std::isnan(v) ? lo : std::clamp(v, lo, hi);
    };
    struct Stop {
        double ratio;
        uint32_t rgb;
        double alpha;
    };
    std::vector<Stop> stops;
    for (size_t i = 0; i < n; ++i)
        stops.push_back({clampedOr(ratios[i], 0, 255), colors[i], clampedOr(alphas[i], 0, 1)});
    // Stops with equal ratios keep their given order; at exactly that ratio the first of them is
    // used, above it the last.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const Stop& a, const Stop& b) { return a.ratio < b.ratio; });
    for (int level = 0; level < 256; ++level) {
        size_t hi = 0;
        // hi becomes the first stop at or above level, or stops.size() past the last.
        while (hi < stops.size() && stops[hi].ratio < level)
            ++hi;
        // Below the first stop a and b are both the first stop, and past the last both are the
        // last. On a stop's own ratio t is 1, which gives that stop.
        const Stop& b = stops[std::min(hi, stops.size() - 1)];
        const Stop& a = stops[hi == 0 ? 0 : std::min(hi, stops.size()) - 1];
        // Example: a transparent stop at 0 and an opaque one at 255 give, at level 128, t =
        // 128/255 and alpha 128.
        double t = b.ratio > a.ratio ? std::clamp((level - a.ratio) / (b.ratio - a.ratio), 0.0, 1.0) : 1.0;
        auto mix = [t](double x, double y) { return uint32_t(std::floor(x + (y - x) * t + 0.5)); };
        uint32_t argb = mix(a.alpha * 255, b.alpha * 255) << 24;
        for (int shift = 0; shift < 24; shift += 8)
            argb |= mix((a.rgb >> shift) & 0xFF, (b.rgb >> shift) & 0xFF) << shift;
        palette[size_t(level)] = BitmapData::premultiply(argb);
    }
    return palette;
}

} // namespace platform::filterKernels
