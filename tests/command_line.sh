#!/usr/bin/env bash
# The app's command line: what it prints and the status it ends with, for the
# options it takes and the ones it refuses. Usage: command_line.sh BROVELA
set -uo pipefail
app="$1"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset BROVELA_UPLOAD_HOST
failures=0

# expect STATUS STREAM REGEX -- ARGS...: runs the app with ARGS and checks its
# exit status and that STREAM (stdout or stderr) matches REGEX.
expect() {
    local status="$1" stream="$2" regex="$3"
    shift 4
    local out err got
    out=$(mktemp) err=$(mktemp)
    # Only a hang guard: a sanitised start on a busy machine can take seconds.
    timeout 120 "$app" "$@" >"$out" 2>"$err"
    got=$?
    local text
    if [ "$stream" = stdout ]; then text=$(cat "$out"); else text=$(cat "$err"); fi
    if [ "$got" -ne "$status" ] || ! grep -Eq -- "$regex" <<<"$text"; then
        echo "FAIL: brovela $* -> status $got (want $status); $stream: $text"
        failures=$((failures + 1))
    fi
    rm -f "$out" "$err"
}

expect 0 stdout '^usage: brovela' -- --help
expect 0 stdout '^usage: brovela' -- -h
expect 0 stdout '^brovela [0-9]+\.[0-9]+' -- --version
expect 0 stdout '^$' -- --scale=2 --frames=2
expect 0 stdout '^$' -- --scale 0.25 --frames 2 --upload-host '[::1]:8080'
expect 0 stdout '^$' -- --scale 8 --frames 2

expect 2 stderr '--scale must be between 0.25 and 8, got 9$' -- --scale 9
expect 2 stderr '--scale must be between 0.25 and 8, got 0$' -- --scale=0
for bad in big ' 2' '2 ' 0x2 1e0 inf -1 '' .; do
    expect 2 stderr '--scale must be a number' -- --scale "$bad"
done
for bad in 0 -5 ' 2' '2 ' 0x10 1e12 1.5 1000000000001 10000000000000; do
    expect 2 stderr '--frames must be a whole number' -- --frames "$bad"
done
# The largest count is taken (the options are read in order: --version then
# ends the run before any window opens).
expect 0 stdout '^brovela [0-9]' -- --frames 1000000000000 --version
expect 2 stderr '--frames needs a value' -- --frames
expect 2 stderr 'unknown option "--colour"' -- --colour
expect 2 stderr '^brovela: --fullscreen takes no value, got "--fullscreen=1"$' -- --fullscreen=1
expect 2 stderr '^brovela: --upload-host: "http://x" is an address \(URL\), not a host' -- --upload-host http://x
expect 2 stderr 'a host name cannot be all digits and dots or begin with 0x' -- --upload-host 0x7f000001
# A value with control characters is echoed escaped: the reason stays one line.
expect 2 stderr '^brovela: unexpected argument "a\\nb\\x1b"$' -- "$(printf 'a\nb\033')"
expect 2 stderr '^brovela: unexpected argument "a b~"$' -- 'a b~'

expect 2 stderr 'unexpected argument "extra"' -- extra
for bad in '[' ':::::' '127.0.0.1:99999' ':-1' ':80:80' "$(printf 'a%.0s' {1..300})"; do
    expect 2 stderr '--upload-host: ' -- --upload-host "$bad"
done
# The highest port is taken, the next refused at start, not when a picture is sent.
expect 0 stdout '^$' -- --frames 1 --upload-host localhost:65535
for bad in localhost:65536 127.0.0.1:65536 '[::1]:65536'; do
    expect 2 stderr '^brovela: --upload-host: .*must be a number from 1 to 65535$' -- --frames 1 --upload-host "$bad"
    BROVELA_UPLOAD_HOST="$bad" expect 2 stderr '^brovela: BROVELA_UPLOAD_HOST: .*from 1 to 65535$' -- --frames 1
done
BROVELA_UPLOAD_HOST='bad host' expect 2 stderr '^brovela: BROVELA_UPLOAD_HOST: ' -- --frames 1
# The environment is read only when it is used: help and version never fail on
# it, and a host on the command line stands in for it.
BROVELA_UPLOAD_HOST='bad host' expect 0 stdout '^usage: brovela' -- --help
BROVELA_UPLOAD_HOST='bad host' expect 0 stdout '^brovela [0-9]' -- --version
BROVELA_UPLOAD_HOST='bad host' expect 0 stdout '^$' -- --frames 1 --upload-host 127.0.0.1
BROVELA_UPLOAD_HOST='127.0.0.1:8080' expect 0 stdout '^$' -- --frames 1

if [ "$failures" -ne 0 ]; then
    echo "$failures command-line case(s) failed"
    exit 1
fi
echo "command line: every case passed"
