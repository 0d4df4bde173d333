// Graphics::hitTest looks only at the subpaths near the point; these check that it
// answers exactly as cairo does when asked about the whole path at once.
#include "platform/display/Graphics.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <cmath>
#include <random>
#include <vector>

using namespace platform;

namespace {

// A path given to Graphics and, unchanged, to cairo as one whole path.
struct RecordedPath {
    std::vector<int32_t> commands;
    std::vector<double> data;

    void moveTo(double x, double y) { add(GraphicsPathCommand::MOVE_TO, {x, y}); }
    void lineTo(double x, double y) { add(GraphicsPathCommand::LINE_TO, {x, y}); }
    void curveTo(double cx, double cy, double x, double y) {
        add(GraphicsPathCommand::CURVE_TO, {cx, cy, x, y});
    }
    void add(int32_t command, std::initializer_list<double> values) {
        commands.push_back(command);
        data.insert(data.end(), values);
    }

    // The path as Graphics keeps it (quadratic curves as their cubic equivalents).
    void emit(cairo_t* cr) const {
        cairo_new_path(cr);
        size_t next = 0;
        // The pen as Graphics keeps it (cairo's current point is rounded).
        double x0 = 0, y0 = 0;
        for (int32_t command : commands) {
            if (command == GraphicsPathCommand::MOVE_TO) {
                cairo_move_to(cr, x0 = data[next], y0 = data[next + 1]);
                next += 2;
            } else if (command == GraphicsPathCommand::LINE_TO) {
                cairo_line_to(cr, x0 = data[next], y0 = data[next + 1]);
                next += 2;
            } else {
                const double cx = data[next], cy = data[next + 1], x = data[next + 2], y = data[next + 3];
                cairo_curve_to(cr, x0 + 2.0 / 3.0 * (cx - x0), y0 + 2.0 / 3.0 * (cy - y0),
                               x + 2.0 / 3.0 * (cx - x), y + 2.0 / 3.0 * (cy - y), x, y);
                x0 = x;
                y0 = y;
                next += 4;
            }
        }
    }
};

struct WholePath {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
    cairo_t* cr = cairo_create(surface);
    ~WholePath() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
};

// The points worth asking about: a grid over the area, every point of the path
// (vertices lie on edges) and the middles of the segments between them.
std::vector<Point> probes(const RecordedPath& path, double size, double step) {
    std::vector<Point> points;
    for (double y = -8; y <= size + 8; y += step) {
        for (double x = -8; x <= size + 8; x += step)
            points.emplace_back(x, y);
    }
    for (size_t i = 0; i + 1 < path.data.size(); i += 2) {
        points.emplace_back(path.data[i], path.data[i + 1]);
        if (i + 3 < path.data.size())
            points.emplace_back((path.data[i] + path.data[i + 2]) / 2,
                                (path.data[i + 1] + path.data[i + 3]) / 2);
    }
    return points;
}

enum class Shapes { ConvexOneWay, ConvexBothWays, Anything };

// count subpaths in a size x size area: convex polygons (the brush's kind of
// shape) turning one way or either way, or any polygon or curve, closed or left open.
RecordedPath randomPath(std::mt19937& random, int count, double size, Shapes shapes) {
    std::uniform_real_distribution<double> at(0, size);
    std::uniform_real_distribution<double> extent(2, size / 4);
    std::uniform_int_distribution<int> corners(3, 7);
    std::bernoulli_distribution coin;
    RecordedPath path;
    for (int s = 0; s < count; ++s) {
        const double cx = at(random);
        const double cy = at(random);
        const double rx = extent(random);
        const double ry = extent(random);
        const int n = corners(random);
        const bool reversed = shapes != Shapes::ConvexOneWay && coin(random);
        auto corner = [&](int k) {
            const double angle = (reversed ? -1 : 1) * 2 * M_PI * k / n;
            if (shapes == Shapes::Anything) {
                const double x = at(random);
                const double y = at(random);
                return Point(x, y);
            }
            // Rounded to quarter pixels so that edges meet and points fall on them exactly.
            return Point(std::round((cx + rx * std::cos(angle)) * 4) / 4,
                         std::round((cy + ry * std::sin(angle)) * 4) / 4);
        };
        const Point first = corner(0);
        path.moveTo(first.x, first.y);
        for (int k = 1; k < n; ++k) {
            const Point p = corner(k);
            if (shapes == Shapes::Anything && coin(random)) {
                const double controlX = at(random);
                const double controlY = at(random);
                path.curveTo(controlX, controlY, p.x, p.y);
            } else {
                path.lineTo(p.x, p.y);
            }
        }
        if (shapes != Shapes::Anything || coin(random))
            path.lineTo(first.x, first.y);
    }
    return path;
}

} // namespace

