/*
 * Records vector drawing as a list of fill runs, each holding a fill path and the strokes drawn
 * while it was current, and replays them onto a cairo context. The pen and the subpath start track
 * the current point across calls. beginFill and beginGradientFill open a new run, endFill closes
 * it, and lineStyle makes the next segment start a new stroke. Every change clears the cached
 * raster and fingerprint and tells the owner, except inside batched, which merges a whole drawing
 * into one notice. Bounds are cached in three slots (fill only, with strokes, ink); line and cubic
 * segments extend them in place, and other changes drop them.
 */
#include "platform/display/Graphics.h"

#include "platform/core/Errors.h"
#include "platform/core/MixHash.h"
#include "platform/display/DisplayObject.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

namespace platform {

namespace {

// The side of the square a gradient is defined on: -819.2 to 819.2 on each axis.
constexpr double GRADIENT_HALF_SIDE = 819.2;
// The distance of a cubic control point from its end for a quarter ellipse.
constexpr double QUARTER_ARC_KAPPA = 0.5522847498307936;
// The largest coordinate handed to cairo, well within its fixed-point range.
constexpr double MAX_COORDINATE = 4194304;

// Splits 0xRRGGBB into bytes scaled to 0..1; alpha is clamped to 0..1.
void setColor(cairo_t* cr, uint32_t color, double alpha) {
    cairo_set_source_rgba(cr, ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                          (color & 0xFF) / 255.0, std::clamp(alpha, 0.0, 1.0));
}

double clampOr(double value, double low, double high, double fallback) {
    // NaN takes the fallback, and anything else is clamped: clampOr(NaN,0,1,1) is 1, and
    // clampOr(2,0,1,1) is 1.
    return std::isnan(value) ? fallback : std::clamp(value, low, high);
}

// The parameters in (0, 1) where one coordinate of a cubic Bézier has a turning point.
void cubicExtremaParameters(double p0, double p1, double p2, double p3, double out[2], int& count) {
    count = 0;
    // These are the coefficients of the derivative divided by 3, at²+bt+c. For 0,1,1,0, a is 0 and
    // b is -2, so the linear case gives t = 0.5. Roots at the ends are rejected, because the
    // caller adds the endpoints itself.
    double a = -p0 + 3 * p1 - 3 * p2 + p3;
    double b = 2 * (p0 - 2 * p1 + p2);
    double c = p1 - p0;
    auto accept = [&](double t) {
        if (t > 0 && t < 1)
            out[count++] = t;
    };
    if (std::fabs(a) < 1e-12) {
        if (std::fabs(b) > 1e-12)
            accept(-c / b);
        return;
    }
    double discriminant = b * b - 4 * a * c;
    if (discriminant < 0)
        return;
    double root = std::sqrt(discriminant);
    accept((-b + root) / (2 * a));
    accept((-b - root) / (2 * a));
}

Point cubicPoint(const Point& p0, const Point& p1, const Point& p2, const Point& p3, double t) {
    double u = 1 - t;
    // The Bernstein weights of a cubic at t. They sum to 1 for every t.
    double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
    return {w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x, w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y};
}

} // namespace

void Graphics::Extent::add(const Point& p) {
    // The first point sets all four edges; after that the edges only widen.
    if (!any) {
        minX = maxX = p.x;
        minY = maxY = p.y;
        any = true;
        return;
    }
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
}

void Graphics::Extent::add(const Extent& other, double inflate) {
    // The other extent is added grown by inflate on every side. An empty extent adds nothing.
    if (!other.any)
        return;
    add(Point(other.minX - inflate, other.minY - inflate));
    add(Point(other.maxX + inflate, other.maxY + inflate));
}

void Graphics::changed() {
    // All three slots are dropped, so each is recomputed from the runs when it is next read.
    m_cachedBounds[0].reset();
    m_cachedBounds[1].reset();
    m_cachedBounds[2].reset();
    drawingChanged();
}

void Graphics::appended(const Segment& segment, const Point& from, bool toFill, bool toStroke) {
    // Moves and closes drop the caches rather than extending them. A close draws back to the
    // subpath start, which this one-segment trace does not hold.
    if (segment.kind != Segment::Kind::Line && segment.kind != Segment::Kind::Cubic) {
        changed();
        return;
    }
    Extent extent;
    Point current = from;
    Point start = from;
    addSegmentExtent(extent, segment, current, start);
    // Only slots already computed are extended; empty ones are built on demand. Slot 1 adds half
    // the thickness, and slot 2 adds the ink reach.
    for (int slot = 0; slot < 3; ++slot) {
        std::optional<Extent>& cached = m_cachedBounds[slot];
        if (!cached)
            continue;
        if (toFill)
            cached->add(extent, 0);
        if (toStroke)
            cached->add(extent, reach(m_lineStyle, slot != 0, slot == 2));
    }
    drawingChanged();
}

void Graphics::drawingChanged() {
    // The raster and fingerprint are dropped even inside a batch, so they never outlive a change.
    // Only the owner's notice is deferred.
    m_raster = {};
    m_fingerprint.reset();
    if (m_batchDepth > 0) {
        m_batchChanged = true;
        return;
    }
    if (m_owner)
        m_owner->invalidateContent();
}

void Graphics::clear() {
    m_fills.clear();
    m_fillOpen = false;
    m_runClosed = false;
    m_strokeStale = true;
    // Clearing also turns the line style off, so strokes need a new lineStyle call.
    m_lineStyle = LineStyleData();
    m_pen = {};
    m_subpathStart = {};
    changed();
}

void Graphics::lineStyle(double thickness, uint32_t color, double alpha, bool /*pixelHinting*/,
                         const std::string& scaleMode, const std::string& caps, const std::string& joints,
                         double miterLimit) {
    LineStyleData style;
    // A NaN thickness turns stroking off. Other values are clamped to 0..255, so a negative
    // thickness becomes a zero-width line.
    style.enabled = !std::isnan(thickness);
    style.thickness = style.enabled ? std::clamp(thickness, 0.0, 255.0) : 0;
    style.color = color & 0xFFFFFF;
    style.alpha = clampOr(alpha, 0, 1, 1);
    style.scaleMode = scaleMode;
    // Caps and joints fall back to round for any unrecognised string. A NaN miter limit becomes 3,
    // and other values are clamped to 1..255.
    style.caps = caps == CapsStyle::NONE     ? CAIRO_LINE_CAP_BUTT
                 : caps == CapsStyle::SQUARE ? CAIRO_LINE_CAP_SQUARE
                                             : CAIRO_LINE_CAP_ROUND;
    style.joints = joints == JointStyle::MITER   ? CAIRO_LINE_JOIN_MITER
                   : joints == JointStyle::BEVEL ? CAIRO_LINE_JOIN_BEVEL
                                                 : CAIRO_LINE_JOIN_ROUND;
    style.miterLimit = clampOr(miterLimit, 1, 255, 3);
    m_lineStyle = style;
    m_strokeStale = true;
}

Graphics::FillRun& Graphics::currentRun() {
    // A new run is needed when there is none or endFill closed the last one. A fresh run forces a
    // fresh stroke too.
    if (m_fills.empty() || m_runClosed) {
        m_fills.emplace_back();
        m_runClosed = false;
        m_strokeStale = true;
    }
    return m_fills.back();
}

Graphics::Stroke& Graphics::currentStroke() {
    FillRun& run = currentRun();
    // A new stroke takes the current line style and starts with a move to the pen, so it continues
    // from the current point.
    if (m_strokeStale || run.strokes.empty()) {
        Stroke stroke;
        stroke.style = m_lineStyle;
        stroke.segments.push_back({Segment::Kind::Move, {}, {}, m_pen});
        run.strokes.push_back(std::move(stroke));
        m_strokeStale = false;
    }
    return run.strokes.back();
}

void Graphics::openFill(FillStyleData fill) {
    // Any open fill is closed first. The new run always starts a fresh list, and its path begins
    // at the pen.
    endFill();
    m_fills.emplace_back();
    m_runClosed = false;
    m_strokeStale = true;
    FillRun& run = m_fills.back();
    run.fill = std::move(fill);
    run.path.push_back({Segment::Kind::Move, {}, {}, m_pen});
    m_subpathStart = m_pen;
    m_fillOpen = true;
    changed();
}

void Graphics::beginFill(uint32_t color, double alpha) {
    FillStyleData fill;
    fill.kind = FillStyleData::Kind::Solid;
    fill.color = color & 0xFFFFFF;
    fill.alpha = clampOr(alpha, 0, 1, 1);
    openFill(std::move(fill));
}

void Graphics::beginGradientFill(const std::string& type, const std::vector<uint32_t>& colors,
                                 const std::vector<double>& alphas, const std::vector<double>& ratios,
                                 const Matrix& matrix, const std::string& spreadMethod,
                                 const std::string& /*interpolationMethod*/, double focalPointRatio) {
    FillStyleData fill;
    if (type == GradientType::LINEAR)
        fill.kind = FillStyleData::Kind::Linear;
    else if (type == GradientType::RADIAL)
        fill.kind = FillStyleData::Kind::Radial;
    else
        throw ArgumentError("beginGradientFill: unknown gradient type \"" + type + "\"");
    // Surplus entries are ignored: lists of sizes 3, 2 and 3 give 2 stops.
    size_t stops = std::min({colors.size(), alphas.size(), ratios.size()});
    fill.colors.assign(colors.begin(), colors.begin() + stops);
    fill.alphas.assign(alphas.begin(), alphas.begin() + stops);
    fill.ratios.assign(ratios.begin(), ratios.begin() + stops);
    fill.matrix = matrix;
    // The spread falls back to pad for unrecognised strings, and the focal ratio is clamped to
    // -1..1, with NaN giving 0.
    fill.spread = spreadMethod == SpreadMethod::REFLECT  ? CAIRO_EXTEND_REFLECT
                  : spreadMethod == SpreadMethod::REPEAT ? CAIRO_EXTEND_REPEAT
                                                         : CAIRO_EXTEND_PAD;
    fill.focalPointRatio = clampOr(focalPointRatio, -1, 1, 0);
    openFill(std::move(fill));
}

void Graphics::endFill() {
    // Without an open fill this does nothing and sends no notice.
    if (!m_fillOpen)
        return;
    m_fillOpen = false;
    m_runClosed = true;
    changed();
}

void Graphics::addSegment(const Segment& segment) {
    // A coordinate that is not a number has no place to draw to: the segment is
    // dropped and the pen stays where it was.
    for (double value : {segment.control1.x, segment.control1.y, segment.control2.x, segment.control2.y,
                         segment.to.x, segment.to.y}) {
        if (!std::isfinite(value))
            return;
    }
    // The same segment goes into both the fill path and the stroke, so a shape can be filled and
    // outlined in one pass.
    if (m_fillOpen)
        currentRun().path.push_back(segment);
    if (m_lineStyle.enabled)
        currentStroke().segments.push_back(segment);
    const Point from = m_pen;
    m_pen = segment.to;
    // Bounds are touched only if the segment was recorded somewhere.
    if (m_fillOpen || m_lineStyle.enabled)
        appended(segment, from, m_fillOpen, m_lineStyle.enabled);
}

void Graphics::moveTo(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y))
        return;
    m_pen = {x, y};
    m_subpathStart = m_pen;
    Segment move{Segment::Kind::Move, {}, {}, m_pen};
    // The move is added to the open fill's path.
    if (m_fillOpen)
        currentRun().path.push_back(move);
    // The move joins the current stroke only if that stroke is still in use. Otherwise
    // currentStroke will open a new stroke that starts at this pen position.
    if (m_lineStyle.enabled && !m_strokeStale && !m_runClosed && !m_fills.empty() &&
        !m_fills.back().strokes.empty())
        m_fills.back().strokes.back().segments.push_back(move);
}

