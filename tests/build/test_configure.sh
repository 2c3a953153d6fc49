#!/usr/bin/env bash
# How the build is configured, each case in a build folder of its own:
# - without GoogleTest and Google Benchmark (hidden from find_package) the configure succeeds, says that
#   the tests and the benchmarks are left out, and ctest lists no test;
# - the same with LADORIX_REQUIRE_TESTS, as the test command configures, fails;
# - a build folder switched from tests on to tests off lists no test to ctest.
# Usage: test_configure.sh SOURCE-DIR
set -euo pipefail

source="$1"
work="$(mktemp -d /tmp/ladorix-configure-XXXXXX)"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

configure() { # folder, options...: the configure's output in folder.log; its exit code
    local folder="$1"
    shift
    cmake -S "$source" -B "$work/$folder" "$@" >"$work/$folder.log" 2>&1
}

tests_listed() { # folder: the number of tests ctest lists there
    (cd "$work/$1" && ctest -N) | sed -n 's/^Total Tests: //p'
}

without=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)
configure bare "${without[@]}" || { cat "$work/bare.log" >&2; fail "the configure without GoogleTest failed"; }
grep -q "The tests are left out: GoogleTest" "$work/bare.log" || fail "the configure does not say the tests are left out"
grep -q "The benchmarks are left out: Google Benchmark" "$work/bare.log" ||
    fail "the configure does not say the benchmarks are left out"
[ "$(tests_listed bare)" = 0 ] || fail "ctest lists tests that were left out"

if configure required "${without[@]}" -DLADORIX_REQUIRE_TESTS=ON; then
    fail "the configure passed with the tests required and GoogleTest missing"
fi
grep -q "LADORIX_REQUIRE_TESTS is on" "$work/required.log" || fail "the failed configure does not say why"

configure switched -DBUILD_TESTING=ON -DLADORIX_BENCH=OFF || { cat "$work/switched.log" >&2; fail "configure failed"; }
[ "$(tests_listed switched)" -gt 0 ] || fail "no test listed with the tests on"
configure switched -DBUILD_TESTING=OFF || { cat "$work/switched.log" >&2; fail "configure failed"; }
[ "$(tests_listed switched)" = 0 ] || fail "ctest still lists the tests of the earlier configure"
echo "configure: tests and benchmarks left out or required as asked, and a switch to tests off lists none"
