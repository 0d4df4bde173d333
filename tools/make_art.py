#!/usr/bin/env python3
"""Writes the vector art of the movie into assets/svg/.

Every drawing is ours, written as plain SVG that both librsvg and the app's
own SVG reader take: g with transform, path, rect, circle, ellipse, line,
polyline, polygon, fill/stroke attributes and gradients in defs; no text, no
filters, no images. A file's viewBox is the symbol's rectangle in its own
coordinates (see assets/README.md). The colouring pages are drawn in
colouring_pages.py.

Usage: python3 tools/make_art.py
"""

import math

from colouring_pages import write_pages
from svg_common import n, radial, rrect, svg, write


# ---------------------------------------------------------------------------
# The disc, buttons and panels.
def shapes():
    write("disc.svg", svg((0, 0, 25, 25),
                          '<circle cx="12.5" cy="12.5" r="12.45" fill="#ff0000" stroke="#ff0000" stroke-width="0.1"/>\n'))

    def button_face(name, bounds, stops, outline):
        x0, y0, x1, y1 = bounds
        body = (f'<path d="{rrect(x0 + 0.5, y0 + 0.5, x1 - x0 - 1, y1 - y0 - 1, 7)}" fill="url(#g)" '
                f'stroke="{outline}" stroke-width="1"/>\n')
        write(f"buttons/{name}.svg", svg(bounds, body, radial("g", stops, 0.5, 0.35, 0.7)))

    small = (-43, -30, 43, 0)
    wide = (-111.95, -19.6, 35, 19)
    fondo = (-26, -8, 9, 12)
    purple = [(0, "#990066"), (1, "#333333")]
    white = [(0, "#ffffff"), (1, "#cccccc")]
    button_face("small-purple", small, purple, "#4d0033")
    button_face("small-white", small, white, "#990066")
    button_face("wide-purple", wide, [(0, "#990066"), (0.6, "#41002c"), (1, "#000000")], "#4d0033")
    button_face("wide-white", wide, white, "#990066")
    button_face("fondo-white", fondo, white, "#990066")
    button_face("fondo-purple", fondo, purple, "#4d0033")
    write("buttons/brush-size.svg", svg((0, 0, 21.5, 21.5),
                                        '<rect x="0.5" y="0.5" width="20.5" height="20.5" fill="url(#g)" '
                                        'stroke="#666666" stroke-width="1"/>\n', radial("g", white)))
    write("buttons/red-box.svg", svg((0, 0, 90, 33), '<rect x="0" y="0" width="90" height="33" fill="#ff0000"/>\n'))
    write("side-panel.svg", svg((0, 0, 321.7, 481), '<rect x="0" y="0" width="321.7" height="481" fill="#ffffff"/>\n'))
    write("white-panel.svg", svg((4, 4.5, 317.5, 472),
                                 '<rect x="4" y="4.5" width="310.1" height="320.55" fill="#ffffff"/>\n'
                                 '<rect x="99" y="410.5" width="218.5" height="61.5" fill="url(#g)"/>\n',
                                 radial("g", white)))
    write("window-area.svg", svg((-0.5, -0.5, 310.5, 320.5),
                                 '<rect x="0" y="0" width="310" height="320" fill="#ffffff" stroke="#ffffff" '
                                 'stroke-width="1"/>\n'))
    write("tagline-mask.svg", svg((0, -20, 36, 20), '<path d="M 10 -20 L 36 -20 L 26 20 L 0 20 Z" fill="#000000"/>\n'))


def finger():
    """A hand pointing up-left with part of the arm, #e99377, 62 x 219.

    The fingertip sits near (3.6, -72.6), where the placement's matrix puts it
    on the spot being wiped."""
    skin, line = "#e99377", "#b4614a"
    body = (
        f'<path d="M 0 -70 Q 4 -76 9 -71 L 12 -28 Q 16 -36 22 -30 L 23 -18 Q 28 -24 33 -18 L 34 -4 '
        f'Q 35 10 30 22 L 26 40 L 27 146 L -14 146 L -13 52 Q -26 30 -26 12 L -25 -12 Q -20 -20 -14 -14 '
        f'L -12 -4 L -5 -4 L -4 -66 Q -3 -72 0 -70 Z" fill="{skin}" stroke="{line}" stroke-width="1.2" '
        f'stroke-linejoin="round"/>\n'
        f'<path d="M 12 -28 L 12 -6 M 23 -18 L 23 -2 M -12 -4 Q -8 6 -2 8" fill="none" stroke="{line}" '
        f'stroke-width="1" stroke-linecap="round"/>\n'
        f'<path d="M 0 -66 Q 4 -70 7 -66 L 7 -60 Q 4 -58 1 -60 Z" fill="#f6c2b0"/>\n'
        f'<path d="M -13 60 Q 6 66 26 58" fill="none" stroke="{line}" stroke-width="1"/>\n')
    write("finger.svg", svg((-27, -73, 35, 146), body))


