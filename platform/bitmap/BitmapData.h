#pragma once

#include "platform/bitmap/BlendOperation.h"
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"

#include <cairo.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace platform {

class BitmapFilter;
class DisplayObject;

// A 32-bit ARGB bitmap held as a premultiplied cairo image surface.
// Pixels read and written through getPixel32 / setPixel32 are straight
// (not premultiplied) 0xAARRGGBB; an opaque bitmap keeps alpha at 0xFF.
class BitmapData : public std::enable_shared_from_this<BitmapData> {
  public:
    static constexpr int32_t MAX_SIDE = 8191;
    static constexpr int64_t MAX_PIXELS = 16777215;

    // Throws ArgumentError for a side below 1 or above MAX_SIDE, or more than
    // MAX_PIXELS pixels, instead of allocating something unusable.
    BitmapData(int32_t width, int32_t height, bool transparent = true, uint32_t fillColor = 0xFFFFFFFF);
    ~BitmapData();
    BitmapData(const BitmapData&) = delete;
    BitmapData& operator=(const BitmapData&) = delete;

    static std::shared_ptr<BitmapData> create(int32_t width, int32_t height, bool transparent = true,
                                              uint32_t fillColor = 0xFFFFFFFF) {
        return std::make_shared<BitmapData>(width, height, transparent, fillColor);
    }

    // A disposed bitmap has size 0 x 0, reads as 0 everywhere and ignores writes.
    int32_t width() const { return m_surface ? m_width : 0; }
    int32_t height() const { return m_surface ? m_height : 0; }
    bool transparent() const { return m_transparent; }
    Rectangle rect() const { return {0, 0, double(width()), double(height())}; }
    bool isDisposed() const { return m_surface == nullptr; }

    // 0xAARRGGBB at (x, y); 0 outside the bitmap.
    uint32_t getPixel32(int32_t x, int32_t y) const;
    // 0xRRGGBB at (x, y); 0 outside the bitmap.
    uint32_t getPixel(int32_t x, int32_t y) const { return getPixel32(x, y) & 0xFFFFFF; }
    // Writes 0xAARRGGBB at (x, y); outside the bitmap nothing happens.
    void setPixel32(int32_t x, int32_t y, uint32_t argb);
    void setPixel(int32_t x, int32_t y, uint32_t rgb);
    // Fills the part of rect inside the bitmap with one colour, replacing what was there.
    void fillRect(const Rectangle& rect, uint32_t argb);

