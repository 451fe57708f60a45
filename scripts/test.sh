#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite: first the
# headless unit tests under AddressSanitizer and UBSan, then every test
# (unit, the real program under private X servers, a short soak, the install
# and the Debian package) on the Release build. Each stage builds only what
# it runs; scripts/bench.sh builds and runs the benchmarks.
set -euo pipefail
[ $# -eq 0 ] || { echo "usage: scripts/test.sh (it takes no arguments)" >&2; exit 2; }
cd "$(dirname "$0")/.."
jobs=$(nproc)

scripts/setup.sh --test

cmake -S . -B build-sanitize -DSWARM_SANITIZE=ON -DSWARM_TESTS=ON -DSWARM_BENCH=OFF >/dev/null
cmake --build build-sanitize --target unit_tests -j "$jobs"
(cd build-sanitize && ctest -L unit --output-on-failure -j "$jobs")

cmake -S . -B build -DSWARM_SANITIZE=OFF -DSWARM_TESTS=ON -DSWARM_BENCH=OFF >/dev/null
cmake --build build -j "$jobs"
if [ "$(id -u)" -ne 0 ]; then
    echo "test: the Monitor tests need root to run Xorg's dummy driver; as $(id -un) they are skipped"
fi
cd build
ctest --output-on-failure -j 2
