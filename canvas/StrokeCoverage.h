#pragma once

#include "platform/geom/PixelRect.h"

#include <cairo.h>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace canvas {

// The coverage of a brush stroke's polygons over a grid of width x height
// raster pixels, filled under the non-zero winding rule, kept as an 8-bit
// alpha image. Filing a polygon costs the raster rows it reaches, whatever the
// length of the stroke so far or how far outside the grid the polygon lies.
//
// Fixed-point rules:
// - Each pixel row is sampled on 16 sub-rows, at y = row + (k + 0.5) / 16 for
//   k = 0..15. An edge crosses a sub-row when the sample lies in [top, bottom)
//   of the edge (half-open, so a vertex shared by two edges counts once and a
//   horizontal edge never counts). An edge going down winds +1, going up -1.
// - Where an edge crosses a sub-row, its x is rounded to the nearest 1/256 of
//   a pixel (halves upwards), after clamping to one pixel beyond the grid's
//   sides, so any finite coordinate is safe.
// - On each sub-row the kept state is a sorted list of runs: from a run's x
//   (1/256 px) to the next run's x, one winding count, 0 beyond the last run.
//   Adjacent runs of equal count merge, so a run list is as long as the
//   distinct counts along the sub-row.
// - A point is inked where its count is not 0. A pixel's coverage is the sum
//   over its 16 sub-rows of the inked length inside the pixel (0..256 each),
//   0..4096, scaled to 0..255 with rounding: (sum * 255 + 2048) / 4096.
//
// Where this departs from an unbounded count: counts saturate at +-COUNT_CAP.
// Once a point's count has reached the cap, contributions of the other sign
// are counted from the cap, not from the true sum, so a point wound more than
// COUNT_CAP times one way and then back again can read inked where the true
// count is 0, or blank where it is not. A stroke whose polygons all wind one
// way is exact at any depth (its counts never come back towards 0), and so is
// any stroke where no point is covered more than COUNT_CAP times. The cap is
// small because it bounds the run lists: a count only changes between 0 and
// the cap, so where a stroke has covered a point COUNT_CAP times the runs there
// merge, and a long stroke or a scribble over one spot keeps few runs (with a
// cap of 127, a 20,000-move stroke at 4 raster pixels per canvas pixel kept
// some 200 MB of runs). On the brush's strokes (long scribbles of every
// convex tip, slow and fast) even a cap of 1 gives the pixels of an unbounded
// count; 3 leaves room.
//
// Filing the same polygons in the same order always gives the same bytes, so
// filing a path in several calls equals filing it in one.
class StrokeCoverage {
  public:
    static constexpr int32_t SUB_ROWS = 16;
    static constexpr int32_t X_ONE = 256;
    static constexpr int32_t COUNT_CAP = 3;

    StrokeCoverage() = default;
    ~StrokeCoverage();
    StrokeCoverage(const StrokeCoverage&) = delete;
    StrokeCoverage& operator=(const StrokeCoverage&) = delete;

    // Starts a blank grid of width x height pixels; either 0 gives an empty
    // grid on which filing does nothing. False when no image of that size can
    // be made (the grid is empty then).
    bool resize(uint32_t width, uint32_t height);
    // Forgets every polygon, costing only the area they had inked.
    void clear();

    // Files one closed polygon given as count points (x, y pairs in raster
    // pixels; the last point joins the first). A polygon with a coordinate that
    // is not finite or lies beyond 1e15 pixels, or with fewer than three points,
    // files nothing. Returns the
    // pixels whose coverage it may have changed, within the grid.
    platform::PixelRect fill(const double* xy, size_t count);

    // The coverage as an A8 image of the grid's size, flushed and marked
    // dirty where it changed; null when the grid is empty. Owned by this.
    cairo_surface_t* image() const { return m_image; }
    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }
    // The pixels any polygon since the last clear may have inked (empty when
    // none): beyond them the coverage is 0.
    const platform::PixelRect& inkedArea() const { return m_inked; }
    // The runs kept over all sub-rows, for bounds on the state.
    size_t runCount() const { return m_runCount; }

  private:
    struct Run {
        int32_t x = 0;
        int32_t count = 0;
    };
    struct Edge {
        double x0 = 0;
        double y0 = 0;
        double slope = 0;
        int64_t firstSubRow = 0;
        int64_t endSubRow = 0;
        int32_t winding = 0;
    };
    struct Crossing {
        int32_t x = 0;
        int32_t winding = 0;
        bool operator<(const Crossing& o) const { return x < o.x; }
    };

    void addSpan(std::vector<Run>& runs, int32_t x0, int32_t x1, int32_t winding);
    void writeRow(int32_t row, int32_t x0, int32_t x1);

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    cairo_surface_t* m_image = nullptr;
    std::vector<std::vector<Run>> m_subRows;
    size_t m_runCount = 0;
    // What all polygons since the last clear may have inked.
    platform::PixelRect m_inked;
    // Scratch kept between calls so filing allocates nothing once warm.
    std::vector<Edge> m_edges;
    std::vector<Crossing> m_crossings;
    std::vector<int32_t> m_rowLeft;
    std::vector<int32_t> m_rowRight;
    std::vector<int32_t> m_sums;
};

} // namespace canvas
