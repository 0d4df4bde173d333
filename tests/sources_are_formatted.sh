#!/usr/bin/env bash
# Every C and C++ source in git is laid out by the repository's .clang-format,
# so a change shows only what it changes. Usage: sources_are_formatted.sh SOURCE_DIR
set -uo pipefail
cd "$1" || exit 1
if ! command -v clang-format >/dev/null || ! git rev-parse --git-dir >/dev/null 2>&1; then
    echo "clang-format or git missing: skipped"
    exit 77
fi
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h' '*.inl')
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/format-$$.log; then
    grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' /tmp/format-$$.log | cut -d: -f1 | sort -u |
        sed 's/^/not formatted: /'
    rm -f /tmp/format-$$.log
    exit 1
fi
rm -f /tmp/format-$$.log
echo "${#files[@]} sources formatted"
