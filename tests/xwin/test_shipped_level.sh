#!/usr/bin/env bash
# A shipped collection in a real window: from the menu into kezdo.txt, its first level played with the
# keyboard by the solution that leveltools/collections.txt records for it, and the level solved with the last
# key and not before.
# shellcheck source=tests/xwin/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# The recorded solution of the collection's first level, as arrow keys (lurd walks, LURD pushes).
solution="$(awk '$1 == "collection" { here = ($2 == "kezdo.txt") } here && $1 == "level" { print $NF; exit }' \
    "$XW_SOURCE/leveltools/collections.txt")"
[ -n "$solution" ] || xw_fail "leveltools/collections.txt records no level of kezdo.txt"
keys=()
for ((i = 0; i < ${#solution}; i++)); do
    case "${solution:i:1}" in
    l | L) keys+=(Left) ;;
    u | U) keys+=(Up) ;;
    r | R) keys+=(Right) ;;
    d | D) keys+=(Down) ;;
    *) xw_fail "the recorded solution holds '${solution:i:1}'" ;;
    esac
done
last="${keys[-1]}"
unset 'keys[-1]'

xw_start_game
xw_shot menu
# The crate up onto the target of "Játék kezdése", then "kezdo.txt" typed on the Hungarian layout: the
# key labelled Y types z.
xw_menu_to_play_prompt
xw_keys k e y d o period t x t
xw_shot_changed typed prompt
xw_keys Return
xw_shot_changed board typed

# Every key but the last: the figure walks and pushes, the level is not solved yet.
xw_keys "${keys[@]}"
xw_shot_changed almost board
# A key does not answer while the success message is open: a step left after the last push shows the
# same picture as the message alone.
xw_keys "$last"
xw_shot_changed solved_message almost
xw_keys Left
xw_shot still_message
xw_expect_same "$(xw_shot_path solved_message)" "$(xw_shot_path still_message)" "the success message"
xw_keys Return
xw_shot_changed solved solved_message

xw_close_window
xw_expect_exit 0
xw_log "kezdo.txt's first level solved by its recorded solution: ${#solution} keys"
