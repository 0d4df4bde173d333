#pragma once

#include "platform/geom/Point.h"

namespace platform {

// An axis-aligned rectangle in pixels. A point is inside when
// x <= px < x + width and y <= py < y + height: the left and top edges belong to
// the rectangle, the right and bottom edges do not.
struct Rectangle {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    Rectangle() = default;
    Rectangle(double x_, double y_, double w, double h) : x(x_), y(y_), width(w), height(h) {}

    double left() const { return x; }
    double top() const { return y; }
    double right() const { return x + width; }
    double bottom() const { return y + height; }
    Point topLeft() const { return {x, y}; }
    Point bottomRight() const { return {right(), bottom()}; }

    // Empty when either side is not positive (NaN sides are empty too).
    bool isEmpty() const { return !(width > 0 && height > 0); }
    bool contains(double px, double py) const { return px >= x && px < right() && py >= y && py < bottom(); }
    bool containsPoint(const Point& p) const { return contains(p.x, p.y); }
    bool containsRect(const Rectangle& r) const;
    bool intersects(const Rectangle& r) const { return !intersection(r).isEmpty(); }

    // The common area, or an empty rectangle at (0, 0) when there is none.
    Rectangle intersection(const Rectangle& r) const;
    // The smallest rectangle holding both; an empty one adds nothing.
    Rectangle unionWith(const Rectangle& r) const;

    void offset(double dx, double dy) {
        x += dx;
        y += dy;
    }
    void inflate(double dx, double dy) {
        x -= dx;
        y -= dy;
        width += 2 * dx;
        height += 2 * dy;
    }
    void setEmpty() { x = y = width = height = 0; }
    Rectangle clone() const { return *this; }
    bool equals(const Rectangle& r) const { return *this == r; }
    bool operator==(const Rectangle& r) const = default;
};

} // namespace platform
