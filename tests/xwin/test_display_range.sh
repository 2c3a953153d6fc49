#!/usr/bin/env bash
# The real-window tests take their display from LADORIX_XWIN_DISPLAY_FIRST to LADORIX_XWIN_DISPLAY_LAST
# (:90 to :140 unless they are set): a range of one free display number, the first free one of that range,
# gives exactly that display; a second start on the same range, now taken, fails and names the range; a
# range that is no range fails at once.
here="$(dirname "${BASH_SOURCE[0]}")"
number="${LADORIX_XWIN_DISPLAY_FIRST:-90}"
last="${LADORIX_XWIN_DISPLAY_LAST:-140}"
while [ "$number" -le "$last" ] && { [ -e "/tmp/.X$number-lock" ] || [ -e "/tmp/.X11-unix/X$number" ]; }; do
    number=$((number + 1))
done
if [ "$number" -gt "$last" ]; then
    echo "FAIL: no free display from :${LADORIX_XWIN_DISPLAY_FIRST:-90} to :$last" >&2
    exit 1
fi
export LADORIX_XWIN_DISPLAY_FIRST="$number" LADORIX_XWIN_DISPLAY_LAST="$number"
# shellcheck source=tests/xwin/lib.sh
source "$here/lib.sh"

[ "$DISPLAY" = ":$number" ] || xw_fail "the display is $DISPLAY, not :$number"
xdpyinfo -display ":$number" >/dev/null 2>&1 || xw_fail "no X server answers on :$number"

second() { # first last: sources lib.sh with that range in a shell of its own; its output in $XW_TMP/second.log
    local status=0
    LADORIX_XWIN_DISPLAY_FIRST="$1" LADORIX_XWIN_DISPLAY_LAST="$2" \
        bash -c 'source "$0/lib.sh" "$@"' "$here" "$XW_GAME" "$XW_XCLOSE" "$XW_SOURCE" >"$XW_TMP/second.log" 2>&1 ||
        status=$?
    return "$status"
}
if second "$number" "$number"; then
    xw_fail "a second display started on the taken range :$number to :$number"
fi
grep -q "from :$number to :$number" "$XW_TMP/second.log" || xw_fail "no range named: $(cat "$XW_TMP/second.log")"
if second 12 x; then
    xw_fail "the range 12 to x was taken"
fi
grep -q "no range of display numbers" "$XW_TMP/second.log" || xw_fail "no reason given: $(cat "$XW_TMP/second.log")"
xw_log "the display range is taken from the environment"
