#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: an optimised
# build, and a build under AddressSanitizer and UndefinedBehaviorSanitizer.
# With --ci (as .ci/run does) it also compiles everything with clang, and makes
# the Debian package, installs it with apt and starts the installed app on a
# virtual display (then removes the package again).
set -euo pipefail
cd "$(dirname "$0")/.."

ci=false
case "${1:-}" in
"") ;;
--ci) ci=true ;;
*)
    echo "usage: $0 [--ci]" >&2
    exit 2
    ;;
esac

./scripts/install-deps.sh --tests

jobs=$(nproc)
developer=(-DBUILD_TESTING=ON -DBROVELA_WERROR=ON)

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release "${developer[@]}" -DBROVELA_BENCH=ON
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"

(
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    export LSAN_OPTIONS=suppressions="$PWD/scripts/lsan.supp"
    cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBROVELA_SANITIZE=ON "${developer[@]}" \
        -DBROVELA_BENCH=OFF
    cmake --build build/sanitize -j "$jobs"
    ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
)

if ! $ci; then
    exit 0
fi

# The whole tree, tests and benchmarks too, must compile with clang as well.
CC=clang CXX=clang++ cmake -S . -B build/clang -G Ninja -DCMAKE_BUILD_TYPE=Release "${developer[@]}" \
    -DBROVELA_BENCH=ON
cmake --build build/clang -j "$jobs"

# The Debian package as a user gets it: made from the optimised build,
# installed with apt, started from /usr/bin.
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
rm -f build/release/brovela_*.deb
(cd build/release && cpack -G DEB)
package=$(echo build/release/brovela_*.deb)
# Without its recommendations (xdg-utils and the perl modules that come with it),
# so the check leaves the machine as it found it once the package is removed.
trap '"${sudo_cmd[@]}" apt-get purge -y -q brovela' EXIT
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt install -y -q --reinstall --no-install-recommends "./$package"
tests/e2e/window_shows_the_movie.sh /usr/bin/brovela
