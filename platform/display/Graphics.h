#pragma once

#include "platform/core/ChunkedList.h"
#include "platform/display/GraphicsTypes.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

#include <cairo.h>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class BitmapData;
class DisplayObject;

// The vector drawing of a Sprite or Shape: recorded commands that draw() replays
// into cairo. Coordinates are the owner's local pixels; colours are 0xRRGGBB (the
// top byte is ignored) with a separate alpha from 0 to 1.
//
// The drawing is a sequence of fills, each with the lines drawn while it was open:
// beginFill (or a gradient fill) opens a fill, which closes the one before it;
// endFill closes it; a fill left open when drawing ends is closed and still shows.
// Each subpath of a fill is closed for filling; lines are never closed implicitly.
// A fill is painted first, then its lines in the order drawn. Fills use the
// non-zero winding rule unless drawPath names another, so the direction of each
// subpath matters: a region wound once clockwise and once anticlockwise is empty.
// Quadratic curves are kept as the exactly equivalent cubic ones. A command with
// a coordinate that is NaN or infinite is ignored.
class Graphics {
  public:
    // owner (not owned) is told whenever the drawing changes; may be null.
    explicit Graphics(DisplayObject* owner = nullptr) : m_owner(owner) {}
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    // Removes everything drawn and resets the fill, the line style and the pen to (0, 0).
    void clear();

    // Sets the line for what is drawn next. thickness in pixels, clamped to 0..255;
    // 0 is a hairline of one device pixel at any scale; NaN (the default) means no
    // line. scaleMode "none" keeps the thickness in device pixels; the other modes
    // scale it with the owner's transform. caps: CapsStyle, joints: JointStyle
    // (unknown names give round); miterLimit is clamped to 1..255. pixelHinting is
    // accepted and has no effect.
    void lineStyle(double thickness = std::numeric_limits<double>::quiet_NaN(), uint32_t color = 0,
                   double alpha = 1, bool pixelHinting = false,
                   const std::string& scaleMode = LineScaleMode::NORMAL,
                   const std::string& caps = CapsStyle::ROUND, const std::string& joints = JointStyle::ROUND,
                   double miterLimit = 3);

    // Opens a solid fill (alpha clamped to 0..1) at the pen's position.
    void beginFill(uint32_t color, double alpha = 1);
    // Opens a gradient fill. type: GradientType (unknown names raise ArgumentError).
    // colors, alphas and ratios (0..255, increasing) go in step; the shortest list
    // decides how many stops there are. matrix maps the gradient square
    // (-819.2..819.2 on each axis; see Matrix::createGradientBox) into local pixels.
    // spreadMethod: SpreadMethod. interpolationMethod "linearRGB" is drawn as "rgb".
    // focalPointRatio (-1..1) moves a radial gradient's focus along its x axis.
    void beginGradientFill(const std::string& type, const std::vector<uint32_t>& colors,
                           const std::vector<double>& alphas, const std::vector<double>& ratios,
                           const Matrix& matrix = Matrix(),
                           const std::string& spreadMethod = SpreadMethod::PAD,
                           const std::string& interpolationMethod = InterpolationMethod::RGB,
                           double focalPointRatio = 0);
    // Closes the open fill, if any.
    void endFill();

    void moveTo(double x, double y);
    void lineTo(double x, double y);
    // A quadratic curve from the pen through control point (controlX, controlY) to anchor.
    void curveTo(double controlX, double controlY, double anchorX, double anchorY);
    void cubicCurveTo(double control1X, double control1Y, double control2X, double control2Y, double anchorX,
                      double anchorY);

    // Draws a path of GraphicsPathCommand values taking their coordinates from data
    // in order. Unknown commands are skipped; a command whose coordinates run out
    // ends the path. winding (GraphicsPathWinding; others raise ArgumentError)
    // becomes the rule of the open fill.
    void drawPath(const std::vector<int32_t>& commands, const std::vector<double>& data,
                  const std::string& winding = GraphicsPathWinding::EVEN_ODD);
    // Closed subpaths, clockwise on screen, starting at the top left (rectangle) or
    // the rightmost point (circle, ellipse). Negative sizes are drawn as given.
    void drawRect(double x, double y, double width, double height);
    void drawCircle(double x, double y, double radius);
    void drawEllipse(double x, double y, double width, double height);

