// The outlines read from SVG path data: every point of every segment, worked by
// hand, and arcs checked by where their flattened curves run.
#include "app/SvgOutline.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

using app::Outline;
using app::parsePathData;
using platform::Point;

namespace {

// An outline written back as path data with absolute points ("M0,0 C1,2 3,4 5,6 Z"),
// so a whole outline compares as one string.
std::string written(const Outline& outline) {
    std::string text;
    auto add = [&](const Point& p) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, " %g,%g", p.x, p.y);
        text += buffer;
    };
    for (const auto& segment : outline.segments) {
        if (!text.empty())
            text += ' ';
        switch (segment.op) {
        case Outline::Op::Move:
            text += 'M';
            add(segment.p[0]);
            break;
        case Outline::Op::Line:
            text += 'L';
            add(segment.p[0]);
            break;
        case Outline::Op::Quad:
            text += 'Q';
            add(segment.p[0]);
            add(segment.p[1]);
            break;
        case Outline::Op::Cubic:
            text += 'C';
            add(segment.p[0]);
            add(segment.p[1]);
            add(segment.p[2]);
            break;
        case Outline::Op::Close:
            text += 'Z';
            break;
        }
    }
    return text;
}

// Points along every curve of the outline, 32 to a segment, ends included.
std::vector<Point> flattened(const Outline& outline) {
    std::vector<Point> points;
    Point current{0, 0};
    for (const auto& segment : outline.segments) {
        if (segment.op == Outline::Op::Move || segment.op == Outline::Op::Line) {
            current = segment.p[0];
            points.push_back(current);
        } else if (segment.op == Outline::Op::Cubic) {
            const Point a = current, b = segment.p[0], c = segment.p[1], d = segment.p[2];
            for (int32_t i = 1; i <= 32; ++i) {
                const double t = i / 32.0, u = 1 - t;
                points.push_back(
                    {u * u * u * a.x + 3 * u * u * t * b.x + 3 * u * t * t * c.x + t * t * t * d.x,
                     u * u * u * a.y + 3 * u * u * t * b.y + 3 * u * t * t * c.y + t * t * t * d.y});
            }
            current = d;
        }
    }
    return points;
}

// Checks that the points' bounding box is left, top, right, bottom.
void expectBounds(const std::vector<Point>& points, double left, double top, double right, double bottom,
                  const char* d) {
    double minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const Point& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    EXPECT_NEAR(minX, left, 0.01) << d;
    EXPECT_NEAR(minY, top, 0.01) << d;
    EXPECT_NEAR(maxX, right, 0.01) << d;
    EXPECT_NEAR(maxY, bottom, 0.01) << d;
}

} // namespace

