#!/usr/bin/env bash
# Installs the Debian packages Brovela needs to build, test and run.
# Runs as root (or through sudo); installs only what is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    libcairo2-dev libsdl2-dev libsdl2-mixer-dev libfreetype-dev libcurl4-openssl-dev
    librsvg2-dev nlohmann-json3-dev libexpat1-dev libgtest-dev libgmock-dev libbenchmark-dev
    libjpeg62-turbo-dev libjpeg-turbo-progs libpng-dev
    xvfb xauth xdotool imagemagick python3 librsvg2-bin
    fonts-dejavu-core fonts-comic-neue fonts-liberation fonts-urw-base35
    fonts-yanone-kaffeesatz fonts-leckerli-one
)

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
