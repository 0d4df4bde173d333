/*
 * Rasterises polygons into an 8-bit alpha image with anti-aliasing. For each of SUB_ROWS sub-rows
 * per pixel row it keeps a sorted list of runs carrying winding counts at X_ONE fixed-point units
 * per pixel. fill scans the polygon's edges at each sub-row's sample y, adds the spans of nonzero
 * winding to those lists, then rewrites only the touched pixels of the touched rows from all their
 * sub-rows; overlapping fills therefore merge by winding instead of darkening twice. resize must
 * come first and discards everything, and m_inked records the area written since the last clear,
 * which is all clear wipes.
 */
#include "canvas/StrokeCoverage.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace canvas {

using platform::PixelRect;

namespace {

// Coordinates beyond this many pixels file nothing: their edge slopes could
// overflow, and no screen shows them.
constexpr double COORDINATE_LIMIT = 1e15;

// The first sub-row whose sample y = (s + 0.5) / 16 is at or below y, clamped
// to [0, limit].
int64_t firstSubRowFrom(double y, int64_t limit) {
    // With 16 sub-rows, y = 1.0 gives ceil(15.5) = 16, whose sample 16.5 / 16 is the first at or
    // below 1.0. A polygon thus covers the sub-rows whose samples lie in [top, bottom).
    const double s = std::ceil(y * StrokeCoverage::SUB_ROWS - 0.5);
    return static_cast<int64_t>(std::clamp(s, 0.0, double(limit)));
}

// Counts stop at plus or minus COUNT_CAP, so many overlapping fills cannot overflow them.
int32_t saturated(int32_t count) {
    return std::clamp(count, -StrokeCoverage::COUNT_CAP, StrokeCoverage::COUNT_CAP);
}

} // namespace

StrokeCoverage::~StrokeCoverage() {
    if (m_image)
        cairo_surface_destroy(m_image);
}

// Every old image and run is dropped whatever the outcome; a zero size leaves the coverage empty
// and still succeeds.
bool StrokeCoverage::resize(uint32_t width, uint32_t height) {
    if (m_image)
        cairo_surface_destroy(m_image);
    m_image = nullptr;
    m_width = 0;
    m_height = 0;
    m_subRows.clear();
    m_subRows.shrink_to_fit();
    m_runCount = 0;
    m_inked = {};
    if (width == 0 || height == 0)
        return true;
    // The limits keep a crossing's fixed-point x, up to a pixel past the right edge, and every
    // sub-row index within int32.
    if (width > INT32_MAX / X_ONE - 2 || height > INT32_MAX / SUB_ROWS)
        return false;
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_A8, int(width), int(height));
    if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(image);
        return false;
    }
    m_image = image;
    m_width = width;
    m_height = height;
    m_subRows.resize(size_t(height) * SUB_ROWS);
    return true;
}

void StrokeCoverage::clear() {
    // Without an image, or with nothing inked, only the record is reset.
    if (!m_image || m_inked.empty()) {
        m_inked = {};
        return;
    }
    const PixelRect area = m_inked.within(m_width, m_height);
    // Runs are only added in rows that fill writes and joins into m_inked, so clearing these
    // sub-rows empties every list and the run count can start again at zero.
    for (int64_t s = area.top * SUB_ROWS; s < area.bottom * SUB_ROWS; ++s)
        m_subRows[size_t(s)].clear();
    m_runCount = 0;
    // Cairo needs a flush before its pixels are written directly and a dirty mark after.
    cairo_surface_flush(m_image);
    unsigned char* data = cairo_image_surface_get_data(m_image);
    const int stride = cairo_image_surface_get_stride(m_image);
    for (int64_t row = area.top; row < area.bottom; ++row)
        std::memset(data + row * stride + area.left, 0, size_t(area.width()));
    cairo_surface_mark_dirty_rectangle(m_image, int(area.left), int(area.top), area.width(), area.height());
    m_inked = {};
}

