// Flood fill and colour sampling of DrawingCanvas.
//
// The fill paints what the runtime's steps would: the area found by a flood fill
// (on a copy of the bitmap, or of the composed canvas), the difference that fill
// makes, recoloured plainly or softened by two gradient glows, copied into the
// bitmap through itself as a mask. Made of those steps it took four canvas-sized
// copies and seconds on a large canvas; here the area is found one run at a time
// straight on the picture, and only its rows (plain) or its bounding box grown by
// the glow's reach (soft) are painted. Two mends on the way: the soft edge's mask
// is the glow at full alpha, so the colour's alpha is applied once instead of
// squared, and the mask keeps the shape of the area whatever the alpha difference
// of the pixels it replaces.
#include "canvas/CanvasObjectManager.h"
#include "canvas/DrawingCanvas.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/bitmap/BoxBlur.h"
#include "platform/bitmap/FilterKernels.h"
#include "platform/bitmap/PixelMath.h"
#include "platform/bitmap/SpanFill.h"
#include "platform/core/NumberConversions.h"
#include "platform/geom/Rectangle.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace canvas {

namespace {

// The pixel rows of a bitmap, found once: the fills read them pixel by pixel.
struct Rows {
    uint8_t* data;
    size_t stride;

    explicit Rows(platform::BitmapData& bitmap)
        : data(bitmap.mutableRowData(0)), stride(size_t(bitmap.stride())) {}
    uint32_t* operator()(int32_t y) const { return reinterpret_cast<uint32_t*>(data + size_t(y) * stride); }
};

// One fill: the bitmap painted, the composed picture searched when there is one,
// the start pixel and its value where the area is searched, and the paint.
struct FillJob {
    Rows bitmap;
    std::optional<Rows> picture;
    int32_t width, height, x, y;
    uint32_t target;
    uint32_t paint;
};

// Lays paint over the pixels of a run; runs meet the same paint over the same
// pixel again and again.
struct OverRun {
    uint32_t lastPaint = 0;
    uint32_t lastBelow = 0;
    uint32_t lastResult = 0;
    bool remembered = false;

    void operator()(uint32_t paint, uint32_t* row, int32_t left, int32_t right) {
        for (int32_t x = left; x < right; ++x) {
            if (!remembered || row[x] != lastBelow || paint != lastPaint) {
                lastPaint = paint;
                lastBelow = row[x];
                lastResult = platform::pixels::over(paint, row[x]);
                remembered = true;
            }
            row[x] = lastResult;
        }
    }
};

// Finds the area around (x, y) of pixels equal to target on a scratch picture of
// the composed canvas, marking each run there with another value, and hands the
// runs on.
template <class OnRun> void findOnPicture(const FillJob& job, OnRun onRun) {
    const Rows& picture = *job.picture;
    platform::spanFill::fillArea(
        job.x, job.y, job.width, job.height,
        [&](int32_t px, int32_t py) { return picture(py)[px] == job.target; },
        [&](int32_t py, int32_t left, int32_t right) {
            std::fill(picture(py) + left, picture(py) + right, ~job.target);
            onRun(py, left, right);
        });
}

// The plain fill: paint laid over the area. On the bitmap itself every pixel of
// the area is the start pixel, so the area is simply filled with the result.
void fillPlainly(const FillJob& job) {
    const Rows& bitmap = job.bitmap;
    if (!job.picture) {
        const uint32_t painted = platform::pixels::over(job.paint, job.target);
        if (painted == job.target)
            return;
        platform::spanFill::fillArea(
            job.x, job.y, job.width, job.height,
            [&](int32_t px, int32_t py) { return bitmap(py)[px] == job.target; },
            [&](int32_t py, int32_t left, int32_t right) {
                std::fill(bitmap(py) + left, bitmap(py) + right, painted);
            });
        return;
    }
    OverRun over;
    findOnPicture(job,
                  [&](int32_t py, int32_t left, int32_t right) { over(job.paint, bitmap(py), left, right); });
}

// The area of a fill as one byte per canvas pixel (255 inside) and its bounds.
struct AreaMask {
    int32_t width = 0;
    std::vector<uint8_t> inside;
    int32_t left = 0, top = 0, right = 0, bottom = 0;

