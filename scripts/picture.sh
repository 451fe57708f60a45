#!/usr/bin/env bash
# Makes docs/swarm.gif, the README's moving picture, from the program's own
# frame pass: a fixed seed and a scripted mouse path, drawn in memory (no
# display needed). It makes the picture twice and stops if the two differ,
# since one commit must always give the same bytes.
set -euo pipefail
[ $# -eq 0 ] || { echo "usage: scripts/picture.sh (it takes no arguments)" >&2; exit 2; }
cd "$(dirname "$0")/.."
. scripts/common.sh

scripts/setup.sh --picture
cmake -S . -B build-picture -DCMAKE_BUILD_TYPE=Release -DSWARM_TESTS=OFF -DSWARM_BENCH=OFF >/dev/null
cmake --build build-picture --target swarm_record -j "$(nproc)" >/dev/null
# Made, then shrunk without loss (gifsicle -O3 keeps every frame's pixels).
record() {
    build-picture/swarm_record "build-picture/$1-raw.gif"
    gifsicle -O3 "build-picture/$1-raw.gif" -o "build-picture/$1.gif"
}
record one
record two
same_bytes docs/swarm.gif build-picture/one.gif build-picture/two.gif
mv build-picture/one.gif docs/swarm.gif
echo "picture: docs/swarm.gif, $(stat -c %s docs/swarm.gif) bytes, the same twice"
