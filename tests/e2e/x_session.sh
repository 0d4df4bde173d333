# Shared by the end-to-end scripts that click through the real app on a virtual
# X display. Source it after x_start.sh, once the app runs as $app_pid; it waits for
# the window and defines the screenshot, pixel and pointer helpers.

# Up to a minute: a sanitised build starting beside other tests on a busy
# machine can take more than ten seconds.
window=
for _ in $(seq 1 600); do
    window=$(xdotool search --onlyvisible --name '^Brovela$' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    ours "$app_pid" || fail "brovela exited before showing its window"
    sleep 0.1
done
[ -n "$window" ] || fail "no window named Brovela appeared within a minute"

shoot() { import -window "$window" "$work/shot.png"; }
# "r g b" of a pixel of the last screenshot, 0..255.
pixel() {
    convert "$work/shot.png" -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info:
}
# True when the pixel is the buttons' purple: red well above green, blue between.
purple() {
    read -r r g b < <(pixel "$1" "$2")
    [ "$r" -ge 40 ] && [ "$g" -le 40 ] && [ "$b" -ge 20 ] && [ "$r" -gt "$b" ] && [ "$r" -gt $((g + 30)) ]
}
# True when the pixel is light grey or white (r, g and b within 12 of each other, all >= low).
light() {
    read -r r g b < <(pixel "$1" "$2")
    local low=$3
    [ "$r" -ge "$low" ] && [ "$g" -ge "$low" ] && [ "$b" -ge "$low" ] &&
        [ $((r - g)) -le 12 ] && [ $((g - r)) -le 12 ] && [ $((r - b)) -le 12 ] && [ $((b - r)) -le 12 ]
}
# Waits (up to $3 seconds) until check "$@" holds on a fresh screenshot.
wait_for() {
    local seconds=$1 what=$2
    shift 2
    for _ in $(seq 1 $((seconds * 4))); do
        ours "$app_pid" || fail "brovela exited while waiting for $what"
        shoot
        if "$@"; then
            return 0
        fi
        sleep 0.25
    done
    fail "$what did not appear"
}
# A press and release at a stage point, then the pointer goes to a corner so that
# no button shows its over face in the screenshots that follow.
click() { xdotool mousemove --window "$window" "$1" "$2" mousedown 1 sleep 0.1 mouseup 1 sleep 0.1 mousemove --window "$window" 1 1; }
