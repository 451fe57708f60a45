#!/usr/bin/env bash
# Installs what is missing, builds the swarm and starts it. Escape quits.
set -euo pipefail
[ $# -eq 0 ] || { echo "usage: scripts/run.sh (it takes no arguments)" >&2; exit 2; }
cd "$(dirname "$0")/.."

scripts/setup.sh
cmake -S . -B build -DSWARM_TESTS=OFF -DSWARM_BENCH=OFF >/dev/null
cmake --build build --target swarm -j "$(nproc)"
exec build/swarm
