/*
 * Draws a BitmapData through cairo as a rectangle filled with an image pattern, optionally moving
 * its origin onto whole device pixels, and reports the bitmap's rectangle as both bounds and hit
 * area. Each setter calls invalidateContent, so the renderer redraws after a change of data,
 * snapping or smoothing.
 */
#include "platform/display/Bitmap.h"

#include "platform/display/ImagePattern.h"

#include <cmath>

namespace platform {

Bitmap::Bitmap(std::shared_ptr<BitmapData> bitmapData, const std::string& pixelSnapping, bool smoothing)
    : m_bitmapData(std::move(bitmapData)), m_pixelSnapping(pixelSnapping), m_smoothing(smoothing) {}

void Bitmap::setBitmapData(std::shared_ptr<BitmapData> value) {
    m_bitmapData = std::move(value);
    invalidateContent();
}

void Bitmap::setPixelSnapping(const std::string& value) {
    m_pixelSnapping = value;
    invalidateContent();
}

void Bitmap::setSmoothing(bool value) {
    m_smoothing = value;
    invalidateContent();
}

void Bitmap::drawContent(cairo_t* cr) const {
    if (!m_bitmapData || m_bitmapData->isDisposed())
        return;
    m_bitmapData->flush();
    cairo_save(cr);
    cairo_matrix_t toDevice;
    cairo_get_matrix(cr, &toDevice);
    bool axisAligned = toDevice.xy == 0 && toDevice.yx == 0;
    // Auto snaps only when the current matrix is a pure translation: no rotation or skew, and both
    // scales within 1e-9 of 1. For example, xx=1, yy=1, x0=10.4 becomes x0=10.
    bool snap = m_pixelSnapping == PixelSnapping::ALWAYS ||
                (m_pixelSnapping == PixelSnapping::AUTO && axisAligned && std::fabs(toDevice.xx - 1) < 1e-9 &&
                 std::fabs(toDevice.yy - 1) < 1e-9);
    if (snap) {
        // Put the top left corner on a whole device pixel so the bitmap stays sharp.
        toDevice.x0 = std::round(toDevice.x0);
        toDevice.y0 = std::round(toDevice.y0);
        cairo_set_matrix(cr, &toDevice);
    }
    cairo_pattern_t* pattern = createImagePattern(cr, m_bitmapData->surface(), 1, m_smoothing);
    cairo_set_source(cr, pattern);
    // cairo_set_source takes its own reference, so dropping ours here leaves the pattern alive
    // until cairo_restore puts back the earlier source.
    cairo_pattern_destroy(pattern);
    cairo_rectangle(cr, 0, 0, m_bitmapData->width(), m_bitmapData->height());
    cairo_fill(cr);
    cairo_restore(cr);
}

Rectangle Bitmap::contentBounds() const {
    if (!m_bitmapData)
        return {};
    return m_bitmapData->rect();
}

bool Bitmap::hitTestContent(double localX, double localY, bool) const {
    return contentBounds().contains(localX, localY);
}

} // namespace platform
