#!/usr/bin/env python3
"""Makes the movie's pictures in assets/images/.

Pictures with flat shapes (gear, paintbrush, intro background, window views)
are drawn as SVG here, rasterised with rsvg-convert and finished with
ImageMagick (blur, JPEG); the wooden planks and the notebook paper are made
row by row in Python. Every random choice comes from a fixed seed, so running
it again gives the same pictures.

Needs: python3, rsvg-convert (librsvg2-bin), convert (imagemagick).
Usage: python3 tools/make_pictures.py
"""

import math
import os
import random
import struct
import subprocess
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "assets", "images")


def write_png(path, width, height, rows, channels=3):
    """Writes 8-bit RGB (channels=3) or RGBA (4) rows, each a bytes object."""
    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    colour_type = 2 if channels == 3 else 6
    raw = b"".join(b"\x00" + row for row in rows)
    with open(path, "wb") as fh:
        fh.write(b"\x89PNG\r\n\x1a\n")
        fh.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)))
        fh.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        fh.write(chunk(b"IEND", b""))


def run(*args):
    subprocess.run(args, check=True)


def rasterise(svg_text, width, height, out_png, tmp):
    src = os.path.join(tmp, os.path.basename(out_png) + ".svg")
    with open(src, "w", encoding="utf-8") as fh:
        fh.write(svg_text)
    run("rsvg-convert", "-w", str(width), "-h", str(height), "-o", out_png, src)


def to_jpeg(src_png, out_jpg, quality=88):
    # -strip keeps the files free of dates, so they come out the same every time.
    run("convert", src_png, "-strip", "-quality", str(quality), out_jpg)


def svg_doc(w, h, body, defs=""):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {w} {h}" width="{w}" height="{h}">'
            f"<defs>{defs}</defs>{body}</svg>")