    // Copies the pixels of sourceRect in source to destPoint, rectangles rounded
    // down to whole pixels. Without mergeAlpha the source pixels replace those
    // below, alpha included; with it they are laid over them. An alpha bitmap
    // scales the source's alpha by its own, read from alphaPoint on for the
    // top-left corner of sourceRect; outside the alpha bitmap nothing shows.
    // Source and destination may be the same bitmap and may overlap.
    void copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                    const BitmapData* alphaBitmapData = nullptr, std::optional<Point> alphaPoint = {},
                    bool mergeAlpha = false);

    // Paints with color (0xAARRGGBB) the 4-connected area of pixels exactly equal
    // to the pixel at (x, y). A start outside the bitmap, or a start pixel that
    // already has the colour, changes nothing.
    void floodFill(int32_t x, int32_t y, uint32_t color);

    // The number 0 when both bitmaps hold the same pixels, -3 when the widths
    // differ, -4 when only the heights differ; otherwise a new bitmap, transparent
    // where the pixels are equal, 0xFFRRGGBB where the colours differ (this minus
    // other, per channel, modulo 256) and 0xZZFFFFFF where only the alpha differs
    // by ZZ.
    std::variant<int32_t, std::shared_ptr<BitmapData>> compare(const BitmapData& other) const;

    // Applies ct to every pixel of rect (straight colour, clamped to 0..255).
    void colorTransform(const Rectangle& rect, const ColorTransform& ct);

    // Draws source (a display object with its subtree, or a bitmap) into this
    // bitmap. matrix maps the source's own coordinates to this bitmap's pixels
    // in place of the source's own position, scale and rotation (identity when
    // absent); colorTransform replaces the source's own colour transform and
    // alpha; blendMode ("normal", "layer", "multiply", "add", "alpha", "erase";
    // empty or unknown is "normal") says how the drawing meets the pixels here;
    // only pixels inside clipRect change; smoothing filters a scaled bitmap
    // source. A display object's own visibility, mask and scroll rectangle do
    // not apply; its filters do, at one device pixel per stage pixel. Drawing a
    // bitmap into itself draws a copy.
    void draw(const DisplayObject& source, const std::optional<Matrix>& matrix = {},
              const std::optional<ColorTransform>& colorTransform = {}, std::string_view blendMode = {},
              const std::optional<Rectangle>& clipRect = {}, bool smoothing = false);
    void draw(const BitmapData& source, const std::optional<Matrix>& matrix = {},
              const std::optional<ColorTransform>& colorTransform = {}, std::string_view blendMode = {},
              const std::optional<Rectangle>& clipRect = {}, bool smoothing = false);

    // Filters the pixels of sourceRect in source and writes the result, the size
    // of sourceRect, at destPoint, replacing what was there. The filter sees
    // nothing outside sourceRect, so what it spreads beyond it is cut off.
    // Source and destination may be the same bitmap.
    void applyFilter(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                     const BitmapFilter& filter);

    // A new bitmap with the same size, transparency and pixels. Throws
    // ArgumentError for a disposed bitmap, which has no pixels to copy.
    std::shared_ptr<BitmapData> clone() const;
    // Frees the pixels at once; the object stays valid as an empty bitmap.
    void dispose();

    // Direct access for the renderer and the encoder. Call flush() before reading
    // rows after cairo drawing, and markDirty() after writing rows directly.
    cairo_surface_t* surface() const { return m_surface; }
    const uint8_t* rowData(int32_t y) const;
    uint8_t* mutableRowData(int32_t y);
    int32_t stride() const;
    void flush() const;
    void markDirty();
    // Changes with every write to the pixels (through this class or after
    // markDirty), so a renderer can tell whether an image it keeps is stale.
    uint64_t version() const { return m_version; }

    // Smaller copies of the pixels, for drawing the bitmap well below its size:
    // level 1 is half the width and height (each pixel the mean of two by two,
    // an odd last row or column left out), level 2 half of that, and so on;
    // level 0 is the surface itself. Made on first use and kept while the pixels
    // stay the same. Null for a disposed bitmap and for a level at which a side
    // would drop below one pixel.
    cairo_surface_t* reduction(int32_t level) const;
    // The smallest level still at least width x height (the surface itself when
    // no halved copy is that large): what to scale from to get that size. Makes
    // the levels down to it that are not kept yet, and only those, so a picture
    // loaded ahead of its first showing can be given the copies it will need.
    cairo_surface_t* reductionAtLeast(int32_t width, int32_t height) const;

    // Conversions between straight 0xAARRGGBB and cairo's premultiplied pixels.
    static uint32_t premultiply(uint32_t argb);
    static uint32_t unpremultiply(uint32_t premultiplied);

  private:
    struct SurfaceRelease {
        void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
    };
    // The halved copies as of version; levels[i] is level i + 1.
    struct Reductions {
        uint64_t version = 0;
        std::vector<std::unique_ptr<cairo_surface_t, SurfaceRelease>> levels;
    };
    // Ends a draw: an opaque bitmap gets its alpha back within the pixels clipRect
    // reaches (all of them without one).
    void finishDrawing(const std::optional<Rectangle>& clipRect = std::nullopt);

    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_transparent = true;
    cairo_surface_t* m_surface = nullptr;
    uint64_t m_version = 0;
    // A cache of smaller copies; it changes nothing the bitmap shows.
    mutable Reductions m_reductions;
};

} // namespace platform
