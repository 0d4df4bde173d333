"""The six colouring pages: line art on a notepad sheet (assets/svg/pageN.svg).

Every area a child would colour is closed and no outline runs through another
figure: scenes are drawn front to back with Layers, so each shape hides the
lines behind it. tools/check_pages.py checks the closed areas; make_art.py
writes the pages with the rest of the art.
"""

import math

from layered_lines import Layers, ellipse_d, tube_d
from svg_common import n, rrect, rrect_ccw, svg, write

INK = "#1a171c"  # line colour of the colouring pages
BAND = "#b58a46"  # the notepad's edge band
COIL = "#010000"  # spiral binding


def waves_d(x0, x1, y, amp=4, period=24):
    d = f"M {n(x0)} {n(y)}"
    x = x0
    # Whole periods only, so the last wave ends inside x1 instead of running past the sheet's edge.
    while x + period <= x1:
        d += f" Q {n(x + period / 4)} {n(y - amp)} {n(x + period / 2)} {n(y)}"
        d += f" Q {n(x + 3 * period / 4)} {n(y + amp)} {n(x + period)} {n(y)}"
        x += period
    return d


def star_d(cx, cy, ro, ri=None):
    """A five-pointed star standing on two points, as path data."""
    ri = ri or ro * 0.45
    pts = []
    for i in range(10):
        a = math.radians(-90 + 36 * i)
        rad = ro if i % 2 == 0 else ri
        pts.append(f"{n(cx + rad * math.cos(a))} {n(cy + rad * math.sin(a))}")
    return "M " + " L ".join(pts) + " Z"


