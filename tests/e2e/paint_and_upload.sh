#!/usr/bin/env bash
# Starts the real executable on a virtual X display with a local upload server,
# goes through the title and the menu to the paint screen, paints a stroke,
# chooses a page, then the empty sheet, paints again and presses "GUARDAR";
# checks what reached the server and which address the browser was asked to open.
# Usage: paint_and_upload.sh path/to/brovela
# Exits 77 (skipped) when the X tools are missing.
set -euo pipefail

app=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
e2e_name=upload
e2e_tools=(python3 djpeg)
source "$here/x_start.sh" "$@"

# The upload server, on 127.0.0.1 only; it stops by itself after four minutes.
python3 "$here/upload_server.py" "$work/port" "$work" "e2e snapshot.jpg" 3 240 &
server_pid=$!
disown "$server_pid"
for _ in $(seq 1 600); do
    [ -s "$work/port" ] && break
    sleep 0.1
done
[ -s "$work/port" ] || fail "the upload server did not start"
port=$(cat "$work/port")

# The browser: a script that writes down its open descriptors (ls lists its own:
# the three standard ones and the one it reads the folder with), then the
# address it is asked to open.
cat >"$work/browser" <<SCRIPT
#!/bin/sh
ls /proc/self/fd > "$work/fds.txt"
printf '%s' "\$1" > "$work/opened.txt"
SCRIPT
chmod +x "$work/browser"

# --frames bounds the run should anything hang: 4000 frames is under three minutes.
BROWSER="$work/browser" SDL_AUDIODRIVER=dummy "$app" --scale 1 --frames 4000 --upload-host "127.0.0.1:$port" \
    >"$work/out.txt" 2>&1 &
app_pid=$!

# Waits for the window and brings in the screenshot, pixel and pointer helpers.
source "$here/x_session.sh"

# True when the pixel is dark (all channels below 70): the black brush.
dark() {
    read -r r g b < <(pixel "$1" "$2")
    [ "$r" -lt 70 ] && [ "$g" -lt 70 ] && [ "$b" -lt 70 ]
}
# A stroke from ($1, $2) to ($3, $4) in small steps, the button held down.
stroke() {
    local x=$1 y=$2 x2=$3 y2=$4 steps=12 k
    xdotool mousemove --window "$window" "$x" "$y" mousedown 1
    for k in $(seq 1 $steps); do
        xdotool mousemove --window "$window" $((x + (x2 - x) * k / steps)) $((y + (y2 - y) * k / steps)) sleep 0.03
    done
    xdotool mouseup 1 sleep 0.1 mousemove --window "$window" 1 1
}

wait_for 90 "the title screen" purple 175 398
click 203 404
wait_for 60 "the menu" purple 125 400
click 160 404
wait_for 60 "the paint screen" light 150 150 250

stroke 60 120 260 120
wait_for 60 "the first stroke" dark 160 120

# "fondo 1" lays its page over a fresh canvas: the stroke is gone.
click 118 456
wait_for 60 "the first page" eval '! dark 160 120'
# "fondo 6", the empty sheet, and a second stroke.
click 298 456
wait_for 60 "the empty sheet" light 160 120 250
stroke 60 200 260 200
wait_for 60 "the second stroke" dark 160 200

# "GUARDAR" stands at (216, 350), 100 x 20.
click 250 360
for _ in $(seq 1 600); do
    [ -s "$work/opened.txt" ] && break
    ours "$app_pid" || fail "brovela exited during the upload"
    sleep 0.1
done
[ -s "$work/request1.txt" ] || fail "no upload reached the server"
[ "$(sed -n 1p "$work/request1.txt")" = "/mivastro_filgetdibujo/snapshot.php" ] || fail "upload path: $(sed -n 1p "$work/request1.txt")"
[ "$(sed -n 2p "$work/request1.txt")" = "application/octet-stream" ] || fail "Content-type: $(sed -n 2p "$work/request1.txt")"
djpeg -pnm "$work/body1.jpg" >"$work/body1.ppm" 2>"$work/djpeg.txt" || fail "the upload is no JPEG: $(cat "$work/djpeg.txt")"
size=$(convert "$work/body1.ppm" -format '%w x %h' info:)
[ "$size" = "320 x 330" ] || fail "the snapshot is $size, expected 320 x 330"
convert "$work/body1.ppm" "$work/shot.png"
dark 160 200 || fail "the stroke is not in the snapshot"
light 160 120 250 || fail "the snapshot is not white where nothing was painted"
[ -s "$work/opened.txt" ] || fail "the browser was not asked to open the snapshot"
expected="http://127.0.0.1:$port/mivastro_filgetdibujo/snapshots/e2e snapshot.jpg"
[ "$(cat "$work/opened.txt")" = "$expected" ] || fail "opened $(cat "$work/opened.txt"), expected $expected"
fds=$(tr '\n' ' ' <"$work/fds.txt")
[ "$fds" = "0 1 2 3 " ] || fail "the browser inherited descriptors: $fds"

# The answer brought "GUARDAR" back: it can start a second upload.
click 250 360
for _ in $(seq 1 600); do
    [ -s "$work/request2.txt" ] && break
    sleep 0.1
done
[ -s "$work/request2.txt" ] || fail "GUARDAR did not come back after the upload"

quit_cleanly
echo "PASS: painted, chose a page, uploaded a 320 x 330 JPEG and opened its page"
