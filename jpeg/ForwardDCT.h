#pragma once

#include <cstdint>

namespace jpeg {

// MCUs transformed side by side in one call. Each MCU is one block per component,
// so a group is up to twelve blocks.
inline constexpr int32_t GROUP_MCUS = 4;

// Quantised coefficients of one group of MCUs, in zig-zag order. Block 3m + c
// holds component c (0 Y, 1 Cb, 2 Cr) of the group's m-th MCU.
struct CoefficientGroup {
    alignas(32) int16_t DU[3 * GROUP_MCUS][64];
    // Bit k is set when DU[block][k] is not 0.
    uint64_t nonZero[3 * GROUP_MCUS];
};

// Level shift and colour conversion to Y, Cb and Cr, the AAN forward DCT over rows
// and then columns, and quantisation by floor(v x multiplier + 0.5), for up to
// four horizontally adjacent MCUs at once (T.81 A.3.3 and A.3.4).
//
// pixels holds the group's straight 0x??RRGGBB pixels interleaved by MCU:
// pixels[(8 * y + x) * GROUP_MCUS + m] is pixel (x, y) of MCU m; the top byte is
// ignored. fdtblY and fdtblUV are the 64 multipliers of each table, natural order.
//
// Every MCU goes through the same floating-point operations in the same order, so
// the vector lanes give bit for bit what one block at a time would give.
void forwardDCTGroup(const uint32_t* pixels, const double* fdtblY, const double* fdtblUV,
                     CoefficientGroup& out);

// Lets forwardDCTGroup use AVX2 where the processor has it (the default). Turning
// it off selects the baseline SSE2 code, which gives the same bytes; tests and
// benchmarks compare the two.
void setWideVectorsAllowed(bool allowed);

} // namespace jpeg