PixelRect StrokeCoverage::fill(const double* xy, size_t count) {
    // Fewer than three points enclose nothing.
    if (!m_image || count < 3)
        return {};
    double top = INFINITY;
    double bottom = -INFINITY;
    // A single non-finite or over-large coordinate rejects the whole polygon; NaN fails the <=
    // test too.
    for (size_t i = 0; i < count * 2; ++i)
        if (!(std::abs(xy[i]) <= COORDINATE_LIMIT))
            return {};
    for (size_t i = 0; i < count; ++i) {
        top = std::min(top, xy[2 * i + 1]);
        bottom = std::max(bottom, xy[2 * i + 1]);
    }
    const int64_t limit = int64_t(m_height) * SUB_ROWS;
    const int64_t first = firstSubRowFrom(top, limit);
    const int64_t end = firstSubRowFrom(bottom, limit);
    // No sample row falls within the polygon's height, so nothing is covered.
    if (first >= end)
        return {};

    std::vector<Edge>& edges = m_edges;
    edges.clear();
    for (size_t i = 0; i < count; ++i) {
        const double* a = xy + 2 * i;
        // The last point joins back to the first to close the polygon.
        const double* b = xy + 2 * ((i + 1) % count);
        // A horizontal edge crosses no sample row.
        if (a[1] == b[1])
            continue;
        const bool down = a[1] < b[1];
        const double* upper = down ? a : b;
        const double* lower = down ? b : a;
        Edge edge;
        edge.x0 = upper[0];
        edge.y0 = upper[1];
        // The slope is dx per unit y from the upper end; the winding is +1 for an edge going down
        // and -1 for one going up.
        edge.slope = (lower[0] - upper[0]) / (lower[1] - upper[1]);
        edge.firstSubRow = firstSubRowFrom(upper[1], limit);
        edge.endSubRow = firstSubRowFrom(lower[1], limit);
        edge.winding = down ? 1 : -1;
        // Edges whose span holds no sample are dropped.
        if (edge.firstSubRow < edge.endSubRow)
            edges.push_back(edge);
    }

    const int32_t firstRow = int32_t(first / SUB_ROWS);
    // Rounds up to the row after the one holding the last sub-row.
    const int32_t endRow = int32_t((end - 1) / SUB_ROWS + 1);
    m_rowLeft.assign(size_t(endRow - firstRow), INT32_MAX);
    m_rowRight.assign(size_t(endRow - firstRow), INT32_MIN);
    const int32_t right = int32_t(m_width) * X_ONE;
    // Crossings are clamped one pixel beyond either side, so any x fits int32 and a span starting
    // left of the image is clipped to 0.
    const double lowest = -X_ONE;
    const double highest = double(right) + X_ONE;
    for (int64_t s = first; s < end; ++s) {
        const double y = (double(s) + 0.5) / SUB_ROWS;
        m_crossings.clear();
        for (const Edge& edge : edges) {
            if (s < edge.firstSubRow || s >= edge.endSubRow)
                continue;
            const double x = edge.x0 + (y - edge.y0) * edge.slope;
            const double fixed = std::clamp(x * X_ONE, lowest, highest);
            // Rounded to the nearest fixed-point unit.
            m_crossings.push_back({int32_t(std::floor(fixed + 0.5)), edge.winding});
        }
        std::sort(m_crossings.begin(), m_crossings.end());
        std::vector<Run>& runs = m_subRows[size_t(s)];
        const size_t row = size_t(s / SUB_ROWS - firstRow);
        int32_t winding = 0;
        // The running winding between consecutive crossings decides each gap; gaps of nonzero
        // winding are clipped to the image and added, widening the row's span.
        for (size_t i = 0; i + 1 < m_crossings.size(); ++i) {
            winding += m_crossings[i].winding;
            const int32_t x0 = std::max(m_crossings[i].x, 0);
            const int32_t x1 = std::min(m_crossings[i + 1].x, right);
            if (winding == 0 || x0 >= x1)
                continue;
            addSpan(runs, x0, x1, winding);
            m_rowLeft[row] = std::min(m_rowLeft[row], x0);
            m_rowRight[row] = std::max(m_rowRight[row], x1);
        }
    }

    PixelRect changed;
    for (int32_t row = firstRow; row < endRow; ++row) {
        const size_t i = size_t(row - firstRow);
        // A row no span reached is left untouched.
        if (m_rowLeft[i] >= m_rowRight[i])
            continue;
        const int32_t x0 = m_rowLeft[i] / X_ONE;
        // The span is rounded outward to whole pixels: fixed-point x from 2.5 to 4.25 pixels
        // rewrites pixels 2 through 4, x0 = 2 and x1 = 5.
        const int32_t x1 = (m_rowRight[i] + X_ONE - 1) / X_ONE;
        // One flush before the first direct write of this fill.
        if (changed.empty())
            cairo_surface_flush(m_image);
        writeRow(row, x0, x1);
        changed = changed.joined({x0, row, x1, row + 1});
    }
    if (!changed.empty()) {
        cairo_surface_mark_dirty_rectangle(m_image, int(changed.left), int(changed.top), changed.width(),
                                           changed.height());
        // The inked record grows to include every pixel written, for clear.
        m_inked = m_inked.joined(changed);
    }
    return changed;
}

