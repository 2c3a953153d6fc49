#!/usr/bin/env bash
# Sets up a Debian machine for Ladorix, builds it, and then either starts the game ("play", the
# default) or runs every test headless ("test"; "test package" also installs the Debian package on this
# machine, starts it and purges it again; "test fast" builds with the tests and runs all of them but the
# slow and the real-window ones: see tools/run_tests.sh). "windows" builds the Windows game
# instead (build-windows/ladorix-win64.zip), and "windows test" also tests it under wine. "restore" only
# puts the shipped collections back into the play folder, build/play, as they were shipped: a file of a
# shipped collection's name is replaced, every other file there is left alone.
# Packages are installed with apt-get as root or through sudo; without either, the missing ones are named
# and the set-up stops.
#   bash tools/setup.sh [play | restore | test [package | fast] | windows [test]]
set -euo pipefail

mode="${1:-play}"
shift || true
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"

# What building and playing need.
packages=(build-essential cmake pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev)
# What the tests, the sanitizer and fuzzing builds, the benchmarks and the real-window tests need.
if [ "$mode" = test ]; then
    packages+=(googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev
               xvfb xdotool libx11-dev imagemagick clang-tidy clang-format cppcheck python3)
fi

# What the Windows game needs: the cross compiler, Debian's sources of the libraries (dpkg-dev unpacks
# them) and GoogleTest's; wine, a window manager and the real-window tools for its tests ("test fast" does
# without them).
if [ "$mode" = windows ] || { [ "$mode" = test ] && [ "${1:-}" != fast ]; }; then
    packages+=(g++-mingw-w64-x86-64 dpkg-dev python3 googletest wine wine64 xvfb xdotool x11-utils openbox
               wmctrl imagemagick)
fi

build() { # build-dir, target, cmake options...
    local dir="$1" target="$2"
    shift 2
    cmake -S "$root" -B "$dir" "$@"
    cmake --build "$dir" -j "$jobs" --target "$target"
}

# A folder to play in: the atlas and the font, brought up to date, and every shipped collection that the
# player has no file of the same name for (a collection saved there is never overwritten), or, with
# "restore", every shipped collection as it was shipped (a file of the same name is replaced; no other
# file is touched).
prepare_play_folder() { # folder [restore]
    local folder="$1"
    mkdir -p "$folder"
    cp "$root/assets/tiles.png" "$root/assets/font.ttf" "$folder/"
    for level in "$root"/levels/*; do
        [ -f "$level" ] || continue
        local target
        target="$folder/$(basename "$level")"
        if [ "${2:-}" = restore ]; then
            rm -f "$target"
            cp "$level" "$target"
            echo "== restored $target"
        elif [ ! -e "$target" ] && [ ! -L "$target" ]; then
            cp "$level" "$target"
        fi
    done
}

if [ "$mode" = restore ]; then
    prepare_play_folder "$root/build/play" restore
    exit 0
fi

# shellcheck source=tools/packages.sh
. "$root/tools/packages.sh"
install_packages "${packages[@]}"

case "$mode" in
play)
    # The game alone: the level tools and the tests are built by "test".
    build "$root/build" ladorix -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DLADORIX_BENCH=OFF
    prepare_play_folder "$root/build/play"
    cd "$root/build/play"
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        echo "== no display (neither DISPLAY nor WAYLAND_DISPLAY is set): the game opens a window, so it needs a" >&2
        echo "   desktop session; without one it ends with \"ERROR: Couldn't initialize SDL\"" >&2
    fi
    echo "== starting Ladorix in $root/build/play"
    exec "$root/build/ladorix"
    ;;
test)
    bash "$root/tools/run_tests.sh" "$@"
    ;;
windows)
    bash "$root/tools/windows/build.sh" "${1:-}"
    if [ "${1:-}" = test ]; then
        bash "$root/tools/windows/run_tests.sh"
    fi
    ;;
*)
    echo "usage: tools/setup.sh [play | restore | test [package | fast] | windows [test]]" >&2
    exit 2
    ;;
esac
