#include "platform/render/ScaledBitmapCache.h"

#include "platform/bitmap/BitmapData.h"

namespace platform {

cairo_surface_t* ScaledBitmapCache::scaledCopy(const std::shared_ptr<BitmapData>& bitmap, int32_t width,
                                               int32_t height, uint64_t frame) {
    if (!bitmap || bitmap->isDisposed() || width < 1 || height < 1)
        return nullptr;
    Copy& copy = m_copies[{bitmap.get(), width, height}];
    // Another bitmap may have been made at the address of one that is gone.
    if (copy.image && copy.bitmap.lock() == bitmap && copy.version == bitmap->version()) {
        copy.lastUsed = frame;
        return copy.image.get();
    }
    copy.image.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(copy.image.get()) != CAIRO_STATUS_SUCCESS) {
        m_copies.erase({bitmap.get(), width, height});
        return nullptr;
    }
    bitmap->flush();
    // Filter down from the smallest halved copy still at least the size wanted,
    // not from the whole picture.
    int32_t level = 0;
    while ((bitmap->width() >> (level + 1)) >= width && (bitmap->height() >> (level + 1)) >= height &&
           bitmap->reduction(level + 1))
        ++level;
    cairo_surface_t* source = bitmap->reduction(level);
    cairo_t* cr = cairo_create(copy.image.get());
    cairo_scale(cr, double(width) / cairo_image_surface_get_width(source),
                double(height) / cairo_image_surface_get_height(source));
    cairo_set_source_surface(cr, source, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(copy.image.get());
    copy.bitmap = bitmap;
    copy.version = bitmap->version();
    copy.lastUsed = frame;
    return copy.image.get();
}

void ScaledBitmapCache::prune(uint64_t oldest) {
    for (auto it = m_copies.begin(); it != m_copies.end();) {
        if (it->second.lastUsed < oldest || it->second.bitmap.expired())
            it = m_copies.erase(it);
        else
            ++it;
    }
}

} // namespace platform
