#!/usr/bin/env bash
# The Windows game as a player gets it, in a real window under wine: the zip unpacked (its notes readable
# in any Notepad), ladorix.exe (a stripped GUI program with its manifest, icon and version, no DLL beside
# it: check_exe.py) started from another folder, where it finds its own, on a private Xvfb display with a
# window manager (openbox). The menu must be the picture the Linux build draws, pixel for pixel
# (docs/menu.png); the first lesson of palyak.txt is played with keys and saved under a name with
# Hungarian letters, which must be the file's name on disk, with CR LF line ends and the solved position;
# CON typed at "File neve" answers "Nem lehet megnyitni a fájlt" like a missing file; closing the window
# ends the game with code 0. The solved lesson and the save prompt are the README's pictures too, pixel
# for pixel. Then three starts from another folder, without tiles.png, without font.ttf and with font.ttf cut
# in half (it opens and draws nothing) in the game's folder: the message box with the ERROR line, naming the
# file in the game's folder, and codes 2, 3 and 3.
#   bash test_wine_game.sh ZIP SOURCE-DIR
# Runs in a wine prefix of its own, whose every process it ends: a copy of LADORIX_WINE_TEMPLATE when set
# (tools/windows/run_tests.sh makes a fresh prefix per run), otherwise a new one.
# shellcheck source=tests/xwin/lib.sh
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
zip="$1"
source_dir="$2"
export XW_SCREEN=1600x1000x24 # room for the 1280 x 768 window and openbox's title bar
# No auto-repeat: on a busy machine xdotool's key release may come late enough for the X server to
# repeat the key, and a repeated arrow key walks the figure a step too far.
export XW_XVFB_OPTIONS=-r
source "$here/../xwin/lib.sh" "$zip" "$(command -v wmctrl || echo /usr/bin/wmctrl)" "$source_dir"

for tool in wine wineserver openbox wmctrl python3; do
    command -v "$tool" >/dev/null || xw_fail "$tool is not installed"
done

WT_PREFIX="$XW_TMP/wineprefix"
WT_OPENBOX_PID=""
WT_LIMIT="${LADORIX_WINE_TIMEOUT:-600}" # seconds for any one start of the game

# On every way out: every wine process of this test's prefix and the window manager end, then the display.
eval "$(declare -f xw_cleanup | sed '1s/xw_cleanup/xw_cleanup_display/')"
xw_cleanup() {
    local status=$?
    if [ -d "$WT_PREFIX" ]; then
        WINEPREFIX="$WT_PREFIX" timeout 20 wineserver -k 2>/dev/null || true
        WINEPREFIX="$WT_PREFIX" timeout 20 wineserver -w 2>/dev/null || true
    fi
    if [ -n "$WT_OPENBOX_PID" ] && kill -0 "$WT_OPENBOX_PID" 2>/dev/null; then
        kill -TERM "$WT_OPENBOX_PID" 2>/dev/null || true
        wait "$WT_OPENBOX_PID" 2>/dev/null || true
    fi
    set +e
    (exit "$status") # the display's clean-up ends with the status it finds
    xw_cleanup_display
}
trap xw_cleanup EXIT

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEPREFIX="$WT_PREFIX"
if [ -n "${LADORIX_WINE_TEMPLATE:-}" ] && [ -d "$LADORIX_WINE_TEMPLATE" ]; then
    cp -a "$LADORIX_WINE_TEMPLATE" "$WT_PREFIX"
else
    xw_log "making a wine prefix"
    timeout 300 wineboot --init >"$XW_TMP/wineboot.log" 2>&1 || xw_fail "wineboot failed: $(tail -n 5 "$XW_TMP/wineboot.log")"
    timeout 60 wineserver -w || true
fi

openbox --sm-disable >"$XW_TMP/openbox.log" 2>&1 &
WT_OPENBOX_PID=$!
deadline=$((SECONDS + XW_PATIENCE))
until wmctrl -m >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || xw_fail "openbox did not start"
    sleep 0.2
done

# The player's folder: the zip unpacked, nothing else (lib.sh's play folder is not used).
python3 -m zipfile -e "$zip" "$XW_TMP/unpacked" || xw_fail "the zip does not unpack"
WT_FOLDER="$XW_TMP/unpacked/ladorix"
for file in ladorix.exe tiles.png font.ttf icon.png palyak.txt kezdo.txt halado.txt mester.txt OLVASSEL.txt README.txt \
    licences/Ladorix.txt licences/font-LICENSE.txt licences/SDL2.txt; do
    [ -f "$WT_FOLDER/$file" ] || xw_fail "the zip has no ladorix/$file"
