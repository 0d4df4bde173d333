#pragma once

#include <cairo.h>
#include <cstdint>
#include <memory>

namespace platform {

// Filter quality: the number of box-blur passes a blurring filter makes.
struct BitmapFilterQuality {
    static constexpr int32_t LOW = 1;
    static constexpr int32_t MEDIUM = 2;
    static constexpr int32_t HIGH = 3;
};

// Where a glow or shadow shows: inside the object's shape, outside it, or both.
struct BitmapFilterType {
    static constexpr const char* INNER = "inner";
    static constexpr const char* OUTER = "outer";
    static constexpr const char* FULL = "full";
};

// How many device pixels a filter may paint beyond each side of what it is given.
struct FilterMargins {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// A filter applied to the picture of a display object (its `filters` list) or by
// BitmapData::applyFilter. Filter sizes (blur, distance) are in stage pixels and
// do not follow the object's own scale; `scale` is the number of device pixels
// per stage pixel of the surface being filtered (1 for bitmaps, the window's
// scale on screen).
class BitmapFilter {
  public:
    virtual ~BitmapFilter() = default;

    virtual std::shared_ptr<BitmapFilter> clone() const = 0;

    // The room the filter needs around the content, at the given scale.
    virtual FilterMargins margins(double scale) const = 0;

    // Filters a premultiplied ARGB32 image surface in place. Pixels beyond the
    // surface count as transparent; callers that want the whole effect leave
    // margins(scale) of transparent room around the content.
    virtual void applyTo(cairo_surface_t* surface, double scale) const = 0;
};

} // namespace platform
