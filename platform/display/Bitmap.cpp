#include "platform/display/Bitmap.h"

#include <cmath>

namespace platform {

namespace {

// Where the picture is sampled for each device pixel: the inverse of toDevice,
// made exact in 16.16 fixed point and moved a thousandth of a picture pixel
// off the borders between picture pixels; null when toDevice cannot be used.
//
// Cairo hands the mapping to pixman in 16.16, rounding its scale and adjusting
// its offset to agree around the middle of the area being drawn. The rounding
// error grows with the distance from there (a few thousandths of a picture
// pixel across a window), so a device pixel's centre on or next to a border
// (every third row at scale 1.5) would show one picture pixel or the other
// depending on which area is drawn, and a window redrawn in part would differ
// from one drawn whole. With every entry exact, any area samples the same
// points to the last bit of the offset, and the shift keeps them off the
// borders (ties go to the pixel before, as pixman's own rule has it).
bool exactSampling(const cairo_matrix_t& toDevice, cairo_matrix_t& deviceToPicture) {
    constexpr double STEP = 1.0 / 65536;
    constexpr double SHIFT = 1.0 / 1024;
    deviceToPicture = toDevice;
    if (cairo_matrix_invert(&deviceToPicture) != CAIRO_STATUS_SUCCESS)
        return false;
    double* entries[] = {&deviceToPicture.xx, &deviceToPicture.yx, &deviceToPicture.xy,
                         &deviceToPicture.yy, &deviceToPicture.x0, &deviceToPicture.y0};
    for (double* v : entries) {
        if (!(std::abs(*v) < 1e6))
            return false;
        *v = std::round(*v / STEP) * STEP;
    }
    deviceToPicture.x0 -= SHIFT;
    deviceToPicture.y0 -= SHIFT;
    return true;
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
