#pragma once

#include "canvas/StrokeCoverage.h"
#include "platform/display/Sprite.h"
#include "platform/geom/Rectangle.h"

#include <cairo.h>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace canvas {

// The canvas's stroke layer: a Sprite whose drawing is the path of the stroke in
// progress. A brush redraws that whole path at every move, so drawing it from
// the Graphics costs more with every move. When the brush announces that the
// drawing is its path of polygons in one opaque fill, the layer files each new
// polygon into a coverage of its own (StrokeCoverage) over a raster grid, and
// draws the colour through that coverage as a mask: a move then costs the rows
// of its own polygon, and the picture is the coverage's by definition, the
// same in the window at any scale and wherever the layer is drawn.
// Anything it cannot vouch for (an unannounced change to the drawing, a line,
// a translucent colour, a path it cannot read) is drawn from the Graphics, as
// a Sprite draws. Drawn through its coverage, the layer shows nothing outside
// the raster grid.
class StrokeLayer : public platform::Sprite {
  public:
    // A key for everything that styles the whole path at once.
    struct Style {
        bool line = false;
        double thickness = 0;
        uint32_t color = 0;
        double alpha = 1;
        bool operator==(const Style&) const = default;
    };

    static std::shared_ptr<StrokeLayer> create() { return std::make_shared<StrokeLayer>(); }

    // Which path a redraw drew, and how long it was (in values of data) before
    // and after the append: the redraw only added to the last one when the
    // serials and buffers match and it starts where the last one ended.
    // commands and data are the path itself (polygons in the drawPath coding: a
    // move to, then lines to), shared with the brush.
    struct PathExtent {
        uint64_t serial = 0;
        size_t lengthBefore = 0;
        size_t lengthAfter = 0;
        std::shared_ptr<const std::vector<int32_t>> commands;
        std::shared_ptr<const std::vector<double>> data;
    };

    // Called right after a redraw that left the drawing as style's fill (or
    // line) of the path's first lengthAfter values, and appended shapes inside
    // area (local pixels, line widths included) to a drawing whose version was
    // versionBefore.
    void noteAppended(uint64_t versionBefore, const PathExtent& path, const platform::Rectangle& area,
                      const Style& style);

    // The raster covers [0, width) x [0, height) of the layer's own pixels at
    // density raster pixels per layer pixel: ceil(width * density) x
    // ceil(height * density) raster pixels (a product within 1e-9 above a whole
    // number rounds down to it, as the canvas sizes its bitmap). The coverage is
    // shown smoothed at densities other than 1, as the canvas shows its bitmap. Width or height 0, or a
    // density that is not positive and finite, removes the grid (the layer then draws as a Sprite). The
    // stroke so far is filed again on the new grid.
    void setRasterGrid(uint32_t width, uint32_t height, double density);
    // The raster pixels that side layer pixels take at density (at least 1), the
    // rule the canvas sizes its bitmap by too.
    static double rasterSide(uint32_t side, double density);

    void drawContent(cairo_t* cr) const override;
    // Across appends announced one after the other since version: the area of
    // the shapes appended.
    std::optional<platform::Rectangle> contentChangedSince(uint64_t version) const override;

    // The coverage the layer draws through, for tests and measurements.
    const StrokeCoverage& coverage() const { return m_coverage; }

  private:
    // Files the polygons of the path's values [from, to); false when they are
    // not whole polygons.
    bool filePolygons(size_t from, size_t to);
    void refile();
    // Whether the path noted last can be kept as coverage: polygons in an opaque
    // fill, and a grid to keep them on.
    bool canFile() const;

    // The last appends announced one after the other: the content version before
    // and after each, and the area it appended.
    struct Append {
        uint64_t before = 0;
        uint64_t after = 0;
        platform::Rectangle area;
    };
    static constexpr size_t KEPT_APPENDS = 64;
    std::deque<Append> m_appends;

    // The drawing as last announced.
    uint64_t m_notedVersion = 0;
    bool m_styleKnown = false;
    Style m_style;
    uint64_t m_pathSerial = 0;
    size_t m_pathLength = 0;
    std::shared_ptr<const std::vector<int32_t>> m_commands;
    std::shared_ptr<const std::vector<double>> m_data;

    // The raster grid, and whether the coverage holds the announced path's
    // polygons filed in order on it.
    uint32_t m_gridWidth = 0;
    uint32_t m_gridHeight = 0;
    double m_density = 1;
    StrokeCoverage m_coverage;
    bool m_coverageValid = false;
    std::vector<double> m_points;
};

} // namespace canvas