# ---------------------------------------------------------------------------
# Line-art helpers for the colouring pages: everything is stroked in INK.
class Art:
    def __init__(self):
        self.parts = []

    def raw(self, s):
        self.parts.append(s)

    def path(self, d, width=1.2, fill="none"):
        self.parts.append(f'<path d="{d}" fill="{fill}" stroke="{INK}" stroke-width="{n(width)}" '
                          f'stroke-linecap="round" stroke-linejoin="round"/>')

    def filled(self, d, color=INK):
        """A thin filled shape (eyes, dots, heavier strokes)."""
        self.parts.append(f'<path d="{d}" fill="{color}"/>')

    def circle(self, cx, cy, rad, width=1.2):
        self.parts.append(f'<circle cx="{n(cx)}" cy="{n(cy)}" r="{n(rad)}" fill="none" stroke="{INK}" '
                          f'stroke-width="{n(width)}"/>')

    def dot(self, cx, cy, rad, color=INK):
        self.parts.append(f'<circle cx="{n(cx)}" cy="{n(cy)}" r="{n(rad)}" fill="{color}"/>')

    def ellipse(self, cx, cy, rx, ry, width=1.2, rot=0):
        e = (f'<ellipse cx="{n(cx)}" cy="{n(cy)}" rx="{n(rx)}" ry="{n(ry)}" fill="none" '
             f'stroke="{INK}" stroke-width="{n(width)}"/>')
        # Transforms only ever sit on groups, which keeps the files to a small SVG subset.
        self.parts.append(f'<g transform="rotate({n(rot)} {n(cx)} {n(cy)})">{e}</g>' if rot else e)

    def line(self, x1, y1, x2, y2, width=1.2):
        self.parts.append(f'<line x1="{n(x1)}" y1="{n(y1)}" x2="{n(x2)}" y2="{n(y2)}" stroke="{INK}" '
                          f'stroke-width="{n(width)}" stroke-linecap="round"/>')

    def poly(self, pts, width=1.2, closed=True):
        tag = "polygon" if closed else "polyline"
        p = " ".join(f"{n(x)},{n(y)}" for x, y in pts)
        self.parts.append(f'<{tag} points="{p}" fill="none" stroke="{INK}" stroke-width="{n(width)}" '
                          f'stroke-linejoin="round" stroke-linecap="round"/>')

    def star(self, cx, cy, ro, ri=None, width=1.2):
        self.path(star_d(cx, cy, ro, ri), width)

    def heart_d(self, cx, cy, s):
        """A heart of width about 2s, its point at the bottom."""
        return (f"M {n(cx)} {n(cy + 0.9 * s)} C {n(cx - 1.3 * s)} {n(cy)} {n(cx - 1.1 * s)} {n(cy - 1.1 * s)} "
                f"{n(cx - 0.5 * s)} {n(cy - 1.0 * s)} C {n(cx - 0.2 * s)} {n(cy - 0.95 * s)} {n(cx)} {n(cy - 0.7 * s)} "
                f"{n(cx)} {n(cy - 0.5 * s)} C {n(cx)} {n(cy - 0.7 * s)} {n(cx + 0.2 * s)} {n(cy - 0.95 * s)} "
                f"{n(cx + 0.5 * s)} {n(cy - 1.0 * s)} C {n(cx + 1.1 * s)} {n(cy - 1.1 * s)} {n(cx + 1.3 * s)} {n(cy)} "
                f"{n(cx)} {n(cy + 0.9 * s)} Z")

    def waves(self, x0, x1, y, amp=4, period=24, width=1.2):
        self.path(waves_d(x0, x1, y, amp, period), width)

    def cloud(self, x, y, s=1.0):
        self.path(f"M {n(x)} {n(y)} q {n(-10 * s)} 0 {n(-10 * s)} {n(-8 * s)} q 0 {n(-9 * s)} {n(11 * s)} {n(-8 * s)} "
                  f"q {n(3 * s)} {n(-10 * s)} {n(15 * s)} {n(-9 * s)} q {n(10 * s)} {n(-2 * s)} {n(14 * s)} {n(7 * s)} "
                  f"q {n(11 * s)} {n(-1 * s)} {n(11 * s)} {n(9 * s)} q 0 {n(9 * s)} {n(-10 * s)} {n(9 * s)} Z"
                  )

    def sun(self, cx, cy, rad):
        self.circle(cx, cy, rad)
        for i in range(10):
            a = 2 * math.pi * i / 10
            self.line(cx + (rad + 4) * math.cos(a), cy + (rad + 4) * math.sin(a),
                      cx + (rad + 10) * math.cos(a), cy + (rad + 10) * math.sin(a))

    def flower(self, cx, cy, s=1.0, stem=20):
        self.line(cx, cy + 4 * s, cx, cy + stem)
        for i in range(5):
            a = 2 * math.pi * i / 5 - math.pi / 2
            self.ellipse(cx + 5 * s * math.cos(a), cy + 5 * s * math.sin(a), 3.2 * s, 2.2 * s,
                         rot=math.degrees(a))
        self.circle(cx, cy, 2.2 * s)
        self.path(f"M {n(cx)} {n(cy + stem - 6)} q 6 -6 10 -3 q -4 6 -10 3 Z")

    def face_features(self, cx, cy, rad):
        """Eyes and a smile for a round face of radius rad."""
        self.dot(cx - rad * 0.35, cy - rad * 0.1, rad * 0.1 + 0.6)
        self.dot(cx + rad * 0.35, cy - rad * 0.1, rad * 0.1 + 0.6)
        self.path(f"M {n(cx - rad * 0.4)} {n(cy + rad * 0.3)} Q {n(cx)} {n(cy + rad * 0.7)} "
                  f"{n(cx + rad * 0.4)} {n(cy + rad * 0.3)}")

    def svg_body(self):
        return "\n".join(self.parts) + "\n"


# ---------------------------------------------------------------------------
# The notepad sheet shared by the six pages: brown edge band, spiral across
# the top, transparent inside.
PAGE_W, PAGE_H = 310, 327.8
PAGE_BOUNDS = (0, 0, PAGE_W, PAGE_H)


def notepad():
    out = []
    top = 7
    ring = rrect(0, top, PAGE_W, PAGE_H - top, 7) + " " + rrect_ccw(5, top + 11, PAGE_W - 10, PAGE_H - top - 16, 3)
    out.append(f'<path d="{ring}" fill="{BAND}"/>')
    # Punched holes under the coils, then the coils over the top edge.
    coils = 19
    step = (PAGE_W - 24) / (coils - 1)
    for i in range(coils):
        x = 12 + step * i
        out.append(f'<circle cx="{n(x)}" cy="{n(top + 6.5)}" r="2.6" fill="{COIL}"/>')
        out.append(f'<path d="{rrect(x - 2.2, 0, 4.4, top + 7.5, 2.2)}" fill="{COIL}"/>')
        out.append(f'<path d="M {n(x - 0.9)} 1.6 L {n(x - 0.9)} {n(top + 3)}" stroke="#ffffff" '
                   f'stroke-width="0.8" stroke-linecap="round" fill="none"/>')
    return "\n".join(out) + "\n"


