/*
 * Converts an SVG document into VectorArt, a list of painted paths in the runtime's
 * command-and-coordinate coding. fromSvg reads the XML, turns the root's viewBox into a starting
 * transform, collects gradients by id, then walks the tree. Each element inherits style from its
 * parent, its shape becomes an Outline, and its fill and stroke become Paints. The outline is
 * flattened through the accumulated transform into a VectorPath. drawInto replays the list into a
 * Graphics, and interpolated blends two lists path by path.
 */
#include "app/VectorArt.h"

#include "app/SvgOutline.h"
#include "app/XmlReader.h"

#include "platform/display/Graphics.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <numbers>
#include <string>

namespace app {

namespace {

using platform::Matrix;
using platform::Point;

// ---- Numbers, colours, transforms. ----

double parseLength(const std::string* text, double fallback) {
    // Only the leading number counts: "12px" gives 12 and "50%" gives 50. A missing attribute or
    // text without a number gives fallback.
    if (!text)
        return fallback;
    NumberScanner scanner(*text);
    auto value = scanner.number();
    return value ? *value : fallback;
}

struct NamedColor {
    const char* name;
    uint32_t rgb;
};

// Matched exactly and case-sensitively by parseColor, as 0xRRGGBB values.
constexpr NamedColor kNamedColors[] = {
    {"black", 0x000000},  {"white", 0xffffff},  {"red", 0xff0000},    {"green", 0x008000},
    {"blue", 0x0000ff},   {"yellow", 0xffff00}, {"gray", 0x808080},   {"grey", 0x808080},
    {"orange", 0xffa500}, {"pink", 0xffc0cb},   {"purple", 0x800080}, {"brown", 0xa52a2a},
};

// Parses #rgb, #rrggbb, rgb(r, g, b) and a few colour names.
std::optional<uint32_t> parseColor(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    if (text.starts_with('#')) {
        std::string hex(text.substr(1));
        // Three digits double up, so "#f80" becomes "ff8800"; any length other than 3 or 6 hex
        // digits is refused.
        if (hex.size() == 3)
            hex = {hex[0], hex[0], hex[1], hex[1], hex[2], hex[2]};
        if (hex.size() != 6 || !std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(c); }))
            return std::nullopt;
        return static_cast<uint32_t>(std::strtoul(hex.c_str(), nullptr, 16));
    }
    // Each of three numbers is clamped to 0..255, truncated and shifted into the next byte:
    // rgb(255, 128.7, 0) gives 0xff8000. Fewer than three numbers give no colour.
    if (text.starts_with("rgb(")) {
        NumberScanner scanner(text.substr(4));
        uint32_t rgb = 0;
        for (int i = 0; i < 3; ++i) {
            auto value = scanner.number();
            if (!value)
                return std::nullopt;
            rgb = (rgb << 8) | static_cast<uint32_t>(std::clamp(*value, 0.0, 255.0));
        }
        return rgb;
    }
    for (const auto& named : kNamedColors) {
        if (text == named.name)
            return named.rgb;
    }
    return std::nullopt;
}

// this first, then other: the runtime's concat order.
Matrix then(const Matrix& first, const Matrix& second) {
    return first.concatenated(second);
}

Matrix parseTransform(std::string_view text) {
    // Items are read left to right, and each step is put before what was read so far. For
    // "translate(10,0) scale(2)", the point (1,0) is scaled to (2,0), then moved to (12,0).
    Matrix result;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t open = text.find('(', pos);
        size_t close = text.find(')', pos);
        // A missing parenthesis ends the list. An unknown name or the wrong argument count leaves
        // step as constructed.
        if (open == std::string_view::npos || close == std::string_view::npos || close < open)
            break;
        std::string_view name = text.substr(pos, open - pos);
        // Commas may separate list items, so they are stripped with the spaces before a name.
        while (!name.empty() &&
               (std::isspace(static_cast<unsigned char>(name.front())) || name.front() == ','))
            name.remove_prefix(1);
        while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
            name.remove_suffix(1);
        NumberScanner scanner(text.substr(open + 1, close - open - 1));
        std::vector<double> args;
        while (auto value = scanner.number())
            args.push_back(*value);
        Matrix step;
        if (name == "matrix" && args.size() == 6) {
            step = Matrix(args[0], args[1], args[2], args[3], args[4], args[5]);
        } else if (name == "translate" && !args.empty()) {
            // With one argument, translate moves along x only and scale scales both axes alike.
            step.translate(args[0], args.size() > 1 ? args[1] : 0);
        } else if (name == "scale" && !args.empty()) {
            step.scale(args[0], args.size() > 1 ? args[1] : args[0]);
        } else if (name == "rotate" && !args.empty()) {
            double angle = args[0] * std::numbers::pi / 180;
            // For rotate(a, cx, cy), the calls move (cx, cy) to the origin, rotate, then move it
            // back.
            if (args.size() >= 3) {
                step.translate(-args[1], -args[2]);
                step.rotate(angle);
                step.translate(args[1], args[2]);
            } else {
                step.rotate(angle);
            }
        } else if (name == "skewX" && !args.empty()) {
            // skewX(45) gives c = tan(45°) = 1.
            step.c = std::tan(args[0] * std::numbers::pi / 180);
        } else if (name == "skewY" && !args.empty()) {
            step.b = std::tan(args[0] * std::numbers::pi / 180);
        }
        // SVG lists apply right to left: the last transform acts first.
        result = then(step, result);
        pos = close + 1;
    }
    return result;
}

