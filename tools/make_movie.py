#!/usr/bin/env python3
"""Writes assets/movie.json, the description of the app's movie.

The movie is easier to keep right as a program than as 353 frames of JSON:
the symbols and placements below are listed screen by screen, and the tweens
of the intro are computed. The output is deterministic.

Usage: python3 tools/make_movie.py [output]   (default: assets/movie.json)
"""

import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

IDENTITY = [1, 0, 0, 1, 0, 0]


def r(v, nd=5):
    """Round for a stable, readable JSON; keeps integers as integers."""
    v = round(v, nd)
    return int(v) if v == int(v) else v


def mat(a=1, b=0, c=0, d=1, tx=0, ty=0):
    return [r(a), r(b), r(c), r(d), r(tx), r(ty)]


def translate(x, y):
    return mat(tx=x, ty=y)


def scale(sx, sy, x=0, y=0):
    return mat(sx, 0, 0, sy, x, y)


def alpha(a):
    return [1, 1, 1, r(a), 0, 0, 0, 0]


symbols = []


def sym(**kw):
    symbols.append(kw)
    return kw["id"]


def placement(depth, symbol, frm, to, matrix=None, name=None, ct=None, ratio=None, clip=None, keys=None,
              cached=False):
    p = {"depth": depth, "symbol": symbol, "from": frm, "to": to}
    if name:
        p["instanceName"] = name
    p["matrix"] = matrix if matrix is not None else IDENTITY
    if ct is not None:
        p["colorTransform"] = ct
    if ratio is not None:
        p["ratio"] = ratio
    if clip:
        p["clipDepth"] = clip
    if keys:
        p["keys"] = keys
    if cached:
        # Detailed art that stays put: drawn once into an image and then copied.
        p["cacheAsBitmap"] = True
    return p


# ---------------------------------------------------------------------------
# Pages and the disc: ids fixed because the code's classes are bound to them.
PAGE_BOUNDS = [0, 0, 310, 327.8]
for page, (shape_id, clip_id) in {6: (1, 2), 5: (3, 4), 4: (5, 6), 3: (7, 8), 2: (9, 10), 1: (11, 12)}.items():
    sym(id=shape_id, type="shape", name=f"page {page} picture", svg=f"svg/page{page}.svg", bounds=PAGE_BOUNDS)
    sym(id=clip_id, type="sprite", className=f"simbolo{page}", name=f"page {page}",
        timeline={"frameCount": 1, "placements": [placement(1, shape_id, 1, 1, cached=True)]})

sym(id=13, type="shape", name="red disc", svg="svg/disc.svg", bounds=[0, 0, 25, 25])
sym(id=14, type="sprite", className="circulo", name="disc clip",
    timeline={"frameCount": 1, "placements": [placement(1, 13, 1, 1)]})

# ---------------------------------------------------------------------------
# Fonts. The Debian faces stand in for the roles the texts ask for.
FONT_PIXEL, FONT_BALLOON, FONT_CHILLER, FONT_TIMES, FONT_COMIC = 18, 19, 20, 21, 22
sym(id=FONT_PIXEL, type="font", className="com.plumex.components.Component_PixelSeven",
    fontName="Pixel Seven", bold=False, italic=False, file="fonts/PixelSeven.bdf", glyphCount=None)
sym(id=FONT_BALLOON, type="font", fontName="Balloon Bd BT", bold=False, italic=False,
    file="fonts/LeckerliOne-Regular.ttf")
sym(id=FONT_CHILLER, type="font", fontName="Chiller", bold=False, italic=False, file="fonts/YanoneKaffeesatz-Regular.otf")
sym(id=FONT_TIMES, type="font", fontName="Times New Roman", bold=False, italic=False,
    file="fonts/LiberationSerif-Regular.ttf")
sym(id=FONT_COMIC, type="font", fontName="Comic Sans MS", bold=True, italic=False, file="fonts/ComicNeue-Bold.otf")

# ---------------------------------------------------------------------------
# Sounds of the logo intro.
SOUND_JINGLE, SOUND_TUNE = 54, 57
sym(id=SOUND_JINGLE, type="sound", name="pieces arriving", file="sounds/intro-pieces.wav",
    sampleRate=44100, channels=2, sampleCount=144000)