def page(number, art):
    write(f"page{number}.svg", svg(PAGE_BOUNDS, notepad() + (art.svg_body() if art else "")))


def quad_y(pieces, x):
    """Height at x of a line made of quadratic pieces ((x0, y0), (cx, cy), (x1, y1)) running left to right."""
    p0, p1, p2 = next((p for p in pieces if x <= p[2][0]), pieces[-1])
    lo, hi = 0.0, 1.0
    for _ in range(40):
        t = (lo + hi) / 2
        if (1 - t) ** 2 * p0[0] + 2 * t * (1 - t) * p1[0] + t * t * p2[0] < x:
            lo = t
        else:
            hi = t
    return (1 - t) ** 2 * p0[1] + 2 * t * (1 - t) * p1[1] + t * t * p2[1]


SHORE = (((8, 236), (80, 222), (150, 232)), ((150, 232), (200, 238), (302, 226)))  # page 1


def ground_y(x):
    return quad_y(SHORE, x)


def page1():
    """A duckling with small friends by the sea, and a signpost."""
    a = Art()
    a.sun(48, 58, 16)
    a.cloud(150, 62, 1.1)
    a.cloud(250, 48, 0.8)
    # From the front to the back, so that nothing runs through anything: the
    # duck's head hides the base of its beak and its tuft, its body the tops of
    # its feet; the signs hide the posts; feet, crab, starfish and posts stand
    # in front of the shore line, the fish in front of the waves.
    scene = Layers()
    scene.add("M 96 186 Q 116 178 134 190 Q 120 204 100 198 Z")  # wing
    scene.add(ellipse_d(108, 140, 25, 25), 1.4)  # head
    scene.add("M 130 136 Q 150 134 154 142 Q 146 150 130 148 L 126 142 Z", 1.4)  # beak
    scene.add("M 126 142 L 150 142", hides=False)
    scene.add("M 102 120 Q 98 110 106 108 Q 104 114 110 116", hides=False)  # tuft
    scene.add("M 70 205 Q 60 170 95 168 Q 120 166 140 180 Q 162 172 172 178 Q 168 196 150 208 "
              "Q 120 224 85 218 Q 72 214 70 205 Z", 1.4)  # body
    scene.add("M 88 212 L 88 219 L 84 232 L 92 229 L 96 234 L 98 220 L 98 212 Z")  # feet
    scene.add("M 120 212 L 120 222 L 118 234 L 126 231 L 131 235 L 131 221 L 131 212 Z")
    for x, y in ((200, 206), (238, 212)):  # two little ducklings following
        scene.add(ellipse_d(x + 6, y - 22, 8, 8))
        scene.add(f"M {x + 1} {y - 22} L {x - 9} {y - 20} L {x + 1} {y - 18} Z")
        scene.add(f"M {x} {y} Q {x - 4} {y - 14} {x + 10} {y - 14} Q {x + 20} {y - 12} {x + 24} {y - 6} "
                  f"Q {x + 22} {y + 4} {x + 10} {y + 6} Q {x + 2} {y + 6} {x} {y} Z")
    scene.add("M 32 231 L 30 230 Q 22 222 26 216 M 26 216 L 22 214 M 26 216 L 28 211", hides=False)  # crab
    scene.add("M 48 231 L 50 230 Q 58 222 54 216 M 54 216 L 58 214 M 54 216 L 52 211", hides=False)
    scene.add(ellipse_d(40, ground_y(40) - 1, 10, 6))
    scene.add(star_d(178, ground_y(178) - 2, 8, 3.5))
    scene.add("M 250 134 L 276 134 M 252 162 L 282 162", hides=False)  # the signs and their post
    scene.add("M 238 124 L 286 124 L 298 134 L 286 144 L 238 144 Z", 1.3)
    scene.add("M 292 152 L 244 152 L 232 162 L 244 172 L 292 172 Z", 1.3)
    scene.add("M 262 118 L 268 118 L 268 236 L 262 236 Z", 1.3)
    scene.add("M 8 236 Q 80 222 150 232 Q 200 238 302 226")  # shore
    scene.add("M 220 270 Q 236 256 252 268 Q 236 280 220 270 Z M 252 268 L 262 260 L 261 276 Z")  # fish
    for i, y in enumerate((246, 262, 278, 294, 310)):  # waves
        scene.add(waves_d(8 + (i % 2) * 10, 300, y, amp=3.5, period=26), hides=False)
    scene.draw(a)
    a.dot(114, 133, 3.2)
    a.dot(115.2, 131.8, 1.0, "#ffffff")
    for x, y in ((200, 206), (238, 212)):
        a.dot(x + 3, y - 24, 1.3)
    a.dot(37, ground_y(37) - 3, 1.2)
    a.dot(43, ground_y(43) - 3, 1.2)
    a.dot(229, 267, 1.3)
    a.path("M 262 236 L 258 240 M 268 236 L 272 240")
    # Birds.
    a.path("M 190 100 q 6 -6 12 0 q 6 -6 12 0")
    a.path("M 220 82 q 5 -5 10 0 q 5 -5 10 0")
    page(1, a)


