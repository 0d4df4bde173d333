/*
 * Declares a 2D pixel position with vector helpers; add and subtract return new points, while
 * offset changes this point in place.
 */
#pragma once

#include <cmath>

namespace platform {

// A position in pixels, origin top left, y downwards.
struct Point {
    double x = 0;
    double y = 0;

    Point() = default;
    Point(double x_, double y_) : x(x_), y(y_) {}

    double length() const { return std::sqrt(x * x + y * y); }
    Point add(const Point& other) const { return {x + other.x, y + other.y}; }
    Point subtract(const Point& other) const { return {x - other.x, y - other.y}; }
    void offset(double dx, double dy) {
        x += dx;
        y += dy;
    }
    Point clone() const { return *this; }
    // Uses plain == on doubles, so a point with a NaN coordinate never equals anything, not even
    // itself.
    bool equals(const Point& other) const { return x == other.x && y == other.y; }
    bool operator==(const Point& other) const = default;

    static double distance(const Point& a, const Point& b) { return a.subtract(b).length(); }
};

} // namespace platform
