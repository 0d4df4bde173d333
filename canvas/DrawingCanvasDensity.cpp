// The bitmap's density of DrawingCanvas: the committed picture kept at the
// screen's device pixels while every coordinate stays in canvas pixels.
#include "canvas/DrawingCanvas.h"
#include "canvas/StrokeLayer.h"
#include "platform/bitmap/BitmapData.h"
#include "platform/display/Bitmap.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

namespace canvas {

namespace {

constexpr uint32_t TRANSPARENT_WHITE = 0x00FFFFFF;

} // namespace

// The stroke in progress is rasterised on the bitmap's grid: one rule sizes both.
int32_t DrawingCanvas::rasterSide(uint32_t side, double density) {
    return int32_t(StrokeLayer::rasterSide(side, density));
}

// A fresh bitmap's memory comes from the system untouched, and each page of it
// costs a fault and a zeroing where it is first written. Left so, the release
// of the first stroke over a large canvas paid for megabytes of them, more than
// for compositing the stroke; written here, that cost goes to the making of the
// canvas, which nobody waits on mid-stroke.
std::shared_ptr<platform::BitmapData> DrawingCanvas::blankBitmap(int32_t width, int32_t height) {
    auto bitmap = platform::BitmapData::create(width, height, true, TRANSPARENT_WHITE);
    bitmap->fillRect(bitmap->rect(), TRANSPARENT_WHITE);
    return bitmap;
}

// The edge pixels are repeated outward, so that the border does not fade into
// the transparent outside: neither where the filter reaches past the old
// picture nor in a last column or row that the old picture covers only in part
// (a side of 310 is 697.5 raster pixels at 2.25, kept in 698). Left
// transparent there, that part faded the canvas's last pixels a little more at
// every change back and forth.
std::shared_ptr<platform::BitmapData> DrawingCanvas::resampled(const platform::BitmapData& from,
                                                               int32_t width, int32_t height, double factor) {
    auto to = blankBitmap(width, height);
    from.flush();
    to->flush();
    cairo_t* cr = cairo_create(to->surface());
    cairo_scale(cr, factor, factor);
    cairo_set_source_surface(cr, from.surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    to->markDirty();
    return to;
}

platform::Matrix DrawingCanvas::toRaster() const {
    return platform::Matrix(_density, 0, 0, _density, 0, 0);
}

double DrawingCanvas::maxDensity() const {
    using platform::BitmapData;
    const double w = _canvasWidth;
    const double h = _canvasHeight;
    // Each side may round up by one pixel: (w d + 1)(h d + 1) <= MAX_PIXELS.
    const double b = w + h;
    const double c = 1 - double(BitmapData::MAX_PIXELS);
    const double byArea = (-b + std::sqrt(b * b - 4 * w * h * c)) / (2 * w * h);
    const double bySide = double(BitmapData::MAX_SIDE) / std::max(w, h);
    return std::max(1.0, std::floor(std::min(byArea, bySide) * 1024) / 1024);
}

void DrawingCanvas::setDensity(double value) {
    const double density = std::isfinite(value) && value > 1 ? std::min(value, maxDensity()) : 1.0;
    if (density == _density)
        return;
    auto fresh = resampled(*_bmp, rasterWidth(density), rasterHeight(density), density / _density);
    _bmp->dispose();
    _bmp = fresh;
    resampleHistory(_density, density);
    _density = density;
    showBitmap();
}

void DrawingCanvas::showBitmap() {
    canvas->setBitmapData(_bmp);
    canvas->setScaleX(1 / _density);
    canvas->setScaleY(1 / _density);
    // At 1:1 on the screen a smoothed picture shows its very pixels; drawn at
    // canvas size (a snapshot) it is averaged down instead of picked pixel by pixel.
    canvas->setSmoothing(_density != 1);
    // The stroke in progress is rasterised on the bitmap's own grid, so the
    // commit keeps its pixels.
    if (auto strokeLayer = std::dynamic_pointer_cast<StrokeLayer>(drawing_layer))
        strokeLayer->setRasterGrid(_canvasWidth, _canvasHeight, _density);
}

std::shared_ptr<platform::BitmapData> DrawingCanvas::composed(bool transparent, double scale) {
    auto result =
        platform::BitmapData::create(rasterSide(_canvasWidth, scale), rasterSide(_canvasHeight, scale),
                                     transparent, transparent ? TRANSPARENT_WHITE : 0xFFFFFFFF);
    // The container's own zoom and position do not apply to a draw of it, so this
    // is in canvas pixels whatever the view.
    if (scale == 1)
        result->draw(*container);
    else
        result->draw(*container, platform::Matrix(scale, 0, 0, scale, 0, 0));
    return result;
}

} // namespace canvas
