// The block transform, included once per instruction set by ForwardDCT.cpp (no
// include guard on purpose). Every lane of a vector holds one MCU; all lanes go
// through the same operations in the same order as one block at a time would.

// One pass of the Arai-Agui-Nakajima butterfly over the eight values d[0],
// d[stride], ..., d[7 * stride], in place.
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

// Conversions between lanes of int32 and of double. GCC 12 splits the generic
// conversions of 256-bit vectors into halves, so AVX2 spells out its instructions.
[[gnu::always_inline]] inline v4d toDouble(v4si x) {
#if defined(__AVX2__)
    return (v4d)_mm256_cvtepi32_pd((__m128i)x);
#else
    return __builtin_convertvector(x, v4d);
#endif
}

// floor(x) as an integer; x is far inside the 32-bit range.
[[gnu::always_inline]] inline v4si floorToInt(v4d x) {
#if defined(__AVX2__)
    return (v4si)_mm256_cvttpd_epi32(_mm256_floor_pd((__m256d)x));
#else
    // Truncate, then step down where truncation went up (negative non-integers).
    v4d truncated = __builtin_convertvector(__builtin_convertvector(x, v4si), v4d);
    v4d floored = truncated - (v4d)((v4di)(truncated > x) & (v4di)(v4d{1.0, 1.0, 1.0, 1.0}));
    return __builtin_convertvector(floored, v4si);
#endif
}

// All ones in the 64-bit lanes whose int32 lane is not 0.
[[gnu::always_inline]] inline v4du nonZeroLanes(v4si x) {
#if defined(__AVX2__)
    return (v4du)_mm256_cvtepi32_epi64((__m128i)(x != 0));
#else
    return (v4du) __builtin_convertvector(x != 0, v4di);
#endif
}

// Transforms and quantises the blocks of one component, lane by lane.
[[gnu::always_inline]] inline void transformComponent(v4d* samples, const double* multipliers, int32_t* DU,
                                                      uint64_t* nonZero) {
    for (int32_t row = 0; row < 8; ++row)
        butterfly(samples + 8 * row, 1);
    for (int32_t column = 0; column < 8; ++column)
        butterfly(samples + column, 8);

    v4du bits = {0, 0, 0, 0};
    for (int32_t i = 0; i < 64; ++i) {
        v4si quantised = floorToInt(samples[i] * multipliers[i] + 0.5);
        int32_t position = annexK::ZIG_ZAG[size_t(i)];
        std::memcpy(DU + 4 * position, &quantised, sizeof quantised);
        bits |= nonZeroLanes(quantised) & (uint64_t(1) << position);
    }
    std::memcpy(nonZero, &bits, sizeof bits);
}

// Level shift and colour conversion of pixel x of one row for the four MCUs;
// p holds the pixel of each MCU in its lanes.
[[gnu::always_inline]] inline void convertPixel(v4su p, v4d* y, v4d* cb, v4d* cr, int32_t i) {
    v4d r = toDouble((v4si)((p >> 16) & 0xFF));
    v4d g = toDouble((v4si)((p >> 8) & 0xFF));
    v4d b = toDouble((v4si)(p & 0xFF));
    y[i] = ((0.299 * r + 0.587 * g) + 0.114 * b) - 128.0;
    cb[i] = ((-0.16874 * r) + (-0.33126 * g)) + 0.5 * b;
    cr[i] = ((0.5 * r) + (-0.41869 * g)) + (-0.08131 * b);
}

[[gnu::always_inline]] inline void forwardDCTKernel(const uint32_t* pixels, size_t stride,
                                                    const double* fdtblY, const double* fdtblUV,
                                                    CoefficientGroup& out) {
    v4d y[64], cb[64], cr[64];
    for (int32_t row = 0; row < 8; ++row) {
        const uint32_t* line = pixels + size_t(row) * stride;
#if defined(__AVX2__)
        // Transpose the row's four runs of eight pixels so that each vector holds
        // pixel x of the four MCUs: x in its low half and x + 4 in its high half.
        __m256i m0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line));
        __m256i m1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + 8));
        __m256i m2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + 16));
        __m256i m3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + 24));
        __m256i lo01 = _mm256_unpacklo_epi32(m0, m1), hi01 = _mm256_unpackhi_epi32(m0, m1);
        __m256i lo23 = _mm256_unpacklo_epi32(m2, m3), hi23 = _mm256_unpackhi_epi32(m2, m3);
        __m256i x04 = _mm256_unpacklo_epi64(lo01, lo23), x15 = _mm256_unpackhi_epi64(lo01, lo23);
        __m256i x26 = _mm256_unpacklo_epi64(hi01, hi23), x37 = _mm256_unpackhi_epi64(hi01, hi23);
        const __m256i columns[4] = {x04, x15, x26, x37};
        for (int32_t x = 0; x < 4; ++x) {
            convertPixel((v4su)_mm256_castsi256_si128(columns[x]), y, cb, cr, 8 * row + x);
            convertPixel((v4su)_mm256_extracti128_si256(columns[x], 1), y, cb, cr, 8 * row + x + 4);
        }
#else
        for (int32_t x = 0; x < 8; ++x) {
            v4su p = {line[x], line[x + 8], line[x + 16], line[x + 24]};
            convertPixel(p, y, cb, cr, 8 * row + x);
        }
#endif
    }
    transformComponent(y, fdtblY, out.DU[0], out.nonZero[0]);
    transformComponent(cb, fdtblUV, out.DU[1], out.nonZero[1]);
    transformComponent(cr, fdtblUV, out.DU[2], out.nonZero[2]);
}

void forwardDCT(const uint32_t* pixels, size_t stride, const double* fdtblY, const double* fdtblUV,
                CoefficientGroup& out) {
    forwardDCTKernel(pixels, stride, fdtblY, fdtblUV, out);
}
