#!/usr/bin/env bash
# Tests the Windows game under wine, after tools/windows/build.sh: in a fresh wine prefix made for this
# run, the cross-built GoogleTest programs (headless, SDL's dummy video driver; label "wine") and the
# game from the zip in a real window under Xvfb and openbox (label "winexe"); each GoogleTest test is
# reported under its own name besides (tests/win/cases.cmake), a skipped one as skipped. Every wine process
# of the run, and only those, is ended through the run's own prefix (wineserver -k), and its prefix
# removed, on every way out. A run that finds no test fails. Further arguments go to ctest, for example
# -R test_collections to run one program.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
out="$root/build-windows"
jobs="$(nproc 2>/dev/null || echo 2)"

prefix="$(mktemp -d /tmp/ladorix-wine-XXXXXX)"
template=""
end_wine() {
    local status=$?
    WINEPREFIX="$prefix" timeout 20 wineserver -k 2>/dev/null || true
    WINEPREFIX="$prefix" timeout 20 wineserver -w 2>/dev/null || true
    rm -rf "$prefix" ${template:+"$template"}
    exit "$status"
}
trap end_wine EXIT
trap 'exit 130' INT TERM HUP

export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
echo "== a fresh wine prefix in $prefix"
# wineboot wants the prefix folder not to exist yet, or to be empty and its own.
timeout 300 wineboot --init >"$out/wineboot.log" 2>&1 || { tail -n 20 "$out/wineboot.log" >&2; exit 1; }
timeout 120 wineserver -w || true
# As on Windows, a name that begins with a dot is no hidden file by itself: only the hidden attribute hides
# one (wine would otherwise show every dot-name as hidden, and the tests of the game's hidden files could
# not fail).
timeout 60 wine reg add 'HKEY_CURRENT_USER\Software\Wine' /v ShowDotFiles /t REG_SZ /d Y /f >>"$out/wineboot.log" 2>&1
timeout 120 wineserver -w || true
# The real-window test copies the prefix as it is now, so that it ends only its own processes.
template="$(mktemp -d /tmp/ladorix-wine-template-XXXXXX)"
cp -a "$prefix/." "$template/"
export LADORIX_WINE_TEMPLATE="$template"
# One wine server for the whole run, kept between the programs (ended with the prefix, by end_wine): a
# program started in a pause between two others does not wait for a new server and wine's services.
wineserver -p

echo "== the Windows tests under wine"
cd "$out"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ctest --no-tests=error --output-on-failure -j "$jobs" --timeout 600 "$@"
