#include "jpeg/ForwardDCT.h"

#include "jpeg/AnnexKTables.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <immintrin.h>

// The vector types below never cross a call boundary that is not inlined, so the
// ABI note about passing AVX values without AVX enabled does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace jpeg {

namespace {

// The kernel compiled three times: for the x86-64 baseline (four lanes in SSE2
// halves), for AVX2 (four lanes) and for AVX-512 (eight lanes). None enables
// fused multiply-add, which would change the results. The target pragmas do not
// define the __AVX2__-style macros in C++, hence KERNEL_VECTOR_BITS. GCC takes
// the target from push_options, clang from an attribute pushed onto every function.
#if defined(__clang__)
#define KERNEL_TARGET_BEGIN(features)                                                                        \
    KERNEL_PRAGMA(clang attribute push(__attribute__((target(features))), apply_to = function))
#define KERNEL_TARGET_END KERNEL_PRAGMA(clang attribute pop)
#else
#define KERNEL_TARGET_BEGIN(features) KERNEL_PRAGMA(GCC push_options) KERNEL_PRAGMA(GCC target(features))
#define KERNEL_TARGET_END KERNEL_PRAGMA(GCC pop_options)
#endif
#define KERNEL_PRAGMA(text) _Pragma(#text)

namespace baseline {
#define KERNEL_LANES 4
#define KERNEL_VECTOR_BITS 128
#include "jpeg/ForwardDCTKernel.inl"
#undef KERNEL_VECTOR_BITS
#undef KERNEL_LANES
} // namespace baseline

KERNEL_TARGET_BEGIN("avx2")
namespace avx2 {
#define KERNEL_LANES 4
#define KERNEL_VECTOR_BITS 256
#include "jpeg/ForwardDCTKernel.inl"
#undef KERNEL_VECTOR_BITS
#undef KERNEL_LANES
} // namespace avx2
KERNEL_TARGET_END

KERNEL_TARGET_BEGIN("avx2,avx512f,avx512vl,avx512dq")
namespace avx512 {
#define KERNEL_LANES 8
#define KERNEL_VECTOR_BITS 512
#include "jpeg/ForwardDCTKernel.inl"
#undef KERNEL_VECTOR_BITS
#undef KERNEL_LANES
} // namespace avx512
KERNEL_TARGET_END

int32_t supportedVectorBits() {
    static const int32_t bits = [] {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
            __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx2"))
            return 512;
        return __builtin_cpu_supports("avx2") ? 256 : 128;
    }();
    return bits;
}

std::atomic<int32_t> g_maxVectorBits{512};

int32_t vectorBits() {
    return std::min(supportedVectorBits(), g_maxVectorBits.load(std::memory_order_relaxed));
}

} // namespace

int32_t groupMCUs() {
    return vectorBits() >= 512 ? 8 : 4;
}

void forwardDCTGroup(const uint32_t* pixels, size_t stride, const double* fdtblY, const double* fdtblUV,
                     CoefficientGroup& out) {
    int32_t bits = vectorBits();
    if (bits >= 512)
        avx512::forwardDCT(pixels, stride, fdtblY, fdtblUV, out);
    else if (bits >= 256)
        avx2::forwardDCT(pixels, stride, fdtblY, fdtblUV, out);
    else
        baseline::forwardDCT(pixels, stride, fdtblY, fdtblUV, out);
}

void setMaxVectorBits(int32_t bits) {
    g_maxVectorBits.store(bits, std::memory_order_relaxed);
}

} // namespace jpeg