done
XW_PLAY="$WT_FOLDER"
# The notes open in every Notepad as UTF-8 with Windows line ends, and tell the game's own words.
python3 - "$WT_FOLDER" <<'PY' || xw_fail "OLVASSEL.txt, README.txt or the game's licence is not as a Notepad should show it"
import sys
for name in ("OLVASSEL.txt", "README.txt"):
    text = open(f"{sys.argv[1]}/{name}", "rb").read()
    if not text.startswith(b"\xef\xbb\xbf") or text.count(b"\n") != text.count(b"\r\n"):
        sys.exit(f"{name}: no UTF-8 byte-order mark or a line without CR LF")
if not open(f"{sys.argv[1]}/licences/Ladorix.txt", "rb").read().startswith(b"MIT License (Expat)\r\n"):
    sys.exit("licences/Ladorix.txt is not the game's licence with Windows line ends")
if "told a ládát".encode() not in open(f"{sys.argv[1]}/OLVASSEL.txt", "rb").read():
    sys.exit("OLVASSEL.txt does not use the menu's words for pushing the crate")
PY
# A real Windows program: GUI, nothing but the system's DLLs, the icon and the version in the exe.
python3 "$here/check_exe.py" "$WT_FOLDER/ladorix.exe" "$WT_FOLDER/icon.png" || xw_fail "ladorix.exe is not as it should be"

# Starts ladorix.exe under wine with the given working folder: its own, as a double click would, or any
# other, as a shortcut or a command line may.
wt_start_game() { # working-folder
    (
        cd "$1"
        exec env -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER WINEDEBUG="${WT_WINEDEBUG:-$WINEDEBUG}" \
            timeout --kill-after=10 "$WT_LIMIT" wine "$WT_FOLDER/ladorix.exe" >"$XW_TMP/game.out" 2>"$XW_TMP/game.err"
    ) &
    XW_GAME_PID=$!
}
# The process that runs the game, for xw_settle: the one that `timeout` started, wine running ladorix.exe.
xw_work_pid() {
    pgrep -P "$XW_GAME_PID" | head -n 1
}

# Started from another folder, the game finds its files, and the player's collections, in its own.
mkdir -p "$XW_TMP/elsewhere"
wt_start_game "$XW_TMP/elsewhere"
xw_wait_window
xdotool windowactivate --sync "$XW_WINDOW" 2>/dev/null || xdotool windowfocus "$XW_WINDOW" || true
xw_settle
xw_log "ladorix.exe under wine in window $XW_WINDOW"

# --- The menu: the picture the Linux build draws.
xw_shot menu
xw_expect_same "$source_dir/docs/menu.png" "$(xw_shot_path menu)" "the menu under wine"

# --- The first lesson of palyak.txt: "#@ $ .#", three steps right solve it.
xw_menu_to_play_prompt
# "palyak.txt" on the Hungarian layout: "y" lies on the key labelled Z.
xw_keys p a l z a k period t x t
xw_shot_changed typed prompt
xw_keys Return
xw_shot_changed board typed
xw_keys Right Right
xw_shot_changed pushed board
xw_keys Right
xw_shot_changed solved_message pushed
xw_keys Return
xw_shot_changed solved solved_message
# The README's pictures of the solved first lesson and of the save prompt are the Linux build's.
xw_expect_same "$source_dir/docs/play-solved.png" "$(xw_shot_path solved)" "the solved first lesson under wine"

# Ctrl+S, and the name "mentés-ő.txt": "é" is the ; key, "-" the / key, "ő" the [ key.
xw_save_typed solved m e n t semicolon s slash bracketleft period t x t
xw_expect_same "$source_dir/docs/textentry.png" "$(xw_shot_path save_prompt)" "the save prompt under wine"
xw_keys Escape
xw_shot_changed menu_again after_save

saved="$WT_FOLDER/mentés-ő.txt"
[ -f "$saved" ] || xw_fail "no file named mentés-ő.txt on the disk; the folder holds: $(ls "$WT_FOLDER")"
python3 - "$source_dir/levels/palyak.txt" "$saved" <<'PY' || xw_fail "mentés-ő.txt is not the solved collection with CR LF line ends"
import sys
original = open(sys.argv[1], "rb").read()
saved = open(sys.argv[2], "rb").read()
solved = original.replace(b"#@ $ .#", b"#   @*#", 1)
expected = solved.replace(b"\n", b"\r\n")
if saved != expected:
    lines = saved.split(b"\n")
    bare = sum(1 for line in lines[:-1] if not line.endswith(b"\r"))
    print(f"saved {len(saved)} bytes, expected {len(expected)}; lines without CR: {bare}; head: {saved[:80]!r}")
    sys.exit(1)
PY
xw_log "mentés-ő.txt holds the solved collection with CR LF line ends"