TEST(GraphicsHitTest, FillsAnswerAsTheWholePathDoes) {
    struct Case {
        const char* name;
        Shapes shapes;
        int count;
        const std::string& winding;
    };
    const Case cases[] = {
        {"convex shapes turning one way, non-zero", Shapes::ConvexOneWay, 60, GraphicsPathWinding::NON_ZERO},
        {"convex shapes turning either way, non-zero", Shapes::ConvexBothWays, 60,
         GraphicsPathWinding::NON_ZERO},
        {"convex shapes turning either way, even-odd", Shapes::ConvexBothWays, 60,
         GraphicsPathWinding::EVEN_ODD},
        {"crossing polygons and curves, open or closed, non-zero", Shapes::Anything, 12,
         GraphicsPathWinding::NON_ZERO},
        {"crossing polygons and curves, open or closed, even-odd", Shapes::Anything, 12,
         GraphicsPathWinding::EVEN_ODD},
    };
    WholePath whole;
    std::mt19937 random(7);
    for (const Case& c : cases) {
        for (int round = 0; round < 4; ++round) {
            const double size = 200;
            const RecordedPath path = randomPath(random, c.count, size, c.shapes);
            Graphics g;
            g.beginFill(0x336699);
            g.drawPath(path.commands, path.data, c.winding);
            path.emit(whole.cr);
            cairo_set_fill_rule(whole.cr, c.winding == GraphicsPathWinding::EVEN_ODD
                                              ? CAIRO_FILL_RULE_EVEN_ODD
                                              : CAIRO_FILL_RULE_WINDING);
            int inside = 0, mismatches = 0;
            for (const Point& p : probes(path, size, 1.75)) {
                const bool expected = cairo_in_fill(whole.cr, p.x, p.y);
                inside += expected;
                if (g.hitTest(p.x, p.y, false) != expected && ++mismatches <= 5)
                    ADD_FAILURE() << c.name << ", round " << round << ": " << p.x << "," << p.y
                                  << " should be " << (expected ? "in" : "out");
            }
            EXPECT_GT(inside, 100) << c.name;
        }
    }
}