// ---- Styles. ----

struct PaintSpec {
    // Unset means the text gave nothing usable, so the inherited paint stays. None draws nothing,
    // and Reference names a gradient by id.
    enum class Kind { Unset, None, Color, Reference } kind = Kind::Unset;
    uint32_t color = 0;
    std::string reference;
};

PaintSpec parsePaint(std::string_view text) {
    PaintSpec spec;
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    if (text == "none" || text == "transparent") {
        spec.kind = PaintSpec::Kind::None;
    } else if (text.starts_with("url(")) {
        // Only url(#id) is read: "url(#g1)" gives "g1". Without a '#' before ')', the paint stays
        // Unset.
        size_t hash = text.find('#');
        size_t close = text.find(')');
        if (hash != std::string_view::npos && close != std::string_view::npos && close > hash) {
            spec.kind = PaintSpec::Kind::Reference;
            spec.reference = std::string(text.substr(hash + 1, close - hash - 1));
        }
    } else if (text == "currentColor") {
        spec.kind = PaintSpec::Kind::Color;
    } else if (auto color = parseColor(text)) {
        spec.kind = PaintSpec::Kind::Color;
        spec.color = *color;
    }
    return spec;
}

// The inherited presentation state of one element.
struct Style {
    // Initial values: fill with colour 0 and no stroke.
    PaintSpec fill{PaintSpec::Kind::Color, 0, {}};
    PaintSpec stroke{PaintSpec::Kind::None, 0, {}};
    double strokeWidth = 1;
    double fillOpacity = 1;
    double strokeOpacity = 1;
    double opacity = 1;
    // Maps this element's user space to the art's coordinates, with every ancestor's transform and
    // the viewBox mapping folded in.
    Matrix transform;
};

// Attributes and the inline style of an element, style winning.
std::map<std::string, std::string> presentation(const XmlElement& element) {
    // Declarations in style overwrite attributes of the same name: fill="red" with style="fill:
    // blue" gives blue. Items without a colon are skipped, and a trailing ';' adds nothing.
    std::map<std::string, std::string> values = element.attributes;
    if (const std::string* style = element.attribute("style")) {
        std::string_view rest = *style;
        while (!rest.empty()) {
            size_t semi = rest.find(';');
            std::string_view item = rest.substr(0, semi);
            size_t colon = item.find(':');
            if (colon != std::string_view::npos) {
                auto trim = [](std::string_view s) {
                    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
                        s.remove_prefix(1);
                    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
                        s.remove_suffix(1);
                    return std::string(s);
                };
                values[trim(item.substr(0, colon))] = trim(item.substr(colon + 1));
            }
            if (semi == std::string_view::npos)
                break;
            rest.remove_prefix(semi + 1);
        }
    }
    return values;
}

// The leading number, divided by 100 when the text holds '%', then clamped to 0..1: "50%" gives
// 0.5 and "1.5" gives 1. No number means 1.
double parseOpacity(const std::string& text) {
    NumberScanner scanner(text);
    auto value = scanner.number();
    if (!value)
        return 1;
    if (text.find('%') != std::string::npos)
        *value /= 100;
    return std::clamp(*value, 0.0, 1.0);
}