def elephant_tusk(a, d):
    a.raw(f'<path d="{d}" fill="#ebebec" stroke="{INK}" stroke-width="1"/>')


def page2():
    """A party: bunting, balloons, presents and an elephant on a tricycle."""
    a = Art()
    # Bunting in two swags: the flags hang in front of the string.
    bunting = Layers()
    for i in range(12):
        t = (i + 0.5) / 12
        if t < 0.5:
            u = t * 2
            x = 8 + 147 * u
            y = (1 - u) ** 2 * 28 + 2 * (1 - u) * u * 64 + u * u * 36 - 2
        else:
            u = (t - 0.5) * 2
            x = 155 + 147 * u
            y = (1 - u) ** 2 * 36 + 2 * (1 - u) * u * 64 + u * u * 28 - 2
        bunting.add(f"M {n(x - 8)} {n(y)} L {n(x + 8)} {n(y)} L {n(x)} {n(y + 16)} Z")
        if i % 3 == 0:
            a.dot(x, y + 6, 1.6)
    bunting.add("M 8 28 Q 80 64 155 36 Q 230 64 302 28")
    bunting.draw(a)
    # Balloons with strings.
    for cx, cy, rx in ((40, 96, 15), (70, 84, 13), (272, 92, 15)):
        a.ellipse(cx, cy, rx, rx * 1.22)
        a.path(f"M {cx - 3} {cy + rx * 1.22 + 4} L {cx} {cy + rx * 1.22} L {cx + 3} {cy + rx * 1.22 + 4} Z")
        a.path(f"M {cx} {cy + rx * 1.22 + 4} q -8 20 2 40 q 8 20 -2 44")
        a.path(f"M {cx - rx * 0.5} {cy - rx * 0.5} q 3 -5 8 -6")
    # Presents, apart from one another and from the wheels.
    for x, y, w, h in ((14, 262, 40, 40), (62, 282, 30, 22), (240, 270, 52, 32)):
        a.path(f"M {x} {y} L {x + w} {y} L {x + w} {y + h} L {x} {y + h} Z")
        a.path(f"M {x - 3} {y - 8} L {x + w + 3} {y - 8} L {x + w + 3} {y} L {x - 3} {y} Z")
        a.line(x + w / 2, y - 8, x + w / 2, y + h)
        a.path(f"M {x + w / 2} {y - 8} q -12 -12 -14 -2 q 2 6 14 2 q 12 -12 14 -2 q -2 6 -14 2")
    a.filled("M 20 270 l 4 0 l 0 4 l -4 0 Z M 24 290 l 4 0 l 0 4 l -4 0 Z M 42 276 l 4 0 l 0 4 l -4 0 Z")
    # The elephant on the tricycle, drawn from the front to the back: every
    # outline stops where something in front of it hides it, so no line runs
    # through another part and each part can be coloured on its own.
    hx, hy, hr = 226, 150, 26

    def on_head(deg):
        t = math.radians(deg)
        return f"{n(hx + hr * math.cos(t))} {n(hy + hr * math.sin(t))}"

    def on_line(p, q, y):
        """The x where the line p-q passes height y."""
        return p[0] + (q[0] - p[0]) * (y - p[1]) / (q[1] - p[1])

    scene = Layers()
    scene.add("M 238 172 Q 244 184 236 188 Q 238 180 233 174 Z", 1, fill="#ebebec")  # tusk
    hat_left, hat_top, hat_right = (216, 126), (230, 92), (244, 128)
    for y in (114, 104):
        scene.add(f"M {n(on_line(hat_left, hat_top, y))} {y} L {n(on_line(hat_top, hat_right, y - 2))} {y - 2}",
                  hides=False)
    scene.add("M 216 126 L 230 92 L 244 128 Z", 1.3)
    scene.add(f"M {on_head(-115)} C 190 108 166 128 172 154 C 176 176 198 186 {on_head(140)} "
              f"C 212 150 214 138 {on_head(-115)} Z", 1.3)  # ear
    scene.add(ellipse_d(hx, hy, hr, hr), 1.4)  # head
    scene.add(f"M {on_head(15)} Q 256 176 264 186 Q 270 194 276 188 Q 280 180 272 178 Q 278 174 282 180 "
              f"Q 286 188 278 196 Q 268 204 258 194 Q 248 184 {on_head(60)} L 236 150 Z", 1.4)  # trunk
    scene.add("M 180 160 L 173 161 Q 166 154 150 158 Q 110 170 120 214 Q 122 222 132 226 Q 160 232 180 222 "
              "Q 192 210 187.5 175.8 L 182 166 Z", 1.4)  # body, its top hidden by the ear
    scene.add("M 126 204 L 121 204 Q 104 206 102 196 M 102 196 L 99 192 M 102 196 L 97 196", hides=False)  # tail
    scene.add("M 170 214 Q 180 244 202 252 L 214 248 Q 200 238 190 206 Z", 1.3)  # front leg on the pedal
    scene.add("M 130 220 Q 132 250 148 258 L 156 254 Q 146 244 148 222 Z", 1.3)  # back leg
    # The tricycle: saddle, handlebar, frame, then the wheels; the front foot
    # rests on the upright spoke.
    scene.add("M 138 226 L 156 226 M 150 236 L 146 226 M 196 236 L 200 222 M 192 221 L 212 219", 1.6)
    scene.add("M 112 284 L 150 236 L 196 236 L 204 270", 1.6)
    scene.add(ellipse_d(204, 270, 3, 3))
    for i in range(8):
        t = math.pi * i / 4
        scene.add(f"M {n(204 + 3 * math.cos(t))} {n(270 + 3 * math.sin(t))} "
                  f"L {n(204 + 28 * math.cos(t))} {n(270 + 28 * math.sin(t))}", 0.8)
    scene.add(ellipse_d(204, 270, 28, 28), 1.4)
    scene.add(ellipse_d(112, 284, 2.5, 2.5))
    scene.add(ellipse_d(112, 284, 14, 14), 1.4)
    scene.draw(a)
    a.raw(f'<circle cx="234" cy="142" r="4.2" fill="#ffffff" stroke="{INK}" stroke-width="1.1"/>')
    a.dot(235, 143, 2)
    a.dot(230, 90, 4)
    # Confetti.
    for x, y in ((110, 100), (130, 120), (160, 96), (250, 230), (94, 150), (280, 150), (30, 200), (290, 210)):
        a.path(f"M {x} {y} l 4 -3 M {x + 8} {y + 6} l 3 3")
    page(2, a)


