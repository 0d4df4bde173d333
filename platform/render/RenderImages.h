#pragma once

// Pieces shared by the renderer's source files: cairo helpers, offscreen images
// and the images the renderer keeps between frames. Private to platform/render.

#include "platform/bitmap/BitmapData.h"
#include "platform/core/MixHash.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <memory>
#include <vector>

namespace platform {
namespace renderImages {

// Offscreen images never grow beyond this many device pixels a side; what lies
// further out could not be shown on any target we make.
inline constexpr double DEVICE_LIMIT = 1 << 15;

// The most device pixels filters may spread beyond an object on each side.
inline constexpr int32_t MAX_FILTER_REACH = 512;

// No offscreen image holds more pixels than this (256 MB); an object that would
// need a larger one is not drawn.
inline constexpr int64_t MAX_IMAGE_PIXELS = int64_t(1) << 26;

// Nesting deeper than this is cut off rather than overflowing the stack.
inline constexpr int32_t MAX_DEPTH = 512;

inline void setCairoMatrix(cairo_t* cr, const Matrix& m) {
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_set_matrix(cr, &cm);
}

// The device pixels that `local` covers once transformed by `device`, one more
// on each side for antialiasing that leaks past the bounds, clamped to what any
// target can show. Empty or unplaceable bounds give an empty box.
inline PixelRect pixelsCovering(const Rectangle& local, const Matrix& device) {
    Rectangle box = local.isEmpty() ? Rectangle() : device.transformBounds(local);
    if (box.isEmpty())
        return {};
    auto lo = [](double v) { return int32_t(std::clamp(std::floor(v) - 1, -DEVICE_LIMIT, DEVICE_LIMIT)); };
    auto hi = [](double v) { return int32_t(std::clamp(std::ceil(v) + 1, -DEVICE_LIMIT, DEVICE_LIMIT)); };
    return {lo(box.x), lo(box.y), hi(box.right()), hi(box.bottom())};
}

inline bool isInvertible(const Matrix& m) {
    double det = m.a * m.d - m.b * m.c;
    return std::isfinite(det) && det != 0 && std::isfinite(m.tx) && std::isfinite(m.ty);
}

// The colour transform of an object, its alpha included (clamped to 0..1).
inline ColorTransform ownColorTransform(const DisplayObject& object) {
    ColorTransform ct = object.colorTransform();
    double alpha = object.alpha();
    ct.alphaMultiplier *= std::isnan(alpha) ? 1.0 : std::clamp(alpha, 0.0, 1.0);
    return ct;
}

inline bool onlyScalesAlpha(const ColorTransform& ct) {
    return ct.redMultiplier == 1 && ct.greenMultiplier == 1 && ct.blueMultiplier == 1 && ct.redOffset == 0 &&
           ct.greenOffset == 0 && ct.blueOffset == 0 && ct.alphaOffset == 0;
}

// Applies ct to every pixel of a premultiplied image.
inline void colorTransformImage(cairo_surface_t* image, const ColorTransform& ct) {
    cairo_surface_flush(image);
    auto* data = cairo_image_surface_get_data(image);
    int32_t w = cairo_image_surface_get_width(image);
    int32_t h = cairo_image_surface_get_height(image);
    int32_t stride = cairo_image_surface_get_stride(image);
    for (int32_t y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
        for (int32_t x = 0; x < w; ++x)
            row[x] = BitmapData::premultiply(ct.applyToArgb(BitmapData::unpremultiply(row[x])));
    }
    cairo_surface_mark_dirty(image);
}

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

inline SurfacePtr newImage(int32_t w, int32_t h, cairo_format_t format = CAIRO_FORMAT_ARGB32) {
    if (w < 1 || h < 1 || int64_t(w) * int64_t(h) > MAX_IMAGE_PIXELS)
        return nullptr;
    SurfacePtr image(cairo_image_surface_create(format, w, h));
    if (cairo_surface_status(image.get()) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    return image;
}

// Lays image (whose top left is at device (x, y)) onto cr with the given
// operator and opacity, limited to the image's own rectangle so that the modes
// that act on the destination ("alpha", "erase") leave the rest alone.
inline void composite(cairo_t* cr, cairo_surface_t* image, int32_t x, int32_t y, cairo_operator_t op,
                      double opacity) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, x, y, cairo_image_surface_get_width(image), cairo_image_surface_get_height(image));
    cairo_clip(cr);
    cairo_set_source_surface(cr, image, x, y);
    cairo_set_operator(cr, op);
    if (opacity >= 1)
        cairo_paint(cr);
    else
        cairo_paint_with_alpha(cr, opacity);
    cairo_restore(cr);
}

// A cairo context on an image whose top left lies at device (x, y).
// Drawing goes through device coordinates of the target; the image's own pixels
// start at 0 again once the context is gone, ready to be composited.
struct ImageContext {
    cairo_surface_t* image;
    cairo_t* cr;
    ImageContext(cairo_surface_t* target, int32_t x, int32_t y) : image(target) {
        cairo_surface_set_device_offset(image, -x, -y);
        cr = cairo_create(image);
    }
    ~ImageContext() {
        cairo_destroy(cr);
        cairo_surface_flush(image);
        cairo_surface_set_device_offset(image, 0, 0);
    }
    ImageContext(const ImageContext&) = delete;
    ImageContext& operator=(const ImageContext&) = delete;
};

inline std::weak_ptr<const DisplayObject> weakOf(const DisplayObject& object) {
    try {
        return object.sharedFromThis();
    } catch (const std::bad_weak_ptr&) {
        // Not shared-owned: nothing to tell a later object at this address apart by,
        // so nothing is kept for it.
        return {};
    }
}

inline SurfacePtr copyImage(cairo_surface_t* image) {
    int32_t w = cairo_image_surface_get_width(image), h = cairo_image_surface_get_height(image);
    SurfacePtr copy = newImage(w, h, cairo_image_surface_get_format(image));
    if (!copy)
        return nullptr;
    cairo_surface_flush(image);
    int32_t stride = cairo_image_surface_get_stride(image);
    std::copy_n(cairo_image_surface_get_data(image), size_t(stride) * size_t(h),
                cairo_image_surface_get_data(copy.get()));
    cairo_surface_mark_dirty(copy.get());
    return copy;
}

} // namespace renderImages

// An image drawn once and kept (a mask, or a filtered object): the image, where
// it lies, and what it was drawn from.
struct Renderer::KeptImage {
    std::weak_ptr<const DisplayObject> owner;
    renderImages::SurfacePtr image;
    PixelRect area;
    Matrix device;
    uint64_t version = 0;
    double filterScale = 1;
    // The children drawn onto the image (masks).
    NotedChildren children;
    BitmapLog bitmaps;
    uint64_t lastUsed = 0;

    // The object may have died and another been made at its address.
    bool ownedBy(const DisplayObject& object) const {
        auto alive = owner.lock();
        return alive && alive.get() == &object;
    }
    bool bitmapsUnchanged() const { return Renderer::bitmapsUnchanged(bitmaps); }
};

} // namespace platform
