#!/usr/bin/env bash
# Builds the Debian package swarm_VERSION_ARCH.deb and lints it: a Release
# build hardened with Debian's packaging flags, the program in /usr/games as
# Debian's policy has games. Extra arguments go to cmake, for example
# -DSWARM_MAINTAINER="Your Name <you@example.org>".
#   scripts/package.sh                  this machine's architecture, in build-package/
#   scripts/package.sh --arch arm64     cross-built for 64-bit ARM, in build-arm64/
#   scripts/package.sh --arch armhf     cross-built for 32-bit ARM (ARMv7), in build-armhf/
#   scripts/package.sh --arch ARCH --test
#                                       the same, then its tests under QEMU
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

arch=
testing=no
while [ $# -gt 0 ]; do
    case $1 in
    --arch) arch=${2:?"--arch needs an architecture: arm64 or armhf"}; shift 2 ;;
    --test) testing=yes; shift ;;
    -D*) break ;;
    *) echo "usage: scripts/package.sh [--arch arm64|armhf [--test]] [-DNAME=VALUE ...]" >&2; exit 2 ;;
    esac
done
case $arch in
'' | "$(dpkg --print-architecture 2>/dev/null)") arch= dir=build-package ;;
arm64 | armhf) dir=build-$arch ;;
*) echo "package: no cross build for $arch; there are arm64 and armhf" >&2; exit 1 ;;
esac
if [ $testing = yes ] && [ -z "$arch" ]; then
    echo "package: --test goes with --arch; scripts/test.sh tests this machine's package" >&2
    exit 1
fi

# Every hardening feature Debian knows, bindnow among them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# Every time stamp in the package is the last commit's.
use_commit_time

cross=()
if [ -n "$arch" ]; then
    if [ $testing = yes ]; then scripts/setup.sh --cross-test "$arch"; else scripts/setup.sh --cross "$arch"; fi
    # dpkg's tools (buildflags, shlibdeps) answer for the target from here on.
    export DEB_HOST_ARCH=$arch
    triplet=$(dpkg-architecture -a"$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
    cross=(-DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/cross/$arch.cmake"
           -DSWARM_ALLEGRO_LIBRARY="/usr/lib/$triplet/liballeg.so.4.4")
else
    scripts/setup.sh --package
fi
flags() { dpkg-buildflags --get "$1" 2>/dev/null; }
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DSWARM_INSTALL_BINDIR=games \
    -DSWARM_TESTS=OFF -DSWARM_BENCH=OFF "${cross[@]}" \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
rm -f "$dir"/swarm_*.deb
(cd "$dir" && cpack -G DEB >/dev/null)
deb=$(ls "$dir"/swarm_*.deb)
# Errors and warnings fail; informational and pedantic tags are only shown.
# lintian leaves files in its TMPDIR, so it gets one of its own.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
TMPDIR=$scratch lintian --fail-on error,warning --display-info --pedantic "$deb"
echo "package: $deb"
[ $testing = yes ] || exit 0
tests/cross_test.sh "$arch" "$deb"
