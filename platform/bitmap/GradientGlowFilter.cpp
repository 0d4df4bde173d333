/*
 * Builds a gradient glow's spec at a device scale, offset like a drop shadow and coloured by a
 * gradient palette. The same spec goes to the shared kernels for margins and painting.
 */
#include "platform/bitmap/GradientGlowFilter.h"

#include "platform/bitmap/FilterKernels.h"

namespace platform {
namespace {

filterKernels::GlowSpec specOf(const GradientGlowFilter& f, double scale) {
    filterKernels::GlowSpec spec =
        filterKernels::glowSpec(f.blurX(), f.blurY(), f.quality(), f.strength(), scale);
    filterKernels::offsetGlow(spec, f.distance(), f.angle(), scale);
    // Only the exact OUTER and FULL strings pick those kinds; any other type string, unknown ones
    // included, gives an inner glow, which needs no margins.
    if (f.type() == BitmapFilterType::OUTER)
        spec.kind = filterKernels::GlowSpec::Kind::Outer;
    else if (f.type() == BitmapFilterType::FULL)
        spec.kind = filterKernels::GlowSpec::Kind::Full;
    else
        spec.kind = filterKernels::GlowSpec::Kind::Inner;
    spec.knockout = f.knockout();
    spec.palette = filterKernels::gradientPalette(f.colors(), f.alphas(), f.ratios());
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
