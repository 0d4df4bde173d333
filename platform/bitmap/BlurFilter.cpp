/*
 * Converts the blur sizes from stage to device pixels for the shared kernels. margins and applyTo
 * use the same scaled sizes and pass count, so the reserved room matches the spread.
 */
#include "platform/bitmap/BlurFilter.h"

#include "platform/bitmap/FilterKernels.h"

namespace platform {

FilterMargins BlurFilter::margins(double scale) const {
    int32_t passes = filterKernels::passesFor(m_quality);
    int32_t x = filterKernels::blurReach(m_blurX * scale, passes);
    int32_t y = filterKernels::blurReach(m_blurY * scale, passes);
    // A box spreads equally both ways, so left equals right and top equals bottom.
    return {x, y, x, y};
}

void BlurFilter::applyTo(cairo_surface_t* surface, double scale) const {
    filterKernels::blurSurface(surface, m_blurX * scale, m_blurY * scale,
                               filterKernels::passesFor(m_quality));
}

} // namespace platform
