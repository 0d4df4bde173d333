#include "platform/display/Bitmap.h"

#include <cmath>

namespace platform {

namespace {

// Where the picture is sampled for each device pixel: the inverse of toDevice
// with its scale and turn in steps of 2^-15 and its offset in steps of 2^-16;
// false when toDevice cannot be used.
//
// Cairo hands this mapping to pixman in 16.16 fixed point, rounding it and then
// adjusting the offset to agree with its own exact mapping at the middle of the
// area being drawn. The rounding error grows with the distance from there (a
// few thousandths of a picture pixel across a window), so the same device pixel
// was sampled at slightly different points depending on which area was drawn:
// a centre on the border between two picture pixels (every third row at scale
// 1.5) showed one or the other, and a smoothed picture's filter phase could
// flip, so a window redrawn in part differed from one drawn whole. In these
// steps every entry is exact in 16.16 and so is the mapped middle of any area
// (whose coordinates are halves), which leaves cairo nothing to adjust: every
// area samples the very same points. The picture moves by far less than a
// device pixel.
bool exactSampling(const cairo_matrix_t& toDevice, cairo_matrix_t& deviceToPicture) {
    constexpr double TURN_STEP = 1.0 / 32768;
    constexpr double OFFSET_STEP = 1.0 / 65536;
    deviceToPicture = toDevice;
    if (cairo_matrix_invert(&deviceToPicture) != CAIRO_STATUS_SUCCESS)
        return false;
    auto snap = [](double& v, double step) {
        if (!(std::abs(v) < 1e6))
            return false;
        v = std::round(v / step) * step;
        return true;
    };
    return snap(deviceToPicture.xx, TURN_STEP) && snap(deviceToPicture.yx, TURN_STEP) &&
           snap(deviceToPicture.xy, TURN_STEP) && snap(deviceToPicture.yy, TURN_STEP) &&
           snap(deviceToPicture.x0, OFFSET_STEP) && snap(deviceToPicture.y0, OFFSET_STEP) &&
           deviceToPicture.xx * deviceToPicture.yy - deviceToPicture.xy * deviceToPicture.yx != 0;
}

} // namespace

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
    bool snap = m_pixelSnapping == PixelSnapping::ALWAYS ||
                (m_pixelSnapping == PixelSnapping::AUTO && axisAligned && std::fabs(toDevice.xx - 1) < 1e-9 &&
                 std::fabs(toDevice.yy - 1) < 1e-9);
    if (snap) {
        // Put the top left corner on a whole device pixel so the bitmap stays sharp.
        toDevice.x0 = std::round(toDevice.x0);
        toDevice.y0 = std::round(toDevice.y0);
        cairo_set_matrix(cr, &toDevice);
    }
    cairo_set_source_surface(cr, m_bitmapData->surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), m_smoothing ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_matrix_t deviceToPicture;
    bool scaled = toDevice.xx != 1 || toDevice.yy != 1 || toDevice.xy != 0 || toDevice.yx != 0;
    if (scaled && exactSampling(toDevice, deviceToPicture)) {
        // The pattern maps user space to the picture: through device space.
        cairo_matrix_t toPicture;
        cairo_matrix_multiply(&toPicture, &toDevice, &deviceToPicture);
        cairo_pattern_set_matrix(cairo_get_source(cr), &toPicture);
    }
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
