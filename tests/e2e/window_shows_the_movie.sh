#!/usr/bin/env bash
# Starts the real executable on a virtual X display, waits for its window,
# checks that a screenshot of it shows the movie's logo intro on the stage, then
# ends it the way a desktop session would (SIGTERM) and expects a clean exit.
# Usage: window_shows_the_movie.sh path/to/brovela
# Exits 77 (skipped) when the X tools are missing.
set -euo pipefail

app=$(realpath "$1")
for tool in xvfb-run xdotool import convert; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done

if [ -z "${BROVELA_E2E_INSIDE_X:-}" ]; then
    # Re-run this script inside a fresh virtual display; -a picks a free one,
    # so several tests can run side by side.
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

# --frames bounds the run should anything below hang: 1500 frames is a minute.
SDL_AUDIODRIVER=dummy "$app" --frames 1500 >"$work/out.txt" 2>&1 &
app_pid=$!

window=
for _ in $(seq 1 100); do
    window=$(xdotool search --onlyvisible --name '^Brovela$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    if ! kill -0 "$app_pid" 2>/dev/null; then
        echo "FAIL: brovela exited before showing its window"
        cat "$work/out.txt"
        exit 1
    fi
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "FAIL: no window named Brovela appeared"
    exit 1
fi

# Give the app a few frames to draw, then look at what the window shows.
sleep 0.5
import -window "$window" "$work/shot.png"
size=$(convert "$work/shot.png" -format '%w x %h' info:)
if [ "$size" != "320 x 480" ]; then
    echo "FAIL: window is $size, expected the 320 x 480 stage at scale 1"
    exit 1
fi
# The intro's background is pale and colourful: neither the white of an empty
# stage nor dark anywhere over most of the window.
colours=$(convert "$work/shot.png" -scale 16x24 -unique-colors -format '%w' info:)
mean=$(convert "$work/shot.png" -colorspace Gray -format '%[fx:mean]' info:)
if [ "$colours" -lt 8 ]; then
    echo "FAIL: the window shows $colours colours; the movie does not play"
    exit 1
fi
if ! awk -v m="$mean" 'BEGIN { exit !(m >= 0.5 && m < 0.99) }'; then
    echo "FAIL: the window's mean grey $mean is not the intro's"
    exit 1
fi

kill -TERM "$app_pid"
status=0
wait "$app_pid" || status=$?
app_pid=
if [ "$status" -ne 0 ]; then
    echo "FAIL: brovela exited with $status when asked to quit"
    cat "$work/out.txt"
    exit 1
fi
echo "PASS: window shows the movie, clean exit"
