#!/usr/bin/env bash
# Closing the window on the main menu, as a window manager's close button does, ends the game with code 0.
# With LADORIX_XWIN_SHOTS set, menu.png there is the README's screenshot.
# shellcheck source=tests/xwin/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

xw_start_game
xw_shot menu
# A real picture of the menu: the atlas and the text make hundreds of colours.
colours="$(identify -format %k "$(xw_shot_path menu)")"
[ "$colours" -gt 500 ] || xw_fail "the menu shows only $colours colours"

# Clicks on the pad's centre and on the text below the board change nothing.
xw_click_cell 16 7
xw_click_cell 2 11
xw_shot after_clicks
xw_expect_same "$(xw_shot_path menu)" "$(xw_shot_path after_clicks)" "clicks outside the arrows"

# A click on the pad's left arrow moves the figure.
xw_click_cell 15 7
xw_shot_changed after_arrow menu

xw_close_window
xw_expect_exit 0