sym(id=SOUND_TUNE, type="sound", name="word-mark tune", file="sounds/intro-tune.wav",
    sampleRate=44100, channels=2, sampleCount=258048)

# ---------------------------------------------------------------------------
# Pictures.
GEAR_BMP, INTRO_BMP, WOOD_BMP, PAPER_BMP, BRUSH_BMP, FOG_BMP, CLEAR_BMP = 100, 102, 103, 104, 105, 106, 107
sym(id=GEAR_BMP, type="bitmap", file="images/gear.png", width=64, height=64, smoothing=True)
sym(id=INTRO_BMP, type="bitmap", file="images/intro-background.jpg", width=1206, height=1718, smoothing=True)
sym(id=WOOD_BMP, type="bitmap", file="images/wood.jpg", width=2574, height=1725, smoothing=True)
sym(id=PAPER_BMP, type="bitmap", file="images/notebook.png", width=915, height=1373, smoothing=True)
sym(id=BRUSH_BMP, type="bitmap", file="images/paintbrush.png", width=128, height=128, smoothing=True)
sym(id=FOG_BMP, type="bitmap", file="images/window-fogged.jpg", width=914, height=1371, smoothing=True)
sym(id=CLEAR_BMP, type="bitmap", file="images/window-clear.jpg", width=914, height=1371, smoothing=True)

# The wooden planks are stored lying down and drawn turned a quarter turn
# clockwise to stand 321.7 x 480.
WOOD_MATRIX = mat(0, 480 / 2574, -321.7 / 1725, 0, 321.7, 0)
INTRO_MATRIX = scale(320 / 1206, 480 / 1718)
PAPER_MATRIX = scale(320 / 915, 480.2 / 1373)
WINDOW_MATRIX = scale(320 / 914, 480 / 1371)

# Gear: 25 frames, 15 degrees clockwise a frame.
GEAR_CLIP = 101
gear_keys = []
for f in range(1, 26):
    t = math.radians(15 * (f - 1))
    cs, sn = math.cos(t), math.sin(t)
    # Rotate the 64 x 64 picture about its centre, which sits on the origin.
    tx = -(cs * 32 - sn * 32)
    ty = -(sn * 32 + cs * 32)
    gear_keys.append({"frame": f, "matrix": mat(cs, sn, -sn, cs, tx, ty)})
sym(id=GEAR_CLIP, type="sprite", name="turning gear",
    timeline={"frameCount": 25,
              "placements": [placement(1, GEAR_BMP, 1, 25, gear_keys[0]["matrix"], keys=gear_keys[1:])]})

# ---------------------------------------------------------------------------
# Texts.
next_id = [300]


def new_id():
    next_id[0] += 1
    return next_id[0]


def text(bounds, font, size, color, content=None, html=None, align="center", bold=False, kind="static",
         multiline=False, name=None):
    t = {"id": new_id(), "type": "text", "kind": kind, "bounds": bounds, "font": font, "size": size,
         "bold": bold, "italic": False, "color": color, "align": align, "leading": 0,
         "multiline": multiline, "wordWrap": False, "selectable": False, "editable": False, "embedFonts": True}
    if name:
        t["name"] = name
    if html is not None:
        t["html"] = html
    else:
        t["text"] = content
    symbols.append(t)
    return t["id"]


WHITE, PURPLE = "#ffffff", "#990066"

# ---------------------------------------------------------------------------
# Buttons. Faces are SVGs made by tools/make_art.py.


def face(svg, bounds, name):
    return sym(id=new_id(), type="shape", name=name, svg=svg, bounds=bounds)


def button(name, up, other, instance_matrix=None):
    """up/other: lists of (symbol, matrix) drawn lowest first."""
    def records(items):
        return [{"symbol": s, "depth": i + 1, "matrix": m or IDENTITY} for i, (s, m) in enumerate(items)]
    states = {"up": records(up), "over": records(other), "down": records(other), "hit": records(other)}
    return sym(id=new_id(), type="button", name=name, states=states)


