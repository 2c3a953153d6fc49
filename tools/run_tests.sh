#!/usr/bin/env bash
# Builds the game in its plain and its sanitizer configurations and runs every test of both, then
# fuzzes the level reader, runs the static checks, tests the Debian package, and cross-builds the Windows
# game and tests it under wine. Expects the packages of tools/setup.sh to be installed (tools/build_deb.sh
# installs what the package needs besides).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

echo "== plain build"
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLADORIX_TESTS=ON -DLADORIX_BENCH=ON
cmake --build "$root/build" -j "$jobs"
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

echo "== AddressSanitizer + UndefinedBehaviorSanitizer build"
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DLADORIX_SANITIZE=ON -DLADORIX_TESTS=ON \
    -DLADORIX_BENCH=OFF
cmake --build "$root/build-asan" -j "$jobs"
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --output-on-failure -j "$jobs")

echo "== fuzzing"
bash "$root/tools/run_fuzz.sh" 60

echo "== static checks"
bash "$root/tools/run_static.sh"

# Installs the package on this machine with apt-get (as root, or through sudo) and purges it again.
echo "== Debian package"
bash "$root/tests/package/test_package.sh" "$root/build" "$root"

# Cross-builds the Windows game and its tests (the libraries once, cached in build-windows/deps) and runs
# them under wine: the unit tests headless, the zip's game in a real window (tools/windows/).
echo "== Windows game (MinGW-w64 cross build, tested under wine)"
bash "$root/tools/windows/build.sh" test
bash "$root/tools/windows/run_tests.sh"
