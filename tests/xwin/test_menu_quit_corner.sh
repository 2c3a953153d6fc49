#!/usr/bin/env bash
# The menu as a player uses it: walk with the arrow keys and W, A, S, D, push the crate along the right
# wall into the bottom right corner, and the game ends by itself with code 0.
# shellcheck source=tests/xwin/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

xw_start_game
xw_shot start

# Figure (3, 4), crate (4, 6): go down beside the crate and push it right against the wall.
xw_keys Down s Right
xw_shot_changed pushed_right start

# Round to above the crate and push it down the wall, two cells.
xw_keys w d Down s
xw_shot_changed pushed_down pushed_right

# Keys the menu does not use change nothing.
xw_keys Escape Return q
xw_shot ignored_keys
xw_expect_same "$(xw_shot_path pushed_down)" "$(xw_shot_path ignored_keys)" "Escape, Return and Q"

# The next push goes towards the corner target: the game ends without a question.
xw_keys Down
xw_expect_exit 0