def page3():
    """A fairy among stars."""
    a = Art()
    a.path("M 250 40 Q 222 60 236 90 Q 250 110 278 100 Q 252 96 248 70 Q 246 52 250 40 Z")
    stars = ((40, 50, 12), (98, 36, 7), (190, 44, 9), (34, 140, 8), (282, 150, 11), (60, 250, 10),
             (262, 252, 9), (150, 302, 7), (28, 300, 6), (292, 300, 7), (118, 80, 5), (194, 72, 5))
    for x, y, s in stars:
        a.star(x, y, s)
    for x, y in ((70, 100), (240, 200), (90, 200), (180, 272), (258, 172), (232, 52), (224, 84), (206, 48)):
        a.path(f"M {x - 3} {y} L {x + 3} {y} M {x} {y - 3} L {x} {y + 3}")
    # The fairy from the front to the back: the wand's star hides its stick,
    # the arms and the dress hide the wings, the crown the bun and the hair,
    # the hair the top of the head, the shoes the legs.
    fairy = Layers()
    fairy.add(star_d(218, 64, 10, 4.4))
    fairy.add("M 200 108 L 216 70", 1.4, hides=False)
    fairy.add(tube_d("M 166 142 Q 190 132 200 108", 2.5), 1.2)  # arm holding the wand
    fairy.add("M 156 141 Q 136 150 140 162 Q 144 166 151 158 Z", 1.2)  # hand on the hip
    fairy.add("M 150 96 L 152 86 L 156 92 L 160 82 L 164 92 L 168 86 L 170 96 Z")  # crown
    fairy.add("M 142 114 Q 140 92 160 92 Q 182 92 178 116 Q 172 104 160 104 Q 148 104 142 114 Z")  # hair
    fairy.add(ellipse_d(160, 84, 7, 7))  # bun
    fairy.add(ellipse_d(160, 118, 18, 18))  # head
    fairy.add("M 152 136 L 168 136 L 172 160 L 148 160 Z", 1.3)  # bodice
    fairy.add("M 148 160 Q 124 206 120 226 Q 130 234 140 226 Q 150 234 160 226 Q 170 234 180 226 "
              "Q 190 234 200 226 Q 196 206 172 160 Z", 1.4)  # skirt with a scalloped hem
    fairy.add(ellipse_d(144, 264, 7, 3.5))
    fairy.add(ellipse_d(176, 264, 7, 3.5))
    fairy.add("M 150 226 L 148 262 M 170 226 L 172 262", hides=False)  # legs
    fairy.add("M 100 122 Q 120 132 140 150 M 220 122 Q 200 132 180 150", hides=False)  # veins of the wings
    fairy.add("M 150 150 Q 100 90 84 120 Q 76 150 146 162 Z", 1.3)
    fairy.add("M 150 164 Q 96 176 100 204 Q 110 220 150 172 Z", 1.3)
    fairy.add("M 170 150 Q 220 90 236 120 Q 244 150 174 162 Z", 1.3)
    fairy.add("M 170 164 Q 224 176 220 204 Q 210 220 170 172 Z", 1.3)
    fairy.draw(a)
    a.face_features(160, 118, 18)
    a.star(160, 196, 6, 2.6)
    # A dotted trail of sparkles from the wand.
    for i in range(7):
        x = 236 + i * 8
        y = 80 + math.sin(i) * 8 + i * 8
        a.dot(x, y, 1.2)
    page(3, a)


