#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what lands there: the
# program, runnable; a desktop entry that desktop-file-validate accepts, with
# its icon at every size; and the manual page, which building the program
# alone (as scripts/run.sh does) must make too.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

fail=0
rm -f "$build/data/swarm.6.gz"
cmake --build "$build" --target swarm >/dev/null
[ -f "$build/data/swarm.6.gz" ] || { echo "FAIL: building the program alone leaves out the manual page"; fail=1; }
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/swarm" ] || { echo "FAIL: no runnable $prefix/bin/swarm"; fail=1; }
entry=$prefix/share/applications/swarm.desktop
if [ ! -f "$entry" ]; then
    echo "FAIL: no $entry"
    fail=1
else
    out=$(desktop-file-validate "$entry" 2>&1) || true
    [ -z "$out" ] || { echo "FAIL: desktop-file-validate says: $out"; fail=1; }
    grep -qx 'Exec=swarm' "$entry" || { echo "FAIL: the entry does not run swarm"; fail=1; }
    grep -qx 'Icon=swarm' "$entry" || { echo "FAIL: the entry names no icon swarm"; fail=1; }
fi
icons=$prefix/share/icons/hicolor
[ -f "$icons/scalable/apps/swarm.svg" ] || { echo "FAIL: no scalable icon"; fail=1; }
for size in 16 32 48 64 128 256; do
    png=$icons/${size}x${size}/apps/swarm.png
    if ! file "$png" | grep -q "PNG image data, $size x $size"; then
        echo "FAIL: $png is not a $size px PNG"
        fail=1
    fi
done
page=$prefix/share/man/man6/swarm.6.gz
[ -f "$page" ] || { echo "FAIL: no manual page $page"; fail=1; }
[ $fail -eq 0 ] && echo "installed program, desktop entry, icons and manual page are in place"
exit $fail
