#!/usr/bin/env bash
# Tests a cross-built package (scripts/package.sh --arch ARCH --test): the
# same bytes from a second build in another folder; the unit tests,
# cross-built, under QEMU; and the packaged program, unpacked, under QEMU
# on the suite's private X servers.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
arch=$1 deb=$2
jobs=$(nproc)
out=build-$arch
toolchain=$PWD/cmake/cross/$arch.cmake
triplet=$(dpkg-architecture -a"$arch" -qDEB_HOST_MULTIARCH 2>/dev/null)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# A copy of the checkout elsewhere, built again.
copy_checkout "$scratch"
"$scratch/scripts/package.sh" --arch "$arch" >/dev/null
same_bytes "$(basename "$deb")" "$deb" "$scratch/$out/$(basename "$deb")"

# The unit tests on the target's C library, under QEMU.
cmake -S . -B "$out/unit" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DSWARM_ALLEGRO_LIBRARY="/usr/lib/$triplet/liballeg.so.4.4" -DSWARM_TESTS=ON -DSWARM_BENCH=OFF >/dev/null
cmake --build "$out/unit" -j "$jobs" >/dev/null
(cd "$out/unit" && ctest --output-on-failure -j "$jobs")

# The packaged program under QEMU, driven by the suite's own X tests.
rm -rf "$out/unpacked"
dpkg-deb -x "$deb" "$out/unpacked"
cmake -S . -B "$out/native" -DSWARM_TESTS=ON -DSWARM_BENCH=OFF \
    -DSWARM_QEMU_PROGRAM="$PWD/$out/unpacked/usr/games/swarm" \
    -DSWARM_QEMU="qemu-$(dpkg-architecture -a"$arch" -qDEB_HOST_GNU_CPU 2>/dev/null)-static" >/dev/null
cmake --build "$out/native" --target qemu_test -j "$jobs" >/dev/null
cd "$out/native"
ctest -L qemu --output-on-failure -j "$jobs"
