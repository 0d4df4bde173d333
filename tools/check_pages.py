#!/usr/bin/env python3
"""Checks that every area of the colouring pages a child would fill is closed.

Each page (assets/svg/pageN.svg) is rasterised with rsvg-convert, the renderer
the app draws SVG with, at twice its size. From each point listed below, inside
a figure, a fill spreads over the pixels that are not ink (alpha under one
half) the way the paint bucket does; it must not reach the sheet's border,
the pixels next to the brown edge band. A fill that does has found a gap in
an outline. A point on a line is an error too: the list is out of date.

Usage: python3 tools/check_pages.py [--debug DIR]
  --debug DIR  writes DIR/pageN-leaks.png with the leaking fills in red.
Exits 0 when every fill stays inside, 1 otherwise, 77 when rsvg-convert is
missing (the tests count that as skipped).
"""

import os
import shutil
import struct
import subprocess
import sys
import zlib
from collections import deque

HERE = os.path.dirname(os.path.abspath(__file__))
SVG = os.path.join(os.path.dirname(HERE), "assets", "svg")
ZOOM = 2
BAND = (0xB5, 0x8A, 0x46)

# Points inside the figures, in page coordinates (the SVG's own units).
POINTS = {
    1: {
        "sun": (48, 58), "duck body": (90, 200), "duck head": (100, 150), "duck wing": (114, 190),
        "duck beak": (140, 142), "cloud": (150, 55), "small cloud": (250, 42),
        "first duckling": (210, 198), "first duckling head": (206, 186), "second duckling": (248, 204),
        "crab": (40, 232), "starfish": (178, 232), "fish": (236, 268), "fish tail": (258, 268),
        "upper sign": (262, 138), "lower sign": (262, 164),
    },
    2: {
        "first flag": (24, 33), "balloon left": (40, 96), "balloon middle": (70, 84), "balloon right": (272, 92),
        "big present": (30, 284), "big present lid": (30, 258), "small present": (68, 296),
        "right present": (250, 290), "right present lid": (250, 266),
        "elephant head": (214, 166), "elephant ear": (190, 140), "elephant body": (150, 200),
        "elephant trunk": (262, 190), "party hat": (230, 120), "front wheel": (226, 284),
        "back wheel": (104, 278), "front leg": (190, 232), "back leg": (141, 240),
    },
    3: {
        "moon": (240, 80), "wand star": (218, 64), "head": (160, 128), "hair": (150, 100), "bun": (160, 80),
        "crown": (160, 92), "bodice": (160, 150), "skirt": (140, 210), "hem": (150, 228), "left shoe": (142, 264),
        "right shoe": (178, 264), "raised arm": (186, 130), "hip arm": (143, 156), "upper left wing": (96, 125),
        "lower left wing": (110, 200), "upper right wing": (224, 125), "lower right wing": (210, 200),
        "big star": (40, 52), "star by the moon": (282, 152),
    },
    4: {
        "roof": (155, 130), "top layer": (140, 200), "bottom layer": (124, 270), "door": (155, 270),
        "cherry": (158, 90), "left lollipop": (20, 120), "right lollipop": (286, 136),
        "left stick": (38, 250), "right stick": (272, 250), "left cane": (72, 270), "left cane hook": (58.5, 228),
        "right cane": (238, 270), "right cane hook": (242.5, 228),
        "big cloud": (200, 50), "small cloud": (90, 44), "window": (104, 185),
    },
    5: {
        "sun": (272, 52), "cloud": (110, 50), "boy face": (96, 184), "boy hair": (90, 155),
        "boy shirt": (96, 200), "boy shirt stripe": (96, 230), "boy left leg": (86, 260), "boy right leg": (106, 260),
        "boy left shoe": (84, 280), "boy right shoe": (108, 280), "girl face": (206, 188), "girl hair": (206, 157),
        "girl pigtail": (236, 180), "girl bow": (230, 164), "girl dress": (206, 230), "girl left shoe": (194, 284),
        "joined hands": (152, 226), "left heart": (40, 72), "middle heart": (76, 54), "right heart": (112, 82),
        "flower": (34, 262), "leaf": (39, 286.5),
    },
    6: {},
}