// Adds winding to the counts over [x0, x1), keeping the list sorted and merged.
void StrokeCoverage::addSpan(std::vector<Run>& runs, int32_t x0, int32_t x1, int32_t winding) {
    const size_t before = runs.size();
    // Splits the run holding x at x, the new run carrying the count that was in force there (0
    // left of the first run); the index of the run starting at x is returned.
    auto boundary = [&runs](int32_t x) {
        auto at =
            std::lower_bound(runs.begin(), runs.end(), x, [](const Run& r, int32_t v) { return r.x < v; });
        if (at == runs.end() || at->x != x) {
            const int32_t count = at == runs.begin() ? 0 : std::prev(at)->count;
            at = runs.insert(at, Run{x, count});
        }
        return size_t(at - runs.begin());
    };
    const size_t first = boundary(x0);
    const size_t last = boundary(x1);
    for (size_t i = first; i < last; ++i)
        runs[i].count = saturated(runs[i].count + winding);
    // Only the runs from first to last (and the one at x1) can now repeat the
    // count before them.
    size_t write = first;
    int32_t previous = first == 0 ? 0 : runs[first - 1].count;
    // Runs repeating the previous count are squeezed out. From {0:1, 10:0}, adding +1 over [10,
    // 20) inserts 20:0, raises 10 to 1, then drops it, leaving {0:1, 20:0}.
    for (size_t read = first; read <= last; ++read) {
        if (runs[read].count == previous)
            continue;
        previous = runs[read].count;
        runs[write++] = runs[read];
    }
    runs.erase(runs.begin() + std::ptrdiff_t(write), runs.begin() + std::ptrdiff_t(last + 1));
    // The total follows by the change in this list's size; unsigned wrap-around gives the right
    // result when the list shrinks.
    m_runCount = m_runCount + runs.size() - before;
}

// Recomputes the coverage of pixels [x0, x1) of row from its sub-rows.
void StrokeCoverage::writeRow(int32_t row, int32_t x0, int32_t x1) {
    // Each pixel sums the fixed-point width covered with nonzero count, over all its sub-rows.
    m_sums.assign(size_t(x1 - x0), 0);
    const int32_t left = x0 * X_ONE;
    const int32_t right = x1 * X_ONE;
    for (int32_t k = 0; k < SUB_ROWS; ++k) {
        const std::vector<Run>& runs = m_subRows[size_t(row) * SUB_ROWS + size_t(k)];
        // Starts at the run in force at left, which can begin before it.
        auto run =
            std::upper_bound(runs.begin(), runs.end(), left, [](int32_t v, const Run& r) { return v < r.x; });
        if (run != runs.begin())
            --run;
        for (; run != runs.end() && run->x < right; ++run) {
            // The last run has no right end, so it covers nothing here.
            if (run->count == 0 || std::next(run) == runs.end())
                continue;
            const int32_t a = std::max(run->x, left);
            const int32_t b = std::min(std::next(run)->x, right);
            for (int32_t x = a; x < b;) {
                // A span is cut at pixel borders so each part is added to its own pixel.
                const int32_t pixelEnd = std::min((x / X_ONE + 1) * X_ONE, b);
                m_sums[size_t(x / X_ONE - x0)] += pixelEnd - x;
                x = pixelEnd;
            }
        }
    }
    unsigned char* data =
        cairo_image_surface_get_data(m_image) + size_t(row) * size_t(cairo_image_surface_get_stride(m_image));
    constexpr int32_t FULL = SUB_ROWS * X_ONE;
    for (int32_t x = x0; x < x1; ++x)
        data[x] = static_cast<unsigned char>((m_sums[size_t(x - x0)] * 255 + FULL / 2) / FULL);
}

} // namespace canvas
