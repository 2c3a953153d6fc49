# Helpers for the real-window tests: a private Xvfb display, a play folder, the game in the background,
# keys and clicks through xdotool, screenshots and clean-up on every way out.
# Sourced by tests/xwin/test_*.sh, which are run as:  bash test_NAME.sh LADORIX XCLOSE SOURCE-DIR
# Set LADORIX_XWIN_SHOTS to a folder to keep every screenshot there. The private display is the first free
# one from LADORIX_XWIN_DISPLAY_FIRST to LADORIX_XWIN_DISPLAY_LAST (default :90 to :140), so that the tests
# can keep out of the way of other X servers on the machine.
# shellcheck shell=bash
set -euo pipefail

XW_GAME="$(realpath "$1")"
XW_XCLOSE="$(realpath "$2")"
XW_SOURCE="$(realpath "$3")"
XW_TMP="$(mktemp -d /tmp/ladorix-xwin-XXXXXX)"
XW_PLAY="$XW_TMP/play"
XW_SHOTS="$XW_TMP/shots"
XW_XVFB_PID=""
XW_GAME_PID=""
XW_WINDOW=""
# The longest any one wait of a test may take before it fails: far beyond what a loaded machine makes of a
# step (each wait ends as soon as its condition holds, so this is reached only by a test that fails).
XW_PATIENCE="${LADORIX_XWIN_PATIENCE:-180}"
mkdir -p "$XW_PLAY" "$XW_SHOTS"

xw_log() { echo "== $*"; }

xw_fail() {
    echo "FAIL: $*" >&2
    if [ -s "$XW_TMP/game.err" ]; then
        echo "-- the game's standard error:" >&2
        tail -n 40 "$XW_TMP/game.err" >&2
    fi
    exit 1
}