SMALL = [-43, -30, 43, 0]  # 86 x 30, origin at the middle of the bottom edge
small_purple = face("svg/buttons/small-purple.svg", SMALL, "86x30 face, purple")
small_white = face("svg/buttons/small-white.svg", SMALL, "86x30 face, white")
LABEL_SMALL = [-43, -31, 43, 1]


def small_button(label, size):
    up = text(LABEL_SMALL, "Chiller", size, WHITE, label, name=f"label {label} up")
    other = text(LABEL_SMALL, "Chiller", size, PURPLE, label, name=f"label {label} over")
    return button(label, [(small_purple, None), (up, None)], [(small_white, None), (other, None)])


JUGAR_BT = small_button("JUGAR", 24)
MENU_BT = small_button("MENU", 24)
REINICIAR_BT = small_button("REINICIAR", 20)

WIDE = [-111.95, -19.6, 35, 19]  # 146.95 x 38.6
wide_purple = face("svg/buttons/wide-purple.svg", WIDE, "menu face, purple")
wide_white = face("svg/buttons/wide-white.svg", WIDE, "menu face, white")
LABEL_WIDE = [-111.95, -21, 35, 20]


def wide_button(label):
    up = text(LABEL_WIDE, "Chiller", 30, WHITE, label, name=f"label {label} up")
    other = text(LABEL_WIDE, "Chiller", 30, PURPLE, label, name=f"label {label} over")
    return button(label, [(wide_purple, None), (up, None)], [(wide_white, None), (other, None)])


BROVELA_BT = wide_button("Brovela y pintar")
VAO_BT = wide_button("Brovela en vaho")

FONDO = [-26, -8, 9, 12]  # 35 x 20
fondo_white = face("svg/buttons/fondo-white.svg", FONDO, "page button face, white")
fondo_purple = face("svg/buttons/fondo-purple.svg", FONDO, "page button face, purple")
LABEL_FONDO = [-26, -7, 9, 12]
FONDO_BT = {}
for k in range(1, 7):
    label = f"fondo {k}"
    up = text(LABEL_FONDO, "Comic Sans MS", 8, PURPLE, label, bold=True, name=f"label {label} up")
    other = text(LABEL_FONDO, "Comic Sans MS", 8, WHITE, label, bold=True, name=f"label {label} over")
    FONDO_BT[k] = button(label, [(fondo_white, None), (up, None)], [(fondo_purple, None), (other, None)])

brush_face = face("svg/buttons/brush-size.svg", [0, 0, 21.5, 21.5], "brush-size face")
BRUSH_BT = {}
for size, drawn in ((2, 10), (4, 15), (8, 20)):
    s = drawn / 128
    off = (21.5 - drawn) / 2
    items = [(brush_face, None), (BRUSH_BMP, scale(s, s, off, off))]
    BRUSH_BT[size] = button(f"brush size {size}", items, items)

# The first, hidden "reiniciar" of frame 350: a red box that moves a pixel per state.
red_box = face("svg/buttons/red-box.svg", [0, 0, 90, 33], "red box")
red_label = text([0, 0, 90, 33], "Times New Roman", 24, WHITE, "reiniciar", align="left", name="label reiniciar")
FIRST_REINICIAR_BT = sym(id=new_id(), type="button", name="first reiniciar", states={
    state: [{"symbol": red_box, "depth": 1, "matrix": translate(i, i)},
            {"symbol": red_label, "depth": 2, "matrix": translate(i, i)}]
    for i, state in enumerate(("up", "over", "down", "hit"))})

# ---------------------------------------------------------------------------
# Screens' furniture.
SIDE_PANEL = face("svg/side-panel.svg", [0, 0, 321.7, 481], "white side panel")
WHITE_PANEL = face("svg/white-panel.svg", [4, 4.5, 317.5, 472], "white panel with gradient strip")
window_rect = face("svg/window-area.svg", [-0.5, -0.5, 310.5, 320.5], "drawing area")
WINDOW_CLIP = sym(id=new_id(), type="sprite", name="drawing area",
                  timeline={"frameCount": 1, "placements": [placement(1, window_rect, 1, 1)]})
