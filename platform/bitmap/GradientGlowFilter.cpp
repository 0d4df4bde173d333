#include "platform/bitmap/GradientGlowFilter.h"

#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/FilterKernels.h"

#include <algorithm>
#include <cmath>

namespace platform {
namespace {

double clampedOr(double v, double lo, double hi, double fallback) {
    return std::isnan(v) ? fallback : std::clamp(v, lo, hi);
}

// The gradient sampled at every level 0..255: colours are mixed in straight RGB
// between neighbouring stops; before the first stop and after the last the
// colour of that stop holds.
std::array<uint32_t, 256> gradientPalette(const GradientGlowFilter& f) {
    std::array<uint32_t, 256> palette{};
    size_t n = std::min({f.colors().size(), f.alphas().size(), f.ratios().size()});
    if (n == 0)
        return palette;
    struct Stop {
        double ratio;
        uint32_t rgb;
        double alpha;
    };
    std::vector<Stop> stops;
    for (size_t i = 0; i < n; ++i)
        stops.push_back(
            {clampedOr(f.ratios()[i], 0, 255, 0), f.colors()[i], clampedOr(f.alphas()[i], 0, 1, 0)});
    std::stable_sort(stops.begin(), stops.end(),
                     [](const Stop& a, const Stop& b) { return a.ratio < b.ratio; });
    for (int level = 0; level < 256; ++level) {
        size_t hi = 0;
        while (hi < stops.size() && stops[hi].ratio < level)
            ++hi;
        const Stop& b = stops[std::min(hi, stops.size() - 1)];
        const Stop& a = stops[hi == 0 ? 0 : std::min(hi, stops.size()) - 1];
        double t = b.ratio > a.ratio ? std::clamp((level - a.ratio) / (b.ratio - a.ratio), 0.0, 1.0) : 1.0;
        auto mix = [t](double x, double y) { return uint32_t(std::floor(x + (y - x) * t + 0.5)); };
        uint32_t argb = mix(a.alpha * 255, b.alpha * 255) << 24;
        for (int shift = 0; shift < 24; shift += 8)
            argb |= mix((a.rgb >> shift) & 0xFF, (b.rgb >> shift) & 0xFF) << shift;
        palette[size_t(level)] = BitmapData::premultiply(argb);
    }
    return palette;
}

filterKernels::GlowSpec specOf(const GradientGlowFilter& f, double scale) {
    filterKernels::GlowSpec spec =
        filterKernels::glowSpec(f.blurX(), f.blurY(), f.quality(), f.strength(), scale);
    filterKernels::offsetGlow(spec, f.distance(), f.angle(), scale);
    if (f.type() == BitmapFilterType::OUTER)
        spec.kind = filterKernels::GlowSpec::Kind::Outer;
    else if (f.type() == BitmapFilterType::FULL)
        spec.kind = filterKernels::GlowSpec::Kind::Full;
    else
        spec.kind = filterKernels::GlowSpec::Kind::Inner;
    spec.knockout = f.knockout();
    spec.palette = gradientPalette(f);
    return spec;
}

} // namespace

FilterMargins GradientGlowFilter::margins(double scale) const {
    return filterKernels::glowMargins(specOf(*this, scale));
}

void GradientGlowFilter::applyTo(cairo_surface_t* surface, double scale) const {
    filterKernels::applyGlow(surface, specOf(*this, scale));
}

} // namespace platform