xw_cleanup() {
    local status=$?
    if [ -n "$XW_GAME_PID" ] && kill -0 "$XW_GAME_PID" 2>/dev/null; then
        kill -KILL "$XW_GAME_PID" 2>/dev/null || true
        wait "$XW_GAME_PID" 2>/dev/null || true
    fi
    if [ -n "$XW_XVFB_PID" ] && kill -0 "$XW_XVFB_PID" 2>/dev/null; then
        kill -TERM "$XW_XVFB_PID" 2>/dev/null || true
        wait "$XW_XVFB_PID" 2>/dev/null || true
    fi
    if [ -n "${LADORIX_XWIN_SHOTS:-}" ]; then
        mkdir -p "$LADORIX_XWIN_SHOTS"
        cp "$XW_SHOTS"/*.png "$LADORIX_XWIN_SHOTS"/ 2>/dev/null || true
    fi
    rm -rf "$XW_TMP"
    exit "$status"
}
trap xw_cleanup EXIT
trap 'exit 130' INT TERM HUP

# A game built with AddressSanitizer looks for leaks when it ends. Two libraries that SDL brings in on X11
# keep memory to the end by design: D-Bus, suppressed here by name, and the OpenGL driver that SDL uses by
# default to show the window's picture, which is unloaded before the check and so cannot be named; the
# sanitizer build therefore shows its picture through plain X11 (the game draws the same either way).
if grep -qa __asan_init "$XW_GAME"; then
    printf 'leak:libdbus-1.so\n' >"$XW_TMP/lsan.supp"
    export LSAN_OPTIONS="suppressions=$XW_TMP/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    export SDL_FRAMEBUFFER_ACCELERATION=0
fi

for tool in Xvfb xdotool xdpyinfo import compare identify; do
    command -v "$tool" >/dev/null || xw_fail "$tool is not installed"
done

# Starts Xvfb on the first free display of the range and points DISPLAY at it.
xw_start_display() {
    local first="${LADORIX_XWIN_DISPLAY_FIRST:-90}" last="${LADORIX_XWIN_DISPLAY_LAST:-140}" number deadline
    if ! [[ "$first" =~ ^[0-9]+$ && "$last" =~ ^[0-9]+$ ]] || [ "$first" -gt "$last" ]; then
        xw_fail "LADORIX_XWIN_DISPLAY_FIRST and LADORIX_XWIN_DISPLAY_LAST are no range of display numbers: $first to $last"
    fi
    for number in $(seq "$first" "$last"); do
        if [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; then
            continue
        fi
        # shellcheck disable=SC2086 # XW_XVFB_OPTIONS holds further options, one word each
        Xvfb ":$number" -screen 0 "${XW_SCREEN:-1280x800x24}" -nolisten tcp -noreset ${XW_XVFB_OPTIONS:-} \
            >"$XW_TMP/xvfb.log" 2>&1 &
        XW_XVFB_PID=$!
        deadline=$((SECONDS + XW_PATIENCE))
        while kill -0 "$XW_XVFB_PID" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
            if xdpyinfo -display ":$number" >/dev/null 2>&1; then
                export DISPLAY=":$number"
                xw_log "Xvfb on $DISPLAY"
                return 0
            fi
            sleep 0.1
        done
        # Taken by another server in the meantime, or too slow: try the next number.
        kill -TERM "$XW_XVFB_PID" 2>/dev/null || true
        wait "$XW_XVFB_PID" 2>/dev/null || true
        XW_XVFB_PID=""
    done
    xw_fail "could not start Xvfb on any display from :$first to :$last"
}

# The play folder: the atlas, the font and every sample collection.
xw_prepare_folder() {
    cp "$XW_SOURCE/assets/tiles.png" "$XW_SOURCE/assets/font.ttf" "$XW_PLAY/"
    local level
    for level in "$XW_SOURCE"/levels/*; do
        if [ -f "$level" ]; then
            cp "$level" "$XW_PLAY/"
        fi
    done
}

# Waits up to SECONDS (XW_PATIENCE unless given) for the game's window, named Ladorix, and up to SECONDS / 2
# more for its first picture; the window in XW_WINDOW.
xw_wait_window() {
    local wait_seconds="${1:-$XW_PATIENCE}"
    local deadline=$((SECONDS + wait_seconds))
    until XW_WINDOW="$(xdotool search --onlyvisible --name '^Ladorix$' 2>/dev/null | head -n 1)" && [ -n "$XW_WINDOW" ]; do
        xw_game_running || xw_fail "the game ended before its window appeared: $(head -c 300 "$XW_TMP/game.out")"
        [ "$SECONDS" -lt "$deadline" ] || xw_fail "no window named Ladorix appeared"
        sleep 0.2
    done
    # Until its first picture is shown, a window may still be mapping.
    deadline=$((SECONDS + wait_seconds / 2))
    until xdotool getwindowgeometry "$XW_WINDOW" >/dev/null 2>&1 && xw_window_ready; do
        [ "$SECONDS" -lt "$deadline" ] || xw_fail "the window never showed a picture"
        sleep 0.2
    done
}

# Starts the game in the play folder and waits for its window, then gives it the keyboard focus.
xw_start_game() {
    (
        cd "$XW_PLAY"
        exec env -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "$XW_GAME" >"$XW_TMP/game.out" 2>"$XW_TMP/game.err"
    ) &
    XW_GAME_PID=$!
    xw_wait_window
    xdotool windowfocus --sync "$XW_WINDOW" 2>/dev/null || xdotool windowfocus "$XW_WINDOW"
    xw_settle
    xw_log "game $XW_GAME_PID in window $XW_WINDOW"
}

# True when the window shows more than a blank picture.
xw_window_ready() {
    import -window "$XW_WINDOW" "$XW_TMP/probe.png" 2>/dev/null || return 1
    [ "$(identify -format %k "$XW_TMP/probe.png" 2>/dev/null || echo 0)" -gt 16 ]
}

# The state and CPU time of a process's main thread, as "STATE:TICKS"; nothing for a process that is gone.
xw_task() {
    local line rest
    read -r line 2>/dev/null <"/proc/$1/task/$1/stat" || return 0
    rest="${line##*) }" # the name, in parentheses, may hold blanks
    # shellcheck disable=SC2086 # the fields, one word each
    set -- $rest
    echo "$1:$((${12} + ${13}))"
}

# The process that runs the game: the one started (a test that starts it through another program says
# otherwise).
xw_work_pid() {
    echo "$XW_GAME_PID"
}

# Waits until the game has taken every event the X server had for it and has drawn what they asked for:
# the X server and the game both asleep, waiting for something to do, with their CPU times unchanged, at
# three looks in a row. However loaded the machine, a process that has work left is runnable, not asleep,
# so this waits for the work to be done, not for a time. Returns at once when the game has ended.
xw_settle() {
    local deadline=$((SECONDS + XW_PATIENCE)) before="" now quiet=0 work
    while [ "$quiet" -lt 3 ]; do
        xw_game_running || return 0
        work="$(xw_work_pid)"
        [ -n "$work" ] || return 0
        now="$(xw_task "$work")/$(xw_task "$XW_XVFB_PID")"
        case "$now" in
        Z:* | /*) return 0 ;; # the game has ended
        esac
        if [[ "$now" == S:*/S:* ]] && [ "$now" = "$before" ]; then
            quiet=$((quiet + 1))
        else
            quiet=0
        fi
        before="$now"
        [ "$SECONDS" -lt "$deadline" ] || xw_fail "the game was still busy after $XW_PATIENCE s ($now)"
        sleep 0.05
    done
}

