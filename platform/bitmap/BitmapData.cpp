/*
 * Implements BitmapData on cairo ARGB32 image surfaces, which hold premultiplied pixels, while
 * every public colour is straight ARGB: premultiply converts on the way in and unpremultiply on
 * the way out. Code that touches the raw rows first calls flush() so cairo has finished its own
 * drawing; writers then call markDirty(), which also bumps m_version. An opaque bitmap has 0xFF
 * forced into the alpha of what is written. Rectangles are rounded down to whole pixels and then
 * clipped to the bitmap. Pictures of 8 MB or more get memory of their own, mapped by
 * newPixelSurface and released through cairo user data. After dispose() the surface pointer is
 * null, and most calls then return early.
 */
#include "platform/bitmap/BitmapData.h"

#include "platform/bitmap/BitmapFilter.h"
#include "platform/bitmap/PixelMath.h"
#include "platform/bitmap/SpanFill.h"
#include "platform/core/Errors.h"
#include "platform/geom/PixelRect.h"
#include "platform/render/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <vector>

namespace platform {
namespace {

// Each value is floored and then clamped to plus or minus 1e9, so the cast to int64 stays defined
// even for infinities. For example, -0.5 gives -1 and 1e20 gives 1e9.
int64_t wholePixel(double v) {
    // Rectangles are rounded down; NaN and far-away values land outside every bitmap.
    if (std::isnan(v))
        return 0;
    return int64_t(std::clamp(std::floor(v), -1e9, 1e9));
}

// Each edge is rounded on its own, after adding the size. For example, x 0.5 with width 1 gives
// left 0 and right floor(1.5) = 1.
PixelRect pixelRect(const Rectangle& r) {
    return {wholePixel(r.x), wholePixel(r.y), wholePixel(r.x + r.width), wholePixel(r.y + r.height)};
}

// A cairo context on a bitmap, clipped to clipRect when there is one.
cairo_t* contextFor(cairo_surface_t* surface, const std::optional<Rectangle>& clipRect) {
    // The caller owns the returned context and must cairo_destroy it. A negative clip size becomes
    // 0, so the clip is empty and nothing is drawn.
    cairo_t* cr = cairo_create(surface);
    if (clipRect) {
        cairo_rectangle(cr, clipRect->x, clipRect->y, std::max(0.0, clipRect->width),
                        std::max(0.0, clipRect->height));
        cairo_clip(cr);
    }
    return cr;
}

// A zero or non-finite determinant means the matrix cannot be inverted, and cairo needs an
// invertible matrix. The translation must also be finite.
bool usableMatrix(const Matrix& m) {
    double det = m.a * m.d - m.b * m.c;
    return std::isfinite(det) && det != 0 && std::isfinite(m.tx) && std::isfinite(m.ty);
}

// A large picture (a 4095 x 4095 canvas is 67 MB) made and dropped on each fill
// or snapshot costs more in page faults and unmapping, 4 KB at a time, than in
// drawing. Its pixels go in memory of their own, asked to be backed by 2 MB pages
// where the system allows it; the kernel gives it zeroed, as cairo would.
constexpr size_t LARGE_PICTURE_BYTES = size_t(8) << 20;
constexpr size_t HUGE_PAGE_BYTES = size_t(2) << 20;

// Records the trimmed, huge-page-aligned range, not the address mmap returned, because that range
// is all that stays mapped.
struct MappedPixels {
    void* start = nullptr;
    size_t length = 0;
};
// Only the address of this key matters. It names the slot where the mapping record hangs on the
// surface.
const cairo_user_data_key_t MAPPED_PIXELS_KEY{};

// Runs as the user-data destroy function when cairo destroys the surface, and on the failure path
// below. It unmaps the range and frees the record.
void unmapPixels(void* data) {
    auto* pixels = static_cast<MappedPixels*>(data);
    munmap(pixels->start, pixels->length);
    delete pixels;
}

// For example, a 4095 x 4095 picture has stride 16380 and needs about 67 MB, so it takes the
// mapped path. A non-positive stride gives 0 bytes, so cairo's ordinary create reports the error
// itself.
cairo_surface_t* newPixelSurface(int32_t width, int32_t height) {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
    const size_t bytes = stride > 0 ? size_t(stride) * size_t(height) : 0;
    if (bytes < LARGE_PICTURE_BYTES)
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    // Over-asked by a huge page, then trimmed to start on one.
    const size_t asked = bytes + HUGE_PAGE_BYTES;
    // Anonymous pages come zero-filled, which is transparent black, the same as a new cairo
    // surface. If the mapping fails, an ordinary surface is made instead.
    void* mapped = mmap(nullptr, asked, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    const auto base = reinterpret_cast<uintptr_t>(mapped);
    // Rounds the base up to the next 2 MB boundary. A base 3 MB into the address space becomes 4
    // MB, leaving a 1 MB head to unmap.
    const uintptr_t aligned = (base + HUGE_PAGE_BYTES - 1) & ~(uintptr_t(HUGE_PAGE_BYTES) - 1);
    // Rounding the length up to a multiple of 4096 makes the unmapped tail start on a page
    // boundary. Because the base is page aligned, the head is at most 2 MB minus 4096, so the
    // trimmed range always fits inside what was asked.
    const size_t length = (bytes + 4095) & ~size_t(4095);
    if (aligned > base)
        munmap(mapped, aligned - base);
    if (base + asked > aligned + length)
        munmap(reinterpret_cast<void*>(aligned + length), base + asked - (aligned + length));
    auto* pixels = new MappedPixels{reinterpret_cast<void*>(aligned), length};
    // Only advice: if the kernel declines, the memory stays in ordinary pages.
    madvise(pixels->start, length, MADV_HUGEPAGE);
    // Cairo does not own memory given this way. The user data below ties the unmapping to the
    // surface's destruction.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        static_cast<unsigned char*>(pixels->start), CAIRO_FORMAT_ARGB32, width, height, stride);
    // If either step fails, the record was never attached, so the memory is unmapped here by hand.
    // An ordinary surface is tried instead.
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_set_user_data(surface, &MAPPED_PIXELS_KEY, pixels, unmapPixels) !=
            CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        unmapPixels(pixels);
        return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    }
    return surface;
}

} // namespace

// Sizes outside 1..MAX_SIDE, or with more than MAX_PIXELS pixels, throw ArgumentError. The product
// is taken in int64 so it cannot overflow.
BitmapData::BitmapData(int32_t width, int32_t height, bool transparent, uint32_t fillColor)
    : m_width(width), m_height(height), m_transparent(transparent) {
    if (width < 1 || height < 1 || width > MAX_SIDE || height > MAX_SIDE ||
        int64_t(width) * int64_t(height) > MAX_PIXELS) {
        throw ArgumentError("Invalid BitmapData size " + std::to_string(width) + " x " +
                            std::to_string(height));
    }
    m_surface = newPixelSurface(width, height);
    // A failed allocation shows up as the surface's error status. The errored surface is destroyed
    // and the pointer nulled before throwing.
    if (cairo_surface_status(m_surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(m_surface);
        m_surface = nullptr;
        throw ArgumentError("Cannot allocate BitmapData of " + std::to_string(width) + " x " +
                            std::to_string(height));
    }
    // A new image surface is already transparent black.
    if (!transparent || premultiply(fillColor) != 0)
        fillRect(rect(), fillColor);
}

BitmapData::~BitmapData() {
    if (m_surface)
        cairo_surface_destroy(m_surface);
}

// Bumping the version and dropping the reduction levels lets holders of either see that the pixels
// are gone. Later calls find m_surface null.
void BitmapData::dispose() {
    if (m_surface)
        cairo_surface_destroy(m_surface);
    m_surface = nullptr;
    m_reductions.levels.clear();
    ++m_version;
}

// Rounds to nearest. For example, 0x80FF0000 gives red (255 x 128 + 127) / 255 = 128, so
// 0x80800000. Every colour with alpha 0 becomes 0, so all transparent pixels are stored alike.
uint32_t BitmapData::premultiply(uint32_t argb) {
    uint32_t a = argb >> 24;
    if (a == 0xFF)
        return argb;
    if (a == 0)
        return 0;
    auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
    return (a << 24) | (scale((argb >> 16) & 0xFF) << 16) | (scale((argb >> 8) & 0xFF) << 8) |
           scale(argb & 0xFF);
}

// Rounds to nearest and caps at 255, for channels larger than their alpha. For example, 0x80800000
// gives red (128 x 255 + 64) / 128 = 255, returning 0x80FF0000.
uint32_t BitmapData::unpremultiply(uint32_t p) {
    uint32_t a = p >> 24;
    if (a == 0xFF)
        return p;
    if (a == 0)
        return 0;
    auto unscale = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
    return (a << 24) | (unscale((p >> 16) & 0xFF) << 16) | (unscale((p >> 8) & 0xFF) << 8) |
           unscale(p & 0xFF);
}

// There is no bounds or disposal check. Callers must have a live surface and a row from 0 to
// height minus 1.
const uint8_t* BitmapData::rowData(int32_t y) const {
    return cairo_image_surface_get_data(m_surface) + size_t(y) * size_t(stride());
}

uint8_t* BitmapData::mutableRowData(int32_t y) {
    return cairo_image_surface_get_data(m_surface) + size_t(y) * size_t(stride());
}

// Gives 0 after dispose, since there is no surface to ask.
int32_t BitmapData::stride() const {
    return m_surface ? cairo_image_surface_get_stride(m_surface) : 0;
}

void BitmapData::flush() const {
    if (m_surface)
        cairo_surface_flush(m_surface);
}

// Tells cairo its memory was changed outside it. The version is bumped even for a disposed bitmap.
void BitmapData::markDirty() {
    if (m_surface)
        cairo_surface_mark_dirty(m_surface);
    ++m_version;
}

// Outside the bitmap, or once disposed, this reads 0, which is transparent black. The flush makes
// sure pending cairo drawing is in memory before the read.
uint32_t BitmapData::getPixel32(int32_t x, int32_t y) const {
    if (!m_surface || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    flush();
    uint32_t p;
    std::memcpy(&p, rowData(y) + size_t(x) * 4, 4);
    return unpremultiply(p);
}

// Out-of-range or disposed writes are ignored. On an opaque bitmap any alpha given is replaced by
// 0xFF.
void BitmapData::setPixel32(int32_t x, int32_t y, uint32_t argb) {
    if (!m_surface || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    if (!m_transparent)
        argb |= 0xFF000000;
    flush();
    uint32_t p = premultiply(argb);
    std::memcpy(mutableRowData(y) + size_t(x) * 4, &p, 4);
    markDirty();
}

// Keeps the pixel's current alpha and replaces only the colour. Out of range, getPixel32 gives 0
// and setPixel32 ignores the write.
void BitmapData::setPixel(int32_t x, int32_t y, uint32_t rgb) {
    uint32_t alpha = getPixel32(x, y) & 0xFF000000;
    setPixel32(x, y, alpha | (rgb & 0xFFFFFF));
}

void BitmapData::fillRect(const Rectangle& area, uint32_t argb) {
    if (!m_surface)
        return;
    // The runtime rounds the rectangle to whole pixels before filling.
    double left = std::max(0.0, std::floor(area.x));
    double top = std::max(0.0, std::floor(area.y));
    double right = std::min(double(m_width), std::floor(area.x + area.width));
    double bottom = std::min(double(m_height), std::floor(area.y + area.height));
    // An empty or inverted rectangle fills nothing. For example, x 2.7 with width 1 gives left 2
    // and right floor(3.7) = 3, which is one column.
    if (!(right > left && bottom > top))
        return;
    if (!m_transparent)
        argb |= 0xFF000000;
    uint32_t p = premultiply(argb);
    flush();
    for (int32_t y = int32_t(top); y < int32_t(bottom); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(mutableRowData(y));
        std::fill(row + int32_t(left), row + int32_t(right), p);
    }
    markDirty();
}

void BitmapData::copyPixels(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                            const BitmapData* alphaBitmapData, std::optional<Point> alphaPoint,
                            bool mergeAlpha) {
    if (!m_surface || source.isDisposed() || (alphaBitmapData && alphaBitmapData->isDisposed()))
        return;
    // A source pixel (x, y) lands at (x + destLeft, y + destTop) and reads its mask at (x +
    // alphaLeft, y + alphaTop). With no alphaPoint, the mask's origin lines up with sourceRect's
    // corner. For example, source x 10 with dest x 3 gives destLeft -7.
    PixelRect wanted = pixelRect(sourceRect);
    int64_t destLeft = wholePixel(destPoint.x) - wanted.left;
    int64_t destTop = wholePixel(destPoint.y) - wanted.top;
    int64_t alphaLeft = alphaPoint ? wholePixel(alphaPoint->x) - wanted.left : -wanted.left;
    int64_t alphaTop = alphaPoint ? wholePixel(alphaPoint->y) - wanted.top : -wanted.top;

    // Source pixels that exist and land inside this bitmap.
    PixelRect from = wanted.within(source.width(), source.height());
    // Trims the source rectangle so that every destination column x + destLeft lies in 0..m_width
    // and every destination row lies in 0..m_height.
    from.left = std::max(from.left, -destLeft);
    from.top = std::max(from.top, -destTop);
    from.right = std::min(from.right, m_width - destLeft);
    from.bottom = std::min(from.bottom, m_height - destTop);
    if (from.empty())
        return;

    // A copy within one bitmap reads the old pixels from a copy of the block;
    // another bitmap's rows are read where they are.
    const int64_t w = from.right - from.left;
    std::vector<uint32_t> block;
    std::shared_ptr<BitmapData> alphaCopy;
    // A mask that is this very bitmap is cloned first, so later rows read the mask as it was
    // before the copy began.
    if (alphaBitmapData == this) {
        alphaCopy = clone();
        alphaBitmapData = alphaCopy.get();
    }
    // When copying within one bitmap, the block is saved before any row is written. Overlapping
    // source and destination then still read the original pixels.
    if (&source == this) {
        flush();
        block.resize(size_t(w * (from.bottom - from.top)));
        for (int64_t y = from.top; y < from.bottom; ++y)
            std::memcpy(&block[size_t((y - from.top) * w)], rowData(int32_t(y)) + from.left * 4,
                        size_t(w) * 4);
    }
    source.flush();
    if (alphaBitmapData)
        alphaBitmapData->flush();
    flush();
    std::vector<uint32_t> masked(alphaBitmapData ? size_t(w) : 0);
    for (int64_t y = from.top; y < from.bottom; ++y) {
        const uint32_t* src = block.empty()
                                  ? reinterpret_cast<const uint32_t*>(source.rowData(int32_t(y))) + from.left
                                  : &block[size_t((y - from.top) * w)];
        if (alphaBitmapData) {
            const int64_t ay = y + alphaTop;
            const bool rowInside = ay >= 0 && ay < alphaBitmapData->height();
            // The pixels i of this row with a mask pixel to read: first <= i < last.
            const int64_t shift = from.left + alphaLeft;
            // Row pixel i reads mask pixel shift + i. Pixels with no mask pixel to read become 0,
            // and a whole row outside the mask has first = last = w, so it all becomes 0.
            const int64_t first = rowInside ? std::clamp<int64_t>(-shift, 0, w) : w;
            const int64_t last =
                rowInside ? std::clamp<int64_t>(alphaBitmapData->width() - shift, first, w) : w;
            std::fill(masked.begin(), masked.begin() + first, 0u);
            std::fill(masked.begin() + last, masked.end(), 0u);
            if (first < last) {
                const auto* alphaRow =
                    reinterpret_cast<const uint32_t*>(alphaBitmapData->rowData(int32_t(ay))) + shift;
                for (int64_t i = first; i < last; ++i)
                    masked[size_t(i)] = pixels::scale(src[i], pixels::alphaOf(alphaRow[i]));
            }
            src = masked.data();
        }
        uint32_t* row =
            reinterpret_cast<uint32_t*>(mutableRowData(int32_t(y + destTop))) + from.left + destLeft;
        // An opaque bitmap shows what was copied as if laid over black.
        const uint32_t forcedAlpha = m_transparent ? 0 : 0xFF000000;
        if (mergeAlpha) {
            // Nothing laid over a pixel leaves it as it is.
            for (int64_t i = 0; i < w; ++i)
                if (src[i] != 0)
                    row[i] = pixels::over(src[i], row[i]) | forcedAlpha;
        } else if (forcedAlpha) {
            for (int64_t i = 0; i < w; ++i)
                row[i] = src[i] | forcedAlpha;
        } else {
            // Here src is another bitmap's row, the saved block or the masked row. It has already
            // been clipped to w pixels.
            std::memmove(row, src, size_t(w) * 4);
        }
    }
    markDirty();
}

// Out-of-range starts, and disposed bitmaps, do nothing. An opaque bitmap paints with alpha 0xFF.
void BitmapData::floodFill(int32_t x, int32_t y, uint32_t color) {
    if (!m_surface || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    if (!m_transparent)
        color |= 0xFF000000;
    flush();
    // All rows are reached from row 0 by the stride, so the lambdas below avoid a cairo call for
    // each pixel.
    uint8_t* const pixels = mutableRowData(0);
    const size_t rowBytes = size_t(stride());
    auto row = [pixels, rowBytes](int32_t py) {
        return reinterpret_cast<uint32_t*>(pixels + size_t(py) * rowBytes);
    };
    auto at = [&row](int32_t px, int32_t py) -> uint32_t& { return row(py)[px]; };
    // Pixels are matched as stored, so every fully transparent pixel is the same colour.
    const uint32_t target = at(x, y);
    const uint32_t paint = premultiply(color);
    // Filling with the colour that is already stored would change nothing.
    if (target == paint)
        return;
    spanFill::fillArea(
        x, y, m_width, m_height, [&](int32_t px, int32_t py) { return at(px, py) == target; },
        [&](int32_t py, int32_t left, int32_t right) { std::fill(row(py) + left, row(py) + right, paint); });
    markDirty();
}

// Gives -3 for different widths, -4 for different heights, and 0 when every stored pixel matches
// or this bitmap is disposed. Otherwise it gives a transparent bitmap holding the difference at
// each pixel that differs and 0 elsewhere.
std::variant<int32_t, std::shared_ptr<BitmapData>> BitmapData::compare(const BitmapData& other) const {
    if (width() != other.width())
        return int32_t(-3);
    if (height() != other.height())
        return int32_t(-4);
    if (!m_surface)
        return int32_t(0);
    flush();
    other.flush();
    std::shared_ptr<BitmapData> difference;
    // Neighbouring differences are often the same pair of pixels.
    uint32_t lastMine = 0, lastTheirs = 0, lastDifference = 0;
    bool remembered = false;
    for (int32_t y = 0; y < m_height; ++y) {
        const auto* mine = reinterpret_cast<const uint32_t*>(rowData(y));
        const auto* theirs = reinterpret_cast<const uint32_t*>(other.rowData(y));
        uint32_t* out = nullptr;
        for (int32_t x = 0; x < m_width; ++x) {
            if (mine[x] == theirs[x])
                continue;
            // The difference is taken between straight colours and stored premultiplied. It is
            // worked out again only when the pair of pixels changes.
            if (!remembered || mine[x] != lastMine || theirs[x] != lastTheirs) {
                lastMine = mine[x];
                lastTheirs = theirs[x];
                lastDifference =
                    premultiply(pixels::difference(unpremultiply(mine[x]), unpremultiply(theirs[x])));
                remembered = true;
            }
            // The result bitmap is made only at the first difference, so equal bitmaps allocate
            // nothing.
            if (!difference) {
                difference = create(m_width, m_height, true, 0);
                difference->flush();
            }
            if (!out)
                out = reinterpret_cast<uint32_t*>(difference->mutableRowData(y));
            out[x] = lastDifference;
        }
    }
    if (!difference)
        return int32_t(0);
    difference->markDirty();
    return difference;
}

// An identity transform, a disposed bitmap or an area outside the bitmap leave everything as it
// is.
void BitmapData::colorTransform(const Rectangle& area, const ColorTransform& ct) {
    if (!m_surface || ct.isIdentity())
        return;
    PixelRect r = pixelRect(area).within(m_width, m_height);
    if (r.empty())
        return;
    flush();
    // Runs of one colour are common: each new colour is worked out once.
    uint32_t lastIn = 0, lastOut = 0;
    bool remembered = false;
    for (int64_t y = r.top; y < r.bottom; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(mutableRowData(int32_t(y)));
        for (int64_t x = r.left; x < r.right; ++x) {
            // The cache is keyed on the stored premultiplied pixel, so each run of one colour is
            // transformed once. Opaque bitmaps keep alpha 0xFF.
            if (!remembered || row[x] != lastIn) {
                lastIn = row[x];
                uint32_t argb = ct.applyToArgb(unpremultiply(row[x]));
                if (!m_transparent)
                    argb |= 0xFF000000;
                lastOut = premultiply(argb);
                remembered = true;
            }
            row[x] = lastOut;
        }
    }
    markDirty();
}

// Renders the display object through Renderer with the given matrix, colour transform and blend
// mode. The smoothing flag is not used here.
void BitmapData::draw(const DisplayObject& source, const std::optional<Matrix>& matrix,
                      const std::optional<ColorTransform>& colorTransform, std::string_view blendMode,
                      const std::optional<Rectangle>& clipRect,
                      bool /*smoothing: bitmaps in the list keep their own*/) {
    if (!m_surface)
        return;
    flush();
    cairo_t* cr = contextFor(m_surface, clipRect);
    Renderer renderer;
    Renderer::RootOptions options;
    options.matrix = matrix.value_or(Matrix());
    options.colorTransform = colorTransform.value_or(ColorTransform());
    options.blendMode = blendOperationFromName(blendMode);
    renderer.render(cr, source, options);
    cairo_destroy(cr);
    // Flushes the drawing and restores full alpha on an opaque bitmap within the clip.
    finishDrawing(clipRect);
}

void BitmapData::draw(const BitmapData& source, const std::optional<Matrix>& matrix,
                      const std::optional<ColorTransform>& colorTransform, std::string_view blendMode,
                      const std::optional<Rectangle>& clipRect, bool smoothing) {
    Matrix m = matrix.value_or(Matrix());
    // Nothing is drawn with a disposed source or with a matrix cairo cannot invert.
    if (!m_surface || source.isDisposed() || !usableMatrix(m))
        return;
    // A copy when the colours change or when the source is this very bitmap.
    std::shared_ptr<BitmapData> copy;
    // A clone is needed when painting a surface onto itself. It is also needed when the colours
    // change, because colorTransform rewrites the copy's pixels in place.
    if (&source == this || (colorTransform && !colorTransform->isIdentity())) {
        copy = source.clone();
        if (colorTransform)
            copy->colorTransform(copy->rect(), *colorTransform);
    }
    const BitmapData& from = copy ? *copy : source;
    from.flush();
    flush();
    cairo_t* cr = contextFor(m_surface, clipRect);
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_set_matrix(cr, &cm);
    // The modes that act on the destination act only under the source.
    cairo_rectangle(cr, 0, 0, from.width(), from.height());
    cairo_clip(cr);
    cairo_set_source_surface(cr, from.surface(), 0, 0);
    // GOOD filters like BILINEAR but averages the area of a picture drawn smaller,
    // rather than picking a few of its pixels.
    cairo_pattern_set_filter(cairo_get_source(cr), smoothing ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_set_operator(cr, cairoOperatorFor(blendOperationFromName(blendMode)));
    cairo_paint(cr);
    cairo_destroy(cr);
    finishDrawing(clipRect);
}

void BitmapData::finishDrawing(const std::optional<Rectangle>& clipRect) {
    // Cairo's drawing must be in memory before the raw writes below.
    cairo_surface_flush(m_surface);
    // An opaque bitmap stays opaque: what a mode left partly transparent shows as if over black.
    // A draw touches no pixel beyond its clip, which an antialiased clip reaches in part.
    PixelRect area{0, 0, m_width, m_height};
    if (clipRect) {
        // Non-finite edges go to 0 or to the limit, and NaN goes to 0. Edges are rounded outward:
        // for example, clip x 1.5 with width 2 covers columns 1 to 3.
        auto side = [](double v, int32_t limit) {
            return std::isfinite(v) ? int64_t(std::clamp(v, 0.0, double(limit))) : int64_t(v > 0 ? limit : 0);
        };
        area = {side(std::floor(clipRect->x), m_width), side(std::floor(clipRect->y), m_height),
                side(std::ceil(clipRect->x + std::max(0.0, clipRect->width)), m_width),
                side(std::ceil(clipRect->y + std::max(0.0, clipRect->height)), m_height)};
    }
    if (!m_transparent) {
        for (int64_t y = area.top; y < area.bottom; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(mutableRowData(int32_t(y)));
            for (int64_t x = area.left; x < area.right; ++x)
                row[x] |= 0xFF000000;
        }
    }
    markDirty();
}

void BitmapData::applyFilter(const BitmapData& source, const Rectangle& sourceRect, const Point& destPoint,
                             const BitmapFilter& filter) {
    if (!m_surface || source.isDisposed())
        return;
    // Only the part of sourceRect inside the source is filtered. The destination point moves by as
    // much as was cut from the left and top. For example, sourceRect x -3 adds 3 to the
    // destination x.
    PixelRect wanted = pixelRect(sourceRect);
    PixelRect from = wanted.within(source.width(), source.height());
    if (from.empty())
        return;
    Point at(std::floor(destPoint.x) + double(from.left - wanted.left),
             std::floor(destPoint.y) + double(from.top - wanted.top));
    // A whole bitmap filtered onto itself needs no copy.
    if (&source == this && from.left == 0 && from.top == 0 && from.right == m_width &&
        from.bottom == m_height && at.x == 0 && at.y == 0) {
        flush();
        filter.applyTo(m_surface, 1.0);
        finishDrawing();
        return;
    }
    // Otherwise the filter works on a copy of the rectangle, so source and
    // destination may still be one bitmap.
    auto work = create(int32_t(from.right - from.left), int32_t(from.bottom - from.top), true, 0);
    work->copyPixels(
        source, Rectangle(double(from.left), double(from.top), double(work->width()), double(work->height())),
        Point(0, 0));
    filter.applyTo(work->surface(), 1.0);
    copyPixels(*work, work->rect(), at);
}

// Throws for a disposed bitmap. The copy is made transparent with fill 0, so nothing is painted,
// and then takes this bitmap's flag. The memcpy covers whole rows, stride padding included.
std::shared_ptr<BitmapData> BitmapData::clone() const {
    if (!m_surface)
        throw ArgumentError("Cannot clone a disposed BitmapData");
    auto copy = create(m_width, m_height, true, 0);
    copy->m_transparent = m_transparent;
    flush();
    copy->flush();
    // Both surfaces have the same size and format, so the same stride.
    std::memcpy(copy->mutableRowData(0), rowData(0), size_t(stride()) * size_t(m_height));
    copy->markDirty();
    return copy;
}

} // namespace platform
