/*
 * Builds a glow filter's spec at a device scale, with glowSpec's blur, passes and strength, no
 * offset and a solid palette of its colour and alpha. The same spec goes to the shared kernels for
 * both margins and painting, so the two agree.
 */
#include "platform/bitmap/GlowFilter.h"

#include "platform/bitmap/FilterKernels.h"

namespace platform {
namespace {

filterKernels::GlowSpec specOf(const GlowFilter& f, double scale) {
    filterKernels::GlowSpec spec =
        filterKernels::glowSpec(f.blurX(), f.blurY(), f.quality(), f.strength(), scale);
    spec.kind = f.inner() ? filterKernels::GlowSpec::Kind::Inner : filterKernels::GlowSpec::Kind::Outer;
    spec.knockout = f.knockout();
    spec.palette = filterKernels::solidPalette(f.color(), f.alpha());
    return spec;
}

} // namespace

FilterMargins GlowFilter::margins(double scale) const {
    return filterKernels::glowMargins(specOf(*this, scale));
}

void GlowFilter::applyTo(cairo_surface_t* surface, double scale) const {
    filterKernels::applyGlow(surface, specOf(*this, scale));
}

} // namespace platform
