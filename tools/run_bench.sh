#!/usr/bin/env bash
# Builds the benchmarks in a release build, runs every one of them and prints one table: each figure
# beside its floor and the ratio; then the solver's table, level by level.
# Usage: tools/run_bench.sh [extra benchmark options...]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"
out="$build/results"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DLADORIX_BENCH=ON -DLADORIX_REQUIRE_TESTS=ON >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" >/dev/null
mkdir -p "$out"
rm -f "$out"/*.json
for program in "$build"/bench/bench_*; do
    [ -x "$program" ] || continue
    name="$(basename "$program")"
    echo "== $name" >&2
    (cd "$build" && "$program" --benchmark_format=console --benchmark_out_format=json \
        --benchmark_out="$out/$name.json" --benchmark_repetitions=3 \
        --benchmark_report_aggregates_only=true "$@" >&2)
done
python3 "$root/tools/bench_table.py" "$out"/*.json

# The solver on every shipped level, one run each: its fewest pushes and moves, the positions of its push
# and move searches, and the time.
echo
echo "| collection | # | level | crates | pushes | moves | push positions | move positions | time (ms) |"
echo "|---|---:|---|---:|---:|---:|---:|---:|---:|"
for collection in "$root"/levels/*.txt; do
    "$build/solve" --table "$collection"
done
