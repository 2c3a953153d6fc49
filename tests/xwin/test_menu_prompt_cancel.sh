#!/usr/bin/env bash
# The menu's way into play: push the crate up onto the target of "Játék kezdése", the "File neve" prompt
# takes over the window, a name is typed, Escape brings back the menu as it was, and closing the window
# politely ends the game with code 0.
# shellcheck source=tests/xwin/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

xw_start_game
xw_shot start

# Figure (3, 4), crate (4, 6): walk below the crate over the editor's target, then push once.
xw_keys Down Down Down Right Up
xw_shot_changed before_prompt start

# The second push goes towards the play target: the text entry opens.
xw_keys w
xw_shot_changed prompt before_prompt

# Type a name; on the Hungarian layout the Z key gives "y".
xw_keys p a l z a k period t x t
xw_shot_changed typed prompt

# Escape cancels: the menu comes back exactly as it was before the push.
xw_keys Escape
xw_shot_changed cancelled typed
xw_expect_same "$(xw_shot_path before_prompt)" "$(xw_shot_path cancelled)" "Escape returns to the menu"

# The same push again opens the prompt with the name typed before.
xw_keys Up
xw_shot_changed prompt_again cancelled
xw_expect_same "$(xw_shot_path typed)" "$(xw_shot_path prompt_again)" "the prompt keeps the typed name"
xw_keys Escape
xw_shot_changed cancelled_again prompt_again
xw_expect_same "$(xw_shot_path before_prompt)" "$(xw_shot_path cancelled_again)" "Escape returns to the menu"

xw_close_window
xw_expect_exit 0
