#!/usr/bin/env python3
"""Renders one frame of the movie to a PNG, to look at the layout while editing it.

It reads assets/movie.json and composes the frame's placements into one SVG
(shapes inlined, pictures as data URIs, texts in the stand-in fonts installed
on this machine, clip-depth masks as alpha masks) and rasterises it with
rsvg-convert. It shows the up state of buttons and frame 1 of nested clips. It
is a preview, not the app's renderer.

Usage: python3 tools/preview_frame.py FRAME OUT.png [scale]
"""

import base64
import html
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(os.path.dirname(HERE), "assets")
FAMILIES = {"Comic Sans MS": "Comic Neue", "Times New Roman": "Liberation Serif", "Chiller": "Yanone Kaffeesatz",
            "Balloon Bd BT": "Leckerli One", "Pixel Seven": "monospace"}
IDENTITY = [1, 0, 0, 1, 0, 0]
CT_IDENTITY = [1, 1, 1, 1, 0, 0, 0, 0]

movie = json.load(open(os.path.join(ASSETS, "movie.json"), encoding="utf-8"))
symbols = {s["id"]: s for s in movie["symbols"]}
counter = [0]


def uid():
    counter[0] += 1
    return f"u{counter[0]}"


def properties(p, frame):
    """The placement's matrix, colour transform and ratio on a frame, keys interpolated."""
    keys = [{"frame": p["from"], "matrix": p.get("matrix", IDENTITY),
             "colorTransform": p.get("colorTransform", CT_IDENTITY), "ratio": p.get("ratio", 0)}]
    for k in p.get("keys", []):
        prev = keys[-1]
        keys.append({"frame": k["frame"], "matrix": k.get("matrix", prev["matrix"]),
                     "colorTransform": k.get("colorTransform", prev["colorTransform"]),
                     "ratio": k.get("ratio", prev["ratio"])})
    before = keys[0]
    for k in keys:
        if k["frame"] <= frame:
            before = k
    after = next((k for k in keys if k["frame"] > frame), None)
    if after is None or after["frame"] == before["frame"]:
        return before["matrix"], before["colorTransform"], before["ratio"]
    t = (frame - before["frame"]) / (after["frame"] - before["frame"])

    def mix(a, b):
        return [x + (y - x) * t for x, y in zip(a, b)]
    return (mix(before["matrix"], after["matrix"]), mix(before["colorTransform"], after["colorTransform"]),
            before["ratio"] + (after["ratio"] - before["ratio"]) * t)


def shape_svg(path):
    text = open(os.path.join(ASSETS, path), encoding="utf-8").read()
    prefix = uid()
    text = re.sub(r'id="([^"]+)"', lambda m: f'id="{prefix}{m.group(1)}"', text)
    text = re.sub(r"url\(#([^)]+)\)", lambda m: f"url(#{prefix}{m.group(1)})", text)
    return re.sub(r"^.*?<svg[^>]*>|</svg>\s*$", "", text, flags=re.S)


def morph(sym, ratio):
    a = re.findall(r"[-\d.]+|[A-Za-z]", sym["start"])
    b = re.findall(r"[-\d.]+|[A-Za-z]", sym["end"])
    t = ratio / 65535
    out = [x if x.isalpha() else str(float(x) + (float(y) - float(x)) * t) for x, y in zip(a, b)]
    return f'<path d="{" ".join(out)}" fill="{sym["fill"]}"/>'


def text_svg(sym):
    x0, y0, x1, y1 = sym["bounds"]
    if "html" in sym:
        lines = [html.unescape(re.sub(r"<[^>]+>", "", p)) for p in re.findall(r"<p[^>]*>(.*?)</p>", sym["html"])]
        if not lines and sym["html"]:
            lines = [html.unescape(re.sub(r"<[^>]+>", "", sym["html"]))]
    else:
        lines = sym["text"].split("\n")
    anchor = {"left": "start", "center": "middle", "right": "end"}[sym["align"]]
    x = {"left": x0 + 2, "center": (x0 + x1) / 2, "right": x1 - 2}[sym["align"]]
    family = FAMILIES.get(sym["font"], sym["font"])
    weight = "bold" if sym.get("bold") else "normal"
    out = []
    for i, line in enumerate(lines):
        y = y0 + 2 + sym["size"] * (0.95 + 1.15 * i)
        out.append(f'<text x="{x}" y="{y}" font-family="{family}" font-size="{sym["size"]}" font-weight="{weight}" '
                   f'fill="{sym["color"]}" text-anchor="{anchor}">{html.escape(line)}</text>')
    return "".join(out)


def bitmap_svg(sym):
    data = open(os.path.join(ASSETS, sym["file"]), "rb").read()
    mime = "image/png" if sym["file"].endswith(".png") else "image/jpeg"
    uri = f"data:{mime};base64,{base64.b64encode(data).decode()}"
    return (f'<image href="{uri}" width="{sym["width"]}" height="{sym["height"]}" '
            f'preserveAspectRatio="none"/>')


def symbol_svg(sid, ratio=0):
    sym = symbols[sid]
    kind = sym["type"]
    if kind == "shape":
        return shape_svg(sym["svg"])
    if kind == "morphShape":
        return morph(sym, ratio)
    if kind == "bitmap":
        return bitmap_svg(sym)
    if kind == "text":
        return text_svg(sym)
    if kind == "sprite":
        return timeline_svg(sym["timeline"], 1)
    if kind == "button":
        return "".join(f'<g transform="matrix({" ".join(map(str, r.get("matrix", IDENTITY)))})">'
                       f'{symbol_svg(r["symbol"])}</g>' for r in sorted(sym["states"]["up"], key=lambda r: r["depth"]))
    return ""


def timeline_svg(timeline, frame):
    items = sorted((p for p in timeline["placements"] if p["from"] <= frame <= p["to"]), key=lambda p: p["depth"])
    out, masks = [], []
    defs = []
    for p in items:
        m, ct, ratio = properties(p, frame)
        body = f'<g transform="matrix({" ".join(f"{v:.6g}" for v in m)})">{symbol_svg(p["symbol"], ratio)}</g>'
        if p.get("clipDepth"):
            mid = uid()
            defs.append(f'<mask id="{mid}" mask-type="alpha" style="mask-type:alpha" maskUnits="userSpaceOnUse" '
                        f'x="-2000" y="-2000" width="4000" height="4000">{body}</mask>')
            masks.append((p["depth"], p["clipDepth"], mid))
            continue
        if ct[3] != 1:
            body = f'<g opacity="{max(0, min(1, ct[3])):.4f}">{body}</g>'
        for low, high, mid in masks:
            if low < p["depth"] <= high:
                body = f'<g mask="url(#{mid})">{body}</g>'
        out.append(body)
    return f'<defs>{"".join(defs)}</defs>' + "".join(out)


def main():
    frame, out = int(sys.argv[1]), sys.argv[2]
    scale = float(sys.argv[3]) if len(sys.argv) > 3 else 1
    w, h = movie["stage"]["width"], movie["stage"]["height"]
    doc = (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {w} {h}" width="{w}" height="{h}">'
           f'<rect width="{w}" height="{h}" fill="{movie["stage"]["background"]}"/>'
           f'{timeline_svg(movie["timeline"], frame)}</svg>')
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False, encoding="utf-8") as fh:
        fh.write(doc)
    try:
        subprocess.run(["rsvg-convert", "-z", str(scale), "-o", out, fh.name], check=True)
    finally:
        os.unlink(fh.name)


if __name__ == "__main__":
    main()
