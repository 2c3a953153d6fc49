#!/usr/bin/env bash
# Closing the window on the main menu, as a window manager's close button does, ends the game with code 0.
# The menu's picture is kept as the README's screenshot when LADORIX_XWIN_SHOTS is set.
# shellcheck source=tests/xwin/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

xw_start_game
xw_shot menu
# A real picture of the menu: the atlas and the text make thousands of colours.
colours="$(identify -format %k "$(xw_shot_path menu)")"
[ "$colours" -gt 500 ] || xw_fail "the menu shows only $colours colours"

# Clicks on the pad's centre and outside every arrow change nothing.
xw_click_cell 16 7
xw_click_cell 2 11
xw_shot after_clicks
xw_expect_same "$(xw_shot_path menu)" "$(xw_shot_path after_clicks)" "clicks outside the arrows"

# A click on an arrow of the pad moves the figure.
xw_click_cell 15 7
xw_shot after_arrow
xw_expect_differ "$(xw_shot_path menu)" "$(xw_shot_path after_arrow)" "a click on the left arrow"

xw_close_window
xw_expect_exit 0
