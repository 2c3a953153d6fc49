#!/usr/bin/env bash
# A new player's whole first run in a real window: the editor from the menu, a new file, a small level
# painted with keys and clicks, renamed and saved; back to the menu, the same file played and solved, the
# progress saved; the corner target ends the game with code 0, and the files on disk are exactly as expected.
# shellcheck source=tests/xwin/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

# Screenshots carry a numbered prefix of their own, so that they keep the order of the story and stay
# apart from the other real-window tests in a shared LADORIX_XWIN_SHOTS folder.
shot() { xw_shot "acceptance_$1"; }
shot_changed() {
    xw_shot_changed "acceptance_$1" "acceptance_$2"
    settle "acceptance_$1"
}
# The screenshot NAME is kept only once the game has dealt with every event (xw_settle) and the window
# still shows it a while later.
settle() {
    local file later="$XW_TMP/later.png" deadline=$((SECONDS + XW_PATIENCE))
    file="$(xw_shot_path "$1")"
    xw_settle
    while true; do
        sleep 0.4
        import -window "$XW_WINDOW" "$later" || xw_fail "screenshot $1 failed"
        if xw_same "$file" "$later"; then
            return 0
        fi
        cp "$later" "$file"
        [ "$SECONDS" -lt "$deadline" ] || xw_fail "$1: the picture never settled"
    done
}
shot_path() { xw_shot_path "acceptance_$1"; }
expect_same() { xw_expect_same "$(shot_path "$1")" "$(shot_path "$2")" "$3"; }

# The play folder before the game starts: every file in it must come out unchanged.
(cd "$XW_PLAY" && find . -type f -exec md5sum {} + | sort -k 2) >"$XW_TMP/before.md5"
[ ! -e "$XW_PLAY/sajat.txt" ] || xw_fail "the play folder already holds sajat.txt"

# The file as the editor saves it, and as play mode saves it once the level is solved: the crate on the
# target, the figure beside it. The name holds letters of the Hungarian layout: the [ key types "ő", the
# ' key types "á" and the Z key types "y".
printf '; Első pálya\n#####\n#@  #\n# $.#\n#####\n\n' >"$XW_TMP/edited.txt"
printf '; Első pálya\n#####\n#   #\n# @*#\n#####\n\n' >"$XW_TMP/solved.txt"

# Compares the saved collection with an expected file, byte for byte.
expect_file() {
    cmp -s "$1" "$XW_PLAY/sajat.txt" ||
        xw_fail "$2: sajat.txt holds: $(od -c "$XW_PLAY/sajat.txt" 2>&1 | head -n 12)"
}

xw_start_game
shot 01_menu

# --- Menu: figure (3, 4), crate (4, 6). Step above the crate and push it down towards the editor's target.
xw_keys Down Right
shot_changed 02_menu_above_crate 01_menu
xw_keys Down
shot_changed 03_file_prompt 02_menu_above_crate

# A name the Hungarian key map types as it reads; the file does not exist yet.
xw_keys s a j a t period t x t
shot_changed 04_file_typed 03_file_prompt
xw_keys Return
shot_changed 05_editor_empty 04_file_typed
[ ! -e "$XW_PLAY/sajat.txt" ] || xw_fail "opening a new file in the editor created it"

# --- Editor: End adds the first level; its size is typed. A 5 x 4 level lies on grid columns 8-12, rows 3-6.
xw_keys End
shot_changed 06_size_prompt 05_editor_empty
xw_keys 5 x 4
shot_changed 07_size_typed 06_size_prompt
xw_keys Return
shot_changed 08_level_new 07_size_typed

# Keys: the wall (entry 1) along the top row and down the right column, painting with Return and Space.
xw_keys 1 Return Right space Right Return Right space Right Return
xw_keys Down Return Down space Down Return
shot_changed 09_walls_by_keys 08_level_new

# Clicks: the wall from the palette (row 2), then the bottom row and the left column of the level.
xw_click_cell 0 2
xw_click_cell 11 6
xw_click_cell 10 6
xw_click_cell 9 6
xw_click_cell 8 6
xw_click_cell 8 5
xw_click_cell 8 4
shot_changed 10_walls_by_clicks 09_walls_by_keys

