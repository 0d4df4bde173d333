#include "canvas/StrokeCoverage.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

using canvas::StrokeCoverage;

namespace {

using Polygon = std::vector<double>;

std::vector<uint8_t> pixelsOf(cairo_surface_t* image) {
    cairo_surface_flush(image);
    const int width = cairo_image_surface_get_width(image);
    const int height = cairo_image_surface_get_height(image);
    const int stride = cairo_image_surface_get_stride(image);
    const unsigned char* data = cairo_image_surface_get_data(image);
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        pixels.insert(pixels.end(), data + y * stride, data + y * stride + width);
    return pixels;
}

std::vector<uint8_t> filed(uint32_t width, uint32_t height, const std::vector<Polygon>& polygons) {
    StrokeCoverage coverage;
    EXPECT_TRUE(coverage.resize(width, height));
    for (const Polygon& polygon : polygons)
        coverage.fill(polygon.data(), polygon.size() / 2);
    return pixelsOf(coverage.image());
}

// Cairo's own antialiased non-zero fill of the same polygons as one path.
std::vector<uint8_t> cairoFill(uint32_t width, uint32_t height, const std::vector<Polygon>& polygons) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_A8, int(width), int(height));
    cairo_t* cr = cairo_create(image);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    for (const Polygon& polygon : polygons) {
        cairo_move_to(cr, polygon[0], polygon[1]);
        for (size_t i = 2; i + 1 < polygon.size(); i += 2)
            cairo_line_to(cr, polygon[i], polygon[i + 1]);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    cairo_destroy(cr);
    std::vector<uint8_t> pixels = pixelsOf(image);
    cairo_surface_destroy(image);
    return pixels;
}

// Whether the segment from a to b meets the closed square of pixel (x, y).
bool segmentMeetsPixel(const double* a, const double* b, int x, int y) {
    double t0 = 0;
    double t1 = 1;
    const double d[2] = {b[0] - a[0], b[1] - a[1]};
    const double low[2] = {double(x), double(y)};
    for (int axis = 0; axis < 2; ++axis) {
        for (double side : {low[axis], low[axis] + 1}) {
            const bool lower = side == low[axis];
            const double p = lower ? -d[axis] : d[axis];
            const double q = lower ? a[axis] - side : side - a[axis];
            if (p == 0) {
                if (q < 0)
                    return false;
                continue;
            }
            const double t = q / p;
            if (p < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
        }
    }
    return t0 <= t1;
}

bool edgePixel(const std::vector<Polygon>& polygons, int x, int y) {
    for (const Polygon& polygon : polygons) {
        const size_t points = polygon.size() / 2;
        for (size_t i = 0; i < points; ++i)
            if (segmentMeetsPixel(&polygon[2 * i], &polygon[2 * ((i + 1) % points)], x, y))
                return true;
    }
    return false;
}

// The stated bound against cairo's fill: pixels no edge passes through are
// equal; the others differ by at most the two sub-row samplings' errors
// together (ours 1/32 of a pixel row, cairo's up to 1/30) plus each one's
// rounding to 8 bits: 18 of 255.
constexpr int BOUND_AGAINST_CAIRO = 18;

void expectWithinBoundOfCairo(uint32_t width, uint32_t height, const std::vector<Polygon>& polygons) {
    const std::vector<uint8_t> ours = filed(width, height, polygons);
    const std::vector<uint8_t> theirs = cairoFill(width, height, polygons);
    int worst = 0;
    int inked = 0;
    for (size_t i = 0; i < ours.size(); ++i) {
        const int difference = std::abs(int(ours[i]) - int(theirs[i]));
        worst = std::max(worst, difference);
        inked += ours[i] != 0;
        const int x = int(i % width);
        const int y = int(i / width);
        if (difference != 0 && !edgePixel(polygons, x, y))
            ADD_FAILURE() << "pixel " << x << ", " << y << ": ours " << int(ours[i]) << ", cairo's "
                          << int(theirs[i]) << ", and no edge passes through it";
    }
    EXPECT_LE(worst, BOUND_AGAINST_CAIRO);
    EXPECT_GT(inked, 0) << "the polygons ink something";
}

Polygon square(double x, double y, double side, bool clockwise = true) {
    if (clockwise)
        return {x, y, x + side, y, x + side, y + side, x, y + side};
    return {x, y, x, y + side, x + side, y + side, x + side, y};
}

} // namespace

