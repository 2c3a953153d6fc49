#!/bin/sh
# Starts Ladorix in the player's own folder, which it first supplies with the game's resources and
# sample level collections. The game reads tiles.png and font.ttf from its working folder and opens
# level files relative to it, so this folder is where the player's collections live.
set -eu

here=$(dirname "$(readlink -f "$0")")
prefix=$(dirname "$here")
data="$prefix/share/ladorix"
folder="${XDG_DATA_HOME:-${HOME:?}/.local/share}/ladorix"

mkdir -p "$folder"

# The resources belong to the program: brought up to date at every start, replaced whole.
for resource in tiles.png font.ttf; do
    if ! cmp -s "$data/$resource" "$folder/$resource"; then
        cp "$data/$resource" "$folder/.$resource.new"
        mv -f "$folder/.$resource.new" "$folder/$resource"
    fi
done

# The sample collections are copied only where the player has no file of that name: a level file of
# the player's (even a link) is never overwritten.
for collection in "$data"/levels/*; do
    [ -f "$collection" ] || continue
    target="$folder/$(basename "$collection")"
    if [ ! -e "$target" ] && [ ! -L "$target" ]; then
        cp "$collection" "$target"
    fi
done

cd "$folder"
exec "$prefix/libexec/ladorix/ladorix" "$@"
