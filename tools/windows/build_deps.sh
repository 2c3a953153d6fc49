#!/usr/bin/env bash
# Cross-builds the libraries of the Windows game from Debian's own source packages, as static libraries,
# into PREFIX: FreeType, HarfBuzz, SDL2, SDL2_image (PNG through its built-in stb_image, no other format)
# and SDL2_ttf, and GoogleTest from /usr/src/googletest for the tests. SDL2_ttf shapes text with HarfBuzz
# as Debian's own build does: without it the glyphs stand where the font's old kerning table puts them,
# and the text would not be drawn as on Linux. Does nothing when PREFIX
# already holds the same versions (PREFIX/versions.txt).
#   bash tools/windows/build_deps.sh CACHE-FOLDER    (the libraries go to CACHE-FOLDER/prefix)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
cache="$1"
prefix="$cache/prefix"
jobs="$(nproc 2>/dev/null || echo 2)"
toolchain="$root/tools/windows/mingw-w64.cmake"
sources=(freetype harfbuzz libsdl2 libsdl2-image libsdl2-ttf)

bash "$root/tools/windows/debsrc.sh"

# The versions apt would fetch now, and the googletest package's: the cache is kept while they stay.
wanted="$(
    for source in "${sources[@]}"; do
        echo "$source $(apt-cache showsrc --only-source "$source" | awk '/^Version:/ { print $2 }' | sort -V | tail -n 1)"
    done
    echo "googletest $(dpkg-query -W -f='${Version}' googletest)"
    echo "toolchain $(x86_64-w64-mingw32-g++-posix -dumpversion) $(sha1sum "$toolchain" "${BASH_SOURCE[0]}" | cut -c1-12 | tr '\n' ' ')"
)"
if [ -f "$prefix/versions.txt" ] && [ "$(cat "$prefix/versions.txt")" = "$wanted" ]; then
    echo "== Windows libraries: up to date in $prefix"
    exit 0
fi
echo "== Windows libraries: building into $prefix"
echo "$wanted"
rm -rf "$cache"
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
echo "$wanted" >"$prefix/versions.txt"
echo "== Windows libraries: done"
