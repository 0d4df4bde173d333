#pragma once

#include <cairo.h>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>

namespace platform {

class BitmapData;

// Copies of bitmaps scaled down once with cairo's good filter (from the
// bitmap's nearest halved copy, see BitmapData::reduction), for bitmaps
// shown much smaller than their pixels (the movie's large pictures). Drawing
// such a copy nearly 1:1 each frame costs a plain blit, where filtering the
// full-size picture down would convolve all of it every frame.
class ScaledBitmapCache {
  public:
    // The copy of bitmap at width x height pixels, made now or kept from an
    // earlier frame while the bitmap's pixels stay the same; with quarterTurns
    // 1 or 3 that copy turned a quarter clockwise or anticlockwise (height x
    // width then), for a picture shown turned: drawn upright on the target, it
    // takes cairo's fast paths. Owned by the cache; null when the copy cannot
    // be made.
    cairo_surface_t* scaledCopy(const std::shared_ptr<BitmapData>& bitmap, int32_t width, int32_t height,
                                uint64_t frame, int32_t quarterTurns = 0);

    // Drops the copies not used since frame `oldest` and those of bitmaps that are gone.
    void prune(uint64_t oldest);
    void clear() { m_copies.clear(); }

  private:
    struct SurfaceDeleter {
        void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    };
    struct Copy {
        std::weak_ptr<BitmapData> bitmap;
        uint64_t version = 0;
        std::unique_ptr<cairo_surface_t, SurfaceDeleter> image;
        uint64_t lastUsed = 0;
    };
    using Key = std::tuple<const BitmapData*, int32_t, int32_t, int32_t>;
    std::map<Key, Copy> m_copies;
};

} // namespace platform