INFO_TEXT = text([-2, -2, 94, 21.55], "Comic Sans MS", 14, WHITE, html="", bold=True, kind="dynamic",
                 name="status text")

# The finger: its own art is 62 x 219 with the fingertip placed so that, through
# the placement's matrix, the tip lands on the middle of the spot being wiped
# (12.5 pixels up and left of the point, which is 5 left and 20 above the clip).
FINGER_BOUNDS = [-27, -73, 35, 146]
finger_shape = face("svg/finger.svg", FINGER_BOUNDS, "finger")
DEDO_CLIP = sym(id=new_id(), type="sprite", name="finger clip",
                timeline={"frameCount": 1, "placements": [placement(1, finger_shape, 1, 1)]})
DEDO_MATRIX = mat(0.82928, -0.55882, 0.28255, 0.41930, 26.55, 43.2)

# Credits: two lines, each a link to our site.
SITE = "https://brovela.example/"
CREDITS = text([-126, -2, 130, 38], "Balloon Bd BT", 14, WHITE, multiline=True, name="credits", html=(
    f'<p align="center"><a href="{SITE}" target="_blank">Brovela: pinta, sopla y juega</a></p>'
    f'<p align="center"><a href="{SITE}" target="_blank">hecho con cari\u00f1o por el equipo Brovela</a></p>'))

# ---------------------------------------------------------------------------
# Title art and its reveal.
TITLE_BOUNDS = [5.3, 10.9, 276.3, 473.65]
TITLE_PLAIN = face("svg/title-plain.svg", TITLE_BOUNDS, "title art, first version")
TITLE_COLOUR = face("svg/title-colour.svg", TITLE_BOUNDS, "title art, coloured")


def blob(x0, y0, x1, y1, wobble):
    """A closed, slightly wavy blob filling the box, as 8 cubic segments.

    Both morph ends use this with the same command list, so they interpolate."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    rx, ry = (x1 - x0) / 2, (y1 - y0) / 2
    n = 8
    pts = []
    for i in range(n):
        t = 2 * math.pi * i / n
        w = 1 - wobble * (i % 2)
        pts.append((cx + rx * w * math.cos(t), cy + ry * w * math.sin(t)))
    k = 4 / 3 * math.tan(math.pi / (2 * n))
    out = [f"M {r(pts[0][0], 2)} {r(pts[0][1], 2)}"]
    for i in range(n):
        t0 = 2 * math.pi * i / n
        t1 = 2 * math.pi * (i + 1) / n
        p0, p1 = pts[i], pts[(i + 1) % n]
        c0 = (p0[0] - k * rx * math.sin(t0), p0[1] + k * ry * math.cos(t0))
        c1 = (p1[0] + k * rx * math.sin(t1), p1[1] - k * ry * math.cos(t1))
        out.append(f"C {r(c0[0], 2)} {r(c0[1], 2)} {r(c1[0], 2)} {r(c1[1], 2)} {r(p1[0], 2)} {r(p1[1], 2)}")
    out.append("Z")
    return " ".join(out)


def box_path(x0, y0, x1, y1):
    """The box as the same 8 cubic segments as blob(), from its right middle
    clockwise through the corners, so the two morph into one another."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    pts = [(x1, cy), (x1, y1), (cx, y1), (x0, y1), (x0, cy), (x0, y0), (cx, y0), (x1, y0)]
    out = [f"M {r(pts[0][0], 2)} {r(pts[0][1], 2)}"]
    for i in range(8):
        (ax, ay), (bx, by) = pts[i], pts[(i + 1) % 8]
        c0 = (ax + (bx - ax) / 3, ay + (by - ay) / 3)
        c1 = (ax + 2 * (bx - ax) / 3, ay + 2 * (by - ay) / 3)
        out.append(f"C {r(c0[0], 2)} {r(c0[1], 2)} {r(c1[0], 2)} {r(c1[1], 2)} {r(bx, 2)} {r(by, 2)}")
    out.append("Z")
    return " ".join(out)


