#include "platform/display/RowSampling.h"

namespace platform {

void addRowSamplingMarks(cairo_t* cr, double x, double top, int64_t rows) {
    for (int64_t row = 0; row < rows; ++row) {
        // Down and back up one short slanted line well inside the row: the two
        // edges cancel wherever they fall.
        const double y = top + double(row);
        cairo_move_to(cr, x, y + 0.3);
        cairo_line_to(cr, x + 0.25, y + 0.6);
        cairo_line_to(cr, x, y + 0.3);
    }
}

} // namespace platform
