#!/usr/bin/env bash
# Plays the installed game as a player starts it from the menu: /usr/games/ladorix in a real window on a
# private Xvfb display, with the HOME it is given. The window must show the main menu exactly as the
# headless screen code draws it with the installed atlas, font and samples, carry the game's icon, and
# end with code 0 when it is closed politely.
# Usage: play_installed.sh LAUNCHER XCLOSE SOURCE-DIR MAKE-PICTURES DATA-DIR ICON
# shellcheck source=tests/xwin/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../xwin/lib.sh"

make_pictures="$(realpath "$4")"
data="$5"
icon="$6"
command -v xprop >/dev/null || xw_fail "xprop is not installed"

# The headless picture of the menu, drawn with what the package installed.
reference="$XW_TMP/reference"
mkdir -p "$reference/assets" "$reference/levels" "$reference/pictures"
cp -L "$data/tiles.png" "$data/font.ttf" "$reference/assets/"
cp -L "$data"/levels/* "$reference/levels/"
"$make_pictures" "$reference" "$reference/pictures" >/dev/null || xw_fail "make_pictures failed"
menu="$reference/pictures/menu.png"

xw_start_game
xw_shot start
# The picture shows the menu either as it starts or after the figure's first step down.
if ! xw_same "$(xw_shot_path start)" "$menu"; then
    xw_keys Down
    xw_shot_changed stepped start
    xw_expect_same "$(xw_shot_path stepped)" "$menu" "the installed game's menu and the headless picture"
fi
xw_log "the window shows the menu of the headless picture"

# The window's icon is the theme's 64-pixel icon, pixel for pixel (_NET_WM_ICON: width, height, then
# one ARGB value a pixel).
xprop -id "$XW_WINDOW" -notype 32c _NET_WM_ICON >"$XW_TMP/icon.prop" || xw_fail "xprop failed"
shown="$(sed -e 's/^_NET_WM_ICON = //' -e 's/,//g' "$XW_TMP/icon.prop" | tr -s ' \n' '\n\n')"
expected="$(printf '64\n64\n'; convert "$icon" -depth 8 rgba:- | od -An -v -tu1 -w4 |
    awk '{ printf "%.0f\n", $4 * 16777216 + $1 * 65536 + $2 * 256 + $3 }')"
[ "$shown" = "$expected" ] || xw_fail "the window's icon is not $icon: $(head -c 200 "$XW_TMP/icon.prop")"
xw_log "the window carries the game's icon"

xw_close_window
xw_expect_exit 0
