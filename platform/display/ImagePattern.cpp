#include "platform/display/ImagePattern.h"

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

// True when toDevice maps the picture's pixels 1:1 to device pixels up to a
// translation; products of a scale and its inverse may miss 1 by a rounding.
bool oneToOne(const cairo_matrix_t& toDevice) {
    constexpr double CLOSE = 1e-9;
    return std::abs(toDevice.xx - 1) < CLOSE && std::abs(toDevice.yy - 1) < CLOSE &&
           std::abs(toDevice.xy) < CLOSE && std::abs(toDevice.yx) < CLOSE && std::abs(toDevice.x0) < 1e9 &&
           std::abs(toDevice.y0) < 1e9;
}

} // namespace

cairo_pattern_t* createImagePattern(cairo_t* cr, cairo_surface_t* image, double pixelsPerUnit,
                                    bool smoothing) {
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image);
    cairo_pattern_set_filter(pattern, smoothing ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
    cairo_matrix_t userToPicture;
    cairo_matrix_init_scale(&userToPicture, pixelsPerUnit, pixelsPerUnit);
    cairo_matrix_t userToDevice;
    cairo_get_matrix(cr, &userToDevice);
    cairo_matrix_t pictureToUser;
    cairo_matrix_init_scale(&pictureToUser, 1 / pixelsPerUnit, 1 / pixelsPerUnit);
    cairo_matrix_t toDevice;
    cairo_matrix_multiply(&toDevice, &pictureToUser, &userToDevice);
    cairo_matrix_t deviceToPicture;
    if (oneToOne(toDevice)) {
        // Each picture pixel lands on one device pixel: on whole device pixels,
        // so that nothing is resampled and every picture drawn so (the committed
        // bitmap, the stroke's coverage over it) lands on the same pixels, even
        // where the window's scale puts the origin between two.
        cairo_matrix_init_translate(&deviceToPicture, -std::round(toDevice.x0), -std::round(toDevice.y0));
        cairo_matrix_multiply(&userToPicture, &userToDevice, &deviceToPicture);
        // A copy needs no filter: say so, rather than count on cairo to see
        // that a smooth one has nothing to do here.
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    } else if (exactSampling(toDevice, deviceToPicture)) {
        cairo_matrix_multiply(&userToPicture, &userToDevice, &deviceToPicture);
    }
    cairo_pattern_set_matrix(pattern, &userToPicture);
    return pattern;
}

} // namespace platform
