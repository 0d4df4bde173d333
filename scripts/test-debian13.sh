#!/usr/bin/env bash
# Runs scripts/test.sh on Debian 13 (trixie), as a newcomer on that release
# would: in a minimal root made afresh with debootstrap in build/debian13-root,
# from the machine's own Debian mirror, on a copy of this tree. The test script
# installs what it needs there itself. Arguments go to test.sh (default
# --optimised: the optimised build and its tests).
# The machine's /proc, /sys and /dev are mounted into the root in a mount
# namespace of this run's own, so they are gone when it ends, however it ends.
# Runs as root (or through sudo); needs a Debian machine with network access.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
    exec sudo "$0" "$@"
fi
[ $# -gt 0 ] || set -- --optimised

source=$PWD
root=$source/build/debian13-root

# The mirror this machine installs Debian from (not its security archive).
mirror=$(awk -v RS= '/Suites:/ && !/-security/ {
        for (i = 1; i < NF; ++i) if ($i == "URIs:") { print $(i + 1); exit }
    }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
    mirror=$(awk '$1 == "deb" && !/security/ {
            for (i = 2; i <= NF; ++i) if ($i ~ /^(https?|ftp):/) { print $i; exit }
        }' /etc/apt/sources.list)
fi
if [ -z "$mirror" ]; then
    echo "no Debian mirror found in /etc/apt/sources.list or /etc/apt/sources.list.d" >&2
    exit 1
fi

if ! command -v debootstrap >/dev/null; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    apt-get install -y -q --no-install-recommends debootstrap
fi

# A root left by an earlier run goes first; never one with something mounted
# in it (a run from an older version of this script), whose removal would reach
# the machine's own /dev.
if grep -q " $root/" /proc/self/mounts; then
    echo "$root still has mounts; unmount them first" >&2
    exit 1
fi
rm -rf --one-file-system "$root"
mkdir -p build
trap 'rm -rf --one-file-system "$root"' EXIT

echo "== making a Debian 13 root from $mirror"
debootstrap --variant=minbase trixie "$root" "$mirror" >"$source/build/debootstrap.log" 2>&1 || {
    tail -n 30 "$source/build/debootstrap.log"
    exit 1
}

# The tree as a fresh clone has it: without this checkout's builds.
mkdir "$root/brovela"
tar -C "$source" --exclude=./build -cf - . | tar -C "$root/brovela" -xf -

# In a mount namespace of its own: /tmp is the root's own, empty.
unshare --mount --propagation private -- bash -euc '
    root=$1
    shift
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs tmpfs "$root/tmp"
    exec chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        /bin/bash -c "cd /brovela && exec ./scripts/test.sh \"\$@\"" test.sh "$@"
' mount-root "$root" "$@"
