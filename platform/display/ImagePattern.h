#pragma once

#include <cairo.h>

namespace platform {

// A source pattern showing image, pixelsPerUnit of its pixels to each user unit
// of cr (under cr's current matrix), its top left corner at the user origin,
// sampled as every image drawn on screen is: smoothing picks a smooth filter,
// otherwise the nearest pixel. Where the picture's pixels map 1:1 to device
// pixels up to a translation, the translation is rounded to whole device
// pixels, so the picture is copied, not resampled. Under a scale or turn the
// sampling points are snapped to steps cairo carries exactly, so an area of a
// target drawn alone samples the very points a draw of the whole target does.
// Bitmaps and the stroke layer's coverage go through this one function, so a
// stroke being drawn and the committed picture are resampled alike.
// pixelsPerUnit must be positive and finite. The caller destroys the pattern.
cairo_pattern_t* createImagePattern(cairo_t* cr, cairo_surface_t* image, double pixelsPerUnit,
                                    bool smoothing);

} // namespace platform
