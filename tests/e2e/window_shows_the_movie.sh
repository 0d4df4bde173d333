#!/usr/bin/env bash
# Starts the real executable on a virtual X display, waits for its window,
# checks that a screenshot of it shows the movie's logo intro on the stage and
# that the window has the app's icon, then ends it the way a desktop session
# would (SIGTERM) and expects a clean exit.
# Usage: window_shows_the_movie.sh path/to/brovela
# Exits 77 (skipped) when the X tools are missing.
set -euo pipefail

app=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
e2e_name=window
e2e_tools=(xprop)
source "$here/x_start.sh" "$@"

# --frames bounds the run should anything below hang: 1500 frames is a minute.
SDL_AUDIODRIVER=dummy "$app" --scale 1 --frames 1500 >"$work/out.txt" 2>&1 &
app_pid=$!

# Waits for the window and brings in the screenshot helpers.
source "$here/x_session.sh"

shoot
size=$(convert "$work/shot.png" -format '%w x %h' info:)
[ "$size" = "320 x 480" ] || fail "window is $size, expected the 320 x 480 stage at scale 1"
# The intro's background is pale and colourful: neither the white of an empty
# stage nor dark anywhere over most of the window. Its first frames may take a
# while to reach a window on a busy machine.
intro() {
    colours=$(convert "$work/shot.png" -scale 16x24 -unique-colors -format '%w' info:)
    mean=$(convert "$work/shot.png" -colorspace Gray -format '%[fx:mean]' info:)
    [ "$colours" -ge 8 ] && awk -v m="$mean" 'BEGIN { exit !(m >= 0.5 && m < 0.99) }'
}
wait_for 60 "the movie's intro" intro

# The window carries the launcher's icon for the task bar and the window list.
xprop -id "$window" _NET_WM_ICON >"$work/icon.txt" 2>&1 || true
grep -q "Icon (128 x 128)" "$work/icon.txt" || fail "the window has no 128 x 128 icon: $(head -c 300 "$work/icon.txt")"

quit_cleanly
echo "PASS: window shows the movie and its icon, clean exit"
