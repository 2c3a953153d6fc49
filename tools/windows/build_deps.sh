#!/usr/bin/env bash
# Cross-builds the libraries of the Windows game from Debian's own source packages, as static libraries:
# FreeType, HarfBuzz, SDL2, SDL2_image (PNG through its built-in stb_image, no other format) and SDL2_ttf,
# and GoogleTest from /usr/src/googletest for the tests. SDL2_ttf shapes text with HarfBuzz as Debian's own
# build does: without it the glyphs stand where the font's old kerning table puts them, and the text would
# not be drawn as on Linux.
#   bash tools/windows/build_deps.sh FOLDER    (FOLDER/prefix then points at the libraries)
# They are kept in the user's cache folder, ${XDG_CACHE_HOME:-~/.cache}/ladorix/windows-libs/KEY, one
# entry for each set of versions (the source packages apt would fetch now, GoogleTest, the cross compiler
# and this build's own files), so that a fresh clone builds them only once. Any entry may be removed at
# any time. An entry is built in a temporary folder beside it and renamed into place only when whole, and
# it is used only when every file still has the checksum it was made with; otherwise it is built again.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
link="$1/prefix"
jobs="$(nproc 2>/dev/null || echo 2)"
toolchain="$root/tools/windows/mingw-w64.cmake"
sources=(freetype harfbuzz libsdl2 libsdl2-image libsdl2-ttf)
store="${XDG_CACHE_HOME:-$HOME/.cache}/ladorix/windows-libs"

bash "$root/tools/windows/debsrc.sh"

# The versions apt would fetch now, and the googletest package's: an entry serves while they stay.
wanted="$(
    for source in "${sources[@]}"; do
        echo "$source $(apt-cache showsrc --only-source "$source" | awk '/^Version:/ { print $2 }' | sort -V | tail -n 1)"
    done
    echo "googletest $(dpkg-query -W -f='${Version}' googletest)"
    echo "toolchain $(x86_64-w64-mingw32-g++-posix -dumpversion) $(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix 2>/dev/null || true)"
    echo "files $(sha1sum "$toolchain" "${BASH_SOURCE[0]}" | cut -c1-12 | tr '\n' ' ')"
)"
entry="$store/$(echo "$wanted" | sha1sum | cut -c1-16)"

# FOLDER/prefix becomes a link to ENTRY/prefix (an older checkout kept a real folder there).
point_at_entry() {
    if [ -e "$link" ] && [ ! -L "$link" ]; then
        rm -rf "$link"
    fi
    mkdir -p "$(dirname "$link")"
    ln -sfn "$entry/prefix" "$link"
    echo "== Windows libraries: $entry/prefix"
}

# True when ENTRY is whole: made for these versions, and every file as it was written.
entry_good() {
    [ -f "$entry/versions.txt" ] && [ "$(cat "$entry/versions.txt")" = "$wanted" ] && [ -f "$entry/files.sha256" ] &&
        (cd "$entry" && sha256sum --quiet --strict -c files.sha256 >/dev/null 2>&1)
}

if [ -d "$entry" ]; then
    if entry_good; then
        point_at_entry
        exit 0
    fi
    echo "== Windows libraries: $entry is damaged; building it again"
    aside="$(mktemp -d "$store/.damaged-XXXXXX")"
    mv -T "$entry" "$aside/entry" 2>/dev/null || true
    rm -rf "$aside"