# The crate from the palette (row 5) onto level cell (2, 2), and once by mistake onto (3, 1); the click
# leaves the cursor there, so the floor (entry 7) painted with Return takes the stray crate away.
xw_click_cell 0 5
xw_click_cell 10 5
xw_click_cell 11 4
shot_changed 11_stray_crate 10_walls_by_clicks
xw_keys 7 Return
shot_changed 12_stray_crate_gone 11_stray_crate
# The target (entry 6) with the keys just below, at (3, 2); the figure from the palette (row 3) by a click
# on (1, 1).
xw_keys 6 Down Return
xw_click_cell 0 3
xw_click_cell 9 4
shot_changed 13_painted 12_stray_crate_gone

# Rename: the entry starts with "Névtelen szint", 14 characters ("é" goes with one backspace).
xw_keys r
shot_changed 14_name_prompt 13_painted
xw_keys BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace \
    BackSpace BackSpace BackSpace BackSpace
xw_keys shift+e l s bracketleft space p apostrophe l z a
shot_changed 15_name_typed 14_name_prompt
xw_keys Return
shot_changed 16_renamed 15_name_typed

# Ctrl+S offers the name the file was opened under; confirming it saves, and the message is dismissed.
xw_keys ctrl+s
shot_changed 17_save_prompt 16_renamed
xw_keys Return
shot_changed 18_saved_message 17_save_prompt
expect_file "$XW_TMP/edited.txt" "after the editor's save"
xw_keys Return
shot_changed 19_editor_after_save 18_saved_message
expect_same 16_renamed 19_editor_after_save "the editor comes back as it was after saving"

# Saved: Escape leaves at once, and the menu starts afresh.
xw_keys Escape
shot_changed 20_menu_again 19_editor_after_save
expect_same 01_menu 20_menu_again "the menu after the editor"
expect_file "$XW_TMP/edited.txt" "after leaving the editor"

# --- Menu: walk below the crate and push it up twice; the second push goes towards the play target.
xw_keys Down Down Down Right Up
shot_changed 21_menu_pushed_once 20_menu_again
xw_keys Up
shot_changed 22_play_prompt 21_menu_pushed_once
# The prompt offers the name typed before, exactly as it looked when it was typed.
expect_same 04_file_typed 22_play_prompt "the file name prompt offers sajat.txt again"
xw_keys Return
shot_changed 23_play 22_play_prompt

# --- Play: the figure stands at (1, 1). A step into the wall above changes nothing on the screen.
xw_keys Up
shot 24_play_blocked
expect_same 23_play 24_play_blocked "a step into the wall"

# Down beside the crate, then the push onto the target: the success message comes first.
xw_keys Down
shot_changed 25_play_stepped 24_play_blocked
xw_keys Right
shot_changed 26_solved_message 25_play_stepped
xw_keys Return
shot_changed 27_solved 26_solved_message
# Solving stores the level in the collection, not in the file.
expect_file "$XW_TMP/edited.txt" "after solving, before saving"

# Ctrl+S offers the same name again; confirming saves the progress.
xw_keys ctrl+s
shot_changed 28_play_save_prompt 27_solved
expect_same 22_play_prompt 28_play_save_prompt "the save prompt offers sajat.txt"
xw_keys Return
shot_changed 29_play_saved_message 28_play_save_prompt
expect_file "$XW_TMP/solved.txt" "after the progress was saved"
xw_keys Return
shot_changed 30_play_after_save 29_play_saved_message
expect_same 27_solved 30_play_after_save "the solved board after saving"

# Saved: Escape leaves without the unsaved-changes question.
xw_keys Escape
shot_changed 31_menu_last 30_play_after_save
expect_same 01_menu 31_menu_last "the menu after play"

# --- Menu: with the on-screen pad (up (16, 6), down (16, 8), right (17, 7)), push the crate right against
# the wall and down it into the bottom right corner: the game ends without a question.
xw_click_cell 16 8
xw_click_cell 16 8
xw_click_cell 17 7
shot_changed 32_menu_crate_at_wall 31_menu_last
xw_click_cell 16 6
xw_click_cell 17 7
xw_click_cell 16 8
xw_click_cell 16 8
shot_changed 33_menu_crate_near_corner 32_menu_crate_at_wall
xw_click_cell 16 8
xw_expect_exit 0

# --- The files on disk: the saved collection with the solved position, everything else untouched.
expect_file "$XW_TMP/solved.txt" "after the game ended"
(cd "$XW_PLAY" && find . -type f ! -name sajat.txt -exec md5sum {} + | sort -k 2) >"$XW_TMP/after.md5"
diff "$XW_TMP/before.md5" "$XW_TMP/after.md5" >&2 || xw_fail "the play folder changed beyond sajat.txt"
xw_log "sajat.txt holds the solved level; nothing else changed"
