#!/usr/bin/env bash
# On a 1920 x 1080 virtual X display with no window manager (a kiosk session):
# a window asked at scale 3 opens at the largest scale that fits and says so in
# one line; without --scale the window opens at scale 2; --fullscreen covers the
# display and shows the app, and so does F11, which also brings the window back,
# from the middle of the display or from its corner.
# Usage: window_fits_the_screen.sh path/to/brovela
# Exits 77 (skipped) when the X tools are missing.
set -euo pipefail

app=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
e2e_name=window_fits
e2e_tools=()
e2e_screen=1920x1080x24
source "$here/x_start.sh" "$@"

# Starts the app with the given options, waits for its window; $window is its id.
start() {
    SDL_AUDIODRIVER=dummy "$app" --frames 3000 "$@" >"$work/out.txt" 2>&1 &
    app_pid=$!
    source "$here/x_session.sh"
}
# "W x H" of the window as the X server has it.
geometry() { xdotool getwindowgeometry "$window" | awk '/Geometry:/ { sub("x", " x ", $2); print $2 }'; }
# The stage shows something other than black: the intro's pale colours fill the
# middle of the window (the bars beside the stage are black).
shows_app() {
    local middle
    middle=$(convert "$work/shot.png" -gravity center -crop 20%x40%+0+0 +repage -format '%[fx:mean]' info:)
    awk -v m="$middle" 'BEGIN { exit !(m >= 0.3) }'
}
# Waits (up to $1 seconds) for the window to be $2 and show the app.
wait_for_window() {
    local seconds=$1 size=$2
    for _ in $(seq 1 $((seconds * 4))); do
        kill -0 "$app_pid" 2>/dev/null || fail "brovela exited"
        if [ "$(geometry)" = "$size" ]; then
            shoot
            shows_app && return 0
        fi
        sleep 0.25
    done
    fail "the window is $(geometry) and shows $(shows_app && echo the app || echo nothing), expected $size showing the app"
}

start --scale 3
wait_for_window 60 "698 x 1046"
grep -q "^brovela: a window at scale 3 would not fit the screen's 1920 x 1080: opening it at scale 2.18 (698 x 1046)$" \
    "$work/out.txt" || fail "no line saying the window was fitted: $(cat "$work/out.txt")"
quit_cleanly

start
wait_for_window 60 "640 x 960"
[ ! -s "$work/out.txt" ] || fail "said something at the default scale: $(cat "$work/out.txt")"
quit_cleanly

start --fullscreen
wait_for_window 60 "1920 x 1080"
quit_cleanly

# F11 there and back: full screen, then the window where it was.
start --scale 1
wait_for_window 60 "320 x 480"
xdotool mousemove --window "$window" 10 10 key F11
wait_for_window 10 "1920 x 1080"
xdotool key F11
wait_for_window 10 "320 x 480"
# The same from the display's top left corner, where full screen begins at the
# window's own position: only its size changes, there and back.
xdotool windowmove --sync "$window" 0 0
xdotool mousemove --window "$window" 10 10 key F11
wait_for_window 10 "1920 x 1080"
xdotool key F11
wait_for_window 10 "320 x 480"
at=$(xdotool getwindowgeometry "$window" | awk '/Position:/ { print $2 }')
[ "$at" = "0,0" ] || fail "the window came back at $at, not at 0,0 where it was"
quit_cleanly

echo "PASS: fitted at scale 3, scale 2 by default, full screen shown without a window manager"