TEST(StrokeCoverage, HandWorkedPixelsAreTheSampledArea) {
    // Sub-rows sample y = row + (k + 0.5) / 16, x in 1/256 px: the rectangle's
    // bottom at 2.5 takes 8 sub-rows of row 2; its left at 1.25 takes 192 of
    // pixel 1's 256. Coverage = (sum * 255 + 2048) / 4096.
    const std::vector<uint8_t> pixels = filed(4, 4, {{1.25, 1, 3, 1, 3, 2.5, 1.25, 2.5}});
    const uint8_t expected[4][4] = {{0, 0, 0, 0}, {0, 191, 255, 0}, {0, 96, 128, 0}, {0, 0, 0, 0}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(pixels[size_t(y * 4 + x)], expected[y][x]) << x << ", " << y;
}

TEST(StrokeCoverage, NonZeroRuleCountsEachPolygonsWinding) {
    // Same winding overlapping stays inked; opposite winding cancels to blank;
    // a folded polygon (a bow tie) inks both of its lobes.
    const std::vector<uint8_t> same = filed(8, 8, {square(1, 1, 4), square(3, 3, 4)});
    const std::vector<uint8_t> opposite = filed(8, 8, {square(1, 1, 4), square(3, 3, 4, false)});
    EXPECT_EQ(same[4 * 8 + 4], 255);
    EXPECT_EQ(opposite[4 * 8 + 4], 0) << "the overlap winds to 0";
    EXPECT_EQ(opposite[2 * 8 + 2], 255);
    EXPECT_EQ(opposite[6 * 8 + 6], 255);
    const std::vector<uint8_t> bowTie = filed(8, 8, {{0, 0, 8, 8, 8, 0, 0, 8}});
    EXPECT_EQ(bowTie[4 * 8 + 1], 255);
    EXPECT_EQ(bowTie[4 * 8 + 7], 255);
    EXPECT_EQ(bowTie[0 * 8 + 4], 0) << "between the lobes";
}

TEST(StrokeCoverage, StaysWithinTheStatedBoundOfCairosFill) {
    std::mt19937 random(19);
    std::uniform_real_distribution<double> coordinate(-10, 50);
    for (int round = 0; round < 40; ++round) {
        std::vector<Polygon> polygons;
        for (int p = 0; p < 6; ++p) {
            Polygon polygon;
            for (int v = 0; v < 5; ++v) {
                const double x = coordinate(random);
                const double y = coordinate(random);
                polygon.push_back(round % 2 ? std::round(x) : x);
                polygon.push_back(round % 2 ? std::round(y) : y);
            }
            polygons.push_back(polygon);
        }
        SCOPED_TRACE(round);
        expectWithinBoundOfCairo(40, 40, polygons);
    }
}

TEST(StrokeCoverage, FarPolygonsCostOnlyTheGridsRows) {
    // Bands from inside the grid to far beyond two of its corners, along lines
    // of slope -1 whatever the distance: they are cut to the grid's rows before
    // anything is filed, so the kept runs stay within a few per sub-row, and the
    // grid shows the same band at any distance.
    auto bands = [](double far) {
        return std::vector<Polygon>{{20, 20, 24, 20, 24 - far, 20 + far, 20 - far, 20 + far},
                                    {20, 20, 24, 24, 24 + far, 24 - far, 20 + far, 20 - far}};
    };
    const std::vector<uint8_t> near = filed(50, 50, bands(65000));
    expectWithinBoundOfCairo(50, 50, bands(65000));
    for (double far : {65000.0, 1e6, 1e12}) {
        SCOPED_TRACE(far);
        StrokeCoverage coverage;
        ASSERT_TRUE(coverage.resize(50, 50));
        for (const Polygon& polygon : bands(far))
            coverage.fill(polygon.data(), polygon.size() / 2);
        EXPECT_LE(coverage.runCount(), size_t(50 * StrokeCoverage::SUB_ROWS * 4));
        EXPECT_EQ(pixelsOf(coverage.image()), near);
    }
}

TEST(StrokeCoverage, OneWayScribbleIsExactAndKeepsShortRunLists) {
    // Polygons winding one way: repeating them hundreds of times (past the cap) inks what
    // filing them once inks, and the counts' cap keeps the run lists as short.
    std::vector<Polygon> once;
    for (int i = 0; i < 5; ++i)
        once.push_back({5.0 + i, 3, 30.0 + i * 0.5, 10.25, 20.0 - i, 35.5, 2.0 + i * 0.75, 20});
    StrokeCoverage single;
    ASSERT_TRUE(single.resize(40, 40));
    for (const Polygon& polygon : once)
        single.fill(polygon.data(), polygon.size() / 2);
    StrokeCoverage scribble;
    ASSERT_TRUE(scribble.resize(40, 40));
    for (int repeat = 0; repeat < 150; ++repeat)
        for (const Polygon& polygon : once)
            scribble.fill(polygon.data(), polygon.size() / 2);
    EXPECT_EQ(pixelsOf(scribble.image()), pixelsOf(single.image()));
    EXPECT_LE(scribble.runCount(), single.runCount() * 2);
}

TEST(StrokeCoverage, CountsSaturateAtTheCapAsDocumented) {
    // Wound CAP + 5 times one way, then CAP times the other: the true count is
    // 5 (inked), the saturated one is 0 (blank). One fewer the other way keeps
    // it inked, as the true count does.
    const Polygon forward = square(2, 2, 4);
    const Polygon backward = square(2, 2, 4, false);
    for (int back : {StrokeCoverage::COUNT_CAP - 1, StrokeCoverage::COUNT_CAP}) {
        StrokeCoverage coverage;
        ASSERT_TRUE(coverage.resize(8, 8));
        for (int i = 0; i < StrokeCoverage::COUNT_CAP + 5; ++i)
            coverage.fill(forward.data(), 4);
        for (int i = 0; i < back; ++i)
            coverage.fill(backward.data(), 4);
        EXPECT_EQ(pixelsOf(coverage.image())[3 * 8 + 3], back == StrokeCoverage::COUNT_CAP ? 0 : 255) << back;
    }
}

TEST(StrokeCoverage, ClearForgetsEverythingAndBadPolygonsFileNothing) {
    StrokeCoverage coverage;
    ASSERT_TRUE(coverage.resize(16, 16));
    const Polygon polygon = {1.5, 1, 12, 3.25, 7, 14};
    coverage.fill(polygon.data(), 3);
    const std::vector<uint8_t> first = pixelsOf(coverage.image());
    coverage.clear();
    EXPECT_EQ(pixelsOf(coverage.image()), std::vector<uint8_t>(256, 0));
    EXPECT_EQ(coverage.runCount(), 0u);
    coverage.fill(polygon.data(), 3);
    EXPECT_EQ(pixelsOf(coverage.image()), first) << "filing after a clear equals filing on a fresh grid";

    const double nan = std::nan("");
    const std::vector<Polygon> bad = {
        {1, 1, nan, 5, 9, 9}, {1, 1, INFINITY, 5, 9, 9}, {1, 1, 9, 9}, {1, 1, 1e300, 5, 9, 9}};
    for (const Polygon& polygon : bad)
        EXPECT_TRUE(coverage.fill(polygon.data(), polygon.size() / 2).empty());
    EXPECT_EQ(pixelsOf(coverage.image()), first);

    StrokeCoverage empty;
    EXPECT_TRUE(empty.resize(0, 10));
    EXPECT_EQ(empty.image(), nullptr);
    EXPECT_TRUE(empty.fill(polygon.data(), 3).empty());
}
