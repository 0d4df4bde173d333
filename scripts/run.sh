#!/usr/bin/env bash
# Installs what is missing to build the app (not its tests), builds it and
# starts it. Extra arguments go to brovela.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc)" --target brovela
exec ./build/release/brovela "$@"
