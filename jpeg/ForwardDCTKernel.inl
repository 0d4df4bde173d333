// The block transform, included once per instruction set by ForwardDCT.cpp (no
// include guard on purpose) after it has defined KERNEL_VECTOR_BITS (the width of
// the instructions it may use: 128, 256 or 512) and KERNEL_LANES (4 or 8). Every
// lane holds one MCU; all lanes go through the same operations in the same order
// as one block at a time would.

constexpr int32_t LANES = KERNEL_LANES;
// LANES doubles, int32s, uint32s, int64s and uint64s.
typedef double vd __attribute__((vector_size(LANES * sizeof(double))));
typedef int32_t vi __attribute__((vector_size(LANES * sizeof(int32_t))));
typedef uint32_t vu __attribute__((vector_size(LANES * sizeof(uint32_t))));
typedef int64_t vdi __attribute__((vector_size(LANES * sizeof(int64_t))));
typedef uint64_t vdu __attribute__((vector_size(LANES * sizeof(uint64_t))));

// One pass of the Arai-Agui-Nakajima butterfly over the eight values d[0],
// d[stride], ..., d[7 * stride], in place.
[[gnu::always_inline]] inline void butterfly(vd* d, int32_t stride) {
    vd d0 = d[0], d1 = d[stride], d2 = d[2 * stride], d3 = d[3 * stride];
    vd d4 = d[4 * stride], d5 = d[5 * stride], d6 = d[6 * stride], d7 = d[7 * stride];

    vd t0 = d0 + d7;
    vd t7 = d0 - d7;
    vd t1 = d1 + d6;
    vd t6 = d1 - d6;
    vd t2 = d2 + d5;
    vd t5 = d2 - d5;
    vd t3 = d3 + d4;
    vd t4 = d3 - d4;

    // Even part.
    vd t10 = t0 + t3;
    vd t13 = t0 - t3;
    vd t11 = t1 + t2;
    vd t12 = t1 - t2;
    d[0] = t10 + t11;
    d[4 * stride] = t10 - t11;
    vd z1 = (t12 + t13) * 0.707106781;
    d[2 * stride] = t13 + z1;
    d[6 * stride] = t13 - z1;

    // Odd part.
    t10 = t4 + t5;
    t11 = t5 + t6;
    t12 = t6 + t7;
    vd z5 = (t10 - t12) * 0.382683433;
    vd z2 = 0.5411961 * t10 + z5;
    vd z4 = 1.306562965 * t12 + z5;
    vd z3 = t11 * 0.707106781;
    vd z11 = t7 + z3;
    vd z13 = t7 - z3;
    d[5 * stride] = z13 + z2;
    d[3 * stride] = z13 - z2;
    d[stride] = z11 + z4;
    d[7 * stride] = z11 - z4;
}

#if KERNEL_VECTOR_BITS == 512
// The zero-masking forms with every lane selected: GCC 12 warns that the plain
// forms read an uninitialised value inside its own header.
constexpr __mmask8 ALL_LANES = 0xFF;
#endif

// Conversions between lanes of int32 and of double. GCC 12 splits the generic
// conversions of wide vectors into halves, so the wide units spell out theirs.
[[gnu::always_inline]] inline vd toDouble(vi x) {
#if KERNEL_VECTOR_BITS == 512
    return (vd)_mm512_maskz_cvtepi32_pd(ALL_LANES, (__m256i)x);
#elif KERNEL_VECTOR_BITS == 256
    return (vd)_mm256_cvtepi32_pd((__m128i)x);
#else
    return __builtin_convertvector(x, vd);
#endif
}

// floor(x) as an integer; x is far inside the 32-bit range.
[[gnu::always_inline]] inline vi floorToInt(vd x) {
#if KERNEL_VECTOR_BITS == 512
    return (vi)_mm512_maskz_cvttpd_epi32(
        ALL_LANES,
        _mm512_maskz_roundscale_pd(ALL_LANES, (__m512d)x, _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC));
#elif KERNEL_VECTOR_BITS == 256
    return (vi)_mm256_cvttpd_epi32(_mm256_floor_pd((__m256d)x));
#else
    // Truncate, then step down where truncation went up (negative non-integers).
    vd truncated = __builtin_convertvector(__builtin_convertvector(x, vi), vd);
    vd one = truncated * 0.0 + 1.0;
    vd floored = truncated - (vd)((vdi)(truncated > x) & (vdi)one);
    return __builtin_convertvector(floored, vi);
#endif
}

// All ones in the 64-bit lanes whose int32 lane is not 0.
[[gnu::always_inline]] inline vdu nonZeroLanes(vi x) {
#if KERNEL_VECTOR_BITS == 512
    return (vdu)_mm512_maskz_cvtepi32_epi64(ALL_LANES, (__m256i)(x != 0));
#elif KERNEL_VECTOR_BITS == 256
    return (vdu)_mm256_cvtepi32_epi64((__m128i)(x != 0));
#else
    return (vdu) __builtin_convertvector(x != 0, vdi);
#endif
}