TEST(SvgOutlineTest, CommandsGiveTheirSegmentsPointByPoint) {
    struct Case {
        const char* d;
        const char* outline;
    };
    const Case cases[] = {
        // A smooth cubic reflects the previous cubic's second control point about
        // the current point, a smooth cubic after a smooth cubic too; a first one
        // starts at the current point.
        {"M0 0 C0 10 10 10 10 0 S20 -10 20 0 S30 10 30 0",
         "M 0,0 C 0,10 10,10 10,0 C 10,-10 20,-10 20,0 C 20,10 30,10 30,0"},
        {"M0 0 S10 10 20 0 s10 10 20 0", "M 0,0 C 0,0 10,10 20,0 C 30,-10 30,10 40,0"},
        {"M0 0 L5 5 S10 10 20 0", "M 0,0 L 5,5 C 5,5 10,10 20,0"},
        {"M0 0 Q5 10 10 0 T20 0 t10 0", "M 0,0 Q 5,10 10,0 Q 15,-10 20,0 Q 25,10 30,0"},
        // The relative forms reflect exactly as the absolute ones do, in any mix;
        // a smooth curve after the other kind of curve starts at the current point.
        {"M0 0 c0 10 10 10 10 0 s10 -10 10 0 s10 10 10 0",
         "M 0,0 C 0,10 10,10 10,0 C 10,-10 20,-10 20,0 C 20,10 30,10 30,0"},
        {"M0 0 c0 10 10 10 10 0 S20 -10 20 0", "M 0,0 C 0,10 10,10 10,0 C 10,-10 20,-10 20,0"},
        {"M0 0 q5 10 10 0 t10 0 t10 0", "M 0,0 Q 5,10 10,0 Q 15,-10 20,0 Q 25,10 30,0"},
        {"M0 0 q5 10 10 0 T20 0", "M 0,0 Q 5,10 10,0 Q 15,-10 20,0"},
        {"M0 0 q5 10 10 0 s10 10 10 0", "M 0,0 Q 5,10 10,0 C 10,0 20,10 20,0"},
        {"M0 0 c0 10 10 10 10 0 t10 0", "M 0,0 C 0,10 10,10 10,0 Q 10,0 20,0"},
        // A close returns the current point to the subpath's start.
        {"M2 3 L10 3 L10 10 Z l5 5", "M 2,3 L 10,3 L 10,10 Z L 7,8"},
        {"m10 10 h5 v5 z m1 1 h1", "M 10,10 L 15,10 L 15,15 Z M 11,11 L 12,11"},
        {"M2 3 H8 z M0 0 L1 1 z h4", "M 2,3 L 8,3 Z M 0,0 L 1,1 Z L 4,0"},
        // Pairs after a move are lines, relative after a relative move.
        {"m1 2 3 4 5 6", "M 1,2 L 4,6 L 9,12"},
        {"M1 2 3 4 5 6", "M 1,2 L 3,4 L 5,6"},
        {"M1 1 m1 2 3 4", "M 1,1 M 2,3 L 5,7"},
        {"M0 0 h10 v5 H2 V1 h-1 v-1", "M 0,0 L 10,0 L 10,5 L 2,5 L 2,1 L 1,1 L 1,0"},
        {"M1 1 c1 1 2 2 3 3 l1 -1", "M 1,1 C 2,2 3,3 4,4 L 5,3"},
        // Numbers in every form SVG allows, run together where a sign or a second point starts the next.
        {"M1E1 2e0 L.5-1.5E+1 L-2.5e-1,3.", "M 10,2 L 0.5,-15 L -0.25,3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(written(parsePathData(c.d)), c.outline) << c.d;
}

TEST(SvgOutlineTest, ArcsRunOnTheEllipseTheFlagsChoose) {
    // From (0, 0) to (10, 0) on a circle of radius 10, the centre is (5, 8.66) or
    // (5, -8.66): the small arc bulges 1.34 up or down, the large one 18.66.
    const double h = std::sqrt(75.0);
    struct Case {
        const char* d;
        Point centre;
        double radius;
        double minX, minY, maxX, maxY;
    };
    const Case cases[] = {
        {"M0 0 A10 10 0 0 1 10 0", {5, h}, 10, 0, h - 10, 10, 0},
        {"M0 0 A10 10 0 0 0 10 0", {5, -h}, 10, 0, 0, 10, 10 - h},
        {"M0 0 A10 10 0 1 1 10 0", {5, -h}, 10, -5, -h - 10, 15, 0},
        {"M0 0 A10 10 0 1 0 10 0", {5, h}, 10, -5, 0, 15, h + 10},
        {"M0 0 a10 10 0 0 1 10 0", {5, h}, 10, 0, h - 10, 10, 0},
        // Radii too small to reach are scaled up until they do: a half circle.
        {"M0 0 A1 1 0 0 1 10 0", {5, 0}, 5, 0, -5, 10, 0},
        {"M0 0 A1 1 0 1 0 10 0", {5, 0}, 5, 0, 0, 10, 5},
        {"M0 0 A4 4 0 0 1 10 0", {5, 0}, 5, 0, -5, 10, 0},
        // A circle is the same whatever the turn of its axes.
        {"M0 0 A10 10 90 0 1 10 0", {5, h}, 10, 0, h - 10, 10, 0},
    };
    for (const Case& c : cases) {
        const Outline outline = parsePathData(c.d);
        const auto points = flattened(outline);
        ASSERT_GT(points.size(), 2u) << c.d;
        for (const Point& p : points) {
            EXPECT_NEAR(std::hypot(p.x - c.centre.x, p.y - c.centre.y), c.radius, 0.01)
                << c.d << " at " << p.x << "," << p.y;
        }
        expectBounds(points, c.minX, c.minY, c.maxX, c.maxY, c.d);
        EXPECT_EQ(points.back().x, 10) << c.d << ": the arc ends exactly where it was sent";
        EXPECT_EQ(points.back().y, 0) << c.d;
    }
}

TEST(SvgOutlineTest, EllipticalArcsRunOnTheEllipseTheFlagsChoose) {
    // On an ellipse with axes 10 and 5, from its left point to its top point
    // (y down): the centre is (0, 0) or (-10, -5). Then between (6, 4) and (-8, 3),
    // which lie off both axes of either ellipse through them: a quarter turn
    // apart on the one centred on (0, 0), and on the one centred on (-2, 7).
    struct Case {
        const char* d;
        Point centre;
        double minX, minY, maxX, maxY;
    };
    const Case cases[] = {
        {"M-10 0 A10 5 0 0 1 0 -5", {0, 0}, -10, -5, 0, 0},
        {"M-10 0 A10 5 0 1 0 0 -5", {0, 0}, -10, -5, 10, 5},
        {"M-10 0 A10 5 0 0 0 0 -5", {-10, -5}, -10, -5, 0, 0},
        {"M-10 0 A10 5 0 1 1 0 -5", {-10, -5}, -20, -10, 0, 0},
        {"M-10 0 a10 5 0 1 1 10 -5", {-10, -5}, -20, -10, 0, 0},
        {"M6 4 A10 5 0 0 1 -8 3", {0, 0}, -8, 3, 6, 5},
        {"M6 4 A10 5 0 1 0 -8 3", {0, 0}, -10, -5, 10, 4},
        {"M6 4 A10 5 0 0 0 -8 3", {-2, 7}, -8, 2, 6, 4},
        {"M6 4 a10 5 0 1 1 -14 -1", {-2, 7}, -12, 3, 8, 12},
    };
    for (const Case& c : cases) {
        const auto points = flattened(parsePathData(c.d));
        ASSERT_GT(points.size(), 2u) << c.d;
        for (const Point& p : points) {
            const double u = (p.x - c.centre.x) / 10, v = (p.y - c.centre.y) / 5;
            EXPECT_NEAR(u * u + v * v, 1, 0.005) << c.d << " at " << p.x << "," << p.y;
        }
        expectBounds(points, c.minX, c.minY, c.maxX, c.maxY, c.d);
    }
}

TEST(SvgOutlineTest, AnEllipticalArcFollowsItsTurnedAxes) {
    // Half of an ellipse with axes 10 and 5 turned upright, from its top to its
    // bottom: sweeping the positive way on a y-down screen passes its right side.
    const Outline outline = parsePathData("M0 0 A10 5 90 0 1 0 20");
    double maxX = 0, minX = 0;
    for (const Point& p : flattened(outline)) {
        const double u = p.x / 5, v = (p.y - 10) / 10;
        EXPECT_NEAR(u * u + v * v, 1, 0.005) << p.x << "," << p.y;
        maxX = std::max(maxX, p.x);
        minX = std::min(minX, p.x);
    }
    EXPECT_NEAR(maxX, 5, 0.01);
    EXPECT_NEAR(minX, 0, 1e-9);
}

TEST(SvgOutlineTest, AnEllipseWithoutAreaIsNothing) {
    // Not even a line: a stroked ellipse or circle of no radius draws nothing.
    for (auto [rx, ry] :
         {std::pair{0.0, 5.0}, std::pair{5.0, 0.0}, std::pair{-1.0, 5.0}, std::pair{0.0, 0.0}}) {
        Outline outline;
        app::appendEllipse(outline, 10, 10, rx, ry);
        EXPECT_TRUE(outline.segments.empty()) << rx << " x " << ry;
    }
    Outline circle;
    app::appendEllipse(circle, 10, 10, 5, 5);
    EXPECT_EQ(written(circle).substr(0, 9), "M 15,10 C");
}