# ---------------------------------------------------------------------------
# Our word-mark "Brovela": seven chunky letters and seven paint splashes.
# Letters share one box, [-22, -34, 22, 30], with the baseline at y = 22.
LETTERS = {
    "b": ("#e63946", "M -12 -28 L -12 22 M -12 -28 L 1 -28 Q 13 -28 13 -16 Q 13 -4 0 -4 L -12 -4 "
                     "M 0 -4 Q 16 -4 16 9 Q 16 22 2 22 L -12 22"),
    "r": ("#f4a261", "M -7 -8 L -7 22 M -7 4 Q -5 -8 10 -8"),
    "o": ("#f6c945", "M 0 -7 Q 14 -7 14 7.5 Q 14 22 0 22 Q -14 22 -14 7.5 Q -14 -7 0 -7 Z"),
    "v": ("#2a9d8f", "M -13 -8 L 0 22 L 13 -8"),
    "e": ("#457be6", "M -13 7 L 13 7 Q 13 -8 0 -8 Q -14 -8 -14 7 Q -14 22 0 22 Q 9 22 12 16"),
    "l": ("#8e5bd6", "M -3 -30 L -3 15 Q -3 22 5 22"),
    "a": ("#e85d9e", "M 12 -7 L 12 22 M 12 7.5 Q 12 -7 0 -7 Q -13 -7 -13 7.5 Q -13 22 0 22 Q 12 22 12 7.5"),
}
WORD_OUTLINE = "#3b1f4a"
SPLASH_COLOURS = {"red": "#e63946", "orange": "#f4a261", "yellow": "#f6c945", "green": "#2a9d8f",
                  "blue": "#457be6", "purple": "#8e5bd6", "pink": "#e85d9e"}


def letter_strokes(d, colour, outline=WORD_OUTLINE, highlight=True, scale=1.0):
    w = 9 * scale
    out = (f'<path d="{d}" fill="none" stroke="{outline}" stroke-width="{n(w + 4 * scale)}" '
           f'stroke-linecap="round" stroke-linejoin="round"/>\n'
           f'<path d="{d}" fill="none" stroke="{colour}" stroke-width="{n(w)}" '
           f'stroke-linecap="round" stroke-linejoin="round"/>\n')
    if highlight:
        out += (f'<g transform="translate(-1.5 -1.5)"><path d="{d}" fill="none" stroke="#ffffff" '
                f'stroke-opacity="0.45" stroke-width="{n(2 * scale)}" stroke-linecap="round" '
                f'stroke-linejoin="round"/></g>\n')
    return out


def splash_d(seed, wobble):
    """A paint splash: a blob with bumps, different for every seed."""
    pts = []
    k = 10
    for i in range(k):
        t = 2 * math.pi * i / k
        rad = 10 + wobble * math.sin(3 * t + seed) + (2.2 if i % 2 == 0 else -1.2)
        pts.append((rad * math.cos(t), rad * math.sin(t)))
    d = f"M {n((pts[0][0] + pts[1][0]) / 2)} {n((pts[0][1] + pts[1][1]) / 2)}"
    for i in range(k):
        p, q = pts[(i + 1) % k], pts[(i + 2) % k]
        d += f" Q {n(p[0])} {n(p[1])} {n((p[0] + q[0]) / 2)} {n((p[1] + q[1]) / 2)}"
    return d + " Z"


def wordmark():
    box = (-22, -34, 22, 30)
    for name, (colour, d) in LETTERS.items():
        write(f"wordmark/letter-{name}.svg", svg(box, letter_strokes(d, colour)))
    outlines = {"red": 2, "yellow": 3, "green": 2, "purple": 3}
    for i, (name, colour) in enumerate(SPLASH_COLOURS.items()):
        count = outlines.get(name, 1)
        for j in range(count):
            d = splash_d(i * 1.7 + j * 2.1, 1.6 + j * 0.6)
            body = (f'<path d="{d}" fill="{colour}" stroke="{WORD_OUTLINE}" stroke-width="1.5"/>\n'
                    f'<ellipse cx="-3.5" cy="-4" rx="3" ry="2" fill="#ffffff" fill-opacity="0.6"/>\n')
            suffix = f"-{j + 1}" if count > 1 else ""
            write(f"wordmark/splash-{name}{suffix}.svg", svg((-14, -14, 14, 14), body))


