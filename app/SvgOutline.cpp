/*
 * Turns SVG geometry into an Outline of move, line, quadratic, cubic and close segments.
 * parsePathData runs a NumberScanner over path text and tracks the current point, the subpath
 * start and the last control point. It hands each arc to appendArc, which converts SVG's endpoint
 * form into centre form and emits cubics of at most a quarter turn. appendEllipse builds a closed
 * ellipse from two half-turn arcs.
 */
#include "app/SvgOutline.h"

#include <cmath>
#include <numbers>

namespace app {

using platform::Point;

// Expects the outline to end at from already: it appends only lines or cubics, never a move.
void appendArc(Outline& outline, Point from, double rx, double ry, double xAxisRotation, bool largeArc,
               bool sweep, Point to) {
    if (from.x == to.x && from.y == to.y)
        return;
    rx = std::fabs(rx);
    ry = std::fabs(ry);
    if (rx == 0 || ry == 0) {
        outline.lineTo(to);
        return;
    }
    double phi = xAxisRotation * std::numbers::pi / 180;
    double cosPhi = std::cos(phi);
    double sinPhi = std::sin(phi);
    // The half chord from to to from, rotated by -phi into the ellipse's axes, so (x1, y1) is from
    // relative to the chord's midpoint. For from (0,0), to (2,0) and phi 0: x1 = -1, y1 = 0.
    double dx = (from.x - to.x) / 2;
    double dy = (from.y - to.y) / 2;
    double x1 = cosPhi * dx + sinPhi * dy;
    double y1 = -sinPhi * dx + cosPhi * dy;
    // Above 1, the radii are too small for the ellipse to reach both ends, so both grow by
    // sqrt(lambda) until it just does. rx = ry = 0.5 with x1 = -1 gives lambda 4 and radii 1.
    double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    if (lambda > 1) {
        rx *= std::sqrt(lambda);
        ry *= std::sqrt(lambda);
    }
    double numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // Rounding can leave the numerator slightly below zero after that scaling, hence the clamp. In
    // the example the numerator is 1 - 0 - 1 = 0, so the factor is 0 and the centre is the chord
    // midpoint.
    double factor = denominator == 0 ? 0 : std::sqrt(std::max(0.0, numerator / denominator));
    if (largeArc == sweep)
        factor = -factor;
    double cx1 = factor * rx * y1 / ry;
    double cy1 = -factor * ry * x1 / rx;
    // Back from the ellipse's axes, then moved to the chord midpoint; the example's centre is (1,
    // 0).
    double cx = cosPhi * cx1 - sinPhi * cy1 + (from.x + to.x) / 2;
    double cy = sinPhi * cx1 + cosPhi * cy1 + (from.y + to.y) / 2;
    auto angle = [](double ux, double uy, double vx, double vy) {
        return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
    };
    double theta1 = angle(1, 0, (x1 - cx1) / rx, (y1 - cy1) / ry);
    // (-x1, -y1) is to relative to the midpoint. In the example theta1 is pi and delta is pi: from
    // the circle's left end to its right end.
    double delta = angle((x1 - cx1) / rx, (y1 - cy1) / ry, (-x1 - cx1) / rx, (-y1 - cy1) / ry);
    // With sweep false delta must not be positive, and with sweep true it must not be negative; a
    // full turn is added or removed when the sign disagrees.
    if (!sweep && delta > 0)
        delta -= 2 * std::numbers::pi;
    else if (sweep && delta < 0)
        delta += 2 * std::numbers::pi;
    // End points near the limits of a double overflow on the way (their sum, the
    // radii scaled to reach them): such an arc is drawn as the line it spans.
    if (!std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) ||
        !std::isfinite(ry)) {
        outline.lineTo(to);
        return;
    }
    // One cubic per started quarter turn, at least one. The tiny subtraction keeps an exact half
    // turn at 2 pieces rather than 3 after rounding.
    int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 1e-9)));
    double step = delta / pieces;
    // Handle length per unit of tangent; a quarter-turn piece gives 4/3·tan(pi/8), about 0.5523.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    auto onEllipse = [&](double t) {
        double ex = rx * std::cos(t);
        double ey = ry * std::sin(t);
        return Point{cosPhi * ex - sinPhi * ey + cx, sinPhi * ex + cosPhi * ey + cy};
    };
    auto derivative = [&](double t) {
        double ex = -rx * std::sin(t);
        double ey = ry * std::cos(t);
        return Point{cosPhi * ex - sinPhi * ey, sinPhi * ex + cosPhi * ey};
    };
    double t = theta1;
    for (int i = 0; i < pieces; ++i) {
        double t2 = t + step;
        Point p1 = onEllipse(t);
        Point p2 = onEllipse(t2);
        Point d1 = derivative(t);
        Point d2 = derivative(t2);
        // The last piece ends exactly at to, not at a point rounded by cos and sin.
        Point end = i == pieces - 1 ? to : p2;
        outline.cubicTo({p1.x + k * d1.x, p1.y + k * d1.y}, {p2.x - k * d2.x, p2.y - k * d2.y}, end);
        t = t2;
    }
}