def drips(x0, x1, y, count):
    """An icing line from x0 to x1 that dips between the layer's two sides."""
    step = (x1 - x0) / count
    return f"M {n(x0)} {n(y)}" + "".join(f" q {n(step / 2)} {10 if i % 2 == 0 else 14} {n(step)} 0"
                                         for i in range(count))


def candy_cane(x, hook_right):
    """A striped cane 6 pixels thick standing on y = 290, its hook to one side."""
    s = 1 if hook_right else -1
    cx = x + 9 * s  # centre of the hook
    a, b = (0, 1) if hook_right else (1, 0)  # arc sweeps: outer and cap one way, inner the other
    outer_near, outer_far, inner_near, inner_far = x - 3 * s, cx + 12 * s, x + 3 * s, cx + 6 * s
    d = (f"M {outer_near} 290 L {outer_near} 236 A 12 12 0 0 {b} {outer_far} 236 L {outer_far} 240 "
         f"A 3 3 0 0 {b} {inner_far} 240 L {inner_far} 236 A 6 6 0 0 {a} {inner_near} 236 L {inner_near} 290 Z")
    stripes = "".join(f" M {x - 3} {y + 5} L {x + 3} {y}" for y in (244, 254, 264, 274, 284))
    for deg in (-30, -90, -150):
        t = math.radians(deg if hook_right else 180 - deg)
        stripes += (f" M {n(cx + 6 * math.cos(t) * s * s)} {n(236 + 6 * math.sin(t))}"
                    f" L {n(cx + 12 * math.cos(t))} {n(236 + 12 * math.sin(t))}")
    return d, stripes.strip()


