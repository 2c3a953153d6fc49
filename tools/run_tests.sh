#!/usr/bin/env bash
# Every test of Ladorix, stage by stage; docs/testing.md says what each stage does and what
# it may change on the machine. Expects the packages of tools/setup.sh to be installed (tools/build_deb.sh
# installs what the package needs besides).
#   bash tools/run_tests.sh [package | fast]
# "fast" builds the plain build with its tests and runs them all but the slow and the real-window ones
# (ctest -LE 'slow|xwin'), a few minutes, and no other stage.
# With "package" (or LADORIX_TEST_INSTALL=1 in the environment) the Debian package stage also installs
# the package on this machine with apt-get, starts it and purges it again; without, it never installs.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

install_package="${LADORIX_TEST_INSTALL:-0}"
fast=0
for arg in "$@"; do
    case "$arg" in
    package) install_package=1 ;;
    fast) fast=1 ;;
    *)
        echo "usage: tools/run_tests.sh [package | fast]" >&2
        exit 2
        ;;
    esac
done

started=$SECONDS
skipped=() # stages that this machine cannot run, reported at the end
stage() { # name: prints the stage's heading and the time so far
    echo "== $1 (at $((SECONDS - started)) s)"
}

# ---- Stage: plain build and its tests (build/) -------------------------------------------------------
stage "plain build"
# LADORIX_REQUIRE_TESTS: a machine without GoogleTest or Google Benchmark fails here instead of building
# no tests; and ctest's --no-tests=error fails a run that finds none.
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DLADORIX_BENCH=ON \
    -DLADORIX_REQUIRE_TESTS=ON
cmake --build "$root/build" -j "$jobs"
if [ "$fast" = 1 ]; then
    # The quick round while working: every test of the plain build but the slow and the real-window ones.
    (cd "$root/build" && ctest --no-tests=error --output-on-failure -j "$jobs" -LE 'slow|xwin')
    echo "== the plain build's tests but the slow and real-window ones passed in $((SECONDS - started)) s"
    exit 0
fi
(cd "$root/build" && ctest --no-tests=error --output-on-failure -j "$jobs")

# ---- Stage: AddressSanitizer + UndefinedBehaviorSanitizer build and its tests (build-asan/) -----------
stage "AddressSanitizer + UndefinedBehaviorSanitizer build"
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DLADORIX_SANITIZE=ON -DBUILD_TESTING=ON \
    -DLADORIX_REQUIRE_TESTS=ON -DLADORIX_BENCH=OFF
cmake --build "$root/build-asan" -j "$jobs"
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 ctest --no-tests=error --output-on-failure -j "$jobs")

# ---- Stage: fuzzing the level file reader and writer (build-fuzz/) ------------------------------------
stage "fuzzing"
fuzz_status=0
bash "$root/tools/run_fuzz.sh" 60 || fuzz_status=$?
if [ "$fuzz_status" = 77 ]; then
    skipped+=("fuzzing (no clang)")
elif [ "$fuzz_status" != 0 ]; then
    exit "$fuzz_status"
fi

# ---- Stage: static checks (build-static/) -------------------------------------------------------------
stage "static checks"
bash "$root/tools/run_static.sh"

# ---- Stage: the Debian package (build-deb/); installed, started and purged only when asked ------------
if [ "$install_package" = 1 ]; then
    stage "Debian package, installed on this machine and purged again"
    bash "$root/tests/package/test_package.sh" --install "$root/build" "$root"
else
    stage "Debian package (not installed: run with \"package\" for that)"
    bash "$root/tests/package/test_package.sh" "$root/build" "$root"
fi

# ---- Stage: the Windows game (build-windows/): cross-built, and tested under wine ------------------------
# The libraries are built once for each set of versions from Debian's sources and kept in ~/.cache/ladorix
# (tools/windows/build_deps.sh); the unit tests run headless, the zip's game in a real window (tools/windows/).
stage "Windows game (MinGW-w64 cross build, tested under wine)"
bash "$root/tools/windows/build.sh" test
bash "$root/tools/windows/run_tests.sh"

if [ "${#skipped[@]}" -gt 0 ]; then
    echo "== skipped: ${skipped[*]}"
fi
echo "== every stage passed in $((SECONDS - started)) s"
