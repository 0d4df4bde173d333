#!/usr/bin/env bash
# A child's long stroke in the real window, on a virtual X server: starts brovela
# at each scale given, times the title's arrival, walks to the paint screen and
# draws a scribble of MOVES pointer moves at RATE moves a second with the button
# held. Prints, per scale: when the title showed, how long after the last move the
# picture showed it, the app's CPU use during the stroke and its memory (with the
# process's peak as the title showed and as the paint screen did).
# With PROBE=latency, the moves instead walk onto fresh paper and each one's
# time to reach the screen is read back: median, 95th percentile, CPU.
# With PAGES=n, after the stroke it chooses n pages in turn (each a fresh
# canvas) and prints the memory again.
# Usage: [PROBE=latency] [PAGES=n] bench/window_stroke.sh path/to/brovela [MOVES [RATE [SCALE...]]]
#   e.g. bench/window_stroke.sh build/release/brovela 4000 500 1 2 4
#        PROBE=latency bench/window_stroke.sh build/release/brovela 570 60 1
# Needs Xvfb, xdotool, a C compiler and Xlib's headers.
set -euo pipefail

app=$(realpath "$1")
moves=${2:-4000}
rate=${3:-500}
shift $(($# < 3 ? $# : 3))
scales=("${@:-1}")
# PAGES=n chooses n pages after the stroke and reports the memory then.
pages=${PAGES:-0}
[ ${#scales[@]} -gt 0 ] || scales=(1 2 4)
here=$(dirname "$(realpath "$0")")

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
    for pid in "$app_pid" "$xvfb_pid"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

cc -O2 -o "$work/probe" "$here/window_stroke_probe.c" -lX11 -lm

for scale in "${scales[@]}"; do
    width=$(awk -v s="$scale" 'BEGIN { printf "%d", 320 * s + 64 }')
    height=$(awk -v s="$scale" 'BEGIN { printf "%d", 480 * s + 64 }')
    exec {fd}<> <(:)
    Xvfb -displayfd "$fd" -screen 0 "${width}x${height}x24" -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    read -r -t 10 -u "$fd" display
    exec {fd}<&-
    export DISPLAY=":$display"

    SDL_AUDIODRIVER=dummy "$app" --scale "$scale" >"$work/out.txt" 2>&1 &
    app_pid=$!
    window=
    for _ in $(seq 1 100); do
        window=$(xdotool search --onlyvisible --name '^Brovela$' 2>/dev/null | head -n 1 || true)
        [ -n "$window" ] && break
        sleep 0.05
    done
    [ -n "$window" ] || { echo "scale $scale: no window"; cat "$work/out.txt"; exit 1; }
    title=$("$work/probe" wait "$window" "$scale" 175 398 purple 60)
    peak() { awk '/^VmHWM:/ { print $2 }' "/proc/$app_pid/status"; }
    peak_title=$(peak)
    at() { awk -v s="$scale" -v v="$1" 'BEGIN { printf "%d", v * s }'; }
    click() {
        xdotool mousemove --window "$window" "$(at "$1")" "$(at "$2")" mousedown 1 sleep 0.1 mouseup 1 \
            sleep 0.1 mousemove --window "$window" 1 1
    }
    click 203 404
    "$work/probe" wait "$window" "$scale" 125 400 purple 30 >/dev/null
    click 160 404
    "$work/probe" wait "$window" "$scale" 150 150 light 10 >/dev/null
    sleep 0.5
    peak_paint=$(peak)
    xdotool mousemove --window "$window" "$(at 150)" "$(at 180)" mousedown 1
    result=$("$work/probe" "${PROBE:-stroke}" "$window" "$scale" "$app_pid" "$moves" "$rate" || true)
    xdotool mouseup 1
    echo "scale $scale: title after ${title} s (window seen at start); process peak by the title" \
        "$peak_title kB, by the paint screen $peak_paint kB; $result"
    if [ "$pages" -gt 0 ]; then
        # Page choices, each a fresh canvas: "fondo 1" to "fondo 6" in turn, each
        # painted with a short stroke; then a second for the app to settle.
        for k in $(seq 1 "$pages"); do
            click $((118 + 36 * ((k - 1) % 6))) 456
            xdotool mousemove --window "$window" "$(at 40)" "$(at 300)" mousedown 1 \
                mousemove --window "$window" "$(at 200)" "$(at 280)" mouseup 1 sleep 0.2
        done
        sleep 1
        rss() { awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status"; }
        echo "scale $scale: after $pages page choices RSS $(rss) kB, process peak $(peak) kB"
    fi

    kill "$app_pid"
    wait "$app_pid" 2>/dev/null || true
    app_pid=
    kill "$xvfb_pid"
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=
done