# Presses keys (xdotool key names), one after another, each once the game has dealt with the one before.
xw_keys() {
    local key
    for key in "$@"; do
        xw_game_running || xw_fail "the game ended before the keys: $*"
        xdotool key "$key"
        xw_settle
    done
}

# Clicks at the centre of the grid cell (column, row) of the window.
xw_click_cell() {
    xw_game_running || xw_fail "the game ended before the click on $1,$2"
    xdotool mousemove --window "$XW_WINDOW" $(($1 * 64 + 32)) $(($2 * 64 + 32)) click 1
    xw_settle
}

xw_game_running() { [ -n "$XW_GAME_PID" ] && kill -0 "$XW_GAME_PID" 2>/dev/null; }

# Screenshot of the game window to $XW_SHOTS/NAME.png, taken once the picture has settled (two equal
# shots in a row).
xw_shot() {
    local file="$XW_SHOTS/$1.png" previous="$XW_TMP/previous.png" _
    xw_game_running || xw_fail "the game ended before the screenshot $1"
    import -window "$XW_WINDOW" "$previous" || xw_fail "screenshot $1 failed"
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        sleep 0.15
        import -window "$XW_WINDOW" "$file" || xw_fail "screenshot $1 failed"
        if xw_same "$previous" "$file"; then
            break
        fi
        cp "$file" "$previous"
    done
    [ "$(identify -format %wx%h "$file")" = 1280x768 ] || xw_fail "screenshot $1 is not 1280x768"
}

xw_shot_path() { echo "$XW_SHOTS/$1.png"; }

# Screenshot NAME that must differ from the earlier screenshot REFERENCE: waits (up to XW_PATIENCE) until
# the window shows a picture other than REFERENCE and it has settled.
xw_shot_changed() {
    local file="$XW_SHOTS/$1.png" reference="$XW_SHOTS/$2.png" previous="$XW_TMP/previous.png"
    local deadline=$((SECONDS + XW_PATIENCE))
    rm -f "$previous"
    while true; do
        xw_game_running || xw_fail "the game ended before the screenshot $1"
        import -window "$XW_WINDOW" "$file" || xw_fail "screenshot $1 failed"
        if ! xw_same "$file" "$reference"; then
            if [ -f "$previous" ] && xw_same "$file" "$previous"; then
                break
            fi
            cp "$file" "$previous"
        fi
        [ "$SECONDS" -lt "$deadline" ] || xw_fail "$1: the window still shows $2"
        sleep 0.15
    done
    [ "$(identify -format %wx%h "$file")" = 1280x768 ] || xw_fail "screenshot $1 is not 1280x768"
}