void Graphics::lineTo(double x, double y) {
    addSegment({Segment::Kind::Line, {}, {}, {x, y}});
}

void Graphics::curveTo(double controlX, double controlY, double anchorX, double anchorY) {
    // The cubic with control points two thirds of the way from each end towards
    // the quadratic's control point traces the same curve exactly.
    Point start = m_pen;
    Point control(controlX, controlY);
    Point end(anchorX, anchorY);
    // For example, start (0,0), control (3,3) and end (6,0) give controls (2,2) and (4,2).
    Point control1(start.x + 2.0 / 3.0 * (control.x - start.x), start.y + 2.0 / 3.0 * (control.y - start.y));
    Point control2(end.x + 2.0 / 3.0 * (control.x - end.x), end.y + 2.0 / 3.0 * (control.y - end.y));
    addSegment({Segment::Kind::Cubic, control1, control2, end});
}

void Graphics::cubicCurveTo(double control1X, double control1Y, double control2X, double control2Y,
                            double anchorX, double anchorY) {
    addSegment({Segment::Kind::Cubic, {control1X, control1Y}, {control2X, control2Y}, {anchorX, anchorY}});
}

void Graphics::closeSubpath() {
    // The close segment carries the subpath start, so the pen returns there after it.
    Segment close{Segment::Kind::Close, {}, {}, m_subpathStart};
    addSegment(close);
}

