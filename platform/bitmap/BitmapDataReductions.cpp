#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/ImageRows.h"

// The halved copies a bitmap keeps for being drawn much smaller than it is.
// Scaling a large picture straight to a small size reads every one of its
// pixels; scaling from the level just above the size wanted reads at most four
// times the pixels it writes.

namespace platform {

namespace {

// The mean of four premultiplied pixels, per channel, rounded to nearest: the
// channels are summed two at a time in 16-bit lanes, which cannot overflow.
inline uint32_t meanOfFour(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    constexpr uint32_t LANES = 0x00FF00FF;
    constexpr uint32_t HALF = 0x00020002;
    uint32_t even = (a & LANES) + (b & LANES) + (c & LANES) + (d & LANES) + HALF;
    uint32_t odd = ((a >> 8) & LANES) + ((b >> 8) & LANES) + ((c >> 8) & LANES) + ((d >> 8) & LANES) + HALF;
    return ((even >> 2) & LANES) | (((odd >> 2) & LANES) << 8);
}

// A new image half the size of source, or null when a side would be 0 or the
// image cannot be made.
cairo_surface_t* halved(cairo_surface_t* source) {
    int32_t width = cairo_image_surface_get_width(source) / 2;
    return imageRows::imageFrom(source, width, cairo_image_surface_get_height(source) / 2,
                                [width](int32_t y, uint32_t* row, const imageRows::Rows& from) {
                                    const uint32_t* top = from.row(2 * y);
                                    const uint32_t* bottom = from.row(2 * y + 1);
                                    for (int32_t x = 0; x < width; ++x)
                                        row[x] = meanOfFour(top[2 * x], top[2 * x + 1], bottom[2 * x],
                                                            bottom[2 * x + 1]);
                                });
}

} // namespace

cairo_surface_t* BitmapData::reduction(int32_t level) const {
    if (!m_surface || level < 0)
        return nullptr;
    if (level == 0)
        return m_surface;
    if (m_reductions.version != m_version) {
        m_reductions.levels.clear();
        m_reductions.version = m_version;
    }
    auto& levels = m_reductions.levels;
    while (int32_t(levels.size()) < level) {
        cairo_surface_t* above = levels.empty() ? m_surface : levels.back().get();
        cairo_surface_t* next = halved(above);
        if (!next)
            return nullptr;
        levels.emplace_back(next);
    }
    return levels[size_t(level) - 1].get();
}

cairo_surface_t* BitmapData::reductionAtLeast(int32_t width, int32_t height) const {
    int32_t level = 0;
    while ((m_width >> (level + 1)) >= width && (m_height >> (level + 1)) >= height && reduction(level + 1))
        ++level;
    return reduction(level);
}

} // namespace platform
