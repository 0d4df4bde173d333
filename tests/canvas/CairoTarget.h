/*
 * Target owns a cairo ARGB32 image surface and a context that draws into it. The constructor
 * paints the background, callers then draw through cr(), and pixel, samePixels and pixels read the
 * stored bytes back. Each read first flushes the surface, so drawing still pending on the context
 * reaches memory. Rows are addressed through cairo's stride, which may pad rows beyond width times
 * four bytes.
 */
#pragma once

#include <cairo.h>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A small ARGB target to render a layer's content into, filled with background.
class Target {
  public:
    Target(int width, int height, uint32_t background = 0)
        : m_surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
          m_cr(cairo_create(m_surface)) {
        // The background is 0xAARRGGBB, split into channels scaled to 0..1; for example,
        // 0x80FF0000 gives red at alpha 128/255.
        cairo_set_source_rgba(m_cr, ((background >> 16) & 0xFF) / 255.0, ((background >> 8) & 0xFF) / 255.0,
                              (background & 0xFF) / 255.0, (background >> 24) / 255.0);
        // SOURCE writes the colour exactly, replacing what the surface held; OVER is restored
        // afterwards so later drawing through cr() blends.
        cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(m_cr);
        cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
    }
    ~Target() {
        // The context is destroyed before the surface it draws into.
        cairo_destroy(m_cr);
        cairo_surface_destroy(m_surface);
    }
    cairo_t* cr() const { return m_cr; }
    // Premultiplied ARGB as stored.
    uint32_t pixel(int x, int y) const {
        cairo_surface_flush(m_surface);
        uint32_t value;
        // The byte offset is y times the stride plus x times four, and x and y must lie inside the
        // surface; the value comes back in the machine's byte order.
        std::memcpy(&value,
                    cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface) +
                        x * 4,
                    4);
        return value;
    }
    bool samePixels(const Target& other) const {
        cairo_surface_flush(m_surface);
        cairo_surface_flush(other.m_surface);
        const int height = cairo_image_surface_get_height(m_surface);
        // Only width times four bytes per row are compared, so stride padding never counts; other
        // must be at least this target's size.
        const int rowBytes = cairo_image_surface_get_width(m_surface) * 4;
        for (int y = 0; y < height; ++y) {
            if (std::memcmp(cairo_image_surface_get_data(m_surface) +
                                y * cairo_image_surface_get_stride(m_surface),
                            cairo_image_surface_get_data(other.m_surface) +
                                y * cairo_image_surface_get_stride(other.m_surface),
                            rowBytes) != 0)
                return false;
        }
        return true;
    }

    // The rows' bytes, without the stride's padding.
    std::vector<uint8_t> pixels() const {
        cairo_surface_flush(m_surface);
        const int height = cairo_image_surface_get_height(m_surface);
        const int rowBytes = cairo_image_surface_get_width(m_surface) * 4;
        std::vector<uint8_t> bytes;
        for (int y = 0; y < height; ++y) {
            const unsigned char* row =
                cairo_image_surface_get_data(m_surface) + y * cairo_image_surface_get_stride(m_surface);
            bytes.insert(bytes.end(), row, row + rowBytes);
        }
        return bytes;
    }

  private:
    cairo_surface_t* m_surface;
    cairo_t* m_cr;
};

} // namespace
