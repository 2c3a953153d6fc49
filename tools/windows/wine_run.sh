#!/usr/bin/env bash
# Runs one Windows program under wine for CTest (the cross build's CMAKE_CROSSCOMPILING_EMULATOR):
#   wine_run.sh PROGRAM.exe ARGS...
# in the wine prefix WINEPREFIX (tools/windows/run_tests.sh makes a fresh one per run), with wine's own
# messages off, SDL's dummy video and audio drivers unless the caller chose others, and a time limit
# (LADORIX_WINE_TIMEOUT seconds, 1200 by default: far beyond what a loaded machine makes of the slowest
# program) after which the program is ended. The program's text output has its Windows line ends
# (written in text mode) turned into plain ones for CTest to read.
#
# Now and then (about once in 500 runs here) wine does not end a program that has finished: a test
# program has printed GoogleTest's whole report, but its process stays. Once the report is complete
# the run is over: the process is given a few seconds, then ended, and the report's own verdict is the
# result (every test passed, or not). A program that never finishes its report still meets the time limit.
# Only what this script started is ever ended: `timeout` runs the program in a process group of its own
# (its own process id), so the signal reaches that program and whatever it started, and nothing else.
set -uo pipefail

: "${WINEPREFIX:?WINEPREFIX must name the wine prefix of this run}"
export WINEPREFIX WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"

# A report file that GoogleTest is asked for (--gtest_output=xml:FILE) is removed first: the tests that
# read it must never find an earlier run's.
for argument in "$@"; do
    case "$argument" in
    --gtest_output=xml:*) rm -f "${argument#--gtest_output=xml:}" ;;
    esac
done

output="$(mktemp /tmp/ladorix-wine-output-XXXXXX)"
trap 'rm -f "$output"' EXIT
timeout --kill-after=10 "${LADORIX_WINE_TIMEOUT:-1200}" wine "$@" >"$output" 2>&1 &
program=$!
# GoogleTest's report ends with "[  PASSED  ] N tests." and, after failures, "N FAILED TEST(S)".
report_done() {
    tr -d '\r' <"$output" | grep -Eq '^\[  PASSED  \] [0-9]+ tests?\.' &&
        ! tr -d '\r' <"$output" | grep -q '^\[  FAILED  \]' ||
        tr -d '\r' <"$output" | grep -Eq '^ *[0-9]+ FAILED TESTS?$'
}
# Ends the program's process group: politely, then at once after ten seconds.
end_program() {
    local waited=0
    kill -TERM -- "-$program" 2>/dev/null
    while kill -0 "$program" 2>/dev/null && [ "$waited" -lt 100 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    kill -KILL -- "-$program" 2>/dev/null
    wait "$program" 2>/dev/null
}
finished_at=""
while kill -0 "$program" 2>/dev/null; do
    if [ -z "$finished_at" ] && report_done; then
        finished_at=$SECONDS
    fi
    if [ -n "$finished_at" ] && [ $((SECONDS - finished_at)) -ge 20 ]; then
        echo "wine_run: the program's report is complete but wine did not end it; ending it" >&2
        end_program
        tr -d '\r' <"$output"
        if tr -d '\r' <"$output" | grep -q '^\[  FAILED  \]'; then
            exit 1
        fi
        exit 0
    fi
    sleep 0.5
done
wait "$program"
status=$?
tr -d '\r' <"$output"
exit "$status"