TEST(GraphicsHitTest, LinesAnswerAsTheWholePathDoes) {
    struct Case {
        const char* name;
        double thickness;
        const std::string& caps;
        const std::string& joints;
        Shapes shapes;
    };
    const Case cases[] = {
        {"round dabs of a brush", 12, CapsStyle::ROUND, JointStyle::ROUND, Shapes::ConvexOneWay},
        {"square caps, miter joins", 7, CapsStyle::SQUARE, JointStyle::MITER, Shapes::Anything},
        {"hairlines, no caps, bevels", 0, CapsStyle::NONE, JointStyle::BEVEL, Shapes::Anything},
    };
    WholePath whole;
    std::mt19937 random(11);
    for (const Case& c : cases) {
        const double size = 200;
        RecordedPath path = randomPath(random, 30, size, c.shapes);
        // Dabs of one point, as a brush leaves where the pointer did not move.
        path.moveTo(50, 50);
        path.lineTo(50, 50);
        Graphics g;
        g.lineStyle(c.thickness, 0x112233, 1, false, LineScaleMode::NORMAL, c.caps, c.joints, 3);
        g.drawPath(path.commands, path.data, GraphicsPathWinding::NON_ZERO);
        path.emit(whole.cr);
        cairo_set_line_width(whole.cr, std::max(c.thickness, 1.0));
        cairo_set_line_cap(whole.cr, c.caps == CapsStyle::ROUND    ? CAIRO_LINE_CAP_ROUND
                                     : c.caps == CapsStyle::SQUARE ? CAIRO_LINE_CAP_SQUARE
                                                                   : CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(whole.cr, c.joints == JointStyle::ROUND   ? CAIRO_LINE_JOIN_ROUND
                                      : c.joints == JointStyle::MITER ? CAIRO_LINE_JOIN_MITER
                                                                      : CAIRO_LINE_JOIN_BEVEL);
        cairo_set_miter_limit(whole.cr, 3);
        int inside = 0, mismatches = 0;
        for (const Point& p : probes(path, size, 1.75)) {
            const bool expected = cairo_in_stroke(whole.cr, p.x, p.y);
            inside += expected;
            if (g.hitTest(p.x, p.y, true) != expected && ++mismatches <= 5)
                ADD_FAILURE() << c.name << ": " << p.x << "," << p.y << " should be "
                              << (expected ? "on" : "off");
        }
        EXPECT_GT(inside, 100) << c.name;
    }
}

TEST(GraphicsHitTest, HolesAndOppositeWindingsOfSubpathsFarApart) {
    // Two rings far apart, each an outer square with an inner one: wound the same
    // way, the hole is filled under non-zero and empty under even-odd; wound
    // opposite ways it is empty under both. Many small squares between them keep
    // the index busy without reaching either ring.
    struct Case {
        bool innerReversed;
        const std::string& winding;
        bool holeFilled;
    };
    const Case cases[] = {
        {false, GraphicsPathWinding::NON_ZERO, true},
        {false, GraphicsPathWinding::EVEN_ODD, false},
        {true, GraphicsPathWinding::NON_ZERO, false},
        {true, GraphicsPathWinding::EVEN_ODD, false},
    };
    for (const Case& c : cases) {
        RecordedPath path;
        auto square = [&](double x, double y, double side, bool reversed) {
            path.moveTo(x, y);
            if (reversed) {
                path.lineTo(x, y + side);
                path.lineTo(x + side, y + side);
                path.lineTo(x + side, y);
            } else {
                path.lineTo(x + side, y);
                path.lineTo(x + side, y + side);
                path.lineTo(x, y + side);
            }
            path.lineTo(x, y);
        };
        for (double ringX : {0.0, 1000.0}) {
            square(ringX, 0, 100, false);
            square(ringX + 25, 25, 50, c.innerReversed);
        }
        for (int i = 0; i < 200; ++i)
            square(150 + (i % 20) * 40, 200 + (i / 20) * 40, 10, i % 3 == 0);
        Graphics g;
        g.beginFill(0);
        g.drawPath(path.commands, path.data, c.winding);
        for (double ringX : {0.0, 1000.0}) {
            EXPECT_TRUE(g.hitTest(ringX + 10, 50, false)) << "the ring itself";
            EXPECT_EQ(g.hitTest(ringX + 50, 50, false), c.holeFilled) << "the hole";
            EXPECT_TRUE(g.hitTest(ringX + 25, 50, false)) << "the hole's edge counts as inside";
            EXPECT_FALSE(g.hitTest(ringX + 101, 50, false)) << "beside the ring";
        }
        EXPECT_TRUE(g.hitTest(155, 205, false));
        EXPECT_FALSE(g.hitTest(165, 205, false));
    }
}

TEST(GraphicsHitTest, AHoleWoundAgainstAConcaveOrCrossedOutlineIsEmpty) {
    // Concave or crossed outlines with a hole turning against them: under
    // non-zero the hole's winding number is 0, so it is not hit, whatever order
    // the two come in and however often the drawing was asked while it grew.
    using Polygon = std::vector<Point>;
    const Polygon ell{{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}};
    const Polygon comb{{0, 0}, {90, 0}, {90, 90}, {70, 90}, {70, 30}, {50, 30}, {50, 90}, {0, 90}};
    const Polygon arrow{{0, 0}, {50, 30}, {100, 0}, {100, 100}, {0, 100}};
    const Polygon square{{10, 50}, {10, 80}, {30, 80}, {30, 50}};
    const Polygon triangle{{20, 60}, {20, 85}, {35, 85}};
    // A bow tie winds its two lobes opposite ways: right lobe anticlockwise on screen.
    const Polygon bowTie{{0, 0}, {100, 100}, {100, 0}, {0, 100}};
    struct Case {
        const char* name;
        std::vector<Polygon> outlines;
        Point inHole;
    };
    const Case cases[] = {
        {"an L, then a square against it", {ell, {{10, 10}, {10, 30}, {30, 30}, {30, 10}}}, {20, 20}},
        {"a square, then an L against it", {{{10, 10}, {10, 30}, {30, 30}, {30, 10}}, ell}, {20, 20}},
        {"a comb, then a square against it", {comb, square}, {20, 65}},
        {"an arrow, then a triangle against it", {arrow, triangle}, {24, 80}},
        {"a convex square, a comb, and a triangle against both",
         {{{200, 0}, {210, 0}, {210, 10}}, comb, triangle},
         {24, 80}},
        {"an L, a square against it, and a far square turning with the square",
         {ell, {{10, 10}, {10, 30}, {30, 30}, {30, 10}}, {{200, 0}, {200, 10}, {210, 10}, {210, 0}}},
         {20, 20}},
        {"a bow tie, and a square against its right lobe",
         {bowTie, {{75, 40}, {90, 40}, {90, 60}, {75, 60}}},
         {82, 50}},
        {"a bow tie, and a square against its left lobe",
         {bowTie, {{10, 40}, {10, 60}, {25, 60}, {25, 40}}},
         {17, 50}},
    };
    WholePath whole;
    for (const Case& c : cases) {
        for (bool askedWhileDrawing : {false, true}) {
            RecordedPath path;
            Graphics g;
            g.beginFill(0);
            for (const Polygon& outline : c.outlines) {
                g.moveTo(outline[0].x, outline[0].y);
                path.moveTo(outline[0].x, outline[0].y);
                for (size_t i = 1; i <= outline.size(); ++i) {
                    const Point& p = outline[i % outline.size()];
                    g.lineTo(p.x, p.y);
                    path.lineTo(p.x, p.y);
                    if (askedWhileDrawing)
                        g.hitTest(c.inHole.x, c.inHole.y, false);
                }
            }
            EXPECT_FALSE(g.hitTest(c.inHole.x, c.inHole.y, false)) << c.name << ": the hole";
            path.emit(whole.cr);
            cairo_set_fill_rule(whole.cr, CAIRO_FILL_RULE_WINDING);
            int mismatches = 0;
            for (const Point& p : probes(path, 100, 2.5)) {
                const bool expected = cairo_in_fill(whole.cr, p.x, p.y);
                if (g.hitTest(p.x, p.y, false) != expected && ++mismatches <= 5)
                    ADD_FAILURE() << c.name << ": " << p.x << "," << p.y << " should be "
                                  << (expected ? "in" : "out");
            }
        }
    }
}

TEST(GraphicsHitTest, PointsWithinCairosRoundingOfAnEdgeAnswerAsCairoDoes) {
    // cairo rounds the point asked about to 1/256 of a pixel: a point a little
    // outside an edge may still lie on it. Asked around every corner of a fill
    // and of a line, the answers must be cairo's for the whole path.
    const double corners[][2] = {{10, 10}, {30.5, 10}, {30.5, 25.25}, {10, 25.25}};
    const double offsets[] = {-1.0 / 1024, 0, 1.0 / 1024, 1.0 / 256, 3.0 / 1024};
    RecordedPath path;
    path.moveTo(corners[0][0], corners[0][1]);
    for (int i = 1; i <= 4; ++i)
        path.lineTo(corners[i % 4][0], corners[i % 4][1]);
    for (bool line : {false, true}) {
        Graphics g;
        if (line)
            g.lineStyle(0, 0x000000, 1, false, LineScaleMode::NORMAL, CapsStyle::NONE, JointStyle::BEVEL, 3);
        else
            g.beginFill(0);
        g.drawPath(path.commands, path.data, GraphicsPathWinding::NON_ZERO);
        WholePath whole;
        path.emit(whole.cr);
        cairo_set_line_width(whole.cr, 1);
        cairo_set_line_cap(whole.cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(whole.cr, CAIRO_LINE_JOIN_BEVEL);
        int inside = 0;
        for (const auto& corner : corners)
            for (double dx : offsets)
                for (double dy : offsets)
                    for (double sx : {-1.0, 1.0})
                        for (double sy : {-1.0, 1.0}) {
                            // Half a line's width out, for the line's own edge.
                            const double reach = line ? 0.5 : 0;
                            const double px = corner[0] + sx * (dx + reach),
                                         py = corner[1] + sy * (dy + reach);
                            const bool expected =
                                line ? cairo_in_stroke(whole.cr, px, py) : cairo_in_fill(whole.cr, px, py);
                            inside += expected;
                            EXPECT_EQ(g.hitTest(px, py, line), expected)
                                << (line ? "line " : "fill ") << px << "," << py;
                        }
        EXPECT_GT(inside, 0);
    }
}