void appendEllipse(Outline& outline, double cx, double cy, double rx, double ry) {
    if (rx <= 0 || ry <= 0)
        return;
    outline.moveTo({cx + rx, cy});
    // Two half turns, because one arc from a point back to itself would draw nothing; each half
    // turn becomes two cubics.
    appendArc(outline, {cx + rx, cy}, rx, ry, 0, false, true, {cx - rx, cy});
    appendArc(outline, {cx - rx, cy}, rx, ry, 0, false, true, {cx + rx, cy});
    outline.close();
}

Outline parsePathData(std::string_view d) {
    Outline outline;
    NumberScanner scanner(d);
    Point current{0, 0};
    Point subpathStart{0, 0};
    Point lastControl{0, 0};
    // The upper-case letter of the last command that succeeded; an M leaves 'L' here.
    char previous = 0;
    char command = 0;
    bool started = false;
    // Each pass reads one command. When no letter comes next, the previous command repeats with
    // the next numbers, so "L 1 2 3 4" draws two lines.
    while (!scanner.atEnd()) {
        if (std::isalpha(static_cast<unsigned char>(scanner.peek()))) {
            command = scanner.take();
        } else if (command == 0) {
            break; // Numbers before any command: the path is malformed from here on.
        }
        bool relative = std::islower(static_cast<unsigned char>(command));
        char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        // Computed once per command, so every point of a relative C or A is measured from the
        // point before that command.
        Point base = relative ? current : Point{0, 0};
        auto point = [&]() -> std::optional<Point> {
            auto x = scanner.number();
            auto y = x ? scanner.number() : std::nullopt;
            if (!x || !y)
                return std::nullopt;
            Point p{base.x + *x, base.y + *y};
            // A relative point can leave the range of a double: the path is malformed from there.
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
                return std::nullopt;
            return p;
        };
        if (upper == 'Z') {
            if (started) {
                outline.close();
                current = subpathStart;
            }
            previous = 'Z';
            // A Z takes no numbers; a number after it is malformed.
            if (!scanner.atEnd() && !std::isalpha(static_cast<unsigned char>(scanner.peek())))
                break;
            continue;
        }
        if (!started && upper != 'M')
            break;
        bool ok = true;
        switch (upper) {
        case 'M': {
            auto p = point();
            if (!(ok = p.has_value()))
                break;
            outline.moveTo(*p);
            current = subpathStart = *p;
            started = true;
            // Further pairs after a move are line-tos.
            command = relative ? 'l' : 'L';
            upper = 'L';
            break;
        }
        case 'L': {
            auto p = point();
            if (!(ok = p.has_value()))
                break;
            outline.lineTo(*p);
            current = *p;
            break;
        }
        case 'H': {
            auto x = scanner.number();
            if (!(ok = x.has_value()))
                break;
            current = {relative ? current.x + *x : *x, current.y};
            outline.lineTo(current);
            break;
        }
        case 'V': {
            auto y = scanner.number();
            if (!(ok = y.has_value()))
                break;
            current = {current.x, relative ? current.y + *y : *y};
            outline.lineTo(current);
            break;
        }
        case 'C':
        case 'S': {
            std::optional<Point> c1;
            if (upper == 'C') {
                c1 = point();
            } else {
                // S reflects the last cubic's second control through the current point only right
                // after C or S; otherwise its first control is the current point. Current (10,10)
                // and last control (8,6) give (12,14).
                bool smooth = previous == 'C' || previous == 'S';
                c1 = smooth ? Point{2 * current.x - lastControl.x, 2 * current.y - lastControl.y} : current;
            }
            auto c2 = c1 ? point() : std::nullopt;
            auto p = c2 ? point() : std::nullopt;
            if (!(ok = p.has_value()))
                break;
            outline.cubicTo(*c1, *c2, *p);
            lastControl = *c2;
            current = *p;
            break;
        }
        case 'Q':
        case 'T': {
            std::optional<Point> c;
            if (upper == 'Q') {
                c = point();
            } else {
                bool smooth = previous == 'Q' || previous == 'T';
                // T follows the same rule after Q or T. The reflected control goes into
                // lastControl, so a run of T's keeps reflecting.
                c = smooth ? Point{2 * current.x - lastControl.x, 2 * current.y - lastControl.y} : current;
            }
            auto p = c ? point() : std::nullopt;
            if (!(ok = p.has_value()))
                break;
            outline.quadTo(*c, *p);
            lastControl = *c;
            current = *p;
            break;
        }
        case 'A': {
            auto rx = scanner.number();
            auto ry = rx ? scanner.number() : std::nullopt;
            auto rotation = ry ? scanner.number() : std::nullopt;
            // flag() takes a single character, so flags may stand together, as in "a5 5 0 11 10
            // 10".
            auto large = rotation ? scanner.flag() : std::nullopt;
            auto sweep = large ? scanner.flag() : std::nullopt;
            auto p = sweep ? point() : std::nullopt;
            if (!(ok = p.has_value()))
                break;
            appendArc(outline, current, *rx, *ry, *rotation, *large, *sweep, *p);
            current = *p;
            break;
        }
        default:
            ok = false;
        }
        // A failed command ends reading; every segment appended before it stays.
        if (!ok)
            break;
        previous = upper;
    }
    return outline;
}

} // namespace app
