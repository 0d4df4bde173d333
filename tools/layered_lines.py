"""Line art with depth: shapes in front hide the lines of the shapes behind.

A colouring page needs closed areas whose outlines never run through another
figure. Where an elephant sits on a tricycle, the wheel's rim and spokes must
stop at the leg's outline rather than cross the leg. Layers takes shapes from
the front to the back; each shape's outline is drawn only where it lies
outside every closed shape before it, and each cut ends exactly on the outline
that hides it, so the areas on both sides stay closed.

Shapes are written as absolute SVG path data (M, L, Q, C, Z), sampled into
polylines of half-pixel steps for the cuts.
"""

import math

STEP = 0.5  # length of a sampled piece, in page pixels


def _fmt(v):
    v = round(v, 2)
    return str(int(v)) if v == int(v) else str(v)


def sample(d):
    """Polylines (lists of points) of absolute path data, and whether each is closed."""
    tokens = d.replace(",", " ").split()
    out, current, closed = [], [], []
    i, cmd = 0, None
    pen = start = (0.0, 0.0)

    def take(count):
        nonlocal i
        vals = [float(t) for t in tokens[i:i + count]]
        i += count
        return vals

    def curve(points, fn):
        length = sum(math.dist(points[k], points[k + 1]) for k in range(len(points) - 1))
        steps = max(2, int(math.ceil(length / STEP)))
        current.extend(fn(k / steps) for k in range(1, steps + 1))

    while i < len(tokens):
        if tokens[i].isalpha():
            cmd = tokens[i]
            i += 1
        if cmd == "M":
            if len(current) > 1:
                out.append(current)
                closed.append(False)
            pen = start = tuple(take(2))
            current = [pen]
            cmd = "L"  # further pairs after M are lines
        elif cmd == "L":
            end = tuple(take(2))
            curve([pen, end], lambda t, a=pen, b=end: (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
            pen = end
        elif cmd == "Q":
            c, end = tuple(take(2)), None
            end = tuple(take(2))
            curve([pen, c, end], lambda t, a=pen, b=c, e=end: tuple(
                (1 - t) ** 2 * a[j] + 2 * (1 - t) * t * b[j] + t * t * e[j] for j in (0, 1)))
            pen = end
        elif cmd == "C":
            c1, c2, end = tuple(take(2)), tuple(take(2)), tuple(take(2))
            curve([pen, c1, c2, end], lambda t, a=pen, b=c1, c=c2, e=end: tuple(
                (1 - t) ** 3 * a[j] + 3 * (1 - t) ** 2 * t * b[j] + 3 * (1 - t) * t * t * c[j] + t ** 3 * e[j]
                for j in (0, 1)))
            pen = end
        elif cmd in ("Z", "z"):
            if pen != start:
                curve([pen, start], lambda t, a=pen, b=start: (a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t))
            out.append(current)
            closed.append(True)
            pen = start
            current = [start]
            cmd = None
        else:
            raise ValueError(f"path command {cmd!r} is not one Layers reads")
    if len(current) > 1:
        out.append(current)
        closed.append(False)
    return out, closed


def ellipse_d(cx, cy, rx, ry):
    """Path data of an ellipse, as four cubic quarters."""
    k = 0.5523
    return (f"M {cx + rx} {cy} C {cx + rx} {cy + k * ry} {cx + k * rx} {cy + ry} {cx} {cy + ry} "
            f"C {cx - k * rx} {cy + ry} {cx - rx} {cy + k * ry} {cx - rx} {cy} "
            f"C {cx - rx} {cy - k * ry} {cx - k * rx} {cy - ry} {cx} {cy - ry} "
            f"C {cx + k * rx} {cy - ry} {cx + rx} {cy - k * ry} {cx + rx} {cy} Z")


def _inside(pt, polygon):
    x, y = pt
    hit = False
    for (x1, y1), (x2, y2) in zip(polygon, polygon[1:] + polygon[:1]):
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def _crossings(a, b, polygon, box):
    """Parameters t in (0, 1) where segment a-b crosses the polygon's edges."""
    if (max(a[0], b[0]) < box[0] or min(a[0], b[0]) > box[2] or
            max(a[1], b[1]) < box[1] or min(a[1], b[1]) > box[3]):
        return []
    ts = []
    dx, dy = b[0] - a[0], b[1] - a[1]
    for p, q in zip(polygon, polygon[1:] + polygon[:1]):
        ex, ey = q[0] - p[0], q[1] - p[1]
        den = dx * ey - dy * ex
        if den == 0:
            continue
        t = ((p[0] - a[0]) * ey - (p[1] - a[1]) * ex) / den
        u = ((p[0] - a[0]) * dy - (p[1] - a[1]) * dx) / den
        if 0 < t < 1 and 0 <= u <= 1:
            ts.append(t)
    return ts


def clip_outside(polyline, polygons):
    """The pieces of a polyline that lie outside every polygon."""
    boxes = [(min(x for x, _ in p), min(y for _, y in p), max(x for x, _ in p), max(y for _, y in p))
             for p in polygons]
    pieces, current, cut = [], [], False
    for a, b in zip(polyline, polyline[1:]):
        ts = sorted({0.0, 1.0, *[t for poly, box in zip(polygons, boxes) for t in _crossings(a, b, poly, box)]})
        for t0, t1 in zip(ts, ts[1:]):
            p0 = (a[0] + (b[0] - a[0]) * t0, a[1] + (b[1] - a[1]) * t0)
            p1 = (a[0] + (b[0] - a[0]) * t1, a[1] + (b[1] - a[1]) * t1)
            mid = ((p0[0] + p1[0]) / 2, (p0[1] + p1[1]) / 2)
            if any(_inside(mid, poly) for poly in polygons):
                cut = True
                if len(current) > 1:
                    pieces.append(current)
                current = []
            else:
                if not current:
                    current = [p0]
                current.append(p1)
    if not cut:
        return [polyline]
    if len(current) > 1:
        pieces.append(current)
    return pieces


class Layers:
    """Shapes from the front to the back; see the module's notes."""

    def __init__(self):
        # (d, width, fill, hides): hides tells whether a closed shape hides what lies behind it.
        self.shapes = []

    def add(self, d, width=1.2, fill=None, hides=True):
        """A shape behind those added before it; a fill shows only on a shape nothing hides."""
        self.shapes.append((d, width, fill, hides))

    def draw(self, art):
        """Adds every shape's visible outline to an Art, front first."""
        hiding = []
        for d, width, fill, hides in self.shapes:
            lines, closed = sample(d)
            pieces = []
            for line, is_closed in zip(lines, closed):
                pieces += clip_outside(line, hiding) if hiding else [line]
            whole = len(pieces) == len(lines) and all(p is l for p, l in zip(pieces, lines))
            if whole:
                art.path(d, width, fill or "none")
            else:
                for piece in pieces:
                    art.path("M " + " L ".join(f"{_fmt(x)} {_fmt(y)}" for x, y in piece), width)
            if hides:
                hiding += [line for line, is_closed in zip(lines, closed) if is_closed]


def tube_d(d, half):
    """Closed path data of a band `half` pixels either side of an open path (an arm, a stick)."""
    (line, *_), _ = sample(d)
    left, right = [], []
    for k, (x, y) in enumerate(line):
        ax, ay = line[max(k - 1, 0)]
        bx, by = line[min(k + 1, len(line) - 1)]
        length = math.hypot(bx - ax, by - ay) or 1
        nx, ny = -(by - ay) / length, (bx - ax) / length
        left.append((x + nx * half, y + ny * half))
        right.append((x - nx * half, y - ny * half))
    points = left + right[::-1]
    return "M " + " L ".join(f"{_fmt(x)} {_fmt(y)}" for x, y in points) + " Z"