Style inherit(const Style& parent, const XmlElement& element) {
    Style style = parent;
    style.opacity = parent.opacity;
    auto values = presentation(element);
    auto get = [&](const char* key) -> const std::string* {
        auto it = values.find(key);
        return it == values.end() ? nullptr : &it->second;
    };
    if (auto* fill = get("fill")) {
        PaintSpec spec = parsePaint(*fill);
        // An unreadable paint keeps the inherited one rather than clearing it.
        if (spec.kind != PaintSpec::Kind::Unset)
            style.fill = spec;
    }
    if (auto* stroke = get("stroke")) {
        PaintSpec spec = parsePaint(*stroke);
        if (spec.kind != PaintSpec::Kind::Unset)
            style.stroke = spec;
    }
    if (auto* width = get("stroke-width"))
        style.strokeWidth = std::max(0.0, parseLength(width, style.strokeWidth));
    if (auto* value = get("fill-opacity"))
        style.fillOpacity = parseOpacity(*value);
    if (auto* value = get("stroke-opacity"))
        style.strokeOpacity = parseOpacity(*value);
    // Opacity compounds down the tree: 0.5 on a group and 0.5 on its child give 0.25. fill-opacity
    // and stroke-opacity replace the parent's value instead.
    if (auto* value = get("opacity"))
        style.opacity *= parseOpacity(*value);
    if (auto* transform = element.attribute("transform"))
        style.transform = then(parseTransform(*transform), parent.transform);
    return style;
}

// ---- Geometry: outlines in user space, before the element's transform. ----

std::vector<Point> parsePoints(const std::string* text) {
    // Numbers pair up as x, y, and an odd last number is dropped: "0,0 10,0 10" gives two points.
    std::vector<Point> points;
    if (!text)
        return points;
    NumberScanner scanner(*text);
    while (true) {
        auto x = scanner.number();
        auto y = x ? scanner.number() : std::nullopt;
        if (!y)
            break;
        points.push_back({*x, *y});
    }
    return points;
}

// Gives no outline for elements that are not shapes, for shapes lacking what they need, and for
// any outline left without segments.
std::optional<Outline> outlineOf(const XmlElement& element) {
    Outline outline;
    const std::string& name = element.name;
    auto length = [&](const char* key, double fallback = 0) {
        return parseLength(element.attribute(key), fallback);
    };
    if (name == "path") {
        const std::string* d = element.attribute("d");
        if (!d)
            return std::nullopt;
        outline = parsePathData(*d);
    } else if (name == "rect") {
        double x = length("x");
        double y = length("y");
        double w = length("width");
        double h = length("height");
        if (w <= 0 || h <= 0)
            return std::nullopt;
        // -1 marks a radius as absent, and a negative value given counts as absent too. One given
        // radius serves for both; with both absent the corners are square.
        double rx = length("rx", -1);
        double ry = length("ry", -1);
        if (rx < 0)
            rx = ry;
        if (ry < 0)
            ry = rx;
        // w and h are positive here, so the clamp bounds are ordered: w 10, h 4 and rx 3 give ry
        // 3, clamped to 2.
        rx = std::clamp(rx, 0.0, w / 2);
        ry = std::clamp(ry, 0.0, h / 2);
        // Four edges and four quarter arcs, starting on the top edge past its corner; sweep true
        // turns each arc in the positive-angle direction.
        if (rx > 0 && ry > 0) {
            outline.moveTo({x + rx, y});
            outline.lineTo({x + w - rx, y});
            appendArc(outline, {x + w - rx, y}, rx, ry, 0, false, true, {x + w, y + ry});
            outline.lineTo({x + w, y + h - ry});
            appendArc(outline, {x + w, y + h - ry}, rx, ry, 0, false, true, {x + w - rx, y + h});
            outline.lineTo({x + rx, y + h});
            appendArc(outline, {x + rx, y + h}, rx, ry, 0, false, true, {x, y + h - ry});
            outline.lineTo({x, y + ry});
            appendArc(outline, {x, y + ry}, rx, ry, 0, false, true, {x + rx, y});
        } else {
            outline.moveTo({x, y});
            outline.lineTo({x + w, y});
            outline.lineTo({x + w, y + h});
            outline.lineTo({x, y + h});
        }
        outline.close();
    } else if (name == "circle") {
        // A missing or non-positive r makes appendEllipse add nothing, and the empty outline is
        // refused below.
        double r = length("r");
        appendEllipse(outline, length("cx"), length("cy"), r, r);
    } else if (name == "ellipse") {
        appendEllipse(outline, length("cx"), length("cy"), length("rx"), length("ry"));
    } else if (name == "line") {
        outline.moveTo({length("x1"), length("y1")});
        outline.lineTo({length("x2"), length("y2")});
    } else if (name == "polyline" || name == "polygon") {
        auto points = parsePoints(element.attribute("points"));
        if (points.empty())
            return std::nullopt;
        outline.moveTo(points.front());
        for (size_t i = 1; i < points.size(); ++i)
            outline.lineTo(points[i]);
        if (name == "polygon")
            outline.close();
    } else {
        return std::nullopt;
    }
    if (outline.segments.empty())
        return std::nullopt;
    return outline;
}