# ---------------------------------------------------------------------------
def smooth_noise(rng, length, spacing, amplitude):
    """Values along 0..length that wander smoothly at random, about spacing apart."""
    knots = [rng.uniform(-amplitude, amplitude) for _ in range(length // spacing + 2)]
    out = []
    for x in range(length):
        i, f = divmod(x / spacing, 1)
        f = (1 - math.cos(f * math.pi)) / 2
        out.append(knots[int(i)] * (1 - f) + knots[int(i) + 1] * f)
    return out


def grain_profile(rng, span):
    """Brightness across a plank, 4 samples a pixel: growth rings of uneven
    spacing and strength over slow light and dark bands."""
    samples = span * 4
    bands = smooth_noise(rng, samples, 240, 0.08)
    fibres = smooth_noise(rng, samples, 5, 0.03)
    profile = [0.55 + b + f for b, f in zip(bands, fibres)]
    s = rng.uniform(0, 20)
    while s < span:
        width = rng.uniform(1.2, 3.5)
        depth = rng.uniform(0.12, 0.4)
        centre = int(s * 4)
        for k in range(max(0, centre - int(width * 8)), min(samples, centre + int(width * 8))):
            d = (k / 4 - s) / width
            # Dark late wood, fading towards the next ring.
            profile[k] -= depth * (math.exp(-d * d * 2) if d < 0 else math.exp(-d * 0.9))
        s += rng.uniform(5, 26) * (0.5 if rng.random() < 0.2 else 1)
    return profile


def wood():
    """Planks lying along x, 2574 x 1725; the movie turns them upright.

    Each plank has growth rings that wander irregularly along it and bend
    around a knot or two, with fine fibres running along the rings."""
    rng = random.Random(2574)
    width, height = 2574, 1725
    planks = 7
    plank_h = height / planks
    levels = 64
    margin = 120  # the rings run past the plank's edges as they wander
    dark = bytes((70, 44, 24))
    specs = []
    for p in range(planks):
        base = (176 + rng.randint(-16, 10), 124 + rng.randint(-12, 8), 76 + rng.randint(-10, 8))
        palette = [bytes(max(0, min(255, int(c * (0.62 + 0.62 * lv / (levels - 1))))) for c in base)
                   for lv in range(levels)]
        profile = grain_profile(rng, int(plank_h) + 2 * margin)
        wander = [a + b for a, b in zip(smooth_noise(rng, width, 170, 7), smooth_noise(rng, width, 700, 26))]
        streak = smooth_noise(rng, width, 400, 0.04)  # lighter and darker stretches along the plank
        knots = []
        for _ in range(rng.choice((1, 1, 2))):
            ry = rng.uniform(12, 22)
            knots.append((rng.uniform(150, width - 150), rng.uniform(0.3, 0.7) * plank_h, ry * rng.uniform(1.3, 1.8), ry))
        ends = sorted(rng.randint(200, width - 200) for _ in range(1 if p % 2 else 2))
        specs.append((palette, profile, wander, streak, knots, ends))
    rows = []
    for y in range(height):
        p = min(planks - 1, int(y / plank_h))
        local = y - p * plank_h
        if local < 2.5:
            rows.append(dark * width)
            continue
        palette, profile, wander, streak, knots, ends = specs[p]
        edge = min(local, plank_h - local) / plank_h
        shade = -(0.08 - edge) * 3 if edge < 0.08 else 0
        shift = list(wander)
        for kx, ky, rx, ry in knots:
            # Rings above the knot bow up around it, rings below bow down.
            dy = local - ky
            fall = math.exp(-(dy / (3.5 * ry)) ** 2)
            if fall < 0.01:
                continue
            push = -2.2 * ry * fall * (1 if dy >= 0 else -1) * min(1, abs(dy) / ry)
            for x in range(max(0, int(kx - 5 * rx)), min(width, int(kx + 5 * rx))):
                shift[x] += push * math.exp(-((x - kx) / (2.2 * rx)) ** 2)
        top = int((local + margin) * 4)
        value = [profile[min(len(profile) - 1, max(0, top + int(d * 4)))] + st + shade
                 for d, st in zip(shift, streak)]
        for kx, ky, rx, ry in knots:
            # The knot itself: dark rings round a darker heart.
            dy = (local - ky) / ry
            if abs(dy) >= 1.4:
                continue
            for x in range(max(0, int(kx - 1.4 * rx)), min(width, int(kx + 1.4 * rx) + 1)):
                r = math.hypot((x - kx) / rx, dy)
                if r < 1.4:
                    ring = 0.22 * (0.5 + 0.5 * math.cos(r * 14)) + (0.3 if r < 0.35 else 0)
                    blend = 1 if r < 1 else (1.4 - r) / 0.4
                    value[x] = value[x] * (1 - blend) + (0.42 - ring) * blend
        row = bytearray(b"".join(palette[max(0, min(levels - 1, int(v * levels)))] for v in value))
        for e in ends:
            row[e * 3:(e + 3) * 3] = dark * 3
        rows.append(bytes(row))
    return width, height, rows


def notebook():
    """Lined notebook paper, 915 x 1373, with a red margin and punched holes."""
    width, height = 915, 1373
    paper = (250, 250, 244)
    blue = (150, 186, 222)
    red = (226, 110, 110)
    margin = 150
    plain = bytearray(bytes(paper) * width)
    plain[margin * 3:(margin + 3) * 3] = bytes(red) * 3
    lined = bytearray(bytes(blue) * width)
    lined[margin * 3:(margin + 3) * 3] = bytes(red) * 3
    holes = (height * 0.18, height * 0.5, height * 0.82)
    rows = []
    for y in range(height):
        row = bytearray(lined if (y > 160 and (y - 160) % 48 < 2) else plain)
        for hy in holes:
            dy = y - hy
            if abs(dy) < 22:
                half = int((22 * 22 - dy * dy) ** 0.5)
                row[(60 - half) * 3:(60 + half) * 3] = bytes((214, 214, 206)) * (2 * half)
        rows.append(bytes(row))
    return width, height, rows


GEAR = svg_doc(64, 64, (
    '<g transform="translate(32 32)">'
    + "".join(f'<rect x="-5" y="-30" width="10" height="12" rx="2" fill="#7d8b99" transform="rotate({a})"/>'
              for a in range(0, 360, 45))
    + '<circle r="21" fill="#7d8b99"/><circle r="21" fill="url(#g)"/>'
    '<circle r="8" fill="#ffffff" fill-opacity="0"/><circle r="8" fill="none" stroke="#4a5561" stroke-width="3"/>'
    '<circle r="14" fill="none" stroke="#4a5561" stroke-width="1.5"/></g>'),
    '<radialGradient id="g" cx="0.4" cy="0.35" r="0.7"><stop offset="0" stop-color="#c9d3dc"/>'
    '<stop offset="1" stop-color="#6a7886"/></radialGradient>')

PAINTBRUSH = svg_doc(128, 128, (
    '<g transform="rotate(45 64 64)">'
    '<rect x="56" y="-4" width="16" height="76" rx="8" fill="#c0392b" stroke="#6e1f17" stroke-width="3"/>'
    '<rect x="59" y="4" width="4" height="56" rx="2" fill="#ffffff" fill-opacity="0.45"/>'
    '<rect x="54" y="70" width="20" height="18" fill="#b8c2cc" stroke="#4a5561" stroke-width="3"/>'
    '<path d="M 54 88 L 74 88 Q 76 112 64 132 Q 52 112 54 88 Z" fill="#8e5bd6" stroke="#3b1f4a" '
    'stroke-width="3" stroke-linejoin="round"/></g>'))


def intro_background():
    rng = random.Random(1206)
    bubbles = "".join(
        f'<circle cx="{rng.randint(0, 1206)}" cy="{rng.randint(0, 1718)}" r="{rng.randint(30, 140)}" '
        f'fill="{rng.choice(["#ffffff", "#fff3b0", "#ffd6e7", "#d6f0ff"])}" fill-opacity="{rng.uniform(0.25, 0.6):.2f}"/>'
        for _ in range(40))
    defs = ('<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#bfe6ff"/>'
            '<stop offset="0.6" stop-color="#fff7e0"/><stop offset="1" stop-color="#ffe0f0"/></linearGradient>')
    # A row of crayons standing along the bottom edge, tips up, of different heights.
    crayons = ""
    colours = ["#e63946", "#f4a261", "#f6c945", "#2a9d8f", "#457be6", "#8e5bd6", "#e85d9e"]
    width = 1206 / len(colours)
    for i, colour in enumerate(colours):
        x = i * width + width * 0.18
        w = width * 0.64
        top = 1330 + rng.randint(0, 120)
        crayons += (f'<path d="M {x:.1f} 1718 L {x:.1f} {top + 90} L {x + w / 2:.1f} {top} L {x + w:.1f} {top + 90} '
                    f'L {x + w:.1f} 1718 Z" fill="{colour}" stroke="#3b1f4a" stroke-width="8" stroke-linejoin="round"/>'
                    f'<path d="M {x + w * 0.3:.1f} {top + 35} L {x + w / 2:.1f} {top} L {x + w * 0.7:.1f} {top + 35} Z" '
                    f'fill="#3b1f4a" fill-opacity="0.35"/>'
                    f'<rect x="{x:.1f}" y="{top + 150}" width="{w:.1f}" height="70" fill="#ffffff" fill-opacity="0.45"/>'
                    f'<rect x="{x + w * 0.15:.1f}" y="{top + 110}" width="{w * 0.12:.1f}" height="400" rx="10" '
                    f'fill="#ffffff" fill-opacity="0.35"/>')
    return svg_doc(1206, 1718, f'<rect width="1206" height="1718" fill="url(#sky)"/>{bubbles}{crayons}', defs)


def window_scene(rng):
    """A window in a concrete wall looking out on sky, clouds and meadow (914 x 1371)."""
    w, h = 914, 1371
    gx0, gy0, gx1, gy1 = 110, 170, 804, 1160  # the glass
    clouds = ""
    for _ in range(6):
        cx, cy, s = rng.randint(gx0 + 110, gx1 - 110), rng.randint(gy0 + 90, gy0 + 420), rng.uniform(0.7, 1.2)
        for dx, dy, rr in ((-60, 10, 46), (-10, -20, 62), (50, 6, 50), (0, 30, 50)):
            clouds += f'<circle cx="{cx + dx * s:.0f}" cy="{cy + dy * s:.0f}" r="{rr * s:.0f}" fill="#ffffff"/>'
    flowers = ""
    for _ in range(70):
        x, y = rng.randint(gx0, gx1), rng.randint(900, gy1)
        c = rng.choice(["#ffffff", "#ffd23f", "#ff6b9a", "#b48cff"])
        flowers += f'<circle cx="{x}" cy="{y}" r="{rng.randint(5, 9)}" fill="{c}"/>'
    view = (f'<rect x="{gx0}" y="{gy0}" width="{gx1 - gx0}" height="{gy1 - gy0}" fill="url(#sky)"/>'
            f'<circle cx="700" cy="300" r="70" fill="#ffe066"/>{clouds}'
            f'<path d="M {gx0} 820 Q 300 700 520 800 Q 700 880 {gx1} 760 L {gx1} {gy1} L {gx0} {gy1} Z" fill="#7cc46a"/>'
            f'<path d="M {gx0} 940 Q 380 860 {gx1} 960 L {gx1} {gy1} L {gx0} {gy1} Z" fill="#5fae4e"/>'
            f'<rect x="236" y="640" width="26" height="200" fill="#7a4e2a"/>'
            f'<circle cx="249" cy="610" r="90" fill="#3f8f3a"/><circle cx="200" cy="660" r="60" fill="#4c9d44"/>'
            f'<circle cx="300" cy="650" r="64" fill="#4c9d44"/>{flowers}')
    frame = (f'<rect x="{gx0 - 30}" y="{gy0 - 30}" width="{gx1 - gx0 + 60}" height="{gy1 - gy0 + 60}" fill="none" '
             f'stroke="#f4f1ea" stroke-width="60"/>'
             f'<rect x="{(gx0 + gx1) / 2 - 14}" y="{gy0}" width="28" height="{gy1 - gy0}" fill="#f4f1ea"/>'
             f'<rect x="{gx0}" y="{(gy0 + gy1) / 2 - 14}" width="{gx1 - gx0}" height="28" fill="#f4f1ea"/>'
             f'<rect x="{gx0 - 70}" y="{gy1 + 30}" width="{gx1 - gx0 + 140}" height="50" fill="#d9d4c8"/>')
    defs = ('<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#4aa3e8"/>'
            '<stop offset="1" stop-color="#bfe3ff"/></linearGradient>')
    wall = f'<rect width="{w}" height="{h}" fill="#9a9a96"/>'
    glass = f'<rect x="{gx0}" y="{gy0}" width="{gx1 - gx0}" height="{gy1 - gy0}" fill="#ffffff"/>'
    glass_mask = svg_doc(w, h, f'<rect width="{w}" height="{h}" fill="#000000"/>{glass}')
    # Only the four panes fog up: the crossbars between them stay as sharp as the frame.
    pane_mask = svg_doc(w, h, f'<rect width="{w}" height="{h}" fill="#000000"/>{glass}'
                              f'<rect x="{(gx0 + gx1) / 2 - 14}" y="{gy0}" width="28" height="{gy1 - gy0}" fill="#000000"/>'
                              f'<rect x="{gx0}" y="{(gy0 + gy1) / 2 - 14}" width="{gx1 - gx0}" height="28" fill="#000000"/>')
    drops = ""
    for _ in range(160):
        x, y = rng.randint(gx0 + 10, gx1 - 10), rng.randint(gy0 + 10, gy1 - 10)
        rr = rng.uniform(2, 7)
        drops += (f'<circle cx="{x}" cy="{y}" r="{rr:.1f}" fill="#ffffff" fill-opacity="0.55"/>'
                  f'<circle cx="{x - rr / 3:.1f}" cy="{y - rr / 3:.1f}" r="{rr / 3:.1f}" fill="#ffffff"/>')
    for _ in range(12):
        x = rng.randint(gx0 + 20, gx1 - 20)
        y = rng.randint(gy0 + 20, gy1 - 300)
        drops += (f'<path d="M {x} {y} q {rng.randint(-6, 6)} 120 {rng.randint(-8, 8)} {rng.randint(160, 280)}" '
                  f'stroke="#ffffff" stroke-opacity="0.5" stroke-width="4" fill="none" stroke-linecap="round"/>')
    return (svg_doc(w, h, wall + view + frame, defs), svg_doc(w, h, wall + view, defs), (gx0, gy0, gx1, gy1),
            glass_mask, pane_mask, svg_doc(w, h, f'<rect width="{w}" height="{h}" fill="none"/>{drops}'))


def main():
    os.makedirs(OUT, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        w, h, rows = wood()
        write_png(os.path.join(tmp, "wood.png"), w, h, rows)
        to_jpeg(os.path.join(tmp, "wood.png"), os.path.join(OUT, "wood.jpg"), 85)

        w, h, rows = notebook()
        write_png(os.path.join(OUT, "notebook.png"), w, h, rows)

        rasterise(GEAR, 64, 64, os.path.join(OUT, "gear.png"), tmp)
        rasterise(PAINTBRUSH, 128, 128, os.path.join(OUT, "paintbrush.png"), tmp)

        rasterise(intro_background(), 1206, 1718, os.path.join(tmp, "intro.png"), tmp)
        to_jpeg(os.path.join(tmp, "intro.png"), os.path.join(OUT, "intro-background.jpg"), 85)

        scene, view, (gx0, gy0, gx1, gy1), mask, panes, drops = window_scene(random.Random(914))
        clear = os.path.join(tmp, "clear.png")
        rasterise(scene, 914, 1371, clear, tmp)
        rasterise(view, 914, 1371, os.path.join(tmp, "view.png"), tmp)
        rasterise(mask, 914, 1371, os.path.join(tmp, "mask.png"), tmp)
        rasterise(panes, 914, 1371, os.path.join(tmp, "panes.png"), tmp)
        rasterise(drops, 914, 1371, os.path.join(tmp, "drops.png"), tmp)
        # Concrete: the wall gets a fine grain everywhere; then the clear view.
        run("convert", clear, "-seed", "914", "-attenuate", "0.35", "+noise", "Gaussian", os.path.join(tmp, "grain.png"))
        run("convert", os.path.join(tmp, "grain.png"), clear, os.path.join(tmp, "mask.png"), "-compose", "over",
            "-composite", os.path.join(tmp, "clear2.png"))
        to_jpeg(os.path.join(tmp, "clear2.png"), os.path.join(OUT, "window-clear.jpg"), 88)
        # Steam: the view through the glass blurred (the crossbars left out of the
        # blur, the glass's own edges repeated outwards) and whitened, with drops;
        # it shows only on the panes, so the wall, the frame and the crossbars
        # stay sharp and match the clear picture where the child wipes.
        run("convert", os.path.join(tmp, "view.png"), "-crop", f"{gx1 - gx0}x{gy1 - gy0}+{gx0}+{gy0}", "+repage",
            "-virtual-pixel", "edge", "-blur", "0x18", "-fill", "#eef3f6", "-colorize", "45%",
            os.path.join(tmp, "fog.png"))
        run("convert", os.path.join(tmp, "clear2.png"), os.path.join(tmp, "fog.png"), "-geometry", f"+{gx0}+{gy0}",
            "-compose", "over", "-composite", os.path.join(tmp, "drops.png"), "-compose", "over", "-composite",
            os.path.join(tmp, "steam.png"))
        run("convert", os.path.join(tmp, "clear2.png"), os.path.join(tmp, "steam.png"), os.path.join(tmp, "panes.png"),
            "-compose", "over", "-composite", os.path.join(tmp, "fogged.png"))
        to_jpeg(os.path.join(tmp, "fogged.png"), os.path.join(OUT, "window-fogged.jpg"), 88)


if __name__ == "__main__":
    main()
