#pragma once

#include <cairo.h>
#include <cstddef>
#include <cstdint>

// Building one cairo image from the pixels of another, row by row: the halved
// copies of a bitmap and the renderer's turned copies of a picture.
namespace platform::imageRows {

// Read access to the rows of an ARGB32 image.
struct Rows {
    const uint8_t* data;
    size_t stride;
    const uint32_t* row(int32_t y) const {
        return reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    }
};

// A new ARGB32 image of width x height whose row y fillRow(y, row, sourceRows)
// writes in full, source flushed first; null when the image cannot be made.
template <class FillRow>
cairo_surface_t* imageFrom(cairo_surface_t* source, int32_t width, int32_t height, FillRow fillRow) {
    if (width < 1 || height < 1)
        return nullptr;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return nullptr;
    }
    cairo_surface_flush(source);
    Rows from{cairo_image_surface_get_data(source), size_t(cairo_image_surface_get_stride(source))};
    uint8_t* to = cairo_image_surface_get_data(image);
    size_t toStride = size_t(cairo_image_surface_get_stride(image));
    for (int32_t y = 0; y < height; ++y)
        fillRow(y, reinterpret_cast<uint32_t*>(to + size_t(y) * toStride), from);
    cairo_surface_mark_dirty(image);
    return image;
}

} // namespace platform::imageRows
