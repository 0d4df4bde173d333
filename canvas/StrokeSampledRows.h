#pragma once

#include <cairo.h>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace canvas {

// The coverage of sampled pixel rows kept as what the rasteriser itself computes
// there: on each of a row's fifteen sub-rows, the spans where the winding of the
// polygons drawn is not zero, to the 1/256 of a pixel. Where every polygon winds
// the same way those spans are the union of each polygon's own, so a polygon is
// added to a row by merging its spans, and the row's pixels follow from the spans
// exactly as the rasteriser derives them: adding a shape costs what the shape
// covers, however many came before.
class StrokeSampledRows {
  public:
    // A polygon's vertices in the rasteriser's fixed point (1/256 pixel), after
    // the transform to the raster's pixels.
    using FixedPolygon = std::vector<std::pair<int32_t, int32_t>>;

    // The polygon that points (local pixels, two values a point) become through
    // matrix, as the rasteriser receives it.
    static FixedPolygon toFixed(const cairo_matrix_t& matrix, const double* points, size_t valueCount);
    // The left and right sides of a clip (fixed point, same pixels as the
    // polygons) at which the rasteriser cuts every polygon drawn: an edge beyond
    // a side becomes a piece of the side, one crossing it is split where it
    // crosses. By default none.
    struct Sides {
        int32_t left = INT32_MIN;
        int32_t right = INT32_MAX;
    };

    void clear() { m_rows.clear(); }
    bool holds(int32_t row) const { return m_rows.count(row) != 0; }
    // Starts keeping row, with no coverage yet.
    void keep(int32_t row) { m_rows[row]; }
    void drop(int32_t row) { m_rows.erase(row); }
    std::vector<int32_t> keptRows() const {
        std::vector<int32_t> rows;
        for (const auto& entry : m_rows)
            rows.push_back(entry.first);
        return rows;
    }
    // Adds polygon's spans to every kept row it reaches, between fromRow and
    // toRow (exclusive), and widens changed (per row, in pixels) to what they
    // touch. Adds nothing and returns false when on some sub-row the polygon
    // winds otherwise than way (+1 or -1; 0 takes the polygon's own way), or
    // more than once: its spans would not simply join the others'.
    bool add(const FixedPolygon& polygon, const Sides& sides, int32_t fromRow, int32_t toRow, int& way,
             std::unordered_map<int32_t, std::pair<int32_t, int32_t>>& changed);
    // Whether add would take polygon into rows [fromRow, toRow) were they all
    // kept, with way as add takes it.
    static bool windsOneWay(const FixedPolygon& polygon, const Sides& sides, int32_t fromRow, int32_t toRow,
                            int& way) {
        return spansOf(polygon, sides, fromRow, toRow, nullptr, way, nullptr);
    }
    // The alpha of pixels [x0, x1) of a kept row, as the rasteriser writes them.
    void alphas(int32_t row, int32_t x0, int32_t x1, unsigned char* out) const;

  private:
    static constexpr int SUB_ROWS = 15;
    using Spans = std::vector<std::pair<int32_t, int32_t>>;
    struct Row {
        Spans lines[SUB_ROWS];
    };
    struct SubSpan {
        int64_t subRow;
        int64_t from;
        int64_t to;
    };
    static void merge(Spans& spans, int32_t from, int32_t to);
    // The spans polygon fills on the sub-rows of rows [fromRow, toRow) that rows
    // keeps (all when null), appended to spans when given; false when it winds
    // otherwise than way there (see add).
    static bool spansOf(const FixedPolygon& polygon, const Sides& sides, int32_t fromRow, int32_t toRow,
                        const std::unordered_map<int32_t, Row>* rows, int& way, std::vector<SubSpan>* spans);

    std::unordered_map<int32_t, Row> m_rows;
};

} // namespace canvas
