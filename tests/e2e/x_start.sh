# The start and the end shared by the end-to-end scripts. Source it first, with
# the script's own arguments, after setting e2e_name (for the name of the
# screenshot kept on failure) and e2e_tools (what the script needs beyond the X
# tools):
#     e2e_name=paint; e2e_tools=(python3); source "$here/x_start.sh" "$@"
# Exits 77 (skipped) when a tool is missing; otherwise makes $work, starts a
# virtual display of its own and exports DISPLAY, ends $app_pid, $server_pid
# and the display on exit, and defines fail() and quit_cleanly(). e2e_screen, when
# set, is the display's size and depth (800x1000x24 otherwise).

for tool in Xvfb xdotool import convert "${e2e_tools[@]}"; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done

work=$(mktemp -d)
app_pid=
server_pid=
xvfb_pid=
# True while pid is still a child of this script. A child that has ended and
# been reaped leaves its number free for any other process on a busy machine
# (such as another test's Xvfb), which must not be killed in its place.
ours() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    read -r _ parent _ <<<"${stat##*) }"
    [ "$parent" = "$$" ]
}
cleanup() {
    for pid in "$app_pid" "$server_pid" "$xvfb_pid"; do
        if [ -n "$pid" ] && ours "$pid"; then
            kill -KILL "$pid" 2>/dev/null || true
            # Reaped here, so the shell does not report it as killed.
            wait "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

# A virtual display of our own: Xvfb picks a free display number and writes it
# to the file once it takes connections, so several scripts run side by side.
# -noreset: by default the server resets when its last client leaves (the first
# xdotool that looks for the window before the app has connected), and a reset
# re-creates a listening socket that another Xvfb, trying numbers at the same
# moment, has unlinked; the app's connection waiting on the old one was then
# dropped and it said "no display".
Xvfb -displayfd 3 -screen 0 "${e2e_screen:-800x1000x24}" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.txt" &
xvfb_pid=$!
for _ in $(seq 1 600); do
    [ -s "$work/display" ] && break
    if ! ours "$xvfb_pid"; then
        cat "$work/xvfb.txt"
        echo "FAIL: Xvfb did not start"
        exit 1
    fi
    sleep 0.1
done
[ -s "$work/display" ] || { echo "FAIL: Xvfb gave no display within a minute"; exit 1; }
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY

fail() {
    echo "FAIL: $*"
    local kept="${TMPDIR:-/tmp}/brovela-e2e-$e2e_name-failure.png"
    [ -f "$work/shot.png" ] && cp "$work/shot.png" "$kept" && echo "last screenshot: $kept"
    tail -n 20 "$work/out.txt" 2>/dev/null
    exit 1
}

# Ends the app the way a desktop session would (SIGTERM) and expects a clean exit.
quit_cleanly() {
    kill -TERM "$app_pid"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=
    [ "$status" -eq 0 ] || fail "brovela exited with $status when asked to quit"
}
