#!/usr/bin/env bash
# Builds the Windows game on this Debian machine and writes build-windows/ladorix-win64.zip:
#  1. the static SDL2 libraries, once for each set of versions, in the user's cache folder (build_deps.sh),
#     reached through build-windows/deps/prefix;
#  2. make_tiles for this machine (build-windows/host-tools), which draws the exe's icon;
#  3. the game and its tests with MinGW-w64, in build-windows, and the zip.
# With the argument "test", the test programs are built too (for tools/windows/run_tests.sh).
# Expects the packages of `tools/setup.sh windows` to be installed.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="$root/build-windows"
jobs="$(nproc 2>/dev/null || echo 2)"
prefix="$out/deps/prefix"
tests=OFF
if [ "${1:-}" = test ]; then
    tests=ON
fi

bash "$root/tools/windows/build_deps.sh" "$out/deps"

echo "== make_tiles for this machine (draws the icon)"
cmake -S "$root" -B "$out/host-tools" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DLADORIX_BENCH=OFF >/dev/null
cmake --build "$out/host-tools" -j "$jobs" --target make_tiles >/dev/null

echo "== the Windows game and its tests (MinGW-w64)"
cmake -S "$root" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$root/tools/windows/mingw-w64.cmake" \
    -DLADORIX_WIN_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release \
    -DBUILD_TESTING="$tests" -DLADORIX_REQUIRE_TESTS="$tests" -DLADORIX_BENCH=OFF \
    -DLADORIX_HOST_MAKE_TILES="$out/host-tools/make_tiles" \
    -DLADORIX_WIN_LIBRARY_LICENCES="$prefix/licences" -DCMAKE_CROSSCOMPILING_EMULATOR="$root/tools/windows/wine_run.sh"
cmake --build "$out" -j "$jobs"
echo "== wrote $out/ladorix-win64.zip"
