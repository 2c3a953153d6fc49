#!/usr/bin/env bash
# Installs the game into a temporary prefix, then starts the launcher headless with a temporary home:
# the player's folder gets the resources and the sample collections, resources are brought up to
# date, a player's own level file is never overwritten, and the game starts and ends cleanly.
# Usage: test_install.sh BUILD-DIR SOURCE-DIR
set -euo pipefail

build="$1"
source="$2"
work="$(mktemp -d /tmp/ladorix-install-XXXXXX)"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$work/prefix" >"$work/install.log"

prefix="$work/prefix"
program="$(readlink -f "$prefix/libexec/ladorix/ladorix")"
[ -x "$prefix/bin/ladorix" ] || fail "no launcher"
[ -x "$prefix/libexec/ladorix/ladorix" ] || fail "no program"
[ -f "$prefix/share/ladorix/tiles.png" ] || fail "no atlas"
[ -f "$prefix/share/ladorix/font.ttf" ] || fail "no font"
# The four collections: the first lessons, then the generated beginner, advanced and master ones.
for collection in palyak.txt kezdo.txt halado.txt mester.txt; do
    cmp -s "$prefix/share/ladorix/levels/$collection" "$source/levels/$collection" || fail "collection $collection not installed"
done
desktop="$prefix/share/applications/ladorix.desktop"
[ -f "$desktop" ] || fail "no desktop entry"
grep -qx "Exec=$prefix/bin/ladorix" "$desktop" || fail "desktop entry does not start the launcher"
grep -qx "Type=Application" "$desktop" || fail "desktop entry is not an application"

# True once the process is the game itself and has a handler of its own for SIGTERM, which SDL installs
# as it starts. Until the launcher has run the game, the process is this script's own fork, then env,
# then the launcher's shell; a fork of bash may catch SIGTERM itself, and a signal taken there never
# reaches the game as a window close.
catches_term() {
    local mask
    [ "$(readlink "/proc/$1/exe" 2>/dev/null)" = "$program" ] || return 1
    mask="$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2>/dev/null)"
    [ -n "$mask" ] && (((16#$mask >> 14) & 1))
}

# Starts the launcher headless (with the extra environment given, NAME=VALUE), waits until the game it
# becomes has SDL's SIGTERM handler, and only then asks it to end with SIGTERM, which reaches it as a
# window close: a game that got to its menu ends by itself with code 0, however slowly it started. A
# game that never gets that far within 300 s (a start takes well under a second alone) is asked all the same,
# and fails.
run_launcher() {
    local code=0 pid waited=0
    env HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$@" "$prefix/bin/ladorix" \
        >"$work/out.log" 2>&1 &
    pid=$!
    while kill -0 "$pid" 2>/dev/null && ! catches_term "$pid" && [ "$waited" -lt 3000 ]; do
        sleep 0.1
        waited=$((waited + 1))
    done
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" || code=$?
    [ "$code" -eq 0 ] || fail "the game ended with code $code: $(cat "$work/out.log")"
}

# First start: the folder is made and filled.
mkdir -p "$work/home"
unset XDG_DATA_HOME
run_launcher
folder="$work/home/.local/share/ladorix"
cmp -s "$folder/tiles.png" "$source/assets/tiles.png" || fail "atlas not copied"
cmp -s "$folder/font.ttf" "$source/assets/font.ttf" || fail "font not copied"
for level in "$source"/levels/*; do
    [ -f "$level" ] || continue
    cmp -s "$folder/$(basename "$level")" "$level" || fail "sample collection $(basename "$level") not copied"
done

# A stale atlas is brought up to date; the player's own collections, edited samples included, stay.
echo "old picture" >"$folder/tiles.png"
printf '; Saját\n#####\n#@$.#\n#####\n' >"$folder/sajat.txt"
sample="$(ls "$source"/levels/ | head -1)"
printf '; Átírva\n###\n#@#\n###\n' >"$folder/$sample"
run_launcher
cmp -s "$folder/tiles.png" "$source/assets/tiles.png" || fail "stale atlas not replaced"
[ "$(cat "$folder/sajat.txt")" = "$(printf '; Saját\n#####\n#@$.#\n#####')" ] || fail "player's file changed"
[ "$(head -1 "$folder/$sample")" = "; Átírva" ] || fail "edited sample collection overwritten"

# XDG_DATA_HOME is honoured.
run_launcher XDG_DATA_HOME="$work/xdg"
[ -f "$work/xdg/ladorix/font.ttf" ] || fail "XDG_DATA_HOME not used"

# Without the window's icon the game still starts: the launcher leaves it out.
mv "$prefix/share/ladorix/icon.png" "$work/icon.png"
rm -f "$folder/icon.png"
run_launcher
[ ! -e "$folder/icon.png" ] || fail "an icon came from nowhere"
mv "$work/icon.png" "$prefix/share/ladorix/icon.png"

# Where the player's folder cannot be made, the launcher says so on standard error and in the desktop's
# message window (a stand-in that notes what it was asked), and ends with code 1 without starting the game.
mkdir -p "$work/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\n' "$work/shown.log" >"$work/bin/zenity"
chmod +x "$work/bin/zenity"
: >"$work/notafolder"
for setting in "HOME unset" "data folder under a file"; do
    rm -f "$work/shown.log"
    code=0
    if [ "$setting" = "HOME unset" ]; then
        env -u HOME -u XDG_DATA_HOME PATH="$work/bin:$PATH" DISPLAY=:0 SDL_VIDEODRIVER=dummy \
            "$prefix/bin/ladorix" >"$work/out.log" 2>"$work/err.log" || code=$?
    else
        env XDG_DATA_HOME="$work/notafolder/sub" HOME="$work/home" PATH="$work/bin:$PATH" DISPLAY=:0 \
            SDL_VIDEODRIVER=dummy "$prefix/bin/ladorix" >"$work/out.log" 2>"$work/err.log" || code=$?
    fi
    [ "$code" -eq 1 ] || fail "$setting: the launcher ended with code $code"
    grep -q '^ladorix: ' "$work/err.log" || fail "$setting: nothing on standard error"
    grep -q -- '--error' "$work/shown.log" 2>/dev/null || fail "$setting: no message window"
    [ "$(sed 's/.*--text=//' "$work/shown.log")" = "$(sed 's/^ladorix: //' "$work/err.log")" ] ||
        fail "$setting: the window and standard error say different things"
done

echo "install: 1 passed, 0 failed"
