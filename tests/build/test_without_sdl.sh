#!/usr/bin/env bash
# The level library and the level tools need no SDL: configured with LADORIX_GAME off and SDL hidden from
# the configure, solve and generate build, their link lines name no SDL library, and solve solves the
# first lesson.
# Usage: test_without_sdl.sh SOURCE-DIR
set -euo pipefail

source="$1"
work="$(mktemp -d /tmp/ladorix-nosdl-XXXXXX)"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

build="$work/build"
cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DLADORIX_GAME=OFF -DBUILD_TESTING=OFF \
    -DLADORIX_BENCH=OFF -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON -DCMAKE_DISABLE_FIND_PACKAGE_SDL2_image=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_SDL2_ttf=ON >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log" >&2; fail "the configure without SDL failed"; }
grep -q "LADORIX_GAME is off" "$work/configure.log" || fail "the configure does not say the game is left out"
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target solve generate >"$work/build.log" 2>&1 ||
    { tail -n 40 "$work/build.log" >&2; fail "the level tools do not build without SDL"; }
for tool in solve generate; do
    link="$(find "$build" -path "*CMakeFiles/$tool.dir/link.txt")"
    [ -f "$link" ] || fail "no link line of $tool"
    if grep -qi sdl "$link"; then
        fail "$tool links SDL: $(cat "$link")"
    fi
done
"$build/solve" "$source/levels/palyak.txt" 1 >"$work/solve.log" 2>&1 ||
    { cat "$work/solve.log" >&2; fail "solve built without SDL does not solve the first lesson"; }
echo "without SDL: the level library and tools build, link no SDL and solve"
