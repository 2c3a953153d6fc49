#!/usr/bin/env bash
# The editor in a real window keeps the lines it does not show: a collection with a title, a level too
# large to load and remarks is opened after the question, its second level is deleted with the Delete
# key and the collection saved with Ctrl+S; the file then holds every line but that level's own.
# shellcheck source=tests/xwin/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

wide="#########################"
printf '%s\n' "Title: Próba gyűjtemény" "; A" "#####" "#@\$.#" "#####" "" "; Nagy szint" "$wide" \
    "#@\$.                    #" "$wide" "" "Megjegyzés B előtt" "; B" "#####" "#.\$@#" "#####" "" "Vége" \
    >"$XW_PLAY/proba.txt"

xw_start_game
xw_shot menu

# Figure (3, 4), crate (4, 6): step behind the crate and push it down towards the editor's target.
xw_keys Down Right Down
xw_shot_changed prompt menu
xw_keys p r o b a period t x t Return
xw_shot_changed question prompt
# "Néhány szint túl nagy. Biztosan megnyitod?": OK.
xw_keys Return
xw_shot_changed first question
# Page Up: the second level; Delete asks first.
xw_keys Page_Up
xw_shot_changed second first
xw_keys Delete
xw_shot_changed delete_question second
xw_keys Return
xw_shot_changed deleted delete_question

xw_keys ctrl+s
xw_keys Return
xw_shot_changed saved_message deleted
xw_keys Return
xw_shot_changed after_save saved_message

expected="$(printf '%s\n' "Title: Próba gyűjtemény" "; A" "#####" "#@\$.#" "#####" "" "; Nagy szint" "$wide" \
    "#@\$.                    #" "$wide" "" "Megjegyzés B előtt" "Vége"; printf x)"
actual="$(cat "$XW_PLAY/proba.txt"; printf x)"
[ "$actual" = "$expected" ] || xw_fail "proba.txt holds: $(cat "$XW_PLAY/proba.txt")"

xw_keys Escape
xw_shot_changed menu_again after_save
xw_close_window
xw_expect_exit 0
