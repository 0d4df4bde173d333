#!/usr/bin/env bash
# Installs the Debian packages Brovela needs: to build and run the app, or with
# --tests also what the tests, benchmarks and CI's checks need.
# Runs as root (or through sudo); installs only what is missing.
set -euo pipefail

# Building and running the app.
packages=(
    build-essential cmake ninja-build pkg-config
    libcairo2-dev libsdl2-dev libsdl2-mixer-dev libx11-dev libfreetype-dev libcurl4-openssl-dev
    libgdk-pixbuf-2.0-dev nlohmann-json3-dev libexpat1-dev
    fonts-dejavu-core fonts-comic-neue fonts-liberation fonts-yanone-kaffeesatz fonts-leckerli-one
)

# The tests and benchmarks (GoogleTest, Google Benchmark, libjpeg and librsvg to
# check our pictures against, the X tools of the end-to-end scripts), clang for
# the second compiler, and the tools that check the installed launcher, its
# AppStream data and the Debian package (cpack's DEB generator runs file and
# dpkg-shlibdeps).
test_packages=(
    libgtest-dev libgmock-dev libbenchmark-dev
    libjpeg62-turbo-dev libjpeg-turbo-progs libpng-dev librsvg2-dev librsvg2-bin
    xvfb xdotool x11-utils imagemagick python3 fonts-urw-base35
    clang clang-format desktop-file-utils appstream dpkg-dev file
)

case "${1:-}" in
"") ;;
--tests) packages+=("${test_packages[@]}") ;;
*)
    echo "usage: $0 [--tests]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
