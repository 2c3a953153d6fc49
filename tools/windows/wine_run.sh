#!/usr/bin/env bash
# Runs one Windows program under wine for CTest (the cross build's CMAKE_CROSSCOMPILING_EMULATOR):
#   wine_run.sh PROGRAM.exe ARGS...
# in the wine prefix WINEPREFIX (tools/windows/run_tests.sh makes a fresh one per run), with wine's own
# messages off, SDL's dummy video and audio drivers unless the caller chose others, and a time limit
# (LADORIX_WINE_TIMEOUT seconds, 300 by default) after which the program is ended. The program's text
# output has its Windows line ends (written in text mode) turned into plain ones for CTest to read.
set -uo pipefail

: "${WINEPREFIX:?WINEPREFIX must name the wine prefix of this run}"
export WINEPREFIX WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
export SDL_VIDEODRIVER="${SDL_VIDEODRIVER:-dummy}" SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
timeout --kill-after=10 "${LADORIX_WINE_TIMEOUT:-300}" wine "$@" | tr -d '\r'
