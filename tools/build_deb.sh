#!/usr/bin/env bash
# Builds the Debian package of Ladorix from this checkout and checks it with lintian:
#   bash tools/build_deb.sh [OUTPUT-DIR]        (default: build-deb/ in the checkout)
# Installs debhelper, dpkg-dev, lintian, the build dependencies and the package test's tools when missing
# (tools/packages.sh: as root or through sudo, else it names them and stops). The package is built from a
# copy of the checkout's files in OUTPUT-DIR, so neither the source tree nor its other build folders are
# touched; OUTPUT-DIR ends up holding ladorix_<version>_<arch>.deb
# (with its debug symbols package, .buildinfo and .changes), the build log and lintian's report.
# Lintian's errors and warnings fail the script; the warnings that remain on purpose are overridden,
# with the reason, in debian/ladorix.lintian-overrides.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="$(mkdir -p "${1:-$root/build-deb}" && cd "${1:-$root/build-deb}" && pwd)"

# Building and linting, then what the package test uses to validate, install and play the package.
packages=(debhelper dpkg-dev lintian build-essential cmake pkg-config libsdl2-dev libsdl2-image-dev
          libsdl2-ttf-dev desktop-file-utils appstream xvfb xdotool x11-utils imagemagick)
# shellcheck source=tools/packages.sh
. "$root/tools/packages.sh"
install_packages "${packages[@]}"

# The files of the checkout (tracked, and new ones not ignored), copied to a folder of their own.
version="$(cd "$root" && dpkg-parsechangelog -S Version)"
stage="$out/src"
tree="$stage/ladorix-$version"
rm -rf "$stage" "$out"/ladorix*_*.deb "$out"/ladorix_*.changes "$out"/ladorix_*.buildinfo
mkdir -p "$tree"
if [ "$(git -C "$root" rev-parse --show-toplevel 2>/dev/null)" = "$root" ]; then
    (cd "$root" && git ls-files -z --cached --others --exclude-standard) |
        (cd "$root" && while IFS= read -r -d '' file; do
            if [ -f "$file" ] || [ -L "$file" ]; then printf '%s\0' "$file"; fi
        done) |
        (cd "$root" && tar --null -T - -cf -) | tar -xf - -C "$tree"
else
    (cd "$root" && tar --exclude='./build*' --exclude='./.git' -cf - .) | tar -xf - -C "$tree"
fi

echo "== building ladorix $version in $tree (log: $out/build.log)"
if ! (cd "$tree" && dpkg-buildpackage -b -us -uc) >"$out/build.log" 2>&1; then
    tail -n 60 "$out/build.log" >&2
    echo "FAIL: dpkg-buildpackage failed; the whole log is $out/build.log" >&2
    exit 1
fi
mv "$stage"/*.deb "$stage"/*.changes "$stage"/*.buildinfo "$out"/
rm -rf "$stage"
deb="$(ls "$out"/ladorix_"$version"_*.deb)"
echo "== built $deb"

echo "== lintian"
if ! lintian --fail-on error,warning --info --display-info "$deb" "$out"/ladorix_*.changes >"$out/lintian.txt" 2>&1; then
    cat "$out/lintian.txt" >&2
    echo "FAIL: lintian reports errors or warnings that are neither fixed nor overridden" >&2
    exit 1
fi
cat "$out/lintian.txt"
echo "== lintian: no errors, no warnings left"
