#include "jpeg/ForwardDCT.h"

#include "jpeg/AnnexKTables.h"

#include <atomic>
#include <cstring>
#include <immintrin.h>

// The vector types below never cross a call boundary that is not inlined, so the
// ABI note about passing AVX values without AVX enabled does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace jpeg {

namespace {

typedef double v4d __attribute__((vector_size(32)));
typedef int32_t v4si __attribute__((vector_size(16)));
typedef uint32_t v4su __attribute__((vector_size(16)));
typedef int64_t v4di __attribute__((vector_size(32)));
typedef uint64_t v4du __attribute__((vector_size(32)));

static_assert(GROUP_MCUS == 4, "the kernels hold one MCU per lane of a four-lane vector");

// The kernel compiled twice: for the x86-64 baseline (two SSE2 halves per
// vector) and for AVX2 (one register per vector, and a rounding instruction for
// floor). Neither enables fused multiply-add, which would change the results.
namespace baseline {
#include "jpeg/ForwardDCTKernel.inl"
} // namespace baseline

#pragma GCC push_options
#pragma GCC target("avx2")
namespace avx2 {
#include "jpeg/ForwardDCTKernel.inl"
} // namespace avx2
#pragma GCC pop_options

std::atomic<bool> g_wideVectorsAllowed{true};

bool hasAvx2() {
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

} // namespace

void forwardDCTGroup(const uint32_t* pixels, size_t stride, const double* fdtblY, const double* fdtblUV,
                     CoefficientGroup& out) {
    if (g_wideVectorsAllowed.load(std::memory_order_relaxed) && hasAvx2())
        avx2::forwardDCT(pixels, stride, fdtblY, fdtblUV, out);
    else
        baseline::forwardDCT(pixels, stride, fdtblY, fdtblUV, out);
}

void setWideVectorsAllowed(bool allowed) {
    g_wideVectorsAllowed.store(allowed, std::memory_order_relaxed);
}

} // namespace jpeg
