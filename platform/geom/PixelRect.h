#pragma once

#include <algorithm>
#include <cstdint>

namespace platform {

// A rectangle of whole pixels, right and bottom exclusive: the pixels a bitmap
// operation or filter touches, the device pixels the renderer draws or damages,
// the raster pixels a stroke's polygon reaches. 64-bit, so growing or moving a
// rectangle near the edge of the int32 range cannot overflow.
struct PixelRect {
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;

    bool empty() const { return right <= left || bottom <= top; }
    bool operator==(const PixelRect&) const = default;
    int32_t width() const { return int32_t(right - left); }
    int32_t height() const { return int32_t(bottom - top); }
    PixelRect grown(int64_t x, int64_t y) const { return {left - x, top - y, right + x, bottom + y}; }
    PixelRect moved(int64_t x, int64_t y) const { return {left + x, top + y, right + x, bottom + y}; }
    // The part inside a width x height bitmap.
    PixelRect within(int64_t w, int64_t h) const {
        return {std::max<int64_t>(left, 0), std::max<int64_t>(top, 0), std::min(right, w),
                std::min(bottom, h)};
    }
    // The smallest rectangle holding both; an empty one adds nothing.
    PixelRect joined(const PixelRect& o) const {
        if (empty())
            return o;
        if (o.empty())
            return *this;
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                std::max(bottom, o.bottom)};
    }
};

} // namespace platform
