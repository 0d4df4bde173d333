#!/usr/bin/env bash
# Starts the real executable on a virtual X display, waits through the intro for
# the title screen, clicks "JUGAR", waits for the menu and clicks one of its two
# buttons; then checks a screenshot of the screen it leads to.
# Usage: menu_leads_to_paint_and_steam.sh path/to/brovela paint|steam
# Exits 77 (skipped) when the X tools are missing.
set -euo pipefail

app=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
screen=$2
for tool in xvfb-run xdotool import convert; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done

if [ -z "${BROVELA_E2E_INSIDE_X:-}" ]; then
    export BROVELA_E2E_INSIDE_X=1
    exec xvfb-run -a -s "-screen 0 800x1000x24" "$0" "$@"
fi

work=$(mktemp -d)
app_pid=
cleanup() {
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
        kill -KILL "$app_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    [ -f "$work/shot.png" ] && cp "$work/shot.png" "${TMPDIR:-/tmp}/brovela-e2e-$screen-failure.png" &&
        echo "last screenshot: ${TMPDIR:-/tmp}/brovela-e2e-$screen-failure.png"
    cat "$work/out.txt" 2>/dev/null | tail -n 20
    exit 1
}

# --frames bounds the run should anything hang: 4000 frames is under three minutes.
SDL_AUDIODRIVER=dummy "$app" --frames 4000 >"$work/out.txt" 2>&1 &
app_pid=$!

# Waits for the window and brings in the screenshot, pixel and pointer helpers.
source "$here/x_session.sh"

size=$(shoot && convert "$work/shot.png" -format '%w x %h' info:)
[ "$size" = "320 x 480" ] || fail "window is $size, expected the 320 x 480 stage at scale 1"

# The title's JUGAR face, left of its label; the intro lasts 300 frames.
wait_for 90 "the title screen" purple 175 398
click 203 404
# The menu's "Brovela y pintar" face, left of its label.
wait_for 30 "the menu" purple 125 400

case "$screen" in
paint)
    click 160 404
    # The white drawing area, the light strip with the page thumbnails over it,
    # MENU above the brush sizes, and the wooden planks beside the panel.
    check() { light 150 150 250 && light 150 440 200 && purple 140 365 && ! light 2 470 150; }
    wait_for 10 "the paint screen" check
    ;;
steam)
    click 160 454
    # MENU bottom left, REINICIAR bottom right, and the fogged pane (no button
    # colour) in the middle.
    check() { purple 40 470 && purple 280 470 && ! purple 160 200 && ! purple 125 400; }
    wait_for 10 "the steam screen" check
    ;;
*)
    fail "unknown screen $screen"
    ;;
esac

kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=
[ "$status" -eq 0 ] || fail "brovela exited with $status when asked to quit"
echo "PASS: JUGAR, the menu and the $screen screen, clean exit"
