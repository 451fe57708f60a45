#!/usr/bin/env bash
# Builds the Debian package swarm_VERSION_ARCH.deb in build-package/ and lints
# it: a Release build hardened with Debian's packaging flags, the program in
# /usr/games as Debian's policy has games. Extra arguments go to cmake, for
# example -DSWARM_MAINTAINER="Your Name <you@example.org>".
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-package
# Every hardening feature Debian knows, bindnow among them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# Every time stamp in the package is the last commit's, so that one commit
# gives the same bytes wherever and whenever it is built.
if [ -z "${SOURCE_DATE_EPOCH:-}" ] && epoch=$(git log -1 --format=%ct 2>/dev/null); then
    export SOURCE_DATE_EPOCH=$epoch
fi

scripts/setup.sh --package
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DSWARM_INSTALL_BINDIR=games \
    -DSWARM_TESTS=OFF -DSWARM_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" "$@" >/dev/null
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
