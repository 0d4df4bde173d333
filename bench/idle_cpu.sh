#!/usr/bin/env bash
# How much of a core the real executable uses while nobody touches it, in a real
# (virtual X) window at scale 1: the title, the menu, the steam screen fresh and
# after its whole pane has been wiped, and the paint screen, each left alone for
# 10 s with the pointer resting inside the window. Prints one line per screen.
# Usage: bench/idle_cpu.sh path/to/brovela [seconds]
# Exits 77 (skipped) when the X tools are missing.
set -euo pipefail

app=$(realpath "$1")
seconds=${2:-10}
here=$(dirname "$(realpath "$0")")/../tests/e2e
e2e_name=idle_cpu
e2e_tools=(awk)
source "$here/x_start.sh" "$@"

SDL_AUDIODRIVER=dummy "$app" --scale 1 --frames 200000 >"$work/out.txt" 2>&1 &
app_pid=$!
source "$here/x_session.sh"

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }

# Rests the pointer inside the window, lets the screen settle, then reads the
# process's user and system time over the given seconds.
idle() {
    local name=$1
    xdotool mousemove --window "$window" 5 5
    sleep 2
    local before after start end
    before=$(cpu_ticks)
    start=$(date +%s.%N)
    sleep "$seconds"
    after=$(cpu_ticks)
    end=$(date +%s.%N)
    awk -v name="$name" -v t="$((after - before))" -v hz="$ticks_per_second" -v s="$start" -v e="$end" \
        'BEGIN { printf "%-28s %6.2f %% of a core (%d ticks in %.1f s)\n", name, 100 * t / hz / (e - s), t, e - s }'
}

# Drags over the whole pane as bench_steam_wipe does: two passes in rows 6
# pixels apart, moves 3 pixels apart (8,668 discs in the mask).
wipe_whole_pane() {
    local moves=()
    for pass in 1 2; do
        for y in $(seq 0 6 480); do
            for x in $(seq 0 3 320); do
                if [ $(((y / 6) % 2)) -eq 1 ]; then
                    moves+=(mousemove --window "$window" $((320 - x)) "$y")
                else
                    moves+=(mousemove --window "$window" "$x" "$y")
                fi
            done
        done
    done
    xdotool mousemove --window "$window" 1 1 mousedown 1
    xdotool "${moves[@]}"
    xdotool mouseup 1
}

wait_for 90 "the title screen" purple 175 398
idle "title"
click 203 404
wait_for 30 "the menu" purple 125 400
idle "menu"
click 160 454
check_steam() { purple 40 470 && purple 280 470 && ! purple 160 200; }
wait_for 10 "the steam screen" check_steam
idle "steam, fresh"
wipe_whole_pane
shoot
cp "$work/shot.png" "${TMPDIR:-/tmp}/brovela-idle-cpu-wiped.png"
idle "steam, whole pane wiped"
# MENU leads back through the title.
click 40 470
wait_for 30 "the title screen" purple 175 398
click 203 404
wait_for 30 "the menu" purple 125 400
click 160 404
check_paint() { light 150 150 250 && purple 140 365; }
wait_for 10 "the paint screen" check_paint
idle "paint"
quit_cleanly
