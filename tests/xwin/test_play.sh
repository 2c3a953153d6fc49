#!/usr/bin/env bash
# Play mode in a real window: from the menu into a small collection, solve its level with the keyboard,
# save it under a new typed name, leave for the menu, close the window, and find the saved file on disk
# with the player's progress, byte for byte, next to the untouched original.
# shellcheck source=tests/xwin/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# One level: the figure walks one step, then pushes the crate onto the target.
printf '; Kicsi\n######\n#@ $.#\n######\n' >"$XW_PLAY/k.txt"
cp "$XW_PLAY/k.txt" "$XW_TMP/k.orig"

xw_start_game
xw_shot menu

# Menu: walk below the crate and push it up twice, onto the target of "Játék kezdése".
xw_menu_to_play_prompt

# The file name, then play mode opens it.
xw_keys k period t x t
xw_shot_changed typed prompt
xw_keys Return
xw_shot_changed board typed

# A step into the wall changes nothing.
xw_keys Up
xw_shot blocked
xw_expect_same "$(xw_shot_path board)" "$(xw_shot_path blocked)" "a blocked step"

# A step, then the push that solves the level: the success message comes first.
xw_keys Right
xw_shot_changed stepped board
xw_keys Right
xw_shot_changed solved_message stepped
xw_keys Return
xw_shot_changed solved solved_message

# Ctrl+S: the prompt offers "k.txt"; it becomes "mentett.txt".
xw_save_typed solved m e n t e t t period t x t

# Saved: Escape leaves at once, without the unsaved-changes question.
xw_keys Escape
xw_shot_changed back_in_menu after_save

xw_close_window
xw_expect_exit 0

[ -f "$XW_PLAY/mentett.txt" ] || xw_fail "no file mentett.txt was saved"
printf '; Kicsi\n######\n#  @*#\n######\n\n' >"$XW_TMP/expected.txt"
cmp "$XW_TMP/expected.txt" "$XW_PLAY/mentett.txt" || xw_fail "mentett.txt holds: $(od -c "$XW_PLAY/mentett.txt" | head -n 12)"
cmp "$XW_TMP/k.orig" "$XW_PLAY/k.txt" || xw_fail "the opened collection k.txt was changed"
xw_log "mentett.txt holds the solved level"
