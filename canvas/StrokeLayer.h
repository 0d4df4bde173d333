#pragma once

#include "canvas/StrokeSampledRows.h"
#include "canvas/StrokeShapes.h"
#include "platform/display/Sprite.h"
#include "platform/geom/Rectangle.h"

#include <cairo.h>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace canvas {

// The canvas's stroke layer: a Sprite whose drawing is the path of the stroke in
// progress. A brush redraws that whole path at every move (clear, style, drawPath
// of every shape so far), so rasterising it afresh costs more with every move.
// This layer keeps the coverage of its last raster and, when told that the new
// drawing is the old one plus shapes in the same opaque fill, brings it up to
// date under the same transform and clip (up to a whole-pixel shift; a clip
// around the whole path counts as none), then composites the colour through the
// coverage the way the rasteriser composites a fill: the pixels are exactly those
// of a direct draw. Its drawing samples every pixel row, so that a row's pixels
// follow from the shapes in it alone. Given the path itself (polygons), it redraws a new shape's
// pixels from only what can reach them (see repaintNewShapes), so a move costs
// the same however long the stroke; otherwise it re-rasterises the pixel rows the
// new shapes' area touches.
// Anything it cannot vouch for (an unannounced change, a line, a translucent
// colour, a clip that is not whole-pixel rectangles, a target that is not an
// image) is drawn directly.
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
    // Its drawing samples every pixel row (see Graphics::setEveryRowSampled),
    // so that a new shape's pixels can be drawn from the shapes that reach them.
    StrokeLayer();
    ~StrokeLayer() override;

    // Which path a redraw drew, and how long it was before and after the append:
    // the redraw only added to the last one when the serials match and it starts
    // where the last one ended.
    // commands and data, when given, are the path itself (polygons in the
    // drawPath coding), read at the next draw to redraw only what the new shapes
    // can touch.
    struct PathExtent {
        uint64_t serial = 0;
        size_t lengthBefore = 0;
        size_t lengthAfter = 0;
        std::shared_ptr<const std::vector<int32_t>> commands;
        std::shared_ptr<const std::vector<double>> data;
    };

    // Called right after a redraw of path that appended shapes inside area (local
    // pixels, antialiasing and line widths included) to a drawing whose version
    // was versionBefore, all drawn in style.
    void noteAppended(uint64_t versionBefore, const PathExtent& path, const platform::Rectangle& area,
                      const Style& style);

    // The layer will be drawn at 1:1 into the whole of an image this size (the
    // canvas bitmap, at the commit): where the window sees it otherwise (at
    // another scale), a second raster follows the stroke for that image from
    // its first shape, so that the commit only composites it.
    void keepRasterFor(int32_t width, int32_t height);

    void drawContent(cairo_t* cr) const override;
    // Across appends announced one after the other since version: the rows of
    // the shapes appended, across the whole path.
    std::optional<platform::Rectangle> contentChangedSince(uint64_t version) const override;

  private:
    // A side of a clip rectangle that cuts nothing; frame coordinates stay well
    // within it (see frameBox).
    static constexpr int32_t NO_SIDE = 1 << 24;
    struct ClipRect {
        int32_t x0 = 0;
        int32_t y0 = 0;
        int32_t x1 = 0;
        int32_t y1 = 0;
        bool operator==(const ClipRect&) const = default;
    };
    struct CacheKey {
        // Local pixels to the frame: the target's pixels less a whole-pixel shift
        // that leaves the translation within [0, 1).
        cairo_matrix_t matrix{};
        cairo_antialias_t antialias = CAIRO_ANTIALIAS_DEFAULT;
        double tolerance = 0;
        // The target's clip, within the target, in the frame, where it cuts the
        // path; empty when it lies around the whole path.
        std::vector<ClipRect> clips;
        bool operator==(const CacheKey& other) const;
    };

    // The clip of cr as whole-pixel device rectangles; false when it is not one.
    static bool clipRectangles(cairo_t* cr, std::vector<ClipRect>& result);
    static ClipRect boundingBox(const std::vector<ClipRect>& rects);
    static ClipRect frameBox(const cairo_matrix_t& matrix, const platform::Rectangle& area);
    void growCache(const ClipRect& box) const;
    bool compositeCoverage(cairo_surface_t* target, const std::vector<ClipRect>& clips, int32_t shiftX,
                           int32_t shiftY) const;
    void repaint(const std::optional<platform::Rectangle>& area) const;
    // The frame to the raster's pixels.
    cairo_matrix_t toRaster() const;
    // A context drawing into the raster as a repaint does (the key's transform,
    // clips and rasteriser settings), limited to the rectangle (raster pixels),
    // which it clears.
    cairo_t* rasterContext(double x, double y, double width, double height) const;
    // Brings the raster up to date with the shapes appended since the last draw
    // from only the shapes that can touch their pixels; false when the path
    // cannot be taken shape by shape (nothing is drawn then).
    bool repaintNewShapes() const;
    void startShapes() const;
    // The shape as the rasteriser receives it drawing into the raster, moved to
    // the frame by whole pixels.
    StrokeSampledRows::FixedPolygon fixedShape(uint32_t shape) const;
    // The sides of the key's clip, where the rasteriser cuts the shapes drawn
    // into the raster (frame, fixed point).
    StrokeSampledRows::Sides sides() const;
    void repaintTile(const StrokeShapes::Box& tile) const;
    // Adds the shape's spans to the kept sampled rows in [fromRow, toRow), or
    // stops keeping them when the shape does not wind as the others do.
    void sampleShape(uint32_t shape, int32_t fromRow, int32_t toRow,
                     std::unordered_map<int32_t, std::pair<int32_t, int32_t>>& changed) const;
    // Starts keeping the spans of rows no shape reached before, from every shape in them.
    void startSampling(std::vector<int32_t> rows) const;
    void writeSampledRow(int32_t row, int32_t x0, int32_t x1) const;
    // Draws shapes into the raster, limited to area (frame pixels), every row
    // sampled as in the whole drawing.
    void fillShapes(const StrokeShapes::Box& area, const std::vector<uint32_t>& shapes) const;

    // The last appends announced one after the other: the content version before
    // and after each, and the area it appended.
    struct Append {
        uint64_t before = 0;
        uint64_t after = 0;
        platform::Rectangle area;
    };
    static constexpr size_t KEPT_APPENDS = 64;
    std::deque<Append> m_appends;

    // What the layer was told since its raster was last brought up to date: the
    // areas that changed, as long as every change since then was announced.
    mutable uint64_t m_notedVersion = 0;
    mutable bool m_styleKnown = false;
    mutable Style m_style;
    mutable uint64_t m_pathSerial = 0;
    mutable size_t m_pathLength = 0;
    mutable std::shared_ptr<const std::vector<int32_t>> m_commands;
    mutable std::shared_ptr<const std::vector<double>> m_data;
    mutable std::vector<uint32_t> m_meeting;

    // How a target sees the layer, but for the clip: the key without its clips,
    // and the target's box in the frame.
    struct View {
        CacheKey key;
        ClipRect target;
        bool operator==(const View& other) const { return key == other.key && target == other.target; }
    };

    // Everything kept for one way of seeing the layer.
    struct Raster {
        // The appends not yet drawn into it: all of the path, or an area.
        bool pendingFull = true;
        std::optional<platform::Rectangle> pendingArea;
        // The path's shapes in the raster's frame, while they match the raster.
        StrokeShapes shapes;
        bool shapesReady = false;
        // The spans of the sampled rows whose every shape winds one way, which
        // take a new shape without the rasteriser; the rows that cannot be kept so.
        StrokeSampledRows sampled;
        int sampledWinding = 0;
        bool sampledWayChanged = false;
        std::unordered_set<int32_t> unsampled;
        // The coverage over a box of the frame: the clip's bounding box, widened
        // as uncut clips come that reach further.
        cairo_surface_t* cache = nullptr;
        CacheKey cacheKey;
        ClipRect cacheBox;
        bool cacheValid = false;
        // Whether the raster held every pixel of the path within the clip's
        // sides that key it and the target it was last brought up to date for.
        bool cacheHeldPath = false;
        ClipRect cacheTarget;
        // Its view, when it was last drawn into a whole target without a
        // narrower clip, as the canvas bitmap is at the commit.
        std::optional<View> wholeTarget;

        // Lets go of its pixels; everything is to be drawn again. Keeps its view.
        void drop();
    };
    // The raster drawn from, and a second one for another view: the canvas
    // bitmap the stroke is committed into sees the layer at 1:1, the window at
    // its own scale. While the first one is drawn the second is brought up to
    // date too (where it was drawn into a whole target before), so that the
    // commit only composites it. The two trade places by swapping.
    mutable Raster m_raster;
    mutable Raster m_other;
    // What a draw into frameClips of a target at targetBox (frame pixels) keys
    // the raster on (key's clips are set) and needs it to hold; false when the
    // draw need not touch the raster at all.
    bool keyFor(CacheKey& key, const std::vector<ClipRect>& frameClips, const ClipRect& targetBox,
                ClipRect& needed, bool& cutsPath) const;
    // Brings the raster up to date for a draw into a target at targetBox keyed
    // so (see keyFor); false when it could not be (it is dropped then).
    bool bringUpToDate(const CacheKey& key, const ClipRect& needed, const ClipRect& targetBox, bool oneClip,
                       bool cutsPath) const;
    // Brings the second raster up to date as its whole target would draw it.
    void followOther() const;
};

} // namespace canvas