    AreaMask(int32_t w, int32_t h) : width(w), inside(size_t(w) * size_t(h), 0), left(w), top(h) {}
    uint8_t* row(int32_t y) { return inside.data() + size_t(y) * size_t(width); }
    void add(int32_t y, int32_t l, int32_t r) {
        std::fill(row(y) + l, row(y) + r, uint8_t(255));
        left = std::min(left, l);
        right = std::max(right, r);
        top = std::min(top, y);
        bottom = std::max(bottom, y + 1);
    }
};

// The soft-edged fill: the area's shape blurred and strengthened as the gradient
// glow of the runtime's fill does it, looked up in the glow's palette, laid over
// the bitmap through the glow at full alpha.
void fillSoftly(const FillJob& job, uint32_t color, int32_t strength, double density) {
    const int32_t w = job.width, h = job.height;
    AreaMask area(w, h);
    if (job.picture) {
        findOnPicture(job, [&](int32_t py, int32_t left, int32_t right) { area.add(py, left, right); });
    } else {
        platform::spanFill::fillArea(
            job.x, job.y, w, h,
            [&](int32_t px, int32_t py) { return area.row(py)[px] == 0 && job.bitmap(py)[px] == job.target; },
            [&](int32_t py, int32_t left, int32_t right) { area.add(py, left, right); });
    }

    namespace kernels = platform::filterKernels;
    const kernels::GlowSpec glow = kernels::glowSpec(
        2.0 * density, 2.0 * density, platform::BitmapFilterQuality::HIGH, double(strength), 1.0);
    const int32_t reachX = kernels::blurReach(glow.boxX, glow.passes);
    const int32_t reachY = kernels::blurReach(glow.boxY, glow.passes);
    const int32_t left = std::max(0, area.left - reachX), right = std::min(w, area.right + reachX);
    const int32_t top = std::max(0, area.top - reachY), bottom = std::min(h, area.bottom + reachY);
    platform::boxBlur::blurPlane({area.row(top) + left, right - left, bottom - top, w}, glow.boxX, glow.boxY,
                                 glow.passes);

    // What each blurred alpha paints: the colour at the glow's level with the
    // colour's alpha, through the glow at full alpha.
    const std::vector<uint32_t> colours{color, color};
    const std::vector<double> ratios{0, 255};
    const auto coloured = kernels::gradientPalette(colours, {0, (color >> 24) / 255.0}, ratios);
    const auto mask = kernels::gradientPalette(colours, {0, 1}, ratios);
    std::array<uint32_t, 256> paintFor{};
    for (uint32_t a = 0; a < 256; ++a) {
        const uint32_t level = kernels::glowLevel(a, glow.strength);
        paintFor[a] = platform::pixels::scale(coloured[level], platform::pixels::alphaOf(mask[level]));
    }
    OverRun over;
    for (int32_t py = top; py < bottom; ++py) {
        const uint8_t* blurred = area.row(py);
        uint32_t* row = job.bitmap(py);
        for (int32_t px = left; px < right; ++px)
            if (const uint32_t p = paintFor[blurred[px]])
                over(p, row, px, px + 1);
    }
}

} // namespace

void DrawingCanvas::fill(const platform::Point& point, uint32_t color, bool useEntireCanvas,
                         bool useAdvancedFill, int32_t smoothStrength) {
    if (!platform::Rectangle(0, 0, _canvasWidth, _canvasHeight).containsPoint(point))
        return;
    // A glow of no strength paints nothing, so there is nothing to record either.
    if (useAdvancedFill && smoothStrength <= 0)
        return;
    if (color < 0x1000000)
        color |= 0xFF000000;

    std::shared_ptr<platform::BitmapData> picture;
    if (useEntireCanvas) {
        object_layer->setVisible(false);
        _objectManager->deselectAll();
        picture = composed(true, _density);
        object_layer->setVisible(true);
        picture->flush();
    }
    _bmp->flush();
    FillJob job{Rows(*_bmp),
                picture ? std::optional<Rows>(Rows(*picture)) : std::nullopt,
                _bmp->width(),
                _bmp->height(),
                std::min(platform::toInt32(point.x * _density), _bmp->width() - 1),
                std::min(platform::toInt32(point.y * _density), _bmp->height() - 1),
                0,
                platform::BitmapData::premultiply(color)};
    job.target = (job.picture ? *job.picture : job.bitmap)(job.y)[job.x];
    // A start pixel that already has the colour is left alone, as a flood fill leaves it.
    if (job.paint != job.target) {
        if (useAdvancedFill)
            fillSoftly(job, color, smoothStrength, _density);
        else
            fillPlainly(job);
    }
    _bmp->markDirty();
    if (picture)
        picture->dispose();
    if (_maxHistoryLength != 0)
        writeToHistory();
}

uint32_t DrawingCanvas::getColorAtPoint(const platform::Point& point, bool useEntireCanvas) {
    if (!platform::Rectangle(0, 0, _canvasWidth, _canvasHeight).containsPoint(point))
        return 0;
    // The raster pixel under the point, which the bitmap's last column or row
    // holds even where it reaches past the canvas.
    const int32_t x = std::min(platform::toInt32(point.x * _density), _bmp->width() - 1);
    const int32_t y = std::min(platform::toInt32(point.y * _density), _bmp->height() - 1);
    if (useEntireCanvas) {
        _objectManager->deselectAll();
        auto picture = composed(false, _density);
        const uint32_t result = picture->getPixel32(x, y);
        picture->dispose();
        return result;
    }
    return _bmp->getPixel32(x, y);
}

} // namespace canvas
