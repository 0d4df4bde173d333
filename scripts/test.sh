#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: an optimised
# build, and a build under AddressSanitizer and UndefinedBehaviorSanitizer. Each
# configuration runs to its end and is reported; the script fails afterwards if
# any of them failed.
# --ci (as .ci/run does) adds the clang build with its unit and end-to-end
# tests, the optimised build and its tests on Debian 13 (scripts/test-debian13.sh,
# run beside the others), and the Debian package installed with apt and started
# on a virtual display (then removed again).
# --optimised runs the optimised configuration only.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=both
case "${1:-}" in
"") ;;
--ci) mode=ci ;;
--optimised) mode=optimised ;;
*)
    echo "usage: $0 [--ci | --optimised]" >&2
    exit 2
    ;;
esac

./scripts/install-deps.sh --tests

jobs=$(nproc)
developer=(-DBUILD_TESTING=ON -DBROVELA_WERROR=ON)
sanitizer_env=(
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp"
)
report=()
failed=false

record() {
    if [ "$2" -eq 0 ]; then
        report+=("passed: $1")
    else
        report+=("FAILED: $1")
        failed=true
    fi
}

# suite NAME BUILD_DIR COMPILER_ENV TEST_ENV CMAKE_ARGS...: configures, builds and
# runs the tests; COMPILER_ENV and TEST_ENV name arrays of VAR=value.
suite() {
    local name=$1 dir=$2
    local -n compiler_env=$3 test_env=$4
    shift 4
    echo "== $name"
    local status=0
    {
        env "${compiler_env[@]}" cmake -S . -B "$dir" -G Ninja "${developer[@]}" "$@" &&
            cmake --build "$dir" -j "$jobs" &&
            env "${test_env[@]}" ctest --test-dir "$dir" --output-on-failure -j "$jobs"
    } || status=$?
    record "$name" "$status"
}

finish() {
    echo "== results"
    printf '%s\n' "${report[@]}"
    if $failed; then
        exit 1
    fi
    exit 0
}

# Debian 13 takes longest, mostly downloading and installing: it starts first
# and runs beside the rest.
debian13_pid=
if [ $mode = ci ]; then
    mkdir -p build
    ./scripts/test-debian13.sh >build/debian13.log 2>&1 &
    debian13_pid=$!
fi

none=()
suite "optimised" build/release none none -DCMAKE_BUILD_TYPE=Release -DBROVELA_BENCH=ON
if [ $mode = optimised ]; then
    finish
fi
suite "sanitised" build/sanitize none sanitizer_env -DCMAKE_BUILD_TYPE=Debug -DBROVELA_SANITIZE=ON \
    -DBROVELA_BENCH=OFF
if [ $mode = both ]; then
    finish
fi

# The whole tree, tests and benchmarks too, built and tested with clang as well.
clang=(CC=clang CXX=clang++)
suite "optimised, clang" build/clang clang none -DCMAKE_BUILD_TYPE=Release -DBROVELA_BENCH=ON

# The Debian package as a user gets it: made from the optimised build,
# installed with apt, started from /usr/bin.
package_check() {
    local sudo_cmd=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo_cmd=(sudo)
    fi
    rm -f build/release/brovela_*.deb
    (cd build/release && cpack -G DEB) || return 1
    local package
    package=$(echo build/release/brovela_*.deb)
    # Without its recommendations (xdg-utils and the perl modules that come with
    # it), so the check leaves the machine as it found it once the package is removed.
    local status=0
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt install -y -q --reinstall --no-install-recommends \
        "./$package" && tests/e2e/window_shows_the_movie.sh /usr/bin/brovela || status=$?
    "${sudo_cmd[@]}" apt-get purge -y -q brovela || status=$?
    return $status
}
echo "== the Debian package"
status=0
package_check || status=$?
record "the Debian package installed and started" $status

echo "== Debian 13 (waiting for it; its log follows)"
status=0
wait "$debian13_pid" || status=$?
cat build/debian13.log
record "optimised, Debian 13" $status
finish
