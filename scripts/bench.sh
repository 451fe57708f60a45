#!/usr/bin/env bash
# Installs what is missing, builds in Release and runs both benchmarks: the
# headless timings, then the frame loop on a private Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --test
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSWARM_BENCH=ON >/dev/null
cmake --build build --target swarm_bench frame_period -j "$(nproc)"
build/bench/swarm_bench
xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp" build/bench/frame_period