fi
mkdir -p "$store"
# Temporary folders that a run ended half-way left behind, more than a day old.
find "$store" -maxdepth 1 -name '.building-*' -mmin +1440 -exec rm -rf {} + 2>/dev/null || true
cache="$(mktemp -d "$store/.building-XXXXXX")"
trap 'rm -rf "$cache"' EXIT
prefix="$cache/prefix"
echo "== Windows libraries: building into $cache"
echo "$wanted"
mkdir -p "$cache/src" "$cache/build" "$prefix"
(
    cd "$cache/src"
    for source in "${sources[@]}"; do
        version="$(echo "$wanted" | awk -v s="$source" '$1 == s { print $2 }')"
        apt-get source -q "$source=$version" >"$cache/src/$source.log" 2>&1 ||
            { cat "$cache/src/$source.log" >&2; exit 1; }
    done
)
src() { find "$cache/src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -n 1; }

common=(-G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DLADORIX_WIN_PREFIX="$prefix"
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF
        -DCMAKE_POSITION_INDEPENDENT_CODE=OFF)
one() { # name, source folder, cmake options...
    local name="$1" dir="$2"
    shift 2
    echo "== $name"
    cmake -S "$dir" -B "$cache/build/$name" "${common[@]}" "$@" >"$cache/build/$name.log" 2>&1 ||
        { tail -n 40 "$cache/build/$name.log" >&2; exit 1; }
    cmake --build "$cache/build/$name" -j "$jobs" >>"$cache/build/$name.log" 2>&1 ||
        { tail -n 40 "$cache/build/$name.log" >&2; exit 1; }
    cmake --install "$cache/build/$name" >>"$cache/build/$name.log" 2>&1 ||
        { tail -n 40 "$cache/build/$name.log" >&2; exit 1; }
}

one freetype "$(src freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
one harfbuzz "$(src harfbuzz)" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF \
    -DHB_HAVE_GRAPHITE2=OFF -DHB_HAVE_UNISCRIBE=OFF -DHB_HAVE_GDI=OFF -DHB_HAVE_DIRECTWRITE=OFF -DHB_BUILD_UTILS=OFF
one sdl2 "$(src libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_STATIC_PIC=OFF
one sdl2_image "$(src libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_DEPS_SHARED=OFF \
    -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_BACKEND_WIC=OFF \
    -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_PNG_SAVE=OFF -DSDL2IMAGE_JPG=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_BMP=OFF \
    -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
    -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF
one sdl2_ttf "$(src libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF
one googletest /usr/src/googletest -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF

# HarfBuzz's own package description names its folders wrongly for a cross build and the FreeType
# library by the path it was built at: SDL2_ttf's users get this one instead.
rm -rf "$prefix/lib/cmake/harfbuzz"
mkdir -p "$prefix/lib/cmake/harfbuzz"
cat >"$prefix/lib/cmake/harfbuzz/harfbuzzConfig.cmake" <<'CONFIG'
# HarfBuzz as a static library for the Windows build of Ladorix (written by tools/windows/build_deps.sh).
if(NOT TARGET harfbuzz::harfbuzz)
  get_filename_component(_harfbuzz_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
  add_library(harfbuzz::harfbuzz STATIC IMPORTED)
  set_target_properties(harfbuzz::harfbuzz PROPERTIES
    IMPORTED_LOCATION "${_harfbuzz_prefix}/lib/libharfbuzz.a"
    INTERFACE_INCLUDE_DIRECTORIES "${_harfbuzz_prefix}/include/harfbuzz"
    INTERFACE_LINK_LIBRARIES "${_harfbuzz_prefix}/lib/libfreetype.a;pthread")
  unset(_harfbuzz_prefix)
endif()
set(harfbuzz_FOUND TRUE)
CONFIG

# PNG is read by stb_image, built in: the installed package description must not look for libpng.
config="$(find "$prefix" -name SDL2_imageConfig.cmake | head -n 1)"
sed -i 's/^set(SDL2IMAGE_PNG *ON)/set(SDL2IMAGE_PNG   OFF) # read by the built-in stb_image, no libpng/' "$config"
grep -q 'SDL2IMAGE_PNG   OFF' "$config" || { echo "could not switch off the libpng lookup in $config" >&2; exit 1; }

# The licences that the zip carries.
mkdir -p "$prefix/licences"
cp "$(src libsdl2)/LICENSE.txt" "$prefix/licences/SDL2.txt"
cp "$(src libsdl2-image)/LICENSE.txt" "$prefix/licences/SDL2_image.txt"
cp "$(src libsdl2-ttf)/LICENSE.txt" "$prefix/licences/SDL2_ttf.txt"
cp "$(src freetype)/docs/FTL.TXT" "$prefix/licences/FreeType.txt"
cp "$(src harfbuzz)/COPYING" "$prefix/licences/HarfBuzz.txt"
sed -n '/^This software is available under 2 licenses/,$p' "$(src libsdl2-image)/stb_image.h" | sed '$d' \
    >"$prefix/licences/stb_image.txt"
[ -s "$prefix/licences/stb_image.txt" ] || { echo "no licence text found in stb_image.h" >&2; exit 1; }
rm -rf "$cache/src" "$cache/build"

# The installed package descriptions name the folder they were built in: they are given the entry's name.
grep -rlIZ -F "$cache" "$prefix" | xargs -0 -r sed -i "s|$cache|$entry|g"
if grep -rqI -F "$cache" "$prefix"; then
    echo "build_deps: the temporary folder's name is still written in $prefix" >&2
    exit 1
fi
echo "$wanted" >"$prefix/versions.txt"
echo "$wanted" >"$cache/versions.txt"
(cd "$cache" && find prefix -type f -print0 | sort -z | xargs -0 sha256sum >files.sha256)
# Whole now: renamed into place. Another run that finished first keeps its own entry.
if ! mv -T "$cache" "$entry" 2>/dev/null; then
    entry_good || { echo "build_deps: could not put the libraries at $entry" >&2; exit 1; }
fi
trap - EXIT
rm -rf "$cache"
point_at_entry
echo "== Windows libraries: done"
