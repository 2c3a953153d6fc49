#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs the level reader's target for the given number of
# seconds (default 60) on a copy of the seed corpus; fails on a crash, a leak or a broken round trip.
set -euo pipefail

seconds="${1:-60}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-fuzz"
jobs="$(nproc 2>/dev/null || echo 2)"

# Without clang there is no libFuzzer: the stage says so and ends with 77, which tools/run_tests.sh
# reports as skipped.
for tool in clang clang++; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool not found (fuzzing needs clang's libFuzzer)"
        exit 77
    fi
done

# The level library needs no SDL: the fuzzing build has none (LADORIX_GAME off, SDL hidden from the configure).
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DLADORIX_FUZZ=ON -DLADORIX_GAME=OFF -DBUILD_TESTING=OFF -DLADORIX_BENCH=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON -DCMAKE_DISABLE_FIND_PACKAGE_SDL2_image=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_SDL2_ttf=ON >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_load

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus"
cp "$root"/fuzz/corpus/* "$work/corpus/"

echo "== fuzz_load for $seconds s"
if ! "$build/fuzz/fuzz_load" -max_total_time="$seconds" -max_len=8192 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$work/" "$work/corpus" >"$work/log" 2>&1; then
    tail -n 60 "$work/log"
    for artifact in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
        if [ -f "$artifact" ]; then
            cp "$artifact" "$build/"
            echo "fuzz_load: failing input kept as $build/$(basename "$artifact")"
        fi
    done
    echo "fuzz_load: FAILED"
    exit 1
fi
runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/log")"
echo "fuzz_load: ${runs:-?} executions in $seconds s, no failure"