# The small start shape is a blob in the top-left corner; the end shape is the
# whole box, so that at the end the coloured art covers the first version
# everywhere (an ellipse of that box would leave the art's top-left corner out).
REVEAL = sym(id=new_id(), type="morphShape", name="reveal mask", fill="#000000",
             start=blob(-25, -18, 7.35, 15.5, 0.08), end=box_path(-24.95, -17.4, 708.05, 921.5),
             startBounds=[-25, -18, 7.35, 15.5], endBounds=[-24.95, -17.4, 708.05, 921.5])


def reveal_ratio(k):
    # 1337.5 of 65535 a frame, whole numbers, 64199 on the last growing frame.
    return 64199 if k == 48 else int(k * 1337.5)


# ---------------------------------------------------------------------------
# Logo intro: our word-mark "Brovela" in fourteen pieces (seven letters and
# seven paint splashes), the tagline clip and the two sounds.
WORD_CENTRE = (160, 176)
GROW = 1.28571
# (svg, where the piece's own origin settles, the edge it comes from, outlines). Letters
# have their baseline 22 below their origin.
PIECES = [
    ("letter-b", (60, 176), "left", 1),
    ("letter-r", (96, 176), "top", 1),
    ("letter-o", (128, 176), "bottom", 1),
    ("letter-v", (164, 176), "right", 1),
    ("letter-e", (199, 176), "top", 1),
    ("letter-l", (226, 176), "bottom", 1),
    ("letter-a", (254, 176), "right", 1),
    ("splash-red", (58, 126), "top", 2),
    ("splash-orange", (94, 228), "bottom", 1),
    ("splash-yellow", (128, 124), "left", 3),
    ("splash-green", (164, 230), "bottom", 2),
    ("splash-blue", (199, 126), "right", 1),
    ("splash-purple", (228, 228), "bottom", 3),
    ("splash-pink", (258, 124), "top", 1),
]
PIECE_BOUNDS = {"letter": [-22, -34, 22, 30], "splash": [-14, -14, 14, 14]}
piece_symbols = []
for name, _, _, outlines in PIECES:
    kind = name.split("-")[0]
    b = PIECE_BOUNDS[kind]
    if outlines == 1:
        piece_symbols.append(face(f"svg/wordmark/{name}.svg", b, f"word-mark {name}"))
        continue
    # A piece that switches between outlines: a small clip, 4 frames per outline.
    shapes = [face(f"svg/wordmark/{name}-{i + 1}.svg", b, f"word-mark {name} {i + 1}") for i in range(outlines)]
    pl = [placement(1, s, 1 + 4 * i, 4 * i + 4) for i, s in enumerate(shapes)]
    piece_symbols.append(sym(id=new_id(), type="sprite", name=f"word-mark {name}",
                             timeline={"frameCount": 4 * outlines, "placements": pl}))

FADE_FROM, FADE_TO = 270, 300


def fade_keys():
    """The intro's items fade out while the planks fade in (8/256 a frame)."""
    return [{"frame": FADE_FROM - 1, "colorTransform": alpha(1)},
            {"frame": FADE_FROM, "colorTransform": alpha(1 - 8 / 256)},
            {"frame": FADE_TO, "colorTransform": alpha(0)}]


def off_stage(pos, side):
    x, y = pos
    return {"left": (-40, y), "right": (360, y), "top": (x, -50), "bottom": (x, 530)}[side]


def grown(pos):
    cx, cy = WORD_CENTRE
    return (cx + GROW * (pos[0] - cx), cy + GROW * (pos[1] - cy))