// ---- Gradients. ----

struct GradientDef {
    // Geometry stays text because whether "50%" means 0.5 depends on gradientUnits, which is
    // settled in makePaint. userSpace false is objectBoundingBox.
    bool radial = false;
    bool userSpace = false;
    std::map<std::string, std::string> geometry;
    Matrix transform;
    bool hasTransform = false;
    std::vector<GradientStop> stops;
    std::string href;
};

// Searches the whole tree, so gradients are found wherever they stand. One without an id is read
// and dropped, and a later id replaces an earlier one.
void collectGradients(const XmlElement& element, std::map<std::string, GradientDef>& out) {
    if (element.name == "linearGradient" || element.name == "radialGradient") {
        GradientDef def;
        def.radial = element.name == "radialGradient";
        if (const std::string* units = element.attribute("gradientUnits"))
            def.userSpace = *units == "userSpaceOnUse";
        for (const char* key : {"x1", "y1", "x2", "y2", "cx", "cy", "r"}) {
            if (const std::string* value = element.attribute(key))
                def.geometry[key] = *value;
        }
        if (const std::string* transform = element.attribute("gradientTransform")) {
            def.transform = parseTransform(*transform);
            def.hasTransform = true;
        }
        // href wins over xlink:href, and only a local "#id" link is kept.
        const std::string* href = element.attribute("href");
        if (!href)
            href = element.attribute("xlink:href");
        if (href && href->starts_with('#'))
            def.href = href->substr(1);
        for (const auto& child : element.children) {
            if (child->name != "stop")
                continue;
            auto values = presentation(*child);
            GradientStop stop;
            if (auto it = values.find("offset"); it != values.end()) {
                // "50%" and "0.5" both give 0.5, and the offset, set or not, is clamped to 0..1.
                stop.offset = parseLength(&it->second, 0);
                if (it->second.find('%') != std::string::npos)
                    stop.offset /= 100;
            }
            stop.offset = std::clamp(stop.offset, 0.0, 1.0);
            if (auto it = values.find("stop-color"); it != values.end())
                stop.color = parseColor(it->second).value_or(0);
            if (auto it = values.find("stop-opacity"); it != values.end())
                stop.alpha = parseOpacity(it->second);
            def.stops.push_back(stop);
        }
        if (const std::string* id = element.attribute("id"))
            out[*id] = std::move(def);
    }
    for (const auto& child : element.children)
        collectGradients(*child, out);
}

// Follows href links for stops, with a bound so that a cycle ends.
GradientDef resolveGradient(const std::map<std::string, GradientDef>& gradients, const GradientDef& def) {
    // The stops are those of the first gradient along the chain that has any. Geometry the
    // gradient lacks is filled from its links, nearest first. A cycle such as A to B to A stops
    // after 8 hops.
    GradientDef resolved = def;
    const GradientDef* link = &def;
    for (int hops = 0; hops < 8 && !link->href.empty(); ++hops) {
        auto it = gradients.find(link->href);
        if (it == gradients.end())
            break;
        link = &it->second;
        if (resolved.stops.empty())
            resolved.stops = link->stops;
        for (const auto& [key, value] : link->geometry)
            resolved.geometry.try_emplace(key, value);
    }
    return resolved;
}

