#!/usr/bin/env bash
# Installs a build into a fresh folder with `cmake --install` and checks what a
# desktop would read there: the executable, the launcher (desktop-file-validate),
# the AppStream data (appstreamcli, also against the installed tree), and the
# icon at every size, drawn from the current SVG.
# Usage: installed_files_are_valid.sh path/to/build
# Exits 77 (skipped) when a checking tool is missing.
set -euo pipefail

build=$1
for tool in desktop-file-validate appstreamcli identify compare rsvg-convert; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

cmake --install "$build" --prefix "$work/usr" >"$work/install.txt" || fail "cmake --install failed: $(cat "$work/install.txt")"
share=$work/usr/share

[ -x "$work/usr/bin/brovela" ] || fail "no executable bin/brovela"
desktop=$share/applications/brovela.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate refuses the launcher"
for key in "Exec=brovela" "Icon=brovela" "Name=Brovela" "Comment\[es\]=" "GenericName\[es\]="; do
    grep -q "^$key" "$desktop" || fail "the launcher has no $key"
done
grep -q '^Categories=.*Education;.*Graphics;' "$desktop" || fail "the launcher is not under Education and Graphics"

appstreamcli validate --no-net "$share"/metainfo/org.brovela.Brovela.metainfo.xml ||
    fail "appstreamcli refuses the metadata"
appstreamcli validate-tree --no-net "$work/usr" || fail "appstreamcli refuses the installed tree"

[ -f "$share/icons/hicolor/scalable/apps/brovela.svg" ] || fail "no scalable icon"
for size in 48 64 128 256; do
    icon=$share/icons/hicolor/${size}x${size}/apps/brovela.png
    [ -f "$icon" ] || fail "no ${size} px icon"
    [ "$(identify -format '%w x %h' "$icon")" = "$size x $size" ] || fail "the ${size} px icon is $(identify -format '%w x %h' "$icon")"
    # The PNGs are committed: they must still be the SVG's picture.
    rsvg-convert --width "$size" --height "$size" "$share/icons/hicolor/scalable/apps/brovela.svg" --output "$work/drawn.png"
    differing=$(compare -metric AE -fuzz 10% "$icon" "$work/drawn.png" null: 2>&1 || true)
    [ "$differing" -le $((size * size / 100)) ] ||
        fail "the ${size} px icon differs from the SVG in $differing pixels: run tools/make_icons.sh"
done
echo "PASS: installed files are valid"