# --- A missing file, then CON, typed at "File neve": the same message, at once.
xw_open_typed missing n i n c s
xw_keys Return
xw_shot_changed menu_after_missing missing
xw_open_typed con shift+c shift+o shift+n
xw_expect_same "$(xw_shot_path missing)" "$(xw_shot_path con)" "CON"
xw_keys Return
xw_shot_changed menu_after_con con
xw_log "CON answers like a missing file"

# --- Closing the window through the window manager: code 0.
wmctrl -c Ladorix || xw_fail "wmctrl found no window to close"
xw_expect_exit 0

# --- Started from another folder without one of its files in its own: the ERROR line on standard output,
# the same line in a message box that names the missing file in the game's folder (the folder it then works
# in), and the line's code. Wine's window trace gives the box's text.
# The message box is the window named Ladorix that is not the game's 1280 x 768 one.
find_box() {
    local window
    for window in $(xdotool search --onlyvisible --name '^Ladorix$' 2>/dev/null); do
        if [ "$(xdotool getwindowgeometry "$window" 2>/dev/null | awk '/Geometry/ { print $2 }')" != 1280x768 ]; then
            box="$window"
            return 0
        fi
    done
    return 1
}
wt_without() { # file, expected code, expected ERROR line, and "cut" to leave the first half of the file there
    local file="$1" expected="$2" line="$3" cut="${4:-}"
    mv "$WT_FOLDER/$file" "$XW_TMP/$file"
    local what="without $file"
    if [ "$cut" = cut ]; then
        what="with $file cut in half"
        head -c "$(($(stat -c %s "$XW_TMP/$file") / 2))" "$XW_TMP/$file" >"$WT_FOLDER/$file"
    fi
    WT_WINEDEBUG=+win wt_start_game "$XW_TMP/elsewhere"
    local deadline=$((SECONDS + XW_PATIENCE))
    box=""
    until find_box; do
        xw_game_running || xw_fail "$what: the game ended without a message box: $(cat "$XW_TMP/game.out")"
        [ "$SECONDS" -lt "$deadline" ] || xw_fail "$what: no message box appeared"
        sleep 0.3
    done
    sleep 1
    import -window root "$XW_SHOTS/message_box_${file%.*}.png" || true
    # Return answers the box; on a busy machine (wine's trace slows the game) a key may come too early, so it is
    # sent again while the box stays, and the window manager closes it after a few tries.
    local tries=0
    deadline=$((SECONDS + XW_PATIENCE))
    while xw_game_running && [ "$SECONDS" -lt "$deadline" ]; do
        if find_box; then
            xdotool windowactivate --sync "$box" 2>/dev/null || true
            xdotool key --window "$box" Return || true
        fi
        tries=$((tries + 1))
        if [ "$tries" -ge 5 ]; then
            wmctrl -c Ladorix 2>/dev/null || true
        fi
        sleep 1
    done
    xw_wait_exit "$XW_PATIENCE"
    [ "$XW_EXIT_CODE" = "$expected" ] || xw_fail "$what: exit code $XW_EXIT_CODE, expected $expected"
    tr -d '\r' <"$XW_TMP/game.out" | grep -qx "$line" ||
        xw_fail "$what: standard output holds: $(od -c "$XW_TMP/game.out" | head -n 5)"
    python3 - "$XW_TMP/game.err" "$line" "Z:${WT_FOLDER//\//\\}\\$file" <<'PY' ||
import re, sys
trace = open(sys.argv[1], "rb").read().decode("utf-8", "replace")
wanted = f"{sys.argv[2]}\n\nA játék nem tudja beolvasni ezt a fájlt:\n{sys.argv[3]}"
def text(escaped):  # the text of wine's debug string
    return re.sub(r"\\(\\|n|r|t|[0-9a-f]{4})",
                  lambda m: {"\\": "\\", "n": "\n", "r": "\r", "t": "\t"}.get(m[1]) or chr(int(m[1], 16)), escaped)
shown = [text(m[1]) for m in re.finditer(r'set_window_text L"((?:[^"\\]|\\.)*)"', trace)]
if wanted not in shown:
    sys.exit(f"the box does not say {wanted!r}; the texts shown: {[t for t in shown if 'ERROR' in t]!r}")
PY
        xw_fail "$what: the message box does not name $file in the game's folder"
    mv "$XW_TMP/$file" "$WT_FOLDER/$file"
    xw_log "$what: the message box naming it in the game's folder, the ERROR line and code $expected"
}
wt_without tiles.png 2 "ERROR: Couldn't load tiles texture"
wt_without font.ttf 3 "ERROR: Couldn't open font"
wt_without font.ttf 3 "ERROR: Couldn't open font" cut
echo "wine game: 1 passed, 0 failed"