def render(page):
    """The page's pixels as rows of (r, g, b, a) tuples, and its size."""
    png = subprocess.run(["rsvg-convert", "-z", str(ZOOM), os.path.join(SVG, f"page{page}.svg")],
                         check=True, capture_output=True).stdout
    return decode_png(png)


def decode_png(data):
    """Decodes the 8-bit RGBA, non-interlaced PNG that rsvg-convert writes."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if tag == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            assert depth == 8 and colour == 6 and interlace == 0, "expected 8-bit RGBA"
        elif tag == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * 4
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up = prev[i]
            corner = prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 255
            elif kind == 2:
                line[i] = (line[i] + up) & 255
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[i] = (line[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(line)
        prev = line
    return rows, width, height


def encode_png(path, rows, width, height):
    raw = b"".join(b"\x00" + bytes(r) for r in rows)

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body) & 0xFFFFFFFF)

    with open(path, "wb") as fh:
        fh.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
                 + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def fill(ink, width, height, start):
    """The pixels a fill from start reaches, spreading through 4-neighbours."""
    seen = {start}
    todo = deque([start])
    while todo:
        x, y = todo.popleft()
        for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
            if 0 <= nx < width and 0 <= ny < height and (nx, ny) not in seen and not ink[ny * width + nx]:
                seen.add((nx, ny))
                todo.append((nx, ny))
    return seen


def check_page(page, points, debug_dir):
    rows, width, height = render(page)
    ink = bytearray(width * height)
    border = bytearray(width * height)
    band = []
    for y, line in enumerate(rows):
        for x in range(width):
            r, g, b, a = line[4 * x:4 * x + 4]
            ink[y * width + x] = a >= 128
            if a >= 128 and abs(r - BAND[0]) + abs(g - BAND[1]) + abs(b - BAND[2]) < 40:
                band.append((x, y))
    for x, y in band:
        for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
            if 0 <= nx < width and 0 <= ny < height and not ink[ny * width + nx]:
                border[ny * width + nx] = 1

    problems = []
    leaks = []
    filled = {}
    for name, (px, py) in sorted(points.items()):
        start = (int(px * ZOOM), int(py * ZOOM))
        if ink[start[1] * width + start[0]]:
            problems.append(f"page {page}: the point in the {name} ({px}, {py}) lies on a line")
            continue
        # Points of the same area share one fill.
        region = next((r for r in filled.values() if start in r), None) or fill(ink, width, height, start)
        filled[name] = region
        if any(border[y * width + x] for x, y in region):
            problems.append(f"page {page}: a fill in the {name} ({px}, {py}) leaks out to the sheet's edge")
            leaks.append(region)
    if debug_dir and leaks:
        for region in leaks:
            for x, y in region:
                rows[y][4 * x:4 * x + 4] = bytearray((255, 0, 0, 255))
        encode_png(os.path.join(debug_dir, f"page{page}-leaks.png"), rows, width, height)
    return problems


def main():
    debug_dir = None
    if len(sys.argv) == 3 and sys.argv[1] == "--debug":
        debug_dir = sys.argv[2]
        os.makedirs(debug_dir, exist_ok=True)
    elif len(sys.argv) != 1:
        print(__doc__)
        return 2
    if not shutil.which("rsvg-convert"):
        print("skipped: rsvg-convert is not installed")
        return 77
    problems = []
    for page, points in sorted(POINTS.items()):
        problems += check_page(page, points, debug_dir)
    for p in problems:
        print(p)
    if problems:
        return 1
    print(f"every area of the {len(POINTS)} pages is closed ({sum(len(p) for p in POINTS.values())} points)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
