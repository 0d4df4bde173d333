#pragma once

#include <cstddef>
#include <cstdint>

namespace jpeg {

// MCUs transformed side by side in one call. Each MCU is one block per component,
// so a group is up to twelve blocks.
inline constexpr int32_t GROUP_MCUS = 4;

// Quantised coefficients of one group of MCUs, interleaved by MCU so that the
// vector lanes store them in one go.
struct CoefficientGroup {
    // DU[c][GROUP_MCUS * k + m] is coefficient k, in zig-zag order, of component
    // c (0 Y, 1 Cb, 2 Cr) of the group's m-th MCU.
    alignas(32) int32_t DU[3][64 * GROUP_MCUS];
    // Bit k of nonZero[c][m] is set when that coefficient is not 0.
    uint64_t nonZero[3][GROUP_MCUS];
};

// Level shift and colour conversion to Y, Cb and Cr, the AAN forward DCT over rows
// and then columns, and quantisation by floor(v x multiplier + 0.5), for up to
// four horizontally adjacent MCUs at once (T.81 A.3.3 and A.3.4).
//
// pixels points at the group's top-left pixel in a band of eight rows of
// straight 0x??RRGGBB pixels (the top byte is ignored), stride pixels apart; the
// group reads 8 * GROUP_MCUS pixels of each row. fdtblY and fdtblUV are the 64
// multipliers of each table, natural order.
//
// Every MCU goes through the same floating-point operations in the same order, so
// the vector lanes give bit for bit what one block at a time would give.
void forwardDCTGroup(const uint32_t* pixels, size_t stride, const double* fdtblY, const double* fdtblUV,
                     CoefficientGroup& out);

void setWideVectorsAllowed(bool allowed);

} // namespace jpeg