void Graphics::drawPath(const std::vector<int32_t>& commands, const std::vector<double>& data,
                        const std::string& winding) {
    cairo_fill_rule_t rule;
    if (winding == GraphicsPathWinding::NON_ZERO)
        rule = CAIRO_FILL_RULE_WINDING;
    else if (winding == GraphicsPathWinding::EVEN_ODD)
        rule = CAIRO_FILL_RULE_EVEN_ODD;
    else
        throw ArgumentError("drawPath: unknown winding \"" + winding + "\"");
    // The winding applies to the run open now, before any of the commands are drawn.
    if (m_fillOpen)
        currentRun().winding = rule;
    batched([&] { drawPathCommands(commands, data); });
}

void Graphics::batched(const std::function<void()>& drawing) {
    // The owner hears of a many-segment drawing once, not once a segment.
    ++m_batchDepth;
    drawing();
    // Only the outermost batch notifies, and only if something inside it changed.
    if (--m_batchDepth == 0 && m_batchChanged) {
        m_batchChanged = false;
        drawingChanged();
    }
}

void Graphics::drawPathCommands(const std::vector<int32_t>& commands, const std::vector<double>& data) {
    size_t next = 0;
    auto take = [&](size_t count) {
        // Checks what is left without underflow, since next never passes the data size. The first
        // command that lacks data ends the drawing.
        if (data.size() - next < count)
            return false;
        next += count;
        return true;
    };
    for (int32_t command : commands) {
        size_t at = next;
        switch (command) {
        case GraphicsPathCommand::MOVE_TO:
            if (!take(2))
                return;
            moveTo(data[at], data[at + 1]);
            break;
        case GraphicsPathCommand::LINE_TO:
            if (!take(2))
                return;
            lineTo(data[at], data[at + 1]);
            break;
        case GraphicsPathCommand::CURVE_TO:
            if (!take(4))
                return;
            curveTo(data[at], data[at + 1], data[at + 2], data[at + 3]);
            break;
        case GraphicsPathCommand::WIDE_MOVE_TO:
            if (!take(4))
                return;
            moveTo(data[at + 2], data[at + 3]);
            break;
        case GraphicsPathCommand::WIDE_LINE_TO:
            if (!take(4))
                return;
            lineTo(data[at + 2], data[at + 3]);
            break;
        case GraphicsPathCommand::CUBIC_CURVE_TO:
            if (!take(6))
                return;
            cubicCurveTo(data[at], data[at + 1], data[at + 2], data[at + 3], data[at + 4], data[at + 5]);
            break;
        // Unknown commands use no data and are skipped.
        default:
            break;
        }
    }
}

