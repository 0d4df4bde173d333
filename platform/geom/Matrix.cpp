/*
 * Implements affine matrix operations. rotate and scale append their own matrices through concat.
 * createBox and createGradientBox overwrite all six fields directly, and invert and
 * transformBounds derive new values from the current ones.
 */
#include "platform/geom/Matrix.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

void Matrix::concat(const Matrix& m) {
    // Results go into a temporary because every line reads the old fields. For example,
    // translating by (5, 0) and then concatenating a scale of 2 gives tx = 5 · 2 = 10.
    Matrix r;
    r.a = a * m.a + b * m.c;
    r.b = a * m.b + b * m.d;
    r.c = c * m.a + d * m.c;
    r.d = c * m.b + d * m.d;
    r.tx = tx * m.a + ty * m.c + m.tx;
    r.ty = tx * m.b + ty * m.d + m.ty;
    *this = r;
}

void Matrix::invert() {
    double det = a * d - b * c;
    if (det == 0 || !std::isfinite(det)) {
        *this = Matrix(1, 0, 0, 1, -tx, -ty);
        return;
    }
    Matrix r;
    // For example, (2, 0, 0, 0.5, 4, 6) has det 1 and inverts to (0.5, 0, 0, 2, −2, −12), which
    // maps (8, 7) back to (2, 2).
    r.a = d / det;
    r.b = -b / det;
    r.c = -c / det;
    r.d = a / det;
    r.tx = (c * ty - d * tx) / det;
    r.ty = (b * tx - a * ty) / det;
    *this = r;
}

void Matrix::rotate(double angle) {
    double cosA = std::cos(angle);
    double sinA = std::sin(angle);
    concat(Matrix(cosA, sinA, -sinA, cosA, 0, 0));
}

void Matrix::scale(double sx, double sy) {
    concat(Matrix(sx, 0, 0, sy, 0, 0));
}

void Matrix::createBox(double scaleX, double scaleY, double rotation, double tx_, double ty_) {
    double cosA = std::cos(rotation);
    double sinA = std::sin(rotation);
    a = cosA * scaleX;
    b = sinA * scaleY;
    c = -sinA * scaleX;
    d = cosA * scaleY;
    tx = tx_;
    ty = ty_;
}

void Matrix::createGradientBox(double width, double height, double rotation, double tx_, double ty_) {
    // Gradients are defined on a square of 1638.4 pixels centred on the origin.
    createBox(width / 1638.4, height / 1638.4, rotation, tx_ + width / 2, ty_ + height / 2);
}

Rectangle Matrix::transformBounds(const Rectangle& r) const {
    double minX = std::numeric_limits<double>::infinity(), minY = minX, maxX = -minX, maxY = -minX;
    for (Point corner : {r.topLeft(), Point(r.right(), r.y), r.bottomRight(), Point(r.x, r.bottom())}) {
        Point p = transformPoint(corner);
        // std::min and std::max keep the first argument when the second is NaN.
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // This is true only when every corner had a NaN x or every corner had a NaN y, because the
    // bounds start at +infinity and −infinity.
    if (!(minX <= maxX && minY <= maxY))
        return {};
    return {minX, minY, maxX - minX, maxY - minY};
}

} // namespace platform
