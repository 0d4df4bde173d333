/*
 * Turns a drop-shadow filter's settings into a glow spec at a device scale and passes it to the
 * shared glow kernels. margins asks how far the shadow can reach past the object, and applyTo
 * paints it. Both build the spec through specOf, so the room reserved matches what is painted.
 */
#include "platform/bitmap/DropShadowFilter.h"

#include "platform/bitmap/FilterKernels.h"

#include <cmath>
#include <numbers>

namespace platform {
namespace {

filterKernels::GlowSpec specOf(const DropShadowFilter& f, double scale) {
    filterKernels::GlowSpec spec;
    spec.boxX = f.blurX() * scale;
    spec.boxY = f.blurY() * scale;
    spec.passes = filterKernels::passesFor(f.quality());
    spec.strength = f.strength();
    // Example: angle 45, distance 4 and scale 2 give about 5.66 device pixels right and down.
    double radians = f.angle() * std::numbers::pi / 180;
    spec.offsetX = std::cos(radians) * f.distance() * scale;
    spec.offsetY = std::sin(radians) * f.distance() * scale;
    if (!std::isfinite(spec.offsetX) || !std::isfinite(spec.offsetY))
        spec.offsetX = spec.offsetY = 0;
    spec.kind = f.inner() ? filterKernels::GlowSpec::Kind::Inner : filterKernels::GlowSpec::Kind::Outer;
    spec.knockout = f.knockout();
    spec.hideObject = f.hideObject();
    spec.palette = filterKernels::solidPalette(f.color(), f.alpha());
    return spec;
}

} // namespace

FilterMargins DropShadowFilter::margins(double scale) const {
    return filterKernels::glowMargins(specOf(*this, scale));
}

void DropShadowFilter::applyTo(cairo_surface_t* surface, double scale) const {
    filterKernels::applyGlow(surface, specOf(*this, scale));
}

} // namespace platform
