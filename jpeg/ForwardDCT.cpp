#include "jpeg/ForwardDCT.h"

#include "jpeg/AnnexKTables.h"

#include <atomic>
#include <cstring>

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

// One pass of the Arai-Agui-Nakajima butterfly over the eight values d[0],
// d[stride], ..., d[7 * stride], in place. The operations and their order are
// fixed: the output must not depend on how the compiler schedules them.
[[gnu::always_inline]] inline void butterfly(v4d* d, int32_t stride) {
    v4d d0 = d[0], d1 = d[stride], d2 = d[2 * stride], d3 = d[3 * stride];
    v4d d4 = d[4 * stride], d5 = d[5 * stride], d6 = d[6 * stride], d7 = d[7 * stride];

    v4d t0 = d0 + d7;
    v4d t7 = d0 - d7;
    v4d t1 = d1 + d6;
    v4d t6 = d1 - d6;
    v4d t2 = d2 + d5;
    v4d t5 = d2 - d5;
    v4d t3 = d3 + d4;
    v4d t4 = d3 - d4;

    // Even part.
    v4d t10 = t0 + t3;
    v4d t13 = t0 - t3;
    v4d t11 = t1 + t2;
    v4d t12 = t1 - t2;
    d[0] = t10 + t11;
    d[4 * stride] = t10 - t11;
    v4d z1 = (t12 + t13) * 0.707106781;
    d[2 * stride] = t13 + z1;
    d[6 * stride] = t13 - z1;

    // Odd part.
    t10 = t4 + t5;
    t11 = t5 + t6;
    t12 = t6 + t7;
    v4d z5 = (t10 - t12) * 0.382683433;
    v4d z2 = 0.5411961 * t10 + z5;
    v4d z4 = 1.306562965 * t12 + z5;
    v4d z3 = t11 * 0.707106781;
    v4d z11 = t7 + z3;
    v4d z13 = t7 - z3;
    d[5 * stride] = z13 + z2;
    d[3 * stride] = z13 - z2;
    d[stride] = z11 + z4;
    d[7 * stride] = z11 - z4;
}

// Transforms and quantises the four blocks of one component held lane by lane in
// samples, then scatters the integers to their zig-zag positions.
[[gnu::always_inline]] inline void transformComponent(v4d* samples, const double* multipliers,
                                                      int32_t component, CoefficientGroup& out) {
    for (int32_t row = 0; row < 8; ++row)
        butterfly(samples + 8 * row, 1);
    for (int32_t column = 0; column < 8; ++column)
        butterfly(samples + column, 8);

    v4du nonZero = {0, 0, 0, 0};
    for (int32_t i = 0; i < 64; ++i) {
        v4d scaled = samples[i] * multipliers[i] + 0.5;
        // floor() through truncation: exact, as the values are far inside the
        // 32-bit range, and it needs no rounding instruction beyond SSE2.
        v4si truncated = __builtin_convertvector(scaled, v4si);
        v4d back = __builtin_convertvector(truncated, v4d);
        v4si quantised = truncated + __builtin_convertvector(back > scaled, v4si);

        int32_t position = annexK::ZIG_ZAG[i];
        for (int32_t lane = 0; lane < 4; ++lane)
            out.DU[3 * lane + component][position] = int16_t(quantised[lane]);
        v4du isSet = (v4du) __builtin_convertvector(quantised != 0, v4di);
        nonZero |= isSet & (uint64_t(1) << position);
    }
    for (int32_t lane = 0; lane < 4; ++lane)
        out.nonZero[3 * lane + component] = nonZero[lane];
}

[[gnu::always_inline]] inline void forwardDCTKernel(const uint32_t* pixels, const double* fdtblY,
                                                    const double* fdtblUV, CoefficientGroup& out) {
    v4d y[64], cb[64], cr[64];
    for (int32_t i = 0; i < 64; ++i) {
        v4su p;
        std::memcpy(&p, pixels + 4 * i, sizeof p);
        v4d r = __builtin_convertvector((v4si)((p >> 16) & 0xFF), v4d);
        v4d g = __builtin_convertvector((v4si)((p >> 8) & 0xFF), v4d);
        v4d b = __builtin_convertvector((v4si)(p & 0xFF), v4d);
        y[i] = ((0.299 * r + 0.587 * g) + 0.114 * b) - 128.0;
        cb[i] = ((-0.16874 * r) + (-0.33126 * g)) + 0.5 * b;
        cr[i] = ((0.5 * r) + (-0.41869 * g)) + (-0.08131 * b);
    }
    transformComponent(y, fdtblY, 0, out);
    transformComponent(cb, fdtblUV, 1, out);
    transformComponent(cr, fdtblUV, 2, out);
}

void forwardDCTBaseline(const uint32_t* pixels, const double* fdtblY, const double* fdtblUV,
                        CoefficientGroup& out) {
    forwardDCTKernel(pixels, fdtblY, fdtblUV, out);
}

__attribute__((target("avx2"))) void forwardDCTAvx2(const uint32_t* pixels, const double* fdtblY,
                                                    const double* fdtblUV, CoefficientGroup& out) {
    forwardDCTKernel(pixels, fdtblY, fdtblUV, out);
}

std::atomic<bool> g_wideVectorsAllowed{true};

bool hasAvx2() {
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}

} // namespace

void forwardDCTGroup(const uint32_t* pixels, const double* fdtblY, const double* fdtblUV,
                     CoefficientGroup& out) {
    if (g_wideVectorsAllowed.load(std::memory_order_relaxed) && hasAvx2())
        forwardDCTAvx2(pixels, fdtblY, fdtblUV, out);
    else
        forwardDCTBaseline(pixels, fdtblY, fdtblUV, out);
}

void setWideVectorsAllowed(bool allowed) {
    g_wideVectorsAllowed.store(allowed, std::memory_order_relaxed);
}

} // namespace jpeg
