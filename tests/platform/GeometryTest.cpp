/*
 * Checks the geometry value types. For Rectangle: half-open containment, intersection and union.
 * For Matrix: the order in which steps apply, inversion, gradient boxes and transformed bounds.
 * For ColorTransform: tinting through its colour property.
 */
#include "platform/geom/ColorTransform.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Rectangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace platform;

// Containment is half-open: here x must lie in [10, 40) and y in [20, 60).
TEST(Rectangle, ContainsLeftAndTopEdgesButNotRightAndBottom) {
    Rectangle r(10, 20, 30, 40);
    EXPECT_TRUE(r.contains(10, 20));
    EXPECT_TRUE(r.contains(39.999, 59.999));
    EXPECT_FALSE(r.contains(40, 30));
    EXPECT_FALSE(r.contains(20, 60));
    EXPECT_FALSE(r.contains(9.999, 30));
}

TEST(Rectangle, IntersectionAndUnion) {
    Rectangle a(0, 0, 10, 10), b(5, 5, 10, 10);
    // The squares overlap from 5 to 10 on both axes, which gives (5, 5, 5, 5).
    EXPECT_EQ(a.intersection(b), Rectangle(5, 5, 5, 5));
    // Squares that only touch at x = 10 have an empty intersection.
    EXPECT_TRUE(a.intersection(Rectangle(10, 0, 5, 5)).isEmpty());
    EXPECT_EQ(a.unionWith(b), Rectangle(0, 0, 15, 15));
    // A default empty rectangle adds nothing to a union, not even its origin at (0, 0).
    EXPECT_EQ(Rectangle().unionWith(b), b);
}

// Scaling comes first and translation second: (1, 1) becomes (2, 3) and then (12, 23).
TEST(Matrix, ConcatAppliesThisFirstThenOther) {
    Matrix m;
    m.scale(2, 3);
    m.translate(10, 20);
    Point p = m.transformPoint({1, 1});
    EXPECT_DOUBLE_EQ(p.x, 12);
    EXPECT_DOUBLE_EQ(p.y, 23);

    Matrix r;
    r.rotate(M_PI / 2);
    Point q = r.transformPoint({1, 0});
    EXPECT_NEAR(q.x, 0, 1e-12);
    EXPECT_NEAR(q.y, 1, 1e-12);
}

TEST(Matrix, InvertRoundTripsAndSingularStaysFinite) {
    // The arguments are a, b, c, d, tx, ty; mapping a point and then mapping it back must return
    // (4, -2).
    Matrix m(2, 1, -1, 3, 5, 7);
    Point p = m.inverted().transformPoint(m.transformPoint({4, -2}));
    EXPECT_NEAR(p.x, 4, 1e-12);
    EXPECT_NEAR(p.y, -2, 1e-12);

    // With a zero determinant, inverting must leave finite numbers rather than infinities or NaN.
    Matrix singular(0, 0, 0, 0, 3, 4);
    singular.invert();
    EXPECT_TRUE(std::isfinite(singular.a) && std::isfinite(singular.tx));
}

// The box maps the square from -819.2 to 819.2 onto 100 x 50 at (10, 20): -819.2 goes to the left
// edge 10, and 819.2 goes to 10 + 100.
TEST(Matrix, GradientBoxMapsUnitSquareOntoBox) {
    Matrix m;
    m.createGradientBox(100, 50, 0, 10, 20);
    Point topLeft = m.transformPoint({-819.2, -819.2});
    Point bottomRight = m.transformPoint({819.2, 819.2});
    EXPECT_NEAR(topLeft.x, 10, 1e-9);
    EXPECT_NEAR(topLeft.y, 20, 1e-9);
    EXPECT_NEAR(bottomRight.x, 110, 1e-9);
    EXPECT_NEAR(bottomRight.y, 70, 1e-9);
}

TEST(Matrix, TransformBoundsHoldsTheTransformedCornersAndPassesOverNaN) {
    Matrix turned;
    turned.rotate(std::numbers::pi / 2);
    turned.translate(10, 0);
    // The rotation sends (x, y) to (-y, x), then 10 is added to x; corner (0, 2) goes to (8, 0)
    // and (4, 0) goes to (10, 4), giving (8, 0, 2, 4).
    Rectangle box = turned.transformBounds(Rectangle(0, 0, 4, 2));
    EXPECT_NEAR(box.x, 8, 1e-12);
    EXPECT_NEAR(box.y, 0, 1e-12);
    EXPECT_NEAR(box.width, 2, 1e-12);
    EXPECT_NEAR(box.height, 4, 1e-12);
    // The empty rectangle at the origin moves to the translation (3, 5) and stays empty.
    Rectangle point = Matrix(2, 0, 0, 2, 3, 5).transformBounds(Rectangle());
    EXPECT_EQ(point.x, 3);
    EXPECT_EQ(point.y, 5);
    EXPECT_TRUE(point.isEmpty()) << "an empty rectangle keeps its place";
    double nan = std::numeric_limits<double>::quiet_NaN();
    // A NaN in the matrix gives an empty rectangle rather than bounds made of NaN.
    EXPECT_TRUE(Matrix(nan, 0, 0, 1, 0, 0).transformBounds(Rectangle(0, 0, 4, 2)).isEmpty());
}

// The colour zeroes the red, green and blue multipliers and becomes their offsets, while alpha
// keeps a multiplier of 1: 0x80FFFFFF keeps its alpha 0x80 and takes on 0x336699.
TEST(ColorTransform, ColorPropertyTintsAndReadsBackOffsets) {
    ColorTransform ct;
    ct.setColor(0x336699);
    EXPECT_EQ(ct.color(), 0x336699u);
    EXPECT_EQ(ct.redMultiplier, 0);
    EXPECT_EQ(ct.alphaMultiplier, 1);
    EXPECT_EQ(ct.applyToArgb(0x80FFFFFF), 0x80336699u);
}