    // Replays the drawing into cr, in cr's current transformation. cr's state is
    // left as it was found.
    void draw(cairo_t* cr) const;

    // The local bounds of everything drawn: the paths, and with includeStrokes half
    // each line's thickness around its path. Empty (0, 0, 0, 0) when nothing is drawn.
    Rectangle bounds(bool includeStrokes = true) const;
    // Everything the lines may paint, for the renderer's clips and redrawn areas:
    // bounds(true) widened where miter joins (up to miterLimit x half the
    // thickness) and square caps (corners at sqrt(2) x half) reach further.
    Rectangle inkBounds() const;
    // Whether local point (x, y) lies in a filled area or, with includeStrokes, on a
    // line. Hairlines count as one pixel wide.
    bool hitTest(double x, double y, bool includeStrokes = true) const;

    bool isEmpty() const { return m_fills.empty(); }

    // Whether every fill is a plain colour, not a gradient (lines always are).
    bool onlySolidPaint() const;
    // A 64-bit hash of everything draw() replays, kept until the drawing
    // changes: drawings that draw alike have the same fingerprint, and drawings
    // that differ in anything draw() uses have different ones (but for the odd
    // chance of two 64-bit hashes meeting).
    uint64_t fingerprint() const;

    // A picture of this drawing made ahead at its own scale and shared by every
    // shape drawn alike (the movie makes one for each piece of art it caches,
    // when it loads): pixel (0, 0) covers the local point (originX, originY). A
    // renderer may draw a shape cached as a bitmap from it instead of tracing
    // its outlines. Any change to the drawing drops it.
    struct Raster {
        std::shared_ptr<const BitmapData> pixels;
        int32_t originX = 0;
        int32_t originY = 0;
    };
    void setRaster(Raster raster) { m_raster = std::move(raster); }
    // pixels is null when there is none.
    const Raster& raster() const { return m_raster; }

  private:
    struct Segment {
        enum class Kind { Move, Line, Cubic, Close };
        Kind kind = Kind::Move;
        Point control1;
        Point control2;
        Point to;
    };
    // A path grows a segment at a time for as long as a stroke lasts: kept in
    // blocks, it never moves what it holds to grow.
    using Segments = ChunkedList<Segment>;
    // An axis-aligned box kept as its edges, so that growing it piece by piece
    // gives exactly the box worked out in one go.
    struct Extent {
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        bool any = false;
        void add(const Point& p);
        // other's box widened by inflate on every side.
        void add(const Extent& other, double inflate);
        bool contains(double x, double y) const {
            return any && x >= minX && x <= maxX && y >= minY && y <= maxY;
        }
    };
    // The subpaths of a path with a box around each (control points included,
    // widened by a margin), filed in a coarse grid: a point outside a closed
    // subpath's box is neither on it nor wound round by it, so a hit test needs
    // only the subpaths filed where the point is. Catches up with the path
    // lazily, a segment once, so appending stays O(1).
    class SubpathIndex {
      public:
        struct Subpath {
            size_t first = 0;
            size_t end = 0;
            // Where it starts: a subpath after a close starts without a move.
            Point start;
            Extent box;
            // +1 or -1: a convex polygon turning that way (its winding number is
            // 0 or that sign everywhere); 2: no area at all; 0: anything else.
            int turn = 0;
        };
        // Brings the index up to date with segments, widening boxes by margin.
        void update(const Segments& segments, double margin);
        // Calls visit with each subpath whose box holds (x, y), newest first,
        // until it returns true; returns whether one did.
        template <typename Visit> bool visitNear(double x, double y, Visit visit) const;
        // +1 or -1 when every subpath so far is a convex polygon turning that way
        // or has no area; 0 otherwise.
        int sharedTurn() const;

      private:
        static constexpr double CELL = 32;
        // A subpath over more cells than this is kept aside and always looked at.
        static constexpr int64_t MOST_CELLS = 256;
        void finish(const Segments& segments);
        static int64_t cellKey(int64_t column, int64_t row);