Paint makePaint(const PaintSpec& spec, double alpha, const std::map<std::string, GradientDef>& gradients,
                const Outline& outline, const Matrix& elementTransform) {
    // Unset, None, an unknown id, no stops, an empty box or zero size all give the
    // default-constructed Paint.
    Paint paint;
    if (spec.kind == PaintSpec::Kind::Color) {
        paint.kind = Paint::Kind::Solid;
        paint.color = spec.color;
        paint.alpha = alpha;
        return paint;
    }
    if (spec.kind != PaintSpec::Kind::Reference)
        return paint;
    auto it = gradients.find(spec.reference);
    if (it == gradients.end())
        return paint;
    GradientDef def = resolveGradient(gradients, it->second);
    if (def.stops.empty())
        return paint;
    if (def.stops.size() == 1) {
        paint.kind = Paint::Kind::Solid;
        paint.color = def.stops[0].color;
        paint.alpha = def.stops[0].alpha * alpha;
        return paint;
    }
    // In bounding-box units "50%" reads as 0.5, but in user space it stays 50.
    auto geometry = [&](const char* key, double fallback) {
        auto found = def.geometry.find(key);
        if (found == def.geometry.end())
            return fallback;
        double value = parseLength(&found->second, fallback);
        if (!def.userSpace && found->second.find('%') != std::string::npos)
            value /= 100;
        return value;
    };
    // The gradient's own space: the bounding box or user space, then gradientTransform.
    Matrix space;
    // In bounding-box units the unit square is stretched onto the outline's bounds, control points
    // included, so (0.5, 0.5) is the box centre. A box without width or height, such as a
    // horizontal line's, gets no paint.
    if (!def.userSpace) {
        double minX = 0, minY = 0, maxX = 0, maxY = 0;
        if (!outline.bounds(minX, minY, maxX, maxY) || maxX == minX || maxY == minY)
            return paint;
        space = Matrix(maxX - minX, 0, 0, maxY - minY, minX, minY);
    }
    // Order of application: gradientTransform, then the box, then the element's transform.
    if (def.hasTransform)
        space = then(def.transform, space);
    space = then(space, elementTransform);

    // The runtime's gradients span the square -819.2..819.2; map it onto the SVG geometry.
    constexpr double kHalf = 819.2;
    Matrix box;
    // Radial: the square is scaled so its half-width 819.2 becomes r, and it is centred on (cx,
    // cy). The defaults put a circle of radius 0.5 in the middle of the box.
    if (def.radial) {
        double cx = geometry("cx", def.userSpace ? 0 : 0.5);
        double cy = geometry("cy", def.userSpace ? 0 : 0.5);
        double r = geometry("r", def.userSpace ? 0 : 0.5);
        if (r <= 0)
            return paint;
        box = Matrix(r / kHalf, 0, 0, r / kHalf, cx, cy);
        paint.kind = Paint::Kind::Radial;
    } else {
        // Linear: the square is scaled so its full width 1638.4 is the vector's length, turned to
        // its direction and centred on its midpoint. The defaults x1 0 and x2 1 give length 1,
        // angle 0 and centre (0.5, 0), so the ramp spans the box from left to right.
        double x1 = geometry("x1", 0);
        double y1 = geometry("y1", 0);
        double x2 = geometry("x2", def.userSpace ? 0 : 1);
        double y2 = geometry("y2", 0);
        double length = std::hypot(x2 - x1, y2 - y1);
        if (length == 0)
            return paint;
        double angle = std::atan2(y2 - y1, x2 - x1);
        box = Matrix(length / (2 * kHalf), 0, 0, length / (2 * kHalf), 0, 0);
        box.rotate(angle);
        box.translate((x1 + x2) / 2, (y1 + y2) / 2);
        paint.kind = Paint::Kind::Linear;
    }
    // The box acts first, taking the runtime's gradient square into the gradient's space; space
    // then maps that into the art.
    paint.gradientMatrix = then(box, space);
    // Stops are copied with alpha scaled by the element's opacity. Offsets are then made
    // non-decreasing, so 0.5 followed by 0.3 becomes 0.5, 0.5.
    for (GradientStop stop : def.stops) {
        stop.alpha *= alpha;
        paint.stops.push_back(stop);
    }
    // Offsets must not go backwards.
    for (size_t i = 1; i < paint.stops.size(); ++i)
        paint.stops[i].offset = std::max(paint.stops[i].offset, paint.stops[i - 1].offset);
    return paint;
}

