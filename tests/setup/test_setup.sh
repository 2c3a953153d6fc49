#!/usr/bin/env bash
# The set-up script's two promises that need no build: "restore" puts the shipped collections back into
# the play folder without touching any other file there, and on a machine where the user is not root and
# there is no sudo the missing packages are named and the set-up stops, without running apt-get.
# Usage: test_setup.sh SOURCE-DIR
set -euo pipefail

source="$1"
work="$(mktemp -d /tmp/ladorix-setup-XXXXXX)"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# ---- restore: a copy of the scripts, the assets and the collections, with a play folder in use.
tree="$work/tree"
mkdir -p "$tree/tools" "$tree/build/play"
cp "$source/tools/setup.sh" "$source/tools/packages.sh" "$tree/tools/"
cp -r "$source/assets" "$source/levels" "$tree/"
play="$tree/build/play"
printf '; Saját\n#####\n#@$.#\n#####\n\n' >"$play/sajat.txt"       # the player's own collection
printf '; Mentett\n#####\n#.*@#\n#####\n\n' >"$play/palyak.txt"    # a save over a shipped collection
echo "kept" >"$work/elsewhere.txt"
ln -s "$work/elsewhere.txt" "$play/kezdo.txt"                         # a link named like a shipped one
cp "$play/sajat.txt" "$work/sajat.before"

bash "$tree/tools/setup.sh" restore >"$work/restore.log" 2>&1 || { cat "$work/restore.log" >&2; fail "restore failed"; }
for level in "$source"/levels/*; do
    name="$(basename "$level")"
    [ ! -L "$play/$name" ] || fail "$name is still a link"
    cmp -s "$level" "$play/$name" || fail "$name is not the shipped collection after restore"
done
cmp -s "$work/sajat.before" "$play/sajat.txt" || fail "restore changed the player's own collection"
[ "$(cat "$work/elsewhere.txt")" = kept ] || fail "restore wrote through a link"
cmp -s "$source/assets/tiles.png" "$play/tiles.png" || fail "restore left no atlas"
[ ! -e "$tree/build/ladorix" ] || fail "restore built the game"

# ---- no root and no sudo: stand-ins for id (a user), dpkg-query (nothing installed) and apt-get (which
# must not run), and a PATH without sudo.
bin="$work/bin"
mkdir -p "$bin"
printf '#!/bin/sh\necho 1000\n' >"$bin/id"
printf '#!/bin/sh\nexit 1\n' >"$bin/dpkg-query"
printf '#!/bin/sh\ntouch "%s/apt-get-ran"\nexit 1\n' "$work" >"$bin/apt-get"
chmod +x "$bin"/*
for tool in bash sh cat grep nproc dirname; do
    ln -s "$(command -v "$tool")" "$bin/$tool"
done
status=0
env -i PATH="$bin" bash "$tree/tools/setup.sh" >"$work/setup.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "the set-up went on without root or sudo"
[ ! -e "$work/apt-get-ran" ] || fail "apt-get ran without root or sudo"
for package in cmake libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev; do
    grep -q "$package" "$work/setup.log" || { cat "$work/setup.log" >&2; fail "the message does not name $package"; }
done
grep -q "no sudo" "$work/setup.log" || { cat "$work/setup.log" >&2; fail "the message does not say why"; }
[ ! -e "$tree/build/CMakeCache.txt" ] || fail "the set-up configured a build without its packages"
echo "set-up: restore and the missing packages without root or sudo as promised"