intro = []
INTRO_DEPTH = 3
intro.append(placement(INTRO_DEPTH, INTRO_BMP, 2, 300, INTRO_MATRIX, keys=fade_keys()))
for i, ((name, pos, side, _), symbol) in enumerate(zip(PIECES, piece_symbols)):
    start = 8 + 5 * i  # one after another: the last one settles at frame 85
    sx, sy = off_stage(pos, side)
    ox = pos[0] + (pos[0] - sx) * 0.06  # a small overshoot before settling
    oy = pos[1] + (pos[1] - sy) * 0.06
    gx, gy = grown(pos)
    keys = [{"frame": start + 9, "matrix": translate(ox, oy)},
            {"frame": start + 12, "matrix": translate(*pos)},
            {"frame": 100, "matrix": translate(*pos)},
            {"frame": 138, "matrix": scale(GROW, GROW, gx, gy)}]
    if name.startswith("letter"):
        # Once grown, the letters hop one after another, twice, like a wave.
        for wave in (170, 220):
            hop = wave + 4 * i
            keys += [{"frame": hop, "matrix": scale(GROW, GROW, gx, gy)},
                     {"frame": hop + 3, "matrix": scale(GROW, GROW, gx, gy - 9)},
                     {"frame": hop + 6, "matrix": scale(GROW, GROW, gx, gy)}]
    keys += fade_keys()
    intro.append(placement(10 + i, symbol, start, 300, translate(sx, sy), keys=keys))

# Tagline clip S_22: one line fading in over frames 1-74, a highlight passing
# over it on frames 100-125, then looping 76-125 (its frame script).
TAGLINE = "\u00a1Pinta, colorea y juega!"
TAG_BOUNDS = [-150, -16, 150, 16]
tag_text = text(TAG_BOUNDS, "Balloon Bd BT", 22, "#5b2a86", TAGLINE, name="tagline")
tag_light = text(TAG_BOUNDS, "Balloon Bd BT", 22, "#ff9f1c", TAGLINE, name="tagline highlight")
tag_mask = face("svg/tagline-mask.svg", [0, -20, 36, 20], "tagline highlight window")
S22 = sym(id=69, type="sprite", className="brovela_fla.S_22", name="tagline clip", timeline={
    "frameCount": 125,
    "placements": [
        placement(1, tag_text, 1, 125, ct=alpha(0), keys=[{"frame": 74, "colorTransform": alpha(1)}]),
        placement(2, tag_mask, 100, 125, translate(-160, 0), clip=3,
                  keys=[{"frame": 125, "matrix": translate(130, 0)}]),
        placement(3, tag_light, 100, 125),
    ]})
intro.append(placement(40, S22, 138, 300, translate(160, 264.7), keys=fade_keys()))
intro.append(placement(53, WOOD_BMP, FADE_FROM, FADE_TO, WOOD_MATRIX, ct=alpha(8 / 256),
                       keys=[{"frame": FADE_TO, "colorTransform": alpha(1)}]))

# ---------------------------------------------------------------------------
# The main timeline, screen by screen.
P = placement
main = [P(1, GEAR_CLIP, 1, 1, translate(282.95, 440.95))] + intro
DISC_MATRIX = scale(0.99983, 0.99983, -25, -25)
main += [
    # Title screen and reveal.
    P(1, WOOD_BMP, 301, 349, WOOD_MATRIX),
    P(2, 14, 301, 353, DISC_MATRIX, name="circulo0", clip=5),
    P(14, TITLE_PLAIN, 301, 350, cached=True),
    P(15, REVEAL, 301, 349, ratio=0, clip=17,
      keys=[{"frame": 301 + k, "ratio": reveal_ratio(k)} for k in range(1, 49)]),
    P(16, TITLE_COLOUR, 301, 350, cached=True),
    P(18, CREDITS, 301, 301, translate(136, 440.6)),
    P(19, JUGAR_BT, 301, 301, translate(203.6, 419.05), name="jugarbt"),
    P(13, WOOD_BMP, 349, 352, WOOD_MATRIX),
    # Frame 350: the reveal's last step and what the later screens keep.
    P(1, PAPER_BMP, 350, 350, PAPER_MATRIX),
    P(15, REVEAL, 350, 350, ratio=65535, clip=17),
    P(7, DEDO_CLIP, 350, 353, DEDO_MATRIX, name="dedo"),
    P(9, FIRST_REINICIAR_BT, 350, 350, translate(232, 445), name="reiniciar"),
    P(49, SIDE_PANEL, 350, 353, translate(320, 0)),
    P(51, SIDE_PANEL, 350, 353, translate(-320, 0)),
    # Menu.
    P(9, REINICIAR_BT, 351, 353, translate(277, 478), name="reiniciar"),
    P(14, TITLE_COLOUR, 351, 351, cached=True),
    P(15, BROVELA_BT, 351, 351, translate(231, 403.95), name="btbrovela"),
    P(18, VAO_BT, 351, 351, translate(231, 453.9), name="btvao"),
    # Paint screen.
    P(12, PAPER_BMP, 352, 352, PAPER_MATRIX),
    P(15, WHITE_PANEL, 352, 352),
]
for k, x in zip(range(1, 7), (126.5, 162.85, 199.15, 235.5, 271.35, 307.2)):
    main.append(P(16 + 3 * (k - 1), FONDO_BT[k], 352, 352, scale(0.98166, 1, x, 455.7), name=f"bt{k}"))