// Flattens an outline into the runtime's path coding through a transform.
void emit(const Outline& outline, const Matrix& m, VectorPath& path, bool closeStrokes) {
    // Move, Line, Quad and Cubic are coded 1, 2, 3 and 6. Each code is followed by its points,
    // transformed by m, in path.data, so the data is already in the art's coordinates.
    Point current{0, 0};
    Point start{0, 0};
    auto push = [&](int32_t command, std::initializer_list<Point> points) {
        path.commands.push_back(command);
        for (const Point& p : points) {
            Point q = m.transformPoint(p);
            path.data.push_back(q.x);
            path.data.push_back(q.y);
        }
    };
    for (const auto& segment : outline.segments) {
        switch (segment.op) {
        case Outline::Op::Move:
            push(1, {segment.p[0]});
            current = start = segment.p[0];
            break;
        case Outline::Op::Line:
            push(2, {segment.p[0]});
            current = segment.p[0];
            break;
        case Outline::Op::Quad:
            push(3, {segment.p[0], segment.p[1]});
            current = segment.p[1];
            break;
        case Outline::Op::Cubic:
            push(6, {segment.p[0], segment.p[1], segment.p[2]});
            current = segment.p[2];
            break;
        // Close has no code of its own. When strokes are drawn, a line back to the subpath start
        // is added unless the pen is already there, so the closing edge is stroked.
        case Outline::Op::Close:
            if (closeStrokes && (current.x != start.x || current.y != start.y))
                push(2, {start});
            current = start;
            break;
        }
    }
}

// Holds references to fromSvg's locals, so it lives only during that call.
struct Context {
    const std::map<std::string, GradientDef>& gradients;
    VectorArt& art;
};

void walk(const XmlElement& element, const Style& parentStyle, Context& context) {
    const std::string& name = element.name;
    // These elements and their whole subtrees are not drawn; gradients are read beforehand by
    // collectGradients.
    if (name == "defs" || name == "linearGradient" || name == "radialGradient" || name == "text" ||
        name == "image" || name == "filter" || name == "clipPath" || name == "mask" || name == "style" ||
        name == "title" || name == "desc" || name == "metadata" || name == "symbol")
        return;
    if (const std::string* display = element.attribute("display"); display && *display == "none")
        return;
    // Style is worked out for every element, shape or not, because children inherit it from
    // groups.
    Style style = inherit(parentStyle, element);
    if (auto outline = outlineOf(element)) {
        VectorPath path;
        path.fill = makePaint(style.fill, style.fillOpacity * style.opacity, context.gradients, *outline,
                              style.transform);
        path.stroke = makePaint(style.stroke, style.strokeOpacity * style.opacity, context.gradients,
                                *outline, style.transform);
        // Lines and polylines have no inside.
        if (name == "line" || name == "polyline")
            path.fill = Paint{};
        if (path.stroke.kind == Paint::Kind::Linear || path.stroke.kind == Paint::Kind::Radial) {
            // Strokes take one colour: the gradient's first stop.
            Paint solid;
            solid.kind = Paint::Kind::Solid;
            // makePaint yields Linear or Radial only with at least two stops, so front() exists.
            solid.color = path.stroke.stops.front().color;
            solid.alpha = path.stroke.stops.front().alpha;
            path.stroke = solid;
        }
        // Stroke width follows the transform's area scale. scale(2) gives sqrt(4) = 2, so width
        // 1.5 becomes 3; scale(4, 1) also gives 2.
        double scale = std::sqrt(
            std::fabs(style.transform.a * style.transform.d - style.transform.b * style.transform.c));
        path.strokeWidth = style.strokeWidth * scale;
        if (path.strokeWidth <= 0)
            path.stroke = Paint{};
        // A path with neither fill nor stroke visible is left out; closing lines are added only
        // for stroked paths.
        if (path.fill.visible() || path.stroke.visible()) {
            emit(*outline, style.transform, path, path.stroke.visible());
            context.art.paths.push_back(std::move(path));
        }
    }
    for (const auto& child : element.children)
        walk(*child, style, context);
}

} // namespace

