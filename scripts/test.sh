#!/usr/bin/env bash
# Installs what is missing, builds everything and runs the whole test suite:
# the headless unit tests and the real program under private X servers.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --test
cmake -S . -B build -DSWARM_TESTS=ON >/dev/null
cmake --build build -j "$(nproc)"
cd build
ctest --output-on-failure -j 2
