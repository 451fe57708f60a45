#!/usr/bin/env bash
# Benchmarks. With no option: builds in Release and runs the benchmarks: the
# headless timings, the frame loop on a private Xvfb, then the start-up
# against a bare library program, on Xvfb and, as root, on Xorg's dummy
# driver rebuilt to switch modes as real drivers do, with two monitors.
# With --builds: builds the headless benchmark the ways distributions and
# developers do (gcc at -O2, RelWithDebInfo, Release and with Debian's
# packaging flags; clang at -O2 and Release where clang is installed), and
# the portable search that targets without SSE2 build, in Release; prints
# one table of the neighbour search against the plain rule, then times the
# frame loop of the RelWithDebInfo build.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# Runs the frame loop built in folder $1 on a private X server, then again
# beside xsettingsd asking for reduced motion, which holds the palette shown
# with Enter.
frame_period() {
    xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp" "$1/bench/frame_period"
    local settings
    settings=$(mktemp)
    echo "Gtk/EnableAnimations 0" >"$settings"
    xvfb-run -a -s "-screen 0 800x600x24 -nolisten tcp" sh -c \
        'xsettingsd -c "$1" 2>/dev/null & manager=$!; sleep 1; "$2"; status=$?; kill $manager; exit $status' \
        sh "$settings" "$1/bench/frame_period"
    rm -f "$settings"
}

case "$*" in
'' | --builds) ;;
*) echo "usage: scripts/bench.sh [--builds]" >&2; exit 2 ;;
esac
scripts/setup.sh --test

if [ "${1:-}" != "--builds" ]; then
    cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DSWARM_BENCH=ON >/dev/null
    cmake --build build --target swarm_bench frame_period start_time -j "$jobs"
    build/bench/swarm_bench
    frame_period build
    # The start-up runs the programs on the test library's servers, which
    # work in a scratch folder of their own.
    scratch=$(mktemp -d)
    TMPDIR=$scratch build/bench/start_time
    rm -rf "$scratch"
    exit 0
fi

# name, compiler, build type, flags
builds=(
    "gcc -O2|g++|None|-O2"
    "gcc RelWithDebInfo|g++|RelWithDebInfo|"
    "gcc Release|g++|Release|"
    # The plain loop other targets (arm64 among them) build, timed here.
    "gcc Release, portable search|g++|Release|-DSWARM_PORTABLE"
)
if command -v dpkg-buildflags >/dev/null 2>&1; then
    builds+=("gcc Debian packaging flags|g++|None|$(dpkg-buildflags --get CXXFLAGS)")
fi
if command -v clang++ >/dev/null 2>&1; then
    builds+=("clang -O2|clang++|None|-O2" "clang Release|clang++|Release|")
fi

# Median microseconds of benchmark $2 in the CSV file $1.
median() {
    awk -F, -v name="\"$2_median\"" '$1 == name { printf "%.1f", $4 }' "$1"
}

rows=()
for build in "${builds[@]}"; do
    IFS='|' read -r name compiler type flags <<<"$build"
    dir=build-bench/$(echo "$name" | tr -c 'A-Za-z0-9\n' '-')
    echo "bench: building $name in $dir" >&2
    cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE="$type" \
        -DCMAKE_CXX_FLAGS="$flags" -DSWARM_TESTS=OFF -DSWARM_BENCH=ON >/dev/null
    cmake --build "$dir" --target swarm_bench frame_period -j "$jobs" >/dev/null
    csv=$dir/rule.csv
    # Interleaved repetitions, so that a slow spell of the machine falls on
    # both rules alike.
    "$dir/bench/swarm_bench" --benchmark_filter='BM_rule' --benchmark_repetitions=9 \
        --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
        --benchmark_format=csv >"$csv" 2>/dev/null
    row="| $name |"
    for case in 0/20 200/60; do
        fast=$(median "$csv" "BM_rule/calcul/$case")
        plain=$(median "$csv" "BM_rule/calcul_simple/$case")
        row+=" $fast | $plain | $(awk -v f="$fast" -v p="$plain" 'BEGIN { printf "%.2f", f / p }') |"
    done
    rows+=("$row")
done

echo
echo "Neighbour search against the plain rule, median of 9 interleaved runs, microseconds per pass:"
echo
echo "| build | calcul (0, 20) | plain (0, 20) | ratio | calcul (200, 60) | plain (200, 60) | ratio |"
echo "|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo
echo "Frame loop, gcc RelWithDebInfo:"
frame_period build-bench/gcc-RelWithDebInfo