std::optional<VectorArt> VectorArt::fromSvg(std::string_view svg) {
    auto document = readXmlDocument(svg);
    if (!document)
        return std::nullopt;
    // The first top-level svg element is the root; without one there is no art.
    const XmlElement* root = nullptr;
    for (const auto& child : document->children) {
        if (child->name == "svg") {
            root = child.get();
            break;
        }
    }
    if (!root)
        return std::nullopt;

    VectorArt art;
    // width="100%" reads as 100, and a missing size is 0 until the viewBox fills it.
    art.width = parseLength(root->attribute("width"), 0);
    art.height = parseLength(root->attribute("height"), 0);
    Style style;
    if (const std::string* viewBox = root->attribute("viewBox")) {
        NumberScanner scanner(*viewBox);
        auto x = scanner.number();
        auto y = x ? scanner.number() : std::nullopt;
        auto w = y ? scanner.number() : std::nullopt;
        auto h = w ? scanner.number() : std::nullopt;
        // The viewBox counts only with all four numbers and a positive size.
        if (h && *w > 0 && *h > 0) {
            if (art.width <= 0)
                art.width = *w;
            if (art.height <= 0)
                art.height = *h;
            // The viewBox is the art's own rectangle: its corner keeps its coordinates
            // and only a size differing from width and height scales the art.
            double sx = art.width / *w;
            double sy = art.height / *h;
            style.transform = Matrix(sx, 0, 0, sy, *x - *x * sx, *y - *y * sy);
        }
    }

    std::map<std::string, GradientDef> gradients;
    // Gradients are gathered before the walk, so a fill may refer to one defined later in the
    // document.
    collectGradients(*root, gradients);
    Context context{gradients, art};
    Style rootStyle = inherit(style, *root);
    // Children inherit the root's presentation attributes, but the transform is the viewBox
    // mapping alone.
    rootStyle.transform = style.transform;
    for (const auto& child : root->children)
        walk(*child, rootStyle, context);
    return art;
}

namespace {

void beginPaint(platform::Graphics& graphics, const Paint& paint) {
    if (paint.kind == Paint::Kind::Solid) {
        graphics.beginFill(paint.color, paint.alpha);
        return;
    }
    std::vector<uint32_t> colors;
    std::vector<double> alphas;
    std::vector<double> ratios;
    for (const GradientStop& stop : paint.stops) {
        colors.push_back(stop.color);
        alphas.push_back(stop.alpha);
        // Ratios run 0..255: offset 0.5 becomes 127.5.
        ratios.push_back(stop.offset * 255);
    }
    graphics.beginGradientFill(paint.kind == Paint::Kind::Radial ? platform::GradientType::RADIAL
                                                                 : platform::GradientType::LINEAR,
                               colors, alphas, ratios, paint.gradientMatrix);
}

} // namespace

// Each path sets its own line style, or none, and begins a fill only when that is visible. It
// draws with the non-zero winding rule and ends the fill. The final lineStyle() is the same call
// unstroked paths use.
void VectorArt::drawInto(platform::Graphics& graphics) const {
    for (const VectorPath& path : paths) {
        if (path.stroke.visible())
            graphics.lineStyle(path.strokeWidth, path.stroke.color, path.stroke.alpha);
        else
            graphics.lineStyle();
        if (path.fill.visible())
            beginPaint(graphics, path.fill);
        graphics.drawPath(path.commands, path.data, platform::GraphicsPathWinding::NON_ZERO);
        graphics.endFill();
    }
    graphics.lineStyle();
}

VectorArt VectorArt::interpolated(const VectorArt& end, double ratio) const {
    VectorArt out;
    out.width = width + (end.width - width) * ratio;
    out.height = height + (end.height - height) * ratio;
    // Paths pair by index. Only pairs with equal commands and data length are blended: at ratio
    // 0.25, a coordinate going from 0 to 8 gives 2. Any other path is taken whole from the nearer
    // side, so a path on one side only appears or vanishes at 0.5.
    size_t count = std::max(paths.size(), end.paths.size());
    for (size_t i = 0; i < count; ++i) {
        const VectorPath* from = i < paths.size() ? &paths[i] : nullptr;
        const VectorPath* to = i < end.paths.size() ? &end.paths[i] : nullptr;
        if (!from || !to || from->commands != to->commands || from->data.size() != to->data.size()) {
            const VectorPath* pick = ratio < 0.5 ? from : to;
            if (pick)
                out.paths.push_back(*pick);
            continue;
        }
        // Paint and stroke width are not blended; they come from the nearer side.
        VectorPath path = ratio < 0.5 ? *from : *to;
        for (size_t k = 0; k < path.data.size(); ++k)
            path.data[k] = from->data[k] + (to->data[k] - from->data[k]) * ratio;
        out.paths.push_back(std::move(path));
    }
    return out;
}

} // namespace app
