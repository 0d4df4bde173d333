#pragma once

#include <cairo.h>
#include <cstdint>

namespace platform {

// cairo fills a pixel row in which no edge starts, ends or crosses by its exact
// area, and samples the others at fifteen sub-rows; which of the two a row gets
// depends on every edge in it and, where edges share a position, on the rows
// drawn above it. A mark of no area whose edges start inside a row makes cairo
// sample that row whatever else is drawn there, and changes no pixel.
//
// Adds such a mark to cr's path in each of the rows pixel rows starting at
// device y top (then top + 1, ...), at device x. The caller has set cr's matrix
// to the identity. Being slanted, the marks also keep cairo from filling a path
// of only upright rectangles as boxes.
void addRowSamplingMarks(cairo_t* cr, double x, double top, int64_t rows);

} // namespace platform
