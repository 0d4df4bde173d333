#include "platform/render/ScaledBitmapCache.h"

#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/ImageRows.h"

namespace platform {

namespace {

// source turned a quarter clockwise (quarterTurns 1) or anticlockwise (3), pixel
// for pixel; null when the image cannot be made.
cairo_surface_t* turned(cairo_surface_t* source, int32_t quarterTurns) {
    int32_t width = cairo_image_surface_get_width(source);
    int32_t height = cairo_image_surface_get_height(source);
    // Turned pixel (i, j) shows source pixel (j, height - 1 - i) clockwise, and
    // (width - 1 - j, i) anticlockwise.
    return imageRows::imageFrom(
        source, height, width, [=](int32_t j, uint32_t* row, const imageRows::Rows& from) {
            for (int32_t i = 0; i < height; ++i)
                row[i] = quarterTurns == 1 ? from.row(height - 1 - i)[j] : from.row(i)[width - 1 - j];
        });
}

} // namespace

cairo_surface_t* ScaledBitmapCache::scaledCopy(const std::shared_ptr<BitmapData>& bitmap, int32_t width,
                                               int32_t height, uint64_t frame, int32_t quarterTurns) {
    if (!bitmap || bitmap->isDisposed() || width < 1 || height < 1)
        return nullptr;
    if (quarterTurns != 1 && quarterTurns != 3)
        quarterTurns = 0;
    Key key{bitmap.get(), width, height, quarterTurns};
    Copy& copy = m_copies[key];
    // Another bitmap may have been made at the address of one that is gone.
    if (copy.image && copy.bitmap.lock() == bitmap && copy.version == bitmap->version()) {
        copy.lastUsed = frame;
        return copy.image.get();
    }
    if (quarterTurns != 0) {
        Key uprightKey{bitmap.get(), width, height, 0};
        bool uprightKept = m_copies.contains(uprightKey);
        cairo_surface_t* upright = scaledCopy(bitmap, width, height, frame, 0);
        Copy& turnedCopy = m_copies[key];
        turnedCopy.image.reset(upright ? turned(upright, quarterTurns) : nullptr);
        // An upright copy made only to be turned is let go at once: it is as
        // large as the turned one, and a picture is seldom shown both ways.
        if (!uprightKept)
            m_copies.erase(uprightKey);
        if (!turnedCopy.image) {
            m_copies.erase(key);
            return nullptr;
        }
        turnedCopy.bitmap = bitmap;
        turnedCopy.version = bitmap->version();
        turnedCopy.lastUsed = frame;
        return turnedCopy.image.get();
    }
    copy.image.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(copy.image.get()) != CAIRO_STATUS_SUCCESS) {
        m_copies.erase(key);
        return nullptr;
    }
    bitmap->flush();
    // Filter down from the smallest halved copy still at least the size wanted,
    // not from the whole picture.
    cairo_surface_t* source = bitmap->reductionAtLeast(width, height);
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
