# The start and the end shared by the end-to-end scripts. Source it first, with
# the script's own arguments, after setting e2e_name (for the name of the
# screenshot kept on failure) and e2e_tools (what the script needs beyond the X
# tools):
#     e2e_name=paint; e2e_tools=(python3); source "$here/x_start.sh" "$@"
# Exits 77 (skipped) when a tool is missing; otherwise runs the script again
# inside a fresh virtual display, then makes $work, ends $app_pid and
# $server_pid on exit and defines fail() and quit_cleanly().

for tool in xvfb-run xdotool import convert "${e2e_tools[@]}"; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed"
        exit 77
    fi
done

if [ -z "${BROVELA_E2E_INSIDE_X:-}" ]; then
    # -a picks a free display, so several tests can run side by side.
    export BROVELA_E2E_INSIDE_X=1
    exec xvfb-run -a -s "-screen 0 800x1000x24" "$0" "$@"
fi

work=$(mktemp -d)
app_pid=
server_pid=
cleanup() {
    for pid in "$app_pid" "$server_pid"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill -KILL "$pid" 2>/dev/null || true
        fi
    done
    rm -rf "$work"
}
trap cleanup EXIT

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
