#!/usr/bin/env bash
# In the real window at --scale 3, a stroke looks the same just before and just
# after the release that commits it to the canvas: walks to the paint screen,
# draws a wave with the button held, screenshots it once its last move shows,
# releases, and screenshots again once a dot pressed after the release shows.
# Passes when at most 1% of the stroke's pixels change by more than a quarter of
# the range.
# Usage: stroke_release_at_scale.sh path/to/brovela
# Exits 77 (skipped) when the X tools are missing.
set -euo pipefail

app=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
scale=3
e2e_name=stroke_release
e2e_tools=(python3)
# Room for the 960 x 1440 window.
e2e_screen=1200x1600x24
source "$here/x_start.sh" "$@"

# --frames bounds the run should anything hang: 6000 frames is four minutes.
SDL_AUDIODRIVER=dummy "$app" --scale "$scale" --frames 6000 >"$work/out.txt" 2>&1 &
app_pid=$!

# Waits for the window and brings in the screenshot, pixel and pointer helpers.
source "$here/x_session.sh"

# A stage coordinate in window pixels.
at() { echo $(($1 * scale)); }
# True when the pixel is dark (all channels below 70): the black brush.
dark() {
    read -r r g b < <(pixel "$1" "$2")
    [ "$r" -lt 70 ] && [ "$g" -lt 70 ] && [ "$b" -lt 70 ]
}

size=$(shoot && convert "$work/shot.png" -format '%w x %h' info:)
[ "$size" = "960 x 1440" ] || fail "window is $size, expected the stage at scale 3"

wait_for 90 "the title screen" purple "$(at 175)" "$(at 398)"
click "$(at 203)" "$(at 404)"
wait_for 60 "the menu" purple "$(at 125)" "$(at 400)"
click "$(at 160)" "$(at 404)"
wait_for 60 "the paint screen" light "$(at 150)" "$(at 150)" 250
cp "$work/shot.png" "$work/blank.png"

# A wave across the sheet, in window pixels, the button held.
points=$(python3 -c '
import math
for k in range(61):
    t = k / 60
    print(round(3 * (60 + 200 * t)), round(3 * (110 + 120 * t + 40 * math.sin(9 * t))))')
read -r x0 y0 < <(head -n 1 <<<"$points")
read -r xe ye < <(tail -n 1 <<<"$points")
xdotool mousemove --window "$window" "$x0" "$y0" mousedown 1
while read -r x y; do
    xdotool mousemove --window "$window" "$x" "$y"
done < <(tail -n +2 <<<"$points")
wait_for 60 "the stroke's last move" dark "$xe" "$ye"
cp "$work/shot.png" "$work/drawn.png"

xdotool mouseup 1
# Input is taken in order: once a dot pressed after the release shows, the frame
# after the release has been drawn.
dot_x=$(at 40)
dot_y=$(at 300)
xdotool mousemove --window "$window" "$dot_x" "$dot_y" mousedown 1 mouseup 1
wait_for 60 "the dot after the release" dark "$dot_x" "$dot_y"
cp "$work/shot.png" "$work/committed.png"

for name in blank drawn committed; do
    convert "$work/$name.png" -depth 8 "ppm:$work/$name.ppm"
done
verdict=$(python3 - "$work" "$dot_x" "$dot_y" <<'PY'
import sys

def read_ppm(path):
    data = open(path, 'rb').read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b'#':
            pos = data.index(b'\n', pos)
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    width, height = int(fields[1]), int(fields[2])
    return width, height, data[pos + 1:pos + 1 + width * height * 3]

work, dot_x, dot_y = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
w, h, blank = read_ppm(work + '/blank.ppm')
_, _, drawn = read_ppm(work + '/drawn.ppm')
_, _, committed = read_ppm(work + '/committed.ppm')
inked = changed = 0
for y in range(h):
    for x in range(w):
        if abs(x - dot_x) < 60 and abs(y - dot_y) < 60:
            continue
        i = (y * w + x) * 3
        before, after, empty = drawn[i:i + 3], committed[i:i + 3], blank[i:i + 3]
        if before == empty and after == empty:
            continue
        inked += 1
        if max(abs(a - b) for a, b in zip(before, after)) > 64:
            changed += 1
print(inked, changed)
PY
)
read -r inked changed <<<"$verdict"
echo "stroke pixels: $inked, changed by more than 64 at the release: $changed"
[ "$inked" -ge 20000 ] || fail "the stroke inked only $inked pixels"
[ $((changed * 100)) -le "$inked" ] || fail "$changed of $inked stroke pixels changed at the release"

quit_cleanly
echo "PASS: at scale 3 the release changed $changed of the stroke's $inked pixels"