# True when two pictures are equal pixel for pixel. Two screenshots of the same picture are the same file
# byte for byte, which cmp sees at once; only files that differ are compared pixel by pixel (ImageMagick's
# compare takes a good fraction of a second for a window, and the waits for a settled picture compare often).
xw_same() {
    local differing
    if cmp -s "$1" "$2"; then
        return 0
    fi
    differing="$(compare -metric AE "$1" "$2" null: 2>&1 || true)"
    [ "$differing" = 0 ]
}

xw_expect_same() {
    xw_same "$1" "$2" || xw_fail "$3: $(basename "$1") and $(basename "$2") differ"
}


# From the menu just started (screenshot "menu"): the figure walks below the crate and pushes it up twice,
# onto the target of "Játék kezdése"; screenshots "pushed_once" and "prompt", the file name entry.
xw_menu_to_play_prompt() {
    xw_keys Down Down Down Right Up
    xw_shot_changed pushed_once menu
    xw_keys Up
    xw_shot_changed prompt pushed_once
}

# Takes away what the "File neve" prompt offers (the names the tests use are shorter than 14 characters).
xw_clear_prompt() {
    xw_keys BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace \
        BackSpace BackSpace BackSpace BackSpace
}

# From the menu, opens the name typed with the given xdotool keys at "File neve" and waits, at most a
# few seconds, for the window to change from the prompt; the window then in the shot of the name given.
xw_open_typed() { # shot-name, keys...
    local shot="$1"
    shift
    xw_menu_to_play_prompt
    xw_clear_prompt
    xw_shot prompt_"$shot"
    xw_keys "$@"
    xw_shot typed_"$shot"
    xdotool key Return
    xw_settle
    xw_shot_changed "$shot" typed_"$shot"
}

# In play, saves the collection with Ctrl+S under the name typed with the given xdotool keys and closes
# the message that follows; the board must then look as in the shot given. Leaves the shots save_prompt,
# save_typed, saved_message and after_save.
xw_save_typed() { # shot of the board, keys...
    local board="$1"
    shift
    xw_keys ctrl+s
    xw_shot_changed save_prompt "$board"
    xw_clear_prompt
    xw_keys "$@"
    xw_shot_changed save_typed save_prompt
    xw_keys Return
    xw_shot_changed saved_message save_typed
    xw_keys Return
    xw_shot_changed after_save saved_message
    xw_expect_same "$(xw_shot_path "$board")" "$(xw_shot_path after_save)" "the board after saving"
}

# Asks the window to close, as a window manager's close button does.
xw_close_window() {
    "$XW_XCLOSE" Ladorix || xw_fail "xclose found no window to close"
}

# Waits up to SECONDS for the game to end; its exit code in XW_EXIT_CODE.
xw_wait_exit() {
    local wait_seconds="$1"
    local deadline=$((SECONDS + wait_seconds))
    while xw_game_running; do
        [ "$SECONDS" -lt "$deadline" ] || xw_fail "the game did not end within $wait_seconds s"
        sleep 0.1
    done
    XW_EXIT_CODE=0
    wait "$XW_GAME_PID" || XW_EXIT_CODE=$?
    XW_GAME_PID=""
}

# Waits up to SECONDS (XW_PATIENCE unless given) for the game to end and checks its exit code and that it
# printed nothing on standard output.
xw_expect_exit() {
    local expected="$1"
    xw_wait_exit "${2:-$XW_PATIENCE}"
    local code="$XW_EXIT_CODE"
    [ "$code" = "$expected" ] || xw_fail "exit code $code, expected $expected"
    [ ! -s "$XW_TMP/game.out" ] || xw_fail "the game wrote to standard output: $(head -c 300 "$XW_TMP/game.out")"
    xw_log "the game ended with code $code"
}

xw_start_display
xw_prepare_folder
