#!/usr/bin/env bash
# Names of files that are no level files, typed at "File neve" as a player might: a named pipe and the
# endless /dev/zero. Each must answer at once with "Nem lehet megnyitni a fájlt", exactly as a missing
# file does, and the game must still close normally afterwards.
# shellcheck source=tests/xwin/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

mkfifo "$XW_PLAY/cso"

xw_start_game
xw_shot menu

# A missing file shows the message: the picture to compare the others with.
xw_open_typed missing n i n c s
xw_keys Return
xw_shot_changed menu_again missing

# A named pipe that nobody writes to.
xw_open_typed pipe c s o
xw_expect_same "$(xw_shot_path missing)" "$(xw_shot_path pipe)" "a named pipe"
xw_keys Return
xw_shot_changed menu_after_pipe pipe

# /dev/zero, typed on the Hungarian layout: "/" is Shift+6 and "z" lies on the key labelled Y.
xw_open_typed zero shift+6 d e v shift+6 y e r o
xw_expect_same "$(xw_shot_path missing)" "$(xw_shot_path zero)" "/dev/zero"
xw_keys Return
xw_shot_changed menu_after_zero zero

xw_close_window
xw_expect_exit 0