void Graphics::drawRect(double x, double y, double width, double height) {
    // One notice for the whole rectangle rather than one per edge.
    batched([&] {
        moveTo(x, y);
        lineTo(x + width, y);
        lineTo(x + width, y + height);
        lineTo(x, y + height);
        closeSubpath();
    });
}

void Graphics::drawCircle(double x, double y, double radius) {
    drawEllipse(x - radius, y - radius, 2 * radius, 2 * radius);
}

void Graphics::drawEllipse(double x, double y, double width, double height) {
    batched([&] {
        double rx = width / 2, ry = height / 2;
        double cx = x + rx, cy = y + ry;
        // Four cubic quarters: from the right point to the bottom, the left, the top, and back to
        // the right. The control points sit kappa times the radius along the tangent.
        double kx = rx * QUARTER_ARC_KAPPA, ky = ry * QUARTER_ARC_KAPPA;
        moveTo(cx + rx, cy);
        cubicCurveTo(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
        cubicCurveTo(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
        cubicCurveTo(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
        cubicCurveTo(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
        closeSubpath();
    });
}

Point Graphics::fitted(const Point& p) {
    // cairo keeps coordinates in 24.8 fixed point; far-off points are pulled in to
    // where they still fit, rather than wrapping round onto the stage.
    return Point(std::clamp(p.x, -MAX_COORDINATE, MAX_COORDINATE),
                 std::clamp(p.y, -MAX_COORDINATE, MAX_COORDINATE));
}

void Graphics::emitSegment(cairo_t* cr, const Segment& segment) {
    Point to = fitted(segment.to);
    switch (segment.kind) {
    case Segment::Kind::Move:
        cairo_move_to(cr, to.x, to.y);
        break;
    case Segment::Kind::Line:
        cairo_line_to(cr, to.x, to.y);
        break;
    case Segment::Kind::Cubic: {
        Point c1 = fitted(segment.control1), c2 = fitted(segment.control2);
        cairo_curve_to(cr, c1.x, c1.y, c2.x, c2.y, to.x, to.y);
        break;
    }
    case Segment::Kind::Close:
        cairo_close_path(cr);
        break;
    }
}

void Graphics::emitPath(cairo_t* cr, const Segments& segments) {
    cairo_new_path(cr);
    for (const Segment& segment : segments)
        emitSegment(cr, segment);
}

bool Graphics::applyFillSource(cairo_t* cr, const FillStyleData& fill) {
    switch (fill.kind) {
    case FillStyleData::Kind::None:
        return false;
    case FillStyleData::Kind::Solid:
        setColor(cr, fill.color, fill.alpha);
        return true;
    case FillStyleData::Kind::Linear:
    case FillStyleData::Kind::Radial:
        break;
    }
    // A gradient with no stops paints nothing, and its run is not filled.
    if (fill.colors.empty())
        return false;
    // The linear gradient runs along the x axis across the square. The radial gradient has radius
    // 819.2, centred at the origin, with its focus moved along x by the focal ratio.
    cairo_pattern_t* pattern =
        fill.kind == FillStyleData::Kind::Linear
            ? cairo_pattern_create_linear(-GRADIENT_HALF_SIDE, 0, GRADIENT_HALF_SIDE, 0)
            : cairo_pattern_create_radial(fill.focalPointRatio * GRADIENT_HALF_SIDE, 0, 0, 0, 0,
                                          GRADIENT_HALF_SIDE);
    for (size_t i = 0; i < fill.colors.size(); ++i) {
        uint32_t color = fill.colors[i];
        // Ratios 0..255 map to stop offsets 0..1, with NaN giving offset 0.
        cairo_pattern_add_color_stop_rgba(pattern, clampOr(fill.ratios[i] / 255.0, 0, 1, 0),
                                          ((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0,
                                          (color & 0xFF) / 255.0, clampOr(fill.alphas[i], 0, 1, 1));
    }
    cairo_pattern_set_extend(pattern, fill.spread);
    // cairo's pattern matrix maps user space into the gradient's square.
    Matrix toGradient = fill.matrix.inverted();
    cairo_matrix_t patternMatrix;
    cairo_matrix_init(&patternMatrix, toGradient.a, toGradient.b, toGradient.c, toGradient.d, toGradient.tx,
                      toGradient.ty);
    cairo_pattern_set_matrix(pattern, &patternMatrix);
    cairo_set_source(cr, pattern);
    // The context holds its own reference to the source, so the pattern can be released here.
    cairo_pattern_destroy(pattern);
    return true;
}

void Graphics::applyLineStyle(cairo_t* cr, const LineStyleData& style) {
    cairo_set_line_cap(cr, style.caps);
    cairo_set_line_join(cr, style.joints);
    cairo_set_miter_limit(cr, style.miterLimit);
    setColor(cr, style.color, style.alpha);
}

void Graphics::draw(cairo_t* cr) const {
    cairo_save(cr);
    for (const FillRun& run : m_fills) {
        // A path holding only its opening move has nothing to fill.
        if (run.path.size() > 1 && applyFillSource(cr, run.fill)) {
            emitPath(cr, run.path);
            cairo_set_fill_rule(cr, run.winding);
            cairo_fill(cr);
        }
        for (const Stroke& stroke : run.strokes) {
            if (!stroke.style.enabled || stroke.segments.size() < 2)
                continue;
            emitPath(cr, stroke.segments);
            applyLineStyle(cr, stroke.style);
            if (stroke.style.thickness == 0 || stroke.style.scaleMode == LineScaleMode::NONE) {
                // The path is already in device space; the width is taken there too.
                cairo_save(cr);
                // A thickness of 0 means a one-pixel line in device space.
                cairo_identity_matrix(cr);
                cairo_set_line_width(cr, stroke.style.thickness == 0 ? 1.0 : stroke.style.thickness);
                cairo_stroke(cr);
                cairo_restore(cr);
            } else {
                cairo_set_line_width(cr, stroke.style.thickness);
                cairo_stroke(cr);
            }
        }
    }
    // Leaves no path behind in the context for the caller.
    cairo_new_path(cr);
    cairo_restore(cr);
}

bool Graphics::onlySolidPaint() const {
    // An empty drawing counts as solid.
    return std::all_of(m_fills.begin(), m_fills.end(), [](const FillRun& run) {
        return run.fill.kind == FillStyleData::Kind::None || run.fill.kind == FillStyleData::Kind::Solid;
    });
}

namespace {

uint64_t mixed(uint64_t hash, uint64_t value) {
    return mixHash(hash, value);
}

uint64_t mixed(uint64_t hash, double value) {
    // Doubles are mixed by their bit pattern, so 0.0 and -0.0 give different hashes.
    return mixHash(hash, std::bit_cast<uint64_t>(value));
}

} // namespace

uint64_t Graphics::fingerprint() const {
    // The cached value stands until drawingChanged resets it.
    if (m_fingerprint)
        return *m_fingerprint;
    uint64_t hash = mixHash(0, uint64_t(m_fills.size()));
    auto addSegments = [&hash](const Segments& segments) {
        // Sizes are mixed before their lists, so the same values split differently into lists give
        // different hashes.
        hash = mixed(hash, uint64_t(segments.size()));
        for (const Segment& s : segments) {
            hash = mixed(hash, uint64_t(s.kind));
            for (const Point* p : {&s.control1, &s.control2, &s.to}) {
                hash = mixed(hash, p->x);
                hash = mixed(hash, p->y);
            }
        }
    };
    for (const FillRun& run : m_fills) {
        const FillStyleData& fill = run.fill;
        hash = mixed(hash, uint64_t(fill.kind));
        hash = mixed(hash, uint64_t(fill.color));
        hash = mixed(hash, fill.alpha);
        hash = mixed(hash, uint64_t(fill.colors.size()));
        for (size_t i = 0; i < fill.colors.size(); ++i)
            hash = mixed(hash, uint64_t(fill.colors[i]));
        for (const std::vector<double>* list : {&fill.alphas, &fill.ratios}) {
            hash = mixed(hash, uint64_t(list->size()));
            for (double v : *list)
                hash = mixed(hash, v);
        }
        for (double v : {fill.matrix.a, fill.matrix.b, fill.matrix.c, fill.matrix.d, fill.matrix.tx,
                         fill.matrix.ty, fill.focalPointRatio})
            hash = mixed(hash, v);
        hash = mixed(hash, uint64_t(fill.spread));
        hash = mixed(hash, uint64_t(run.winding));
        addSegments(run.path);
        hash = mixed(hash, uint64_t(run.strokes.size()));
        for (const Stroke& stroke : run.strokes) {
            const LineStyleData& style = stroke.style;
            hash = mixed(hash, uint64_t(style.enabled));
            hash = mixed(hash, style.thickness);
            hash = mixed(hash, uint64_t(style.color));
            hash = mixed(hash, style.alpha);
            hash = mixed(hash, uint64_t(std::hash<std::string>()(style.scaleMode)));
            hash = mixed(hash, uint64_t(style.caps));
            hash = mixed(hash, uint64_t(style.joints));
            hash = mixed(hash, style.miterLimit);
            addSegments(stroke.segments);
        }
    }
    m_fingerprint = hash;
    return hash;
}

namespace {

Rectangle toRectangle(double minX, double minY, double maxX, double maxY, bool any) {
    if (!any)
        return {};
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace

Rectangle Graphics::bounds(bool includeStrokes) const {
    // Computed on first use and kept until a change drops it.
    std::optional<Extent>& cached = m_cachedBounds[includeStrokes ? 1 : 0];
    if (!cached)
        cached = computeBounds(includeStrokes);
    return toRectangle(cached->minX, cached->minY, cached->maxX, cached->maxY, cached->any);
}

Rectangle Graphics::inkBounds() const {
    // The ink slot always includes strokes.
    std::optional<Extent>& cached = m_cachedBounds[2];
    if (!cached)
        cached = computeBounds(true, true);
    return toRectangle(cached->minX, cached->minY, cached->maxX, cached->maxY, cached->any);
}

double Graphics::reach(const LineStyleData& style, bool includeStrokes, bool ink) {
    // With strokes excluded, the reach is 0. Ink widens it for square caps and miter joins: a
    // thickness of 10 with a miter limit of 3 gives 5, and then 15.
    double reach = includeStrokes ? style.thickness / 2 : 0;
    if (ink) {
        double corner = style.caps == CAIRO_LINE_CAP_SQUARE ? M_SQRT2 : 1;
        if (style.joints == CAIRO_LINE_JOIN_MITER)
            corner = std::max(corner, style.miterLimit);
        reach *= corner;
    }
    return reach;
}

void Graphics::addSegmentExtent(Extent& extent, const Segment& segment, Point& current, Point& start) {
    switch (segment.kind) {
    case Segment::Kind::Move:
        // A move adds no point by itself, so a lone moveTo does not widen the bounds.
        current = start = segment.to;
        break;
    case Segment::Kind::Line:
        extent.add(current);
        extent.add(segment.to);
        current = segment.to;
        break;
    case Segment::Kind::Cubic: {
        extent.add(current);
        extent.add(segment.to);
        double ts[2];
        int count = 0;
        // Only the endpoints and the turning points on each axis are added, not the control
        // points, so the box fits the curve tightly.
        cubicExtremaParameters(current.x, segment.control1.x, segment.control2.x, segment.to.x, ts, count);
        for (int i = 0; i < count; ++i)
            extent.add(cubicPoint(current, segment.control1, segment.control2, segment.to, ts[i]));
        cubicExtremaParameters(current.y, segment.control1.y, segment.control2.y, segment.to.y, ts, count);
        for (int i = 0; i < count; ++i)
            extent.add(cubicPoint(current, segment.control1, segment.control2, segment.to, ts[i]));
        current = segment.to;
        break;
    }
    case Segment::Kind::Close:
        extent.add(current);
        extent.add(start);
        current = start;
        break;
    }
}

Graphics::Extent Graphics::computeBounds(bool includeStrokes, bool ink) const {
    auto pathExtent = [](const Segments& segments) {
        Extent extent;
        Point current, start;
        for (const Segment& segment : segments)
            addSegmentExtent(extent, segment, current, start);
        return extent;
    };

    Extent total;
    for (const FillRun& run : m_fills) {
        // A fill path counts only when the run has a fill, and strokes count only while their
        // style is enabled.
        if (run.fill.kind != FillStyleData::Kind::None)
            total.add(pathExtent(run.path), 0);
        for (const Stroke& stroke : run.strokes) {
            if (stroke.style.enabled)
                total.add(pathExtent(stroke.segments), reach(stroke.style, includeStrokes, ink));
        }
    }
    return total;
}

} // namespace platform
