#pragma once

#include <cstdint>

// Arithmetic on cairo's premultiplied 0xAARRGGBB pixels, shared by the bitmap
// operations, the filters and the renderer so they all round the same way.
namespace platform::pixels {

// x / 255 rounded to nearest, exact for 0 <= x <= 255 * 255.
inline uint32_t div255(uint32_t x) {
    return (x + 128 + ((x + 128) >> 8)) >> 8;
}

inline uint32_t alphaOf(uint32_t p) {
    return p >> 24;
}

// Every channel of a premultiplied pixel scaled by m / 255, which keeps it premultiplied.
inline uint32_t scale(uint32_t p, uint32_t m) {
    if (m == 255)
        return p;
    if (m == 0)
        return 0;
    return (div255((p >> 24) * m) << 24) | (div255(((p >> 16) & 0xFF) * m) << 16) |
           (div255(((p >> 8) & 0xFF) * m) << 8) | div255((p & 0xFF) * m);
}

// s laid over d.
inline uint32_t over(uint32_t s, uint32_t d) {
    uint32_t inverse = 255 - alphaOf(s);
    if (inverse == 0)
        return s;
    if (inverse == 255)
        return d;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t c = ((s >> shift) & 0xFF) + div255(((d >> shift) & 0xFF) * inverse);
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

// Channel-wise sum, saturating.
inline uint32_t add(uint32_t s, uint32_t d) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t c = ((s >> shift) & 0xFF) + ((d >> shift) & 0xFF);
        out |= (c > 255 ? 255 : c) << shift;
    }
    return out;
}

// How straight pixel a differs from straight pixel b, as BitmapData::compare
// reports it: 0xFFRRGGBB with each colour channel a minus b modulo 256 when the
// colours differ, else 0xZZFFFFFF with ZZ the alpha of a minus that of b.
inline uint32_t difference(uint32_t a, uint32_t b) {
    if ((a & 0xFFFFFF) != (b & 0xFFFFFF)) {
        uint32_t d = 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8)
            d |= (((a >> shift) - (b >> shift)) & 0xFF) << shift;
        return d;
    }
    return ((((a >> 24) - (b >> 24)) & 0xFF) << 24) | 0xFFFFFF;
}

} // namespace platform::pixels