// Transforms and quantises the blocks of one component, lane by lane.
[[gnu::always_inline]] inline void transformComponent(vd* samples, const double* multipliers, int32_t* DU,
                                                      uint64_t* nonZero) {
    for (int32_t row = 0; row < 8; ++row)
        butterfly(samples + 8 * row, 1);
    for (int32_t column = 0; column < 8; ++column)
        butterfly(samples + column, 8);

    vdu bits = {};
    for (int32_t i = 0; i < 64; ++i) {
        vi quantised = floorToInt(samples[i] * multipliers[i] + 0.5);
        int32_t position = annexK::ZIG_ZAG[size_t(i)];
        std::memcpy(DU + LANES * position, &quantised, sizeof quantised);
        bits |= nonZeroLanes(quantised) & (uint64_t(1) << position);
    }
    std::memcpy(nonZero, &bits, sizeof bits);
}

// Level shift and colour conversion of one pixel position of all MCUs; p holds
// the pixel of each MCU in its lanes.
[[gnu::always_inline]] inline void convertPixel(vu p, vd* y, vd* cb, vd* cr, int32_t i) {
    vd r = toDouble((vi)((p >> 16) & 0xFF));
    vd g = toDouble((vi)((p >> 8) & 0xFF));
    vd b = toDouble((vi)(p & 0xFF));
    y[i] = ((0.299 * r + 0.587 * g) + 0.114 * b) - 128.0;
    cb[i] = ((-0.16874 * r) + (-0.33126 * g)) + 0.5 * b;
    cr[i] = ((0.5 * r) + (-0.41869 * g)) + (-0.08131 * b);
}

// Converts one row of eight pixels of every MCU; line points at the first MCU's.
[[gnu::always_inline]] inline void convertRow(const uint32_t* line, vd* y, vd* cb, vd* cr, int32_t row) {
#if KERNEL_VECTOR_BITS == 512
    // Transpose the eight runs of eight pixels so that vector x holds pixel x of
    // every MCU.
    __m256i r[8];
    for (int32_t m = 0; m < 8; ++m)
        r[m] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + 8 * m));
    __m256i u[8];
    for (int32_t half = 0; half < 2; ++half) {
        const __m256i* q = r + 4 * half;
        __m256i lo01 = _mm256_unpacklo_epi32(q[0], q[1]), hi01 = _mm256_unpackhi_epi32(q[0], q[1]);
        __m256i lo23 = _mm256_unpacklo_epi32(q[2], q[3]), hi23 = _mm256_unpackhi_epi32(q[2], q[3]);
        u[4 * half + 0] = _mm256_unpacklo_epi64(lo01, lo23); // x0 | x4
        u[4 * half + 1] = _mm256_unpackhi_epi64(lo01, lo23); // x1 | x5
        u[4 * half + 2] = _mm256_unpacklo_epi64(hi01, hi23); // x2 | x6
        u[4 * half + 3] = _mm256_unpackhi_epi64(hi01, hi23); // x3 | x7
    }
    for (int32_t x = 0; x < 4; ++x) {
        convertPixel((vu)_mm256_permute2x128_si256(u[x], u[4 + x], 0x20), y, cb, cr, 8 * row + x);
        convertPixel((vu)_mm256_permute2x128_si256(u[x], u[4 + x], 0x31), y, cb, cr, 8 * row + x + 4);
    }
#elif KERNEL_VECTOR_BITS == 256
    // Transpose the four runs of eight pixels so that each vector holds pixel x
    // of the four MCUs in its low half and pixel x + 4 in its high half.
    __m256i m0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line));
    __m256i m1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + 8));
    __m256i m2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + 16));
    __m256i m3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + 24));
    __m256i lo01 = _mm256_unpacklo_epi32(m0, m1), hi01 = _mm256_unpackhi_epi32(m0, m1);
    __m256i lo23 = _mm256_unpacklo_epi32(m2, m3), hi23 = _mm256_unpackhi_epi32(m2, m3);
    const __m256i columns[4] = {_mm256_unpacklo_epi64(lo01, lo23), _mm256_unpackhi_epi64(lo01, lo23),
                                _mm256_unpacklo_epi64(hi01, hi23), _mm256_unpackhi_epi64(hi01, hi23)};
    for (int32_t x = 0; x < 4; ++x) {
        convertPixel((vu)_mm256_castsi256_si128(columns[x]), y, cb, cr, 8 * row + x);
        convertPixel((vu)_mm256_extracti128_si256(columns[x], 1), y, cb, cr, 8 * row + x + 4);
    }
#else
    for (int32_t x = 0; x < 8; ++x) {
        vu p = {line[x], line[x + 8], line[x + 16], line[x + 24]};
        convertPixel(p, y, cb, cr, 8 * row + x);
    }
#endif
}

void forwardDCT(const uint32_t* pixels, size_t stride, const double* fdtblY, const double* fdtblUV,
                CoefficientGroup& out) {
    vd y[64], cb[64], cr[64];
    for (int32_t row = 0; row < 8; ++row)
        convertRow(pixels + size_t(row) * stride, y, cb, cr, row);
    transformComponent(y, fdtblY, out.DU[0], out.nonZero[0]);
    transformComponent(cb, fdtblUV, out.DU[1], out.nonZero[1]);
    transformComponent(cr, fdtblUV, out.DU[2], out.nonZero[2]);
}
