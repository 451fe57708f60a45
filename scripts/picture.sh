#!/usr/bin/env bash
# Makes docs/swarm.gif, the README's moving picture, from the program's own
# frame pass: a fixed seed and a scripted mouse path, drawn in memory (no
# display needed). It makes the picture twice and stops if the two differ,
# since one commit must always give the same bytes.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build-picture -DCMAKE_BUILD_TYPE=Release -DSWARM_TESTS=OFF -DSWARM_BENCH=OFF >/dev/null
cmake --build build-picture --target swarm_record -j "$(nproc)" >/dev/null
build-picture/swarm_record build-picture/one.gif
build-picture/swarm_record build-picture/two.gif
if ! cmp build-picture/one.gif build-picture/two.gif; then
    echo "picture: two recordings differ" >&2
    exit 1
fi
mv build-picture/one.gif docs/swarm.gif
echo "picture: docs/swarm.gif, $(stat -c %s docs/swarm.gif) bytes, the same twice"
