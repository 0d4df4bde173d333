#!/usr/bin/env bash
# Draws the app's icon, assets/icons/brovela.svg, at the sizes that desktops look
# for (share/icons/hicolor/<size>x<size>/apps) and that the window shows. Run it
# again after editing the SVG and commit the PNGs with it: building the app then
# needs no SVG renderer. Needs rsvg-convert (Debian package librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/../assets/icons"

for size in 48 64 128 256; do
    rsvg-convert --width "$size" --height "$size" brovela.svg --output "brovela-$size.png"
done