main += [
    P(34, BRUSH_BT[4], 352, 352, translate(254.5, 381), name="btpincel4"),
    P(37, BRUSH_BT[8], 352, 352, translate(284.5, 381), name="btpincel8"),
    P(40, BRUSH_BT[2], 352, 352, translate(224.5, 381), name="btpincel2"),
    P(43, MENU_BT, 352, 353, translate(167.5, 379.95), name="menu",
      keys=[{"frame": 353, "matrix": translate(44.95, 478)}]),
    P(46, WINDOW_CLIP, 352, 352, translate(4, 5), name="window"),
    P(48, INFO_TEXT, 352, 352, translate(219.1, 351.95), name="info"),
    # Steam screen.
    P(1, FOG_BMP, 353, 353, WINDOW_MATRIX),
    P(4, CLEAR_BMP, 353, 353, WINDOW_MATRIX),
]
main.sort(key=lambda p: (p["from"], p["depth"]))

movie = {
    "version": 1,
    "stage": {"width": 320, "height": 480, "frameRate": 25, "background": "#ffffff"},
    "rootClass": "brovela_fla.MainTimeline",
    "symbols": sorted(symbols, key=lambda s: s["id"]),
    "timeline": {
        "frameCount": 353,
        "labels": [{"name": "transicion", "frame": 270}, {"name": "inicio", "frame": 301},
                   {"name": "brovela", "frame": 352}, {"name": "vao", "frame": 353}],
        "placements": main,
        "sounds": [{"frame": 6, "sound": SOUND_JINGLE}, {"frame": 77, "sound": SOUND_TUNE}],
    },
}


def check(m):
    """Catches the slips that would only show as a wrong screen."""
    ids = [s["id"] for s in m["symbols"]]
    assert len(ids) == len(set(ids)), "duplicate symbol id"
    known = set(ids)

    def timeline(t, where):
        seen = {}
        for p in t["placements"]:
            assert p["symbol"] in known, f"{where}: unknown symbol {p['symbol']}"
            assert 1 <= p["from"] <= p["to"] <= t["frameCount"], f"{where}: bad span {p}"
            for f in range(p["from"], p["to"] + 1):
                key = (p["depth"], f)
                assert key not in seen, f"{where}: depth {p['depth']} taken twice on frame {f}"
                seen[key] = True
            last = p["from"]
            for k in p.get("keys", []):
                assert last <= k["frame"] <= p["to"], f"{where}: key outside span {p}"
                last = k["frame"]
    timeline(m["timeline"], "main")
    for s in m["symbols"]:
        if s["type"] == "sprite":
            timeline(s["timeline"], f"symbol {s['id']}")
        if s["type"] == "button":
            for recs in s["states"].values():
                for rec in recs:
                    assert rec["symbol"] in known


def main_():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(ROOT, "assets", "movie.json")
    # The pixel font's glyph count comes from the font file when it exists.
    bdf = os.path.join(ROOT, "assets", "fonts", "PixelSeven.bdf")
    for s in symbols:
        if s["id"] == FONT_PIXEL:
            count = None
            if os.path.exists(bdf):
                with open(bdf, encoding="ascii") as fh:
                    for line in fh:
                        if line.startswith("CHARS "):
                            count = int(line.split()[1])
            s["glyphCount"] = count if count is not None else 0
    check(movie)
    with open(out, "w", encoding="utf-8") as fh:
        json.dump(movie, fh, indent=1, ensure_ascii=False)
        fh.write("\n")


if __name__ == "__main__":
    main_()