def page4():
    """A cake house with lollipops, candy canes and sweets."""
    a = Art()
    # Cake house: two layers with icing drips under a cream roof with a cherry.
    # The roof hides the top of the upper layer and the cherry the roof's tip.
    house = Layers()
    house.add(ellipse_d(155, 86, 9, 9), 1.4)
    house.add("M 72 164 L 155 96 L 238 164 Q 226 172 214 164 Q 202 172 190 164 Q 178 172 166 164 "
              "Q 154 172 142 164 Q 130 172 118 164 Q 106 172 94 164 Q 82 172 72 164 Z", 1.4)
    house.add("M 90 210 L 220 210 L 220 160 L 90 160 Z", 1.4)
    house.draw(a)
    a.path("M 155 77 Q 152 70 160 64")
    a.path("M 151 82 q 2 -3 5 -3")
    a.path(drips(90, 220, 170, 8))
    a.path("M 80 290 L 230 290 L 230 210 L 80 210 Z", 1.4)
    a.path(drips(80, 230, 220, 10))
    # Door and windows (round candies), sprinkles.
    a.path("M 140 290 L 140 248 Q 155 232 170 248 L 170 290", 1.3)
    a.dot(164, 270, 2)
    for cx, cy in ((110, 190), (200, 190), (108, 262), (202, 262)):
        a.circle(cx, cy, 11)
        a.path(f"M {cx - 11} {cy} L {cx + 11} {cy} M {cx} {cy - 11} L {cx} {cy + 11}")
    for x, y in ((130, 140), (170, 130), (150, 150), (186, 148), (120, 156)):
        a.path(f"M {x} {y} l 5 -2")
    # Lollipops either side: the sweet hides the top of its stick, the bow
    # on the left stick hides the stick behind it.
    for cx, cy, rad in ((38, 120, 24), (272, 136, 20)):
        pop = Layers()
        if cx == 38:
            pop.add("M 35.5 146 Q 25.5 152 31.5 158 Q 38 154 35.5 146 Z")
            pop.add("M 40.5 146 Q 50.5 152 44.5 158 Q 38 154 40.5 146 Z")
        pop.add(ellipse_d(cx, cy, rad, rad), 1.4)
        pop.add(f"M {cx - 2.5} {cy + rad - 3} L {cx - 2.5} 298 L {cx + 2.5} 298 L {cx + 2.5} {cy + rad - 3} Z")
        pop.draw(a)
        d = f"M {cx} {cy}"
        for i in range(1, 30):
            t = i * 0.45
            rr = rad * i / 30
            d += f" L {n(cx + rr * math.cos(t))} {n(cy + rr * math.sin(t))}"
        a.path(d)
    # Candy canes beside the house, striped tubes to colour.
    for x, hook_right in ((72, False), (238, True)):
        outline, stripes = candy_cane(x, hook_right)
        a.path(outline, 1.3)
        a.path(stripes)
    # Wrapped sweets below the sticks and canes, clear of the path.
    for cx, cy in ((38, 311), (92, 311), (218, 311), (272, 311)):
        a.ellipse(cx, cy, 10, 6)
        a.path(f"M {cx - 10} {cy} L {cx - 18} {cy - 6} L {cx - 18} {cy + 6} Z "
               f"M {cx + 10} {cy} L {cx + 18} {cy - 6} L {cx + 18} {cy + 6} Z")
        a.path(f"M {cx - 4} {cy - 5.5} L {cx - 4} {cy + 5.5} M {cx + 4} {cy - 5.5} L {cx + 4} {cy + 5.5}")
    a.path("M 140 290 Q 128 304 118 320 M 170 290 Q 182 304 192 320")
    # Clouds of candy floss.
    a.cloud(200, 60, 1.2)
    a.cloud(90, 52, 0.9)
    page(4, a)