        size_t m_seen = 0;
        double m_margin = 0;
        std::vector<Subpath> m_subpaths;
        // The subpath still growing, not filed yet.
        std::optional<Subpath> m_open;
        std::unordered_map<int64_t, std::vector<uint32_t>> m_cells;
        std::vector<uint32_t> m_wide;
        // The turn every filed subpath shares (2 while none has one); 0 when they differ.
        int m_filedTurn = 2;
    };
    struct LineStyleData {
        bool enabled = false;
        double thickness = 0;
        uint32_t color = 0;
        double alpha = 1;
        std::string scaleMode = LineScaleMode::NORMAL;
        cairo_line_cap_t caps = CAIRO_LINE_CAP_ROUND;
        cairo_line_join_t joints = CAIRO_LINE_JOIN_ROUND;
        double miterLimit = 3;
    };
    struct FillStyleData {
        enum class Kind { None, Solid, Linear, Radial };
        Kind kind = Kind::None;
        uint32_t color = 0;
        double alpha = 1;
        std::vector<uint32_t> colors;
        std::vector<double> alphas;
        std::vector<double> ratios;
        Matrix matrix;
        cairo_extend_t spread = CAIRO_EXTEND_PAD;
        double focalPointRatio = 0;
    };
    struct Stroke {
        LineStyleData style;
        Segments segments;
        mutable SubpathIndex index;
    };
    // One fill (possibly none) and the lines drawn while it was open.
    struct FillRun {
        FillStyleData fill;
        cairo_fill_rule_t winding = CAIRO_FILL_RULE_WINDING;
        Segments path;
        mutable SubpathIndex pathIndex;
        std::vector<Stroke> strokes;
    };

    FillRun& currentRun();
    Stroke& currentStroke();
    void openFill(FillStyleData fill);
    void addSegment(const Segment& segment);
    void closeSubpath();
    void changed();
    // A line or curve from `from` appended: the kept bounds grow by its extent
    // instead of being worked out again over the whole drawing.
    void appended(const Segment& segment, const Point& from, bool toFill, bool toStroke);
    void drawingChanged();

    Extent computeBounds(bool includeStrokes, bool ink = false) const;
    // How far a line of style reaches beyond its path in each kind of bounds.
    static double reach(const LineStyleData& style, bool includeStrokes, bool ink);
    // Adds what segment covers, drawn from current, to extent; current and start
    // (the subpath's first point) follow the path.
    static void addSegmentExtent(Extent& extent, const Segment& segment, Point& current, Point& start);
    void drawPathCommands(const std::vector<int32_t>& commands, const std::vector<double>& data);
    void batched(const std::function<void()>& drawing);
    static void emitPath(cairo_t* cr, const Segments& segments);
    // Emits one segment, its points pulled into cairo's range.
    static void emitSegment(cairo_t* cr, const Segment& segment);
    static Point fitted(const Point& p);
    // Whether (x, y) is in the fill of path (or, with strokeStyle, on its line),
    // asked of cairo with only the subpaths near the point.
    static bool pathHolds(cairo_t* cr, const Segments& path, const SubpathIndex& index, double x, double y,
                          cairo_fill_rule_t rule, const LineStyleData* strokeStyle);
    static int turnOf(const Segments& segments, const SubpathIndex::Subpath& subpath);
    static bool applyFillSource(cairo_t* cr, const FillStyleData& fill);
    static void applyLineStyle(cairo_t* cr, const LineStyleData& style);

    DisplayObject* m_owner = nullptr;
    std::vector<FillRun> m_fills;
    bool m_fillOpen = false;
    // The next segment starts a new run (after endFill) or a new stroke (after lineStyle).
    bool m_runClosed = false;
    bool m_strokeStale = true;
    LineStyleData m_lineStyle;
    // bounds(false), bounds(true) and inkBounds(), kept until the drawing changes
    // other than by appending lines and curves, which widen them.
    mutable std::optional<Extent> m_cachedBounds[3];
    Raster m_raster;
    mutable std::optional<uint64_t> m_fingerprint;
    int m_batchDepth = 0;
    bool m_batchChanged = false;
    Point m_pen;
    Point m_subpathStart;
};

} // namespace platform
