#pragma once

#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"

namespace platform {

// A 2D affine transform mapping (x, y) to (a·x + c·y + tx, b·x + d·y + ty).
struct Matrix {
    double a = 1;
    double b = 0;
    double c = 0;
    double d = 1;
    double tx = 0;
    double ty = 0;

    Matrix() = default;
    Matrix(double a_, double b_, double c_, double d_, double tx_, double ty_)
        : a(a_), b(b_), c(c_), d(d_), tx(tx_), ty(ty_) {}

    void identity() { *this = Matrix(); }
    // Appends other: the result first applies this matrix, then other.
    void concat(const Matrix& other);
    // Replaces the matrix by its inverse; a singular matrix becomes the identity
    // with its translation negated, so callers never see NaN or infinities.
    void invert();
    // Appends a rotation by angle radians (clockwise on screen, y downwards).
    void rotate(double angle);
    // Appends a scale.
    void scale(double sx, double sy);
    // Appends a translation.
    void translate(double dx, double dy) {
        tx += dx;
        ty += dy;
    }
    // Sets the matrix to: rotate, then scale, then translate.
    void createBox(double scaleX, double scaleY, double rotation = 0, double tx = 0, double ty = 0);
    // The matrix that maps the unit gradient square (-819.2 to 819.2 on each axis)
    // onto a box of width by height at (tx, ty), rotated about its centre.
    void createGradientBox(double width, double height, double rotation = 0, double tx = 0, double ty = 0);

    Point transformPoint(const Point& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    Point deltaTransformPoint(const Point& p) const { return {a * p.x + c * p.y, b * p.x + d * p.y}; }
    // The smallest upright rectangle holding r's corners once transformed;
    // corners that come out NaN are passed over, and with none left the
    // rectangle is empty.
    Rectangle transformBounds(const Rectangle& r) const;
    Matrix clone() const { return *this; }
    bool operator==(const Matrix& other) const = default;

    // this * other as a new matrix (this first, then other).
    Matrix concatenated(const Matrix& other) const {
        Matrix result = *this;
        result.concat(other);
        return result;
    }
    Matrix inverted() const {
        Matrix result = *this;
        result.invert();
        return result;
    }
};

} // namespace platform