def kid(scene, a, cx, top, girl):
    """A child standing, about 130 pixels tall, arms out to the sides. Adds the
    outlines to a Layers, front first, and the face's details to the Art."""
    scene.add(ellipse_d(cx - 12, top + 129.5, 9, 4))  # shoes hide the legs
    scene.add(ellipse_d(cx + 12, top + 129.5, 9, 4))
    if girl:
        for side in (-1, 1):
            scene.add(f"M {cx + side * 20} {top + 12} L {cx + side * 26} {top + 6} L {cx + side * 28} {top + 14} Z")
        scene.add(f"M {cx - 20} {top + 18} Q {cx - 18} {top - 4} {cx} {top} Q {cx + 18} {top - 4} {cx + 20} {top + 18} "
                  f"Q {cx + 6} {top + 8} {cx - 6} {top + 4} Q {cx - 14} {top + 8} {cx - 20} {top + 18} Z")
        for side in (-1, 1):  # pigtails, their roots hidden by the head
            scene.add(f"M {cx + side * 16} {top + 14} L {cx + side * 20} {top + 14} "
                      f"Q {cx + side * 36} {top + 16} {cx + side * 34} {top + 40} "
                      f"Q {cx + side * 28} {top + 30} {cx + side * 22} {top + 22} L {cx + side * 16} {top + 22} Z")
    else:
        scene.add(f"M {cx - 20} {top + 16} Q {cx - 16} {top - 2} {cx + 2} {top + 2} Q {cx + 20} {top} {cx + 20} {top + 16} "
                  f"L {cx + 12} {top + 10} L {cx + 6} {top + 14} L {cx} {top + 8} L {cx - 8} {top + 14} "
                  f"L {cx - 12} {top + 9} Z")
    scene.add(ellipse_d(cx, top + 22, 20, 20))
    if girl:
        scene.add(f"M {cx - 8} {top + 42} L {cx + 8} {top + 42} L {cx + 30} {top + 100} L {cx - 30} {top + 100} Z", 1.4)
        scene.add(f"M {cx - 10} {top + 100} L {cx - 10} {top + 128} M {cx + 10} {top + 100} L {cx + 10} {top + 128}",
                  hides=False)
        for i in range(5):
            a.dot(cx - 16 + i * 8, top + 80 + (i % 2) * 6, 1.6)
    else:
        side = 16 + 2 * 16 / 46  # the shirt's side at the stripe
        scene.add(f"M {n(cx - side)} {top + 58} L {n(cx + side)} {top + 58}", hides=False)
        scene.add(f"M {cx - 16} {top + 42} L {cx + 16} {top + 42} L {cx + 18} {top + 88} L {cx - 18} {top + 88} Z", 1.4)
        scene.add(f"M {cx - 18} {top + 88} L {cx - 16} {top + 126} L {cx - 4} {top + 126} L {cx} {top + 96} "
                  f"L {cx + 4} {top + 126} L {cx + 16} {top + 126} L {cx + 18} {top + 88}", 1.3)
    a.face_features(cx, top + 22, 20)


GROUND5 = (((8, 296), (80, 288), (160, 294)), ((160, 294), (240, 300), (302, 290)))


def page5():
    """A boy holding heart-shaped balloons, and a girl."""
    a = Art()
    a.sun(272, 52, 14)
    a.cloud(110, 56, 0.9)
    # Ground with grass and flowers standing on it.
    a.path("M 8 296 Q 80 288 160 294 Q 240 300 302 290")
    flowers = ((34, 262, 1.0), (280, 266, 1.1), (252, 276, 0.8))
    for x in range(16, 300, 22):
        if any(x - 14 < cx < x + 14 for cx, _, _ in flowers):
            continue  # the flowers' stems and leaves stand there
        d = ""
        for left, half, high in ((x, 3, 8), (x + 8, 2, 6)):
            d += (f" M {left} {n(quad_y(GROUND5, left))} L {left + half} {n(quad_y(GROUND5, left + half) - high)}"
                  f" L {left + 2 * half} {n(quad_y(GROUND5, left + 2 * half))}")
        a.path(d.strip())
    for cx, cy, size in flowers:
        a.flower(cx, cy, size, quad_y(GROUND5, cx) - cy)
    # The boy on the left, the girl on the right, holding hands; the hands hide
    # the arms that reach them.
    scene = Layers()
    scene.add(ellipse_d(152, 226, 4, 4))
    scene.add("M 112 196 Q 140 214 150 226 Q 166 226 174 222 Q 184 214 197 198", hides=False)
    scene.add("M 80 196 Q 64 180 62 160", hides=False)
    scene.add("M 215 198 Q 240 212 250 232", hides=False)
    kid(scene, a, 96, 150, girl=False)
    kid(scene, a, 206, 154, girl=True)
    scene.draw(a)
    # Heart balloons on strings, filled lightly where they shine.
    hearts = ((40, 70, 16), (76, 52, 18), (112, 80, 15))
    for cx, cy, s in hearts:
        a.path(a.heart_d(cx, cy, s), 1.4)
        a.path(f"M {cx - s * 0.6} {cy - s * 0.5} q 3 -4 7 -4")
        a.path(f"M {cx} {cy + s * 0.9} Q {cx + (62 - cx) * 0.3} {cy + 60} 62 158")
        a.filled(f"M {cx - 2} {cy + s * 0.9 + 3} L {cx} {cy + s * 0.9} L {cx + 2} {cy + s * 0.9 + 3} Z")
    # A small heart between the two children.
    a.filled(a.heart_d(152, 124, 6))
    page(5, a)


def page6():
    page(6, None)


def write_pages():
    page1()
    page2()
    page3()
    page4()
    page5()
    page6()