# ---------------------------------------------------------------------------
# Title art, in a pencil version and a coloured one of the same drawing.
def title(coloured):
    ink = "#2b2230" if coloured else "#8a8490"
    paper = "#fbf7ef"

    def fill(c):
        return c if coloured else paper

    out = []
    # Sign board with the name.
    out.append(f'<path d="{rrect(12, 18, 258, 104, 18)}" fill="{fill("#ffe8a3")}" stroke="{ink}" stroke-width="3"/>')
    out.append(f'<path d="{rrect(20, 26, 242, 88, 12)}" fill="none" stroke="{ink}" stroke-width="1.2"/>')
    xs = (46, 79, 108, 140, 172, 198, 226)
    for x, (name, (colour, d)) in zip(xs, LETTERS.items()):
        out.append(f'<g transform="translate({x} 66) scale(1.05)">')
        out.append(letter_strokes(d, fill(colour), ink, highlight=coloured).rstrip())
        out.append("</g>")
    # Palette with paint blobs and a brush.
    pal = ("M 40 170 Q 60 132 140 134 Q 236 138 256 196 Q 272 248 226 276 Q 196 292 176 270 "
           "Q 160 254 140 268 Q 116 290 78 282 Q 24 268 26 224 Q 28 196 40 170 Z")
    out.append(f'<path d="{pal}" fill="{fill("#e2b67a")}" stroke="{ink}" stroke-width="3"/>')
    out.append(f'<ellipse cx="186" cy="238" rx="14" ry="11" fill="{fill("#7a4e2a")}" stroke="{ink}" stroke-width="2"/>')
    blobs = ((70, 186, "#e63946"), (106, 162, "#f6c945"), (148, 158, "#2a9d8f"), (190, 170, "#457be6"),
             (224, 198, "#8e5bd6"), (64, 236, "#f4a261"), (106, 254, "#e85d9e"))
    for i, (x, y, c) in enumerate(blobs):
        out.append(f'<g transform="translate({x} {y}) scale(1.1)"><path d="{splash_d(i * 1.3, 1.4)}" '
                   f'fill="{fill(c)}" stroke="{ink}" stroke-width="1.6"/></g>')
    # Brush across the palette.
    out.append(f'<path d="M 120 330 L 226 214 L 236 222 L 134 340 Z" fill="{fill("#c0392b")}" stroke="{ink}" '
               f'stroke-width="2.4" stroke-linejoin="round"/>')
    out.append(f'<path d="M 226 214 L 240 198 L 252 208 L 236 222 Z" fill="{fill("#b8c2cc")}" stroke="{ink}" '
               f'stroke-width="2.4" stroke-linejoin="round"/>')
    out.append(f'<path d="M 240 198 Q 252 176 272 168 Q 266 192 252 208 Z" fill="{fill("#8e5bd6")}" stroke="{ink}" '
               f'stroke-width="2.4" stroke-linejoin="round"/>')
    # A little steamy window with a wiped heart, for the second game.
    out.append(f'<path d="{rrect(22, 300, 92, 80, 6)}" fill="{fill("#9fd3f2")}" stroke="{ink}" stroke-width="3"/>')
    out.append(f'<path d="M 68 300 L 68 380 M 22 340 L 114 340" stroke="{ink}" stroke-width="3"/>')
    for x, y in ((34, 312), (52, 326), (86, 314), (100, 332), (30, 364), (96, 366), (80, 352)):
        out.append(f'<circle cx="{x}" cy="{y}" r="2.4" fill="{fill("#ffffff")}" stroke="{ink}" stroke-width="0.8"/>')
    out.append(f'<path d="M 46 372 Q 36 360 40 352 Q 44 346 50 352 Q 56 346 60 352 Q 64 360 52 372 Z" '
               f'fill="{fill("#e85d9e")}" stroke="{ink}" stroke-width="1.4"/>')
    # Rainbow on a ground line that stays above the two credit lines (which
    # start at y = 438.6) and clear of the window and the brush.
    ground, cx = 434, 160
    for i, c in enumerate(("#e63946", "#f4a261", "#f6c945", "#2a9d8f", "#457be6", "#8e5bd6")):
        rad = 68 - i * 7
        out.append(f'<path d="M {n(cx - rad)} {ground} A {rad} {rad} 0 0 1 {n(cx + rad)} {ground}" fill="none" '
                   f'stroke="{fill(c) if coloured else ink}" stroke-width="{7 if coloured else 1.2}"/>')
        if not coloured and i == 5:
            inner = rad - 7
            out.append(f'<path d="M {n(cx - inner)} {ground} A {inner} {inner} 0 0 1 {n(cx + inner)} {ground}" '
                       f'fill="none" stroke="{ink}" stroke-width="1.2"/>')
    out.append(f'<path d="M 8 {ground + 1.5} L 276 {ground + 1.5}" stroke="{ink}" stroke-width="3" '
               f'stroke-linecap="round"/>')
    name = "title-colour.svg" if coloured else "title-plain.svg"
    write(name, svg((5.3, 10.9, 276.3, 473.65), "\n".join(o for o in out if o) + "\n"))


if __name__ == "__main__":
    write_pages()
    shapes()
    finger()
    wordmark()
    title(False)
    title(True)
