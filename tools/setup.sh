#!/usr/bin/env bash
# Sets up a Debian machine for Ladorix, builds it, and then either starts the game ("play", the
# default) or runs every test headless ("test"). "windows" builds the Windows game instead
# (build-windows/ladorix-win64.zip), and "windows test" also tests it under wine.
set -euo pipefail

mode="${1:-play}"
submode="${2:-}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc 2>/dev/null || echo 2)"

# What building and playing need.
packages=(build-essential cmake pkg-config libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev)
# What the tests, the sanitizer and fuzzing builds, the benchmarks and the real-window tests need.
if [ "$mode" = test ]; then
    packages+=(googletest libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-dev
               xvfb xdotool libx11-dev imagemagick clang-tidy cppcheck python3
               fonts-roboto-unhinted) # the Debian file that assets/font.ttf copies, compared by the tests
fi

# What the Windows game needs: the cross compiler, Debian's sources of the libraries (dpkg-dev unpacks
# them) and GoogleTest's; wine, a window manager and the real-window tools for its tests.
if [ "$mode" = windows ] || [ "$mode" = test ]; then
    packages+=(g++-mingw-w64-x86-64 dpkg-dev python3 googletest wine wine64 xvfb xdotool x11-utils openbox
               wmctrl imagemagick)
fi

install_missing() {
    local missing=()
    for package in "${packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$package")
        fi
    done
    if [ "${#missing[@]}" -eq 0 ]; then
        return
    fi
    echo "== installing: ${missing[*]}"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    "${sudo[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
}

build() { # build-dir, cmake options...
    local dir="$1"
    shift
    cmake -S "$root" -B "$dir" "$@"
    cmake --build "$dir" -j "$jobs"
}

# A folder to play in: the atlas and the font, brought up to date, and every sample collection that the
# player has no file of the same name for (a collection saved there is never overwritten).
prepare_play_folder() {
    local folder="$1"
    mkdir -p "$folder"
    cp "$root/assets/tiles.png" "$root/assets/font.ttf" "$folder/"
    for level in "$root"/levels/*; do
        [ -f "$level" ] || continue
        local target="$folder/$(basename "$level")"
        if [ ! -e "$target" ] && [ ! -L "$target" ]; then
            cp "$level" "$target"
        fi
    done
}

install_missing

case "$mode" in
play)
    build "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLADORIX_TESTS=OFF -DLADORIX_BENCH=OFF
    prepare_play_folder "$root/build/play"
    cd "$root/build/play"
    echo "== starting Ladorix in $root/build/play"
    exec "$root/build/ladorix"
    ;;
test)
    bash "$root/tools/run_tests.sh"
    ;;
windows)
    bash "$root/tools/windows/build.sh" "$submode"
    if [ "$submode" = test ]; then
        bash "$root/tools/windows/run_tests.sh"
    fi
    ;;
*)
    echo "usage: tools/setup.sh [play|test|windows [test]]" >&2
    exit 2
    ;;
esac
