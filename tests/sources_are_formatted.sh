#!/usr/bin/env bash
# Every C and C++ source in git is laid out by the repository's .clang-format,
# so a change shows only what it changes. Usage: sources_are_formatted.sh SOURCE_DIR
set -uo pipefail
cd "$1" || exit 1
# The layout is clang-format 14's (Debian 12's); other versions lay out some
# constructs differently, so only that version can judge it.
wanted=14
formatter=
for candidate in clang-format-$wanted clang-format; do
    if command -v "$candidate" >/dev/null &&
        [[ "$("$candidate" --version)" =~ version\ $wanted\. ]]; then
        formatter=$candidate
        break
    fi
done
if [ -z "$formatter" ]; then
    echo "skipped: clang-format $wanted is not installed (found: $(clang-format --version 2>/dev/null || echo none))"
    exit 77
fi
if ! git rev-parse --git-dir >/dev/null 2>&1; then
    echo "skipped: not a git checkout"
    exit 77
fi
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h' '*.inl')
if ! "$formatter" --dry-run --Werror "${files[@]}" 2>/tmp/format-$$.log; then
    grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' /tmp/format-$$.log | cut -d: -f1 | sort -u |
        sed 's/^/not formatted: /'
    rm -f /tmp/format-$$.log
    exit 1
fi
rm -f /tmp/format-$$.log
echo "${#files[@]} sources formatted"
