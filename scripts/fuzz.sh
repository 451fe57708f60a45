#!/usr/bin/env bash
# Builds the fuzz targets of the two readers of what other programs write
# (the XSETTINGS property, the Settings portal's messages) with clang's
# libFuzzer, AddressSanitizer and UBSan, and runs each for 30 seconds from
# its corpus in tests/fuzz/: CI's short run. --seconds N runs each for N
# seconds (600 for the longer run). New inputs go to build-fuzz/, never into
# the tree; a crash or a hang fails the run, its input kept in build-fuzz/,
# to be added to tests/fuzz/ as a plain case once mended.
set -euo pipefail
usage="usage: scripts/fuzz.sh [--seconds N]"
seconds=30
case $# in
0) ;;
2) [ "$1" = --seconds ] && [[ $2 =~ ^[1-9][0-9]*$ ]] || { echo "$usage" >&2; exit 2; }
   seconds=$2 ;;
*) echo "$usage" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."

scripts/setup.sh --fuzz

out=build-fuzz
mkdir -p "$out"
flags=(-std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all -Isrc)
clang++ "${flags[@]}" tests/fuzz/xsettings_fuzz.cpp src/xsettings.cpp -o "$out/xsettings_fuzz"
clang++ "${flags[@]}" tests/fuzz/portal_fuzz.cpp src/portal_value.cpp $(pkg-config --cflags --libs libsystemd) \
    -o "$out/portal_fuzz"

for reader in xsettings portal; do
    echo "fuzz: $reader for $seconds s"
    mkdir -p "$out/$reader"
    # A hang is an input that takes over 10 s; the last lines say how many
    # inputs ran and what they covered.
    "$out/${reader}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$out/$reader-" "$out/$reader" "tests/fuzz/$reader" 2>"$out/$reader.log" ||
        { tail -n 40 "$out/$reader.log" >&2; echo "fuzz: $reader failed; its input is in $out/" >&2; exit 1; }
    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::peak_rss_mb)' "$out/$reader.log" || true
done
