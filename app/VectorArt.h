#pragma once

#include "platform/geom/Matrix.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {
class Graphics;
}

namespace app {

// One colour stop of a gradient: offset 0..1 along the gradient, colour 0xRRGGBB,
// alpha 0..1.
struct GradientStop {
    double offset = 0;
    uint32_t color = 0;
    double alpha = 1;
};

// How a path is filled or stroked. A gradient's matrix maps the runtime's unit
// gradient square (-819.2 to 819.2 on each axis) onto the art's coordinates.
struct Paint {
    enum class Kind { None, Solid, Linear, Radial };
    Kind kind = Kind::None;
    uint32_t color = 0;
    double alpha = 1;
    std::vector<GradientStop> stops;
    platform::Matrix gradientMatrix;

    bool visible() const { return kind != Kind::None; }
};

// One filled and/or stroked path in the runtime's path coding: commands 1 move
// to (x, y), 2 line to (x, y), 3 quadratic curve to (cx, cy, x, y), 6 cubic
// curve to (c1x, c1y, c2x, c2y, x, y), with the coordinates in one flat list.
// Fills use the non-zero winding rule.
struct VectorPath {
    std::vector<int32_t> commands;
    std::vector<double> data;
    Paint fill;
    Paint stroke;
    double strokeWidth = 1;
};

// Vector art read from an SVG document, flattened to paths in the document's
// user space: every transform is already applied, arcs are turned into cubic
// curves, and the origin is the SVG's (0, 0).
struct VectorArt {
    double width = 0;
    double height = 0;
    std::vector<VectorPath> paths;

    // Reads the SVG subset our art uses: g, path (all commands), rect, circle,
    // ellipse, line, polyline and polygon; fill, stroke, stroke-width, the three
    // opacities, inline style and transforms; linear and radial gradients from
    // defs. Text, images and filters are skipped. Returns nothing for a document
    // that is not well-formed XML or has no svg root.
    static std::optional<VectorArt> fromSvg(std::string_view svg);

    // Replays the art into graphics, one fill and line per path, in document order.
    void drawInto(platform::Graphics& graphics) const;

    // The art between this (ratio 0) and end (ratio 1), every number interpolated
    // linearly; paths whose commands differ switch from this to end at ratio 0.5.
    VectorArt interpolated(const VectorArt& end, double ratio) const;
};

} // namespace app
