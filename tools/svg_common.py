"""Small pieces the art makers share: numbers, documents and rounded shapes in SVG."""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "assets", "svg")


def n(v):
    v = round(v, 2)
    return str(int(v)) if v == int(v) else str(v)


def svg(bounds, body, defs=""):
    x0, y0, x1, y1 = bounds
    w, h = x1 - x0, y1 - y0
    head = (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="{n(x0)} {n(y0)} {n(w)} {n(h)}" '
            f'width="{n(w)}" height="{n(h)}">\n')
    if defs:
        head += f"<defs>\n{defs}</defs>\n"
    return head + body + "</svg>\n"


def write(rel, text):
    path = os.path.join(OUT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as fh:
        fh.write(text)


def radial(gid, stops, cx=0.5, cy=0.5, r=0.5):
    s = "".join(f'<stop offset="{n(o)}" stop-color="{c}"/>' for o, c in stops)
    return f'<radialGradient id="{gid}" cx="{n(cx)}" cy="{n(cy)}" r="{n(r)}">{s}</radialGradient>\n'


def linear(gid, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join(f'<stop offset="{n(o)}" stop-color="{c}"/>' for o, c in stops)
    return f'<linearGradient id="{gid}" x1="{n(x1)}" y1="{n(y1)}" x2="{n(x2)}" y2="{n(y2)}">{s}</linearGradient>\n'


def rrect(x, y, w, h, rad):
    """A rounded rectangle as a path, clockwise."""
    r_ = min(rad, w / 2, h / 2)
    return (f"M {n(x + r_)} {n(y)} L {n(x + w - r_)} {n(y)} Q {n(x + w)} {n(y)} {n(x + w)} {n(y + r_)} "
            f"L {n(x + w)} {n(y + h - r_)} Q {n(x + w)} {n(y + h)} {n(x + w - r_)} {n(y + h)} "
            f"L {n(x + r_)} {n(y + h)} Q {n(x)} {n(y + h)} {n(x)} {n(y + h - r_)} "
            f"L {n(x)} {n(y + r_)} Q {n(x)} {n(y)} {n(x + r_)} {n(y)} Z")


def rrect_ccw(x, y, w, h, rad):
    """The same rounded rectangle counter-clockwise: a hole under non-zero filling."""
    r_ = min(rad, w / 2, h / 2)
    return (f"M {n(x + r_)} {n(y)} Q {n(x)} {n(y)} {n(x)} {n(y + r_)} L {n(x)} {n(y + h - r_)} "
            f"Q {n(x)} {n(y + h)} {n(x + r_)} {n(y + h)} L {n(x + w - r_)} {n(y + h)} "
            f"Q {n(x + w)} {n(y + h)} {n(x + w)} {n(y + h - r_)} L {n(x + w)} {n(y + r_)} "
            f"Q {n(x + w)} {n(y)} {n(x + w - r_)} {n(y)} Z")
