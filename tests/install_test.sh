#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what lands there: the
# program, runnable, and a desktop entry that desktop-file-validate accepts.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
fail=0
[ -x "$prefix/bin/swarm" ] || { echo "FAIL: no runnable $prefix/bin/swarm"; fail=1; }
entry=$prefix/share/applications/swarm.desktop
if [ ! -f "$entry" ]; then
    echo "FAIL: no $entry"
    fail=1
else
    desktop-file-validate "$entry" || { echo "FAIL: desktop-file-validate rejects the entry"; fail=1; }
    grep -qx 'Exec=swarm' "$entry" || { echo "FAIL: the entry does not run swarm"; fail=1; }
fi
[ $fail -eq 0 ] && echo "installed program and desktop entry are in place"
exit $fail
