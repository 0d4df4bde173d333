#pragma once

#include <cstddef>
#include <cstdint>

namespace jpeg {

// Most MCUs transformed side by side in one call (one per lane of the widest
// vectors). Each MCU is one block per component.
inline constexpr int32_t MAX_GROUP_MCUS = 8;

// Quantised coefficients of one group of MCUs, interleaved by MCU so that the
// vector lanes store them in one go.
struct CoefficientGroup {
    // DU[c][mcus * k + m] is coefficient k, in zig-zag order, of component c
    // (0 Y, 1 Cb, 2 Cr) of the group's m-th MCU, mcus being groupMCUs().
    alignas(64) int32_t DU[3][64 * MAX_GROUP_MCUS];
    // Bit k of nonZero[c][m] is set when that coefficient is not 0.
    uint64_t nonZero[3][MAX_GROUP_MCUS];
};

// Number of MCUs forwardDCTGroup transforms per call on this processor: 8 with
// AVX-512, else 4.
int32_t groupMCUs();

// Level shift and colour conversion to Y, Cb and Cr, the AAN forward DCT over rows
// and then columns, and quantisation by floor(v x multiplier + 0.5), for
// groupMCUs() horizontally adjacent MCUs at once (T.81 A.3.3 and A.3.4).
//
// pixels points at the group's top-left pixel in a band of eight rows of
// straight 0x??RRGGBB pixels (the top byte is ignored), stride pixels apart; the
// group reads 8 * groupMCUs() pixels of each row. fdtblY and fdtblUV are the 64
// multipliers of each table, natural order.
//
// Every MCU goes through the same floating-point operations in the same order, so
// the vector lanes give bit for bit what one block at a time would give.
void forwardDCTGroup(const uint32_t* pixels, size_t stride, const double* fdtblY, const double* fdtblUV,
                     CoefficientGroup& out);

// Caps the vector width forwardDCTGroup may use: 512 (AVX-512, the default where
// the processor has it), 256 (AVX2) or 128 (the x86-64 baseline). All give the
// same bytes; tests and benchmarks compare them. Not for use during an encode.
void setMaxVectorBits(int32_t bits);

} // namespace jpeg
