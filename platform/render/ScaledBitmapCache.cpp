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
    cairo_t* cr = cairo_create(copy.image.get());
    cairo_scale(cr, double(width) / bitmap->width(), double(height) / bitmap->height());
    cairo_set_source_surface(cr, bitmap->surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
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
