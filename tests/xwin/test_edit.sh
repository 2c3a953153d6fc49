#!/usr/bin/env bash
# The editor in a real window: from the menu a new file is opened, a level of a typed size is made, painted
# with keys and clicks, renamed and saved with Ctrl+S; leaving brings the menu back, the file holds exactly
# that level, and play mode opens it.
# shellcheck source=tests/xwin/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

xw_start_game
xw_shot menu

# Figure (3, 4), crate (4, 6): step behind the crate and push it down towards the editor's target.
xw_keys Down Right Down
xw_shot_changed prompt menu
xw_keys u j period t x t Return
xw_shot_changed empty prompt
[ ! -e "$XW_PLAY/uj.txt" ] || xw_fail "opening a new file created it"

# End: a new level behind the (missing) current one, 4 x 3, typed in the size entry.
xw_keys End
xw_keys 4 x 3 Return
xw_shot_changed level empty

# Keys: wall at (0, 0), figure at (1, 0), crate at (2, 0).
xw_keys 1 Return d 2 space d 4 space
# Clicks: target from the palette (row 7) onto level cell (3, 2), wall (row 2) onto (0, 2).
# The 4 x 3 level's block starts at grid cell (8, 4).
xw_click_cell 0 7
xw_click_cell 11 6
xw_click_cell 0 2
xw_click_cell 8 6
xw_shot_changed painted level

# Rename: the entry starts with "Névtelen szint" (14 characters); replace it.
xw_keys r
xw_keys BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace \
    BackSpace BackSpace BackSpace BackSpace
xw_keys shift+p r o b a space 1 Return
xw_shot_changed renamed painted

# Ctrl+S: the prompt offers the name the file was opened under; then "Sikeres mentés!".
xw_keys ctrl+s
xw_keys Return
xw_shot_changed saved_message renamed
xw_keys Return
xw_shot_changed after_save saved_message
xw_expect_same "$(xw_shot_path renamed)" "$(xw_shot_path after_save)" "the editor comes back as it was"

expected="$(printf '; Proba 1\n#@$ \n    \n#  .\n\nx')"
actual="$(cat "$XW_PLAY/uj.txt"; printf x)"
[ "$actual" = "$expected" ] || xw_fail "uj.txt holds: $(od -c "$XW_PLAY/uj.txt" | head -n 10)"

# Saved: Escape leaves without a question, and the menu starts afresh.
xw_keys Escape
xw_shot_changed menu_again after_save
xw_expect_same "$(xw_shot_path menu)" "$(xw_shot_path menu_again)" "leaving brings the menu back"

# Play mode opens the same file: walk below the crate and push it up twice, towards the play target.
xw_keys Down Down Down Right
xw_keys Up Up
xw_shot_changed play_prompt menu_again
xw_keys Return
xw_shot_changed play play_prompt
# No move yet: Escape goes straight back to the menu (a refusal message would stay on Escape).
xw_keys Escape
xw_shot_changed menu_after_play play
xw_expect_same "$(xw_shot_path menu)" "$(xw_shot_path menu_after_play)" "play mode opened the file and left"

xw_close_window
xw_expect_exit 0
