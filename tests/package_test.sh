#!/usr/bin/env bash
# Builds the Debian package with scripts/package.sh, which fails on any lint
# error or warning, and checks what it holds and what it says of itself; then
# builds it again from a copy of the checkout in another folder, on another
# file system where it can, and checks that the two are the same to the byte.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/common.sh

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
scripts/package.sh
deb=$(ls build-package/swarm_*.deb)
fail=0
check() { # what, then the command that must succeed
    local what=$1
    shift
    "$@" || { echo "FAIL: $what"; fail=1; }
}

# The copy keeps the history, from which package.sh takes its time stamps.
# It goes on a tmpfs where the checkout is not on one, and on disk where it
# is: nothing in the package may depend on the file system it was built on.
fs() { stat -f -c %T "$1"; }
if [ "$(fs .)" != tmpfs ] && [ -w /dev/shm ] && [ "$(fs /dev/shm)" = tmpfs ]; then
    elsewhere=$(mktemp -d -p /dev/shm)
elif [ "$(fs .)" = tmpfs ] && [ "$(fs /var/tmp)" != tmpfs ]; then
    elsewhere=$(mktemp -d -p /var/tmp)
else
    elsewhere=$(mktemp -d)
fi
trap 'rm -rf "$scratch" "$elsewhere"' EXIT
echo "package: built in $(pwd) ($(fs .)), and again in $elsewhere ($(fs "$elsewhere"))"
copy_checkout "$elsewhere"
"$elsewhere/scripts/package.sh" >/dev/null
again=$(ls "$elsewhere"/build-package/swarm_*.deb)
if ! same_bytes "$(basename "$deb")" "$deb" "$again"; then
    echo "FAIL: the build on $(fs "$elsewhere") differs from the one on $(fs .)"
    echo "  Installed-Size: $(dpkg-deb -f "$deb" Installed-Size) and $(dpkg-deb -f "$again" Installed-Size)"
    field=$(diff <(dpkg-deb -f "$deb") <(dpkg-deb -f "$again") | awk '/^[<>] [A-Za-z-]+:/ { print $2; exit }')
    if [ -n "$field" ]; then
        echo "  the first control field that differs: $field $(dpkg-deb -f "$deb" "${field%:}") and $(dpkg-deb -f "$again" "${field%:}")"
    else
        echo "  the control fields are the same: the files or the archive differ"
    fi
    fail=1
fi

version=$(sed -n 's/^project(swarm VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
check "the package is named swarm_${version}_amd64.deb" test "$(basename "$deb")" = "swarm_${version}_$(dpkg --print-architecture).deb"

expected="./usr/games/swarm
./usr/share/applications/swarm.desktop
./usr/share/doc/swarm/changelog.gz
./usr/share/doc/swarm/copyright
./usr/share/icons/hicolor/128x128/apps/swarm.png
./usr/share/icons/hicolor/16x16/apps/swarm.png
./usr/share/icons/hicolor/256x256/apps/swarm.png
./usr/share/icons/hicolor/32x32/apps/swarm.png
./usr/share/icons/hicolor/48x48/apps/swarm.png
./usr/share/icons/hicolor/64x64/apps/swarm.png
./usr/share/icons/hicolor/scalable/apps/swarm.svg
./usr/share/man/man6/swarm.6.gz"
files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort)
if [ "$files" != "$expected" ]; then
    echo "FAIL: the package's files differ from the expected list:"
    diff <(echo "$expected") <(echo "$files") || true
    fail=1
fi

field() { dpkg-deb -f "$deb" "$1"; }
check "section games" test "$(field Section)" = games
check "version $version" test "$(field Version)" = "$version"
check "depends on the Allegro library, found from the binary" grep -q liballegro4 <<<"$(field Depends)"
check "depends on sd-bus's library, for the desktop's Settings portal" grep -q libsystemd0 <<<"$(field Depends)"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
check "the program is stripped" sh -c "file '$root/usr/games/swarm' | grep -q ', stripped'"
check "the manual page carries the version" sh -c "zcat '$root/usr/share/man/man6/swarm.6.gz' | grep -q 'swarm $version'"
warnings=$(man --warnings -l "$root/usr/share/man/man6/swarm.6.gz" 2>&1 >/dev/null)
check "man --warnings prints nothing (it printed: $warnings)" test -z "$warnings"
check "the changelog names this version" sh -c "zcat '$root/usr/share/doc/swarm/changelog.gz' | head -1 | grep -q '($version)'"
check "the desktop entry names the windows' class" grep -qx 'StartupWMClass=Swarm' "$root/usr/share/applications/swarm.desktop"

[ $fail -eq 0 ] && echo "package $deb is lint-clean and complete"
exit $fail
