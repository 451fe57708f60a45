#!/usr/bin/env bash
# Builds the swarm for 64-bit Windows on Debian: build-windows/swarm-VERSION-
# windows-x86_64.zip, holding swarm.exe (static, one file), README.txt and
# LICENSE.txt. The Allegro library is cross-built once from Debian's own
# source package, checked against the SHA-256 pinned in cmake/allegro.sha256, and
# reused after. The zip is the same bytes for the same commit.
# With --test it also runs the Windows tests under Wine (tests/windows/).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh
jobs=$(nproc)
out=$PWD/build-windows
deps=$out/deps
toolchain=$PWD/cmake/windows/mingw-w64.cmake
read -r source_sha tarball_name <cmake/allegro.sha256
tarball=$deps/$tarball_name

testing=no
case "$*" in
'') ;;
--test) testing=yes ;;
*) echo "usage: scripts/windows.sh [--test]" >&2; exit 2 ;;
esac
if [ $testing = yes ]; then scripts/setup.sh --windows-test; else scripts/setup.sh --windows; fi

# Every time stamp in the zip, and swarm.exe's own, is the last commit's.
use_commit_time

# Puts GUID NEW in place of GUID OLD in the library's FILE, and stops if
# FILE never named OLD: a source that moved on would otherwise build the
# wrong devices without a word.
patch_guid() {
    local old=$1 new=$2 file=$3
    if ! grep -q "\b$old\b" "$file"; then
        echo "windows: $file no longer names $old; the plain-input build cannot be made" >&2
        exit 1
    fi
    sed -i "s/\b$old\b/$new/" "$file"
}

# Builds the library into $deps/NAME, once. With plain_input, keyboard and
# mouse are opened as DirectInput's plain devices, which Wine knows, rather
# than the Em2 ones Windows offers: the build the input tests run under Wine.
build_allegro() {
    local name=$1 plain_input=$2
    local prefix=$deps/$name
    [ -f "$prefix/lib/liballeg.a" ] && [ "$(cat "$prefix/source.sha256" 2>/dev/null)" = "$source_sha" ] && return
    local work=$deps/src-$name
    rm -rf "$work" "$prefix"
    mkdir -p "$work"
    tar xzf "$tarball" -C "$work" --strip-components=1
    if [ "$plain_input" = yes ]; then
        patch_guid GUID_SysKeyboardEm2 GUID_SysKeyboard "$work/src/win/wkeybd.c"
        patch_guid GUID_SysMouseEm2 GUID_SysMouse "$work/src/win/wmouse.c"
    fi
    echo "windows: building the Allegro library ($name)"
    library() {
        cmake -S "$work" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$prefix" -DSHARED=OFF -DWANT_EXAMPLES=OFF -DWANT_TOOLS=OFF \
            -DWANT_TESTS=OFF -DWANT_DOCS=OFF -DWANT_ALLEGROGL=OFF -DWANT_LOADPNG=OFF -DWANT_LOGG=OFF \
            -DWANT_JPGALLEG=OFF &&
            cmake --build "$work/build" -j "$jobs" &&
            cmake --install "$work/build"
    }
    logged "$deps/$name.log" "building the library" library
    echo "$source_sha" >"$prefix/source.sha256"
    rm -rf "$work"
}

# Builds the program, and with tests=ON the unit tests, against library LIB
# in $out/DIR.
build_swarm() {
    local lib=$1 dir=$2 tests=$3
    cmake -S . -B "$out/$dir" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DSWARM_ALLEGRO_PREFIX="$deps/$lib" -DSWARM_TESTS="$tests" >/dev/null
    # Linked afresh every time: its header's time stamp is the commit's, and
    # a build left from another commit would keep that one's.
    rm -f "$out/$dir/swarm.exe"
    cmake --build "$out/$dir" -j "$jobs" >/dev/null
}

# Packs the zip ZIP from the swarm.exe in $out/DIR.
pack() {
    python3 scripts/zip.py --dos-text "$1" "$SOURCE_DATE_EPOCH" swarm.exe="$out/$2/swarm.exe" \
        README.txt=data/windows/README.txt LICENSE.txt=LICENSE
}

mkdir -p "$deps"
scripts/debian_source.sh allegro4.4 "$deps" cmake/allegro.sha256
build_allegro allegro no
build_swarm allegro allegro-build OFF
version=$(sed -n 's/^project(swarm VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
zip=$out/swarm-$version-windows-x86_64.zip
pack "$zip" allegro-build
echo "windows: $zip"
[ $testing = yes ] || exit 0

# The same commit gives the same bytes: the program built again from
# scratch in another folder, and packed again.
rm -rf "$out/again"
build_swarm allegro again OFF
pack "$out/again.zip" again
same_bytes "$(basename "$zip")" "$zip" "$out/again.zip"
rm -rf "$out/again" "$out/again.zip"

# The unit tests, cross-built and run under Wine, with the library that
# opens DirectInput's plain devices, which Wine knows; its swarm.exe is the
# one the input tests run.
build_allegro allegro-plain-input yes
build_swarm allegro-plain-input allegro-plain-input-build ON
export WINEDEBUG=-all WINEPREFIX=$out/wine
if [ ! -d "$WINEPREFIX" ]; then
    logged "$out/wineboot.log" "making the Wine prefix" env -u DISPLAY wineboot -i
fi
(cd "$out/allegro-plain-input-build" && ctest --output-on-failure)
wineserver -k || true
unset WINEPREFIX

# swarm.exe under Wine on the suite's private X servers.
cmake -S . -B "$out/native" -DSWARM_TESTS=ON -DSWARM_BENCH=OFF -DSWARM_WINDOWS_BUILD="$out" >/dev/null
cmake --build "$out/native" --target windows_test -j "$jobs" >/dev/null
cd "$out/native"
ctest -L windows --output-on-failure
