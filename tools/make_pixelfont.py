#!/usr/bin/env python3
"""Draws our pixel font "Pixel Seven" and writes it as a BDF bitmap font.

The widgets use it at size 8: eight pixels from the top of an accent to the
bottom of a descender (ascent 6, descent 2), capitals and digits five pixels
tall, lower case four with ascenders of five. Every glyph is drawn below by
hand, one string per row from y = -5 (cap height) to y = 1 (descender), '#'
for ink; accented letters are composed from a base letter and an accent drawn
in the top row, a blank row below it (accented capitals are a row shorter). It
covers ASCII and Latin-1 letters and signs, enough for Spanish.

Usage: python3 tools/make_pixelfont.py   (writes assets/fonts/PixelSeven.bdf)
"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(os.path.dirname(HERE), "assets", "fonts", "PixelSeven.bdf")

ASCENT, DESCENT = 6, 2

# Rows y = -5 .. 1 (7 rows); shorter lists are padded with empty rows below.
G = {
    " ": ["..", "..", "..", "..", ".."],
    "!": ["#", "#", "#", ".", "#"],
    '"': ["#.#", "#.#"],
    "#": [".#.#.", "#####", ".#.#.", "#####", ".#.#."],
    "$": [".###", "#.#.", ".##.", ".#.#", "###."],
    "%": ["#..#", "...#", "..#.", ".#..", "#..#"],
    "&": [".#..", "#.#.", ".#..", "#.#.", ".#.#"],
    "'": ["#", "#"],
    "(": [".#", "#.", "#.", "#.", ".#"],
    ")": ["#.", ".#", ".#", ".#", "#."],
    "*": ["#.#", ".#.", "#.#"],
    "+": ["...", ".#.", "###", ".#.", "..."],
    ",": ["..", "..", "..", "..", ".#", "#."],
    "-": ["...", "...", "###", "...", "..."],
    ".": [".", ".", ".", ".", "#"],
    "/": ["...#", "..#.", ".#..", "#...", "#..."],
    "0": [".##.", "#..#", "#..#", "#..#", ".##."],
    "1": [".#", "##", ".#", ".#", ".#"],
    "2": ["###.", "...#", ".##.", "#...", "####"],
    "3": ["###.", "...#", ".##.", "...#", "###."],
    "4": ["#..#", "#..#", "####", "...#", "...#"],
    "5": ["####", "#...", "###.", "...#", "###."],
    "6": [".##.", "#...", "###.", "#..#", ".##."],
    "7": ["####", "...#", "..#.", ".#..", ".#.."],
    "8": [".##.", "#..#", ".##.", "#..#", ".##."],
    "9": [".##.", "#..#", ".###", "...#", ".##."],
    ":": [".", "#", ".", "#", "."],
    ";": ["..", ".#", "..", ".#", "#."],
    "<": ["..#", ".#.", "#..", ".#.", "..#"],
    "=": ["...", "###", "...", "###", "..."],
    ">": ["#..", ".#.", "..#", ".#.", "#.."],
    "?": ["###.", "...#", ".##.", "....", ".#.."],
    "@": [".###.", "#.###", "#.#.#", "#.##.", ".###."],
    "A": [".##.", "#..#", "####", "#..#", "#..#"],
    "B": ["###.", "#..#", "###.", "#..#", "###."],
    "C": [".###", "#...", "#...", "#...", ".###"],
    "D": ["###.", "#..#", "#..#", "#..#", "###."],
    "E": ["####", "#...", "###.", "#...", "####"],
    "F": ["####", "#...", "###.", "#...", "#..."],
    "G": [".###", "#...", "#.##", "#..#", ".###"],
    "H": ["#..#", "#..#", "####", "#..#", "#..#"],
    "I": ["###", ".#.", ".#.", ".#.", "###"],
    "J": ["...#", "...#", "...#", "#..#", ".##."],
    "K": ["#..#", "#.#.", "##..", "#.#.", "#..#"],
    "L": ["#...", "#...", "#...", "#...", "####"],
    "M": ["#...#", "##.##", "#.#.#", "#...#", "#...#"],
    "N": ["#..#", "##.#", "#.##", "#..#", "#..#"],
    "O": [".##.", "#..#", "#..#", "#..#", ".##."],
    "P": ["###.", "#..#", "###.", "#...", "#..."],
    "Q": [".##.", "#..#", "#..#", "#.#.", ".#.#"],
    "R": ["###.", "#..#", "###.", "#.#.", "#..#"],
    "S": [".###", "#...", ".##.", "...#", "###."],
    "T": ["###", ".#.", ".#.", ".#.", ".#."],
    "U": ["#..#", "#..#", "#..#", "#..#", ".##."],
    "V": ["#..#", "#..#", "#..#", ".##.", ".##."],
    "W": ["#...#", "#...#", "#.#.#", "##.##", "#...#"],
    "X": ["#..#", "#..#", ".##.", "#..#", "#..#"],
    "Y": ["#.#", "#.#", ".#.", ".#.", ".#."],
    "Z": ["####", "...#", ".##.", "#...", "####"],
    "[": ["##", "#.", "#.", "#.", "##"],
    "\\": ["#...", "#...", ".#..", "..#.", "...#"],
    "]": ["##", ".#", ".#", ".#", "##"],
    "^": [".#.", "#.#"],
    "_": ["....", "....", "....", "....", "####"],
    "`": ["#.", ".#"],
    "a": ["...", ".##", "#.#", "#.#", ".##"],
    "b": ["#..", "##.", "#.#", "#.#", "##."],
    "c": ["...", ".##", "#..", "#..", ".##"],
    "d": ["..#", ".##", "#.#", "#.#", ".##"],
    "e": ["...", ".#.", "###", "#..", ".##"],
    "f": [".#", "#.", "##", "#.", "#."],
    "g": ["...", ".##", "#.#", "#.#", ".##", "..#", "##."],
    "h": ["#..", "##.", "#.#", "#.#", "#.#"],
    "i": ["#", ".", "#", "#", "#"],
    "j": [".#", "..", ".#", ".#", ".#", ".#", "#."],
    "k": ["#..", "#.#", "##.", "#.#", "#.#"],
    "l": ["#", "#", "#", "#", "#"],
    "m": [".....", "####.", "#.#.#", "#.#.#", "#.#.#"],
    "n": ["...", "##.", "#.#", "#.#", "#.#"],
    "o": ["...", ".#.", "#.#", "#.#", ".#."],
    "p": ["...", "##.", "#.#", "#.#", "##.", "#..", "#.."],
    "q": ["...", ".##", "#.#", "#.#", ".##", "..#", "..#"],
    "r": ["..", "##", "#.", "#.", "#."],
    "s": ["...", ".##", "##.", "..#", "##."],
    "t": [".#.", "###", ".#.", ".#.", "..#"],
    "u": ["...", "#.#", "#.#", "#.#", ".##"],
    "v": ["...", "#.#", "#.#", "#.#", ".#."],
    "w": [".....", "#.#.#", "#.#.#", "#.#.#", ".#.#."],
    "x": ["...", "#.#", ".#.", ".#.", "#.#"],
    "y": ["...", "#.#", "#.#", "#.#", ".##", "..#", "##."],
    "z": ["...", "###", "..#", ".#.", "###"],
    "{": ["..#", ".#.", "#..", ".#.", "..#"],
    "|": ["#", "#", "#", "#", "#", "#"],
    "}": ["#..", ".#.", "..#", ".#.", "#.."],
    "~": ["....", ".#.#", "#.#.", "...."],
    # Latin-1 signs.
    "\u00a1": ["#", ".", "#", "#", "#"],
    "\u00bf": [".#..", "....", ".##.", "#...", ".###"],
    "\u00aa": [".##", "#.#", ".##", "...", "###"],
    "\u00ba": [".#.", "#.#", ".#.", "...", "###"],
    "\u00ab": ["....", ".#.#", "#.#.", ".#.#", "...."],
    "\u00bb": ["....", "#.#.", ".#.#", "#.#.", "...."],
    "\u00b0": [".#.", "#.#", ".#."],
    "\u00b7": [".", ".", "#", ".", "."],
    "\u00a9": [".###.", "#.#.#", "##..#", "#.#.#", ".###."],
    "\u20ac": [".###", "#...", "###.", "#...", ".###"],
    "\u00e7": ["...", ".##", "#..", "#..", ".##", ".#.", "#.."],
    "\u00c7": [".###", "#...", "#...", "#...", ".###", "..#.", ".#.."],
    "\u00df": [".#.", "#.#", "##.", "#.#", "##."],
}

# Accents drawn one row high, centred over the letter.
ACCENTS = {"acute": ".#", "grave": "#.", "circ": "#.#", "dia": "#.#", "tilde": "##"}
ACCENTED = {
    "\u00c1": ("A", "acute"), "\u00c9": ("E", "acute"), "\u00cd": ("I", "acute"), "\u00d3": ("O", "acute"),
    "\u00da": ("U", "acute"), "\u00c0": ("A", "grave"), "\u00c8": ("E", "grave"), "\u00cc": ("I", "grave"),
    "\u00d2": ("O", "grave"), "\u00d9": ("U", "grave"), "\u00c2": ("A", "circ"), "\u00ca": ("E", "circ"),
    "\u00ce": ("I", "circ"), "\u00d4": ("O", "circ"), "\u00db": ("U", "circ"), "\u00c4": ("A", "dia"),
    "\u00cb": ("E", "dia"), "\u00cf": ("I", "dia"), "\u00d6": ("O", "dia"), "\u00dc": ("U", "dia"),
    "\u00d1": ("N", "tilde"), "\u00c3": ("A", "tilde"), "\u00d5": ("O", "tilde"), "\u00dd": ("Y", "acute"),
    "\u00e1": ("a", "acute"), "\u00e9": ("e", "acute"), "\u00ed": ("\u0131", "acute"), "\u00f3": ("o", "acute"),
    "\u00fa": ("u", "acute"), "\u00e0": ("a", "grave"), "\u00e8": ("e", "grave"), "\u00ec": ("\u0131", "grave"),
    "\u00f2": ("o", "grave"), "\u00f9": ("u", "grave"), "\u00e2": ("a", "circ"), "\u00ea": ("e", "circ"),
    "\u00ee": ("\u0131", "circ"), "\u00f4": ("o", "circ"), "\u00fb": ("u", "circ"), "\u00e4": ("a", "dia"),
    "\u00eb": ("e", "dia"), "\u00ef": ("\u0131", "dia"), "\u00f6": ("o", "dia"), "\u00fc": ("u", "dia"),
    "\u00f1": ("n", "tilde"), "\u00e3": ("a", "tilde"), "\u00f5": ("o", "tilde"), "\u00fd": ("y", "acute"),
    "\u00ff": ("y", "dia"),
}
G["\u0131"] = [".", ".", "#", "#", "#"]  # dotless i, the base of the accented i


def rows_of(ch):
    rows = list(G[ch])
    rows += ["." * len(rows[0])] * (7 - len(rows))
    return rows


def compose(base, accent):
    """Returns 8 rows (y = -6 .. 1) of an accented letter."""
    rows = rows_of(base)
    width = len(rows[0])
    mark = ACCENTS[accent]
    if accent == "dia" and width > 3:
        mark = "#" + "." * (width - 2) + "#"
    pad = (width - len(mark)) // 2
    mark_row = ("." * pad + mark).ljust(width, ".")[:width]
    blank = "." * width
    if base.isupper():
        # A capital under an accent loses one row (a repeated one where it has
        # one), so a blank row keeps the accent apart from the letter.
        drop = next((i for i in range(1, 5) if rows[i] == rows[i - 1]), 1)
        body = rows[:drop] + rows[drop + 1:5]
        return [mark_row, blank] + body + rows[5:]
    # Lower case: the accent sits two rows above the x-height.
    return [mark_row, blank] + rows[1:]


def glyphs():
    out = {}
    for ch in G:
        if ch == "\u0131":
            continue
        out[ch] = ["." * len(G[ch][0])] + rows_of(ch)
    for ch, (base, accent) in ACCENTED.items():
        out[ch] = compose(base, accent)
    out["\u00a0"] = out[" "]
    return out


def write_bdf(path):
    table = glyphs()
    chars = sorted(table, key=ord)
    lines = [
        "STARTFONT 2.1",
        "COMMENT Pixel Seven, the Brovela widgets' pixel font, drawn by tools/make_pixelfont.py",
        "FONT -Brovela-Pixel Seven-Medium-R-Normal--8-80-75-75-P-40-ISO10646-1",
        "SIZE 8 75 75",
        f"FONTBOUNDINGBOX 5 8 0 -{DESCENT}",
        "STARTPROPERTIES 10",
        'FOUNDRY "Brovela"',
        'FAMILY_NAME "Pixel Seven"',
        'WEIGHT_NAME "Medium"',
        'SLANT "R"',
        "PIXEL_SIZE 8",
        "POINT_SIZE 80",
        'CHARSET_REGISTRY "ISO10646"',
        'CHARSET_ENCODING "1"',
        f"FONT_ASCENT {ASCENT}",
        f"FONT_DESCENT {DESCENT}",
        "ENDPROPERTIES",
        f"CHARS {len(chars)}",
    ]
    for ch in chars:
        rows = table[ch]
        width = len(rows[0])
        assert len(rows) == 8 and all(len(r) == width for r in rows), f"glyph {ch!r} is ragged"
        advance = width + 1
        lines += [f"STARTCHAR U+{ord(ch):04X}", f"ENCODING {ord(ch)}", f"SWIDTH {advance * 125} 0",
                  f"DWIDTH {advance} 0", f"BBX {width} 8 0 -{DESCENT}", "BITMAP"]
        for r in rows:
            bits = int(r.replace("#", "1").replace(".", "0").ljust(8, "0"), 2)
            lines.append(f"{bits:02X}")
        lines.append("ENDCHAR")
    lines.append("ENDFONT")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="ascii") as fh:
        fh.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    write_bdf(OUT)
