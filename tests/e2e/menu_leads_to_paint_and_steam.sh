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
e2e_name=$screen
e2e_tools=()
source "$here/x_start.sh" "$@"

# --frames bounds the run should anything hang: 4000 frames is under three minutes.
SDL_AUDIODRIVER=dummy "$app" --scale 1 --frames 4000 >"$work/out.txt" 2>&1 &
app_pid=$!

# Waits for the window and brings in the screenshot, pixel and pointer helpers.
source "$here/x_session.sh"

size=$(shoot && convert "$work/shot.png" -format '%w x %h' info:)
[ "$size" = "320 x 480" ] || fail "window is $size, expected the 320 x 480 stage at scale 1"

# The title's JUGAR face, left of its label; the intro lasts 300 frames.
wait_for 90 "the title screen" purple 175 398
click 203 404
# The menu's "Brovela y pintar" face, left of its label.
wait_for 60 "the menu" purple 125 400

case "$screen" in
paint)
    click 160 404
    # The white drawing area, the light strip with the page thumbnails over it,
    # MENU above the brush sizes, and the wooden planks beside the panel.
    check() { light 150 150 250 && light 150 440 200 && purple 140 365 && ! light 2 470 150; }
    wait_for 60 "the paint screen" check
    ;;
steam)
    click 160 454
    # MENU bottom left, REINICIAR bottom right, and the fogged pane (no button
    # colour) in the middle.
    check() { purple 40 470 && purple 280 470 && ! purple 160 200 && ! purple 125 400; }
    wait_for 60 "the steam screen" check
    ;;
*)
    fail "unknown screen $screen"
    ;;
esac

quit_cleanly
echo "PASS: JUGAR, the menu and the $screen screen, clean exit"
