#!/usr/bin/env bash
# The Debian package as a player's machine meets it: built from this checkout and checked by lintian
# (tools/build_deb.sh), its desktop entry and AppStream metadata validated, its files compared with the
# expected layout. With --install, also installed with apt-get, started from /usr/games/ladorix under Xvfb
# with a fresh HOME (tests/package/play_installed.sh), and purged, leaving no file of it behind.
# Usage: test_package.sh [--install] BUILD-DIR SOURCE-DIR   (BUILD-DIR holds make_pictures and xclose)
# --install changes this machine for real, as root or through sudo: it refuses to run where a ladorix
# package is already installed (it would replace it), and on every way out it purges what it installed
# itself, ladorix and the dependencies that were not installed before (fonts-roboto-unhinted), and
# nothing else.
set -euo pipefail

install=0
if [ "${1:-}" = --install ]; then
    install=1
    shift
fi
if [ "$#" -ne 2 ]; then
    echo "usage: test_package.sh [--install] BUILD-DIR SOURCE-DIR" >&2
    exit 2
fi
build="$(realpath "$1")"
source="$(realpath "$2")"
here="$(dirname "$(realpath "${BASH_SOURCE[0]}")")"
out="$source/build-deb"
work="$(mktemp -d /tmp/ladorix-package-XXXXXX)"
installed=0
passed=0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
# apt-get as root (or through sudo), waiting for the package database when another apt-get holds it.
apt_get() {
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 "$@"
}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
pass() {
    passed=$((passed + 1))
    echo "== ok: $*"
}
# The packages that the install brought in and that were not installed before it: ladorix's dependencies
# among the packages that appeared during the install, one a line in $work/brought-in.
purge_installed() {
    local brought=()
    if [ -s "$work/brought-in" ]; then
        mapfile -t brought <"$work/brought-in"
    fi
    apt_get purge -y ladorix "${brought[@]}"
}
cleanup() {
    local status=$?
    if [ "$installed" = 1 ]; then
        purge_installed >/dev/null 2>&1 || true
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT

# Built and linted: tools/build_deb.sh fails on any lintian error or warning not overridden with a reason.
bash "$source/tools/build_deb.sh" "$out"
version="$(cd "$source" && dpkg-parsechangelog -S Version)"
arch="$(dpkg --print-architecture)"
deb="$out/ladorix_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $deb"
pass "built $(basename "$deb"); lintian reports no error and no warning"

# The desktop entry and the metainfo, as they are in the package.
dpkg-deb -x "$deb" "$work/root"
entry="$work/root/usr/share/applications/ladorix.desktop"
report="$(desktop-file-validate "$entry" 2>&1)" || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
grep -qx "Exec=/usr/games/ladorix" "$entry" || fail "the desktop entry does not start /usr/games/ladorix"
grep -qx "Icon=ladorix" "$entry" || fail "the desktop entry has no Icon=ladorix"
pass "desktop-file-validate accepts the desktop entry"
metainfo="$work/root/usr/share/metainfo/io.github.ladorix.ladorix.metainfo.xml"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli rejects $metainfo"
grep -q '<summary xml:lang="hu">' "$metainfo" || fail "the metainfo has no Hungarian summary"
grep -q '<content_rating type="oars-1.1"' "$metainfo" || fail "the metainfo has no content rating"
pass "appstreamcli validate --no-net accepts the metainfo"

# Every file and link of the package, and nothing else: a Debian game's layout.
expected_layout() {
    local size
    cat <<LIST
/usr/games/ladorix
/usr/lib/games/ladorix/ladorix
/usr/share/applications/ladorix.desktop
/usr/share/doc/ladorix/changelog.gz
/usr/share/doc/ladorix/copyright
/usr/share/games/ladorix/font.ttf -> ../../fonts/truetype/roboto/unhinted/RobotoCondensed-Regular.ttf
/usr/share/games/ladorix/icon.png -> ../../icons/hicolor/64x64/apps/ladorix.png
/usr/share/games/ladorix/tiles.png
/usr/share/man/man6/ladorix.6.gz
/usr/share/metainfo/io.github.ladorix.ladorix.metainfo.xml
/usr/share/lintian/overrides/ladorix
LIST
    for size in 16 22 24 32 48 64 128 256; do
        echo "/usr/share/icons/hicolor/${size}x${size}/apps/ladorix.png"
    done
    for level in "$source"/levels/*; do
        echo "/usr/share/games/ladorix/levels/$(basename "$level")"
    done
}
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); sub(/^\./, ""); print }' |
    sort >"$work/layout"
expected_layout | sort >"$work/expected"
diff -u "$work/expected" "$work/layout" || fail "the package's files differ from the expected layout (- expected, + built)"
# The four collections by name: the first lessons and the generated beginner, advanced and master ones.
for collection in palyak kezdo halado mester; do
    grep -qx "/usr/share/games/ladorix/levels/$collection.txt" "$work/layout" || fail "the package lacks $collection.txt"
done
pass "the package holds exactly the expected files ($(wc -l <"$work/layout"))"

if [ "$install" = 0 ]; then
    echo "package: $passed passed, 0 failed (not installed: tests/package/test_package.sh --install does that)"
    exit 0
fi

# ---- Only with --install: installed, started and purged on this machine. ----
for program in make_pictures xclose; do
    [ -x "$build/$program" ] || fail "$build/$program is missing: build the game first"
done
# A ladorix that someone installed is theirs: the test neither replaces nor purges it.
status="$(dpkg-query -W -f='${db:Status-Status}' ladorix 2>/dev/null || true)"
if [ -n "$status" ] && [ "$status" != not-installed ]; then
    fail "a ladorix package is already on this machine ($status): the install test would replace it and purge" \
        "it; remove it yourself (apt-get purge ladorix) or test without installing"
fi

# Installed as a player would, dependencies and all; which of its dependencies the install brought in is
# noted, so that they are purged with it.
installed_packages() {
    dpkg-query -W -f='${db:Status-Status} ${Package}\n' | awk '$1 == "installed" { print $2 }' | sort -u
}
installed_packages >"$work/before"
# ladorix's dependencies and theirs: what its install may bring in.
dpkg-deb -f "$deb" Depends | tr ',|' '\n\n' | sed -e 's/(.*)//' -e 's/:.*//' -e 's/[[:space:]]//g' | sed '/^$/d' |
    sort -u >"$work/depends"
mapfile -t depends <"$work/depends"
apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces --no-enhances \
    "${depends[@]}" 2>/dev/null | grep -v '^[[:space:]<]' | sed 's/:.*//' | sort -u >"$work/closure" || true
sort -u "$work/depends" "$work/closure" -o "$work/closure"
installed=1
install_deb() {
    (cd "$out" && apt_get install -y --no-install-recommends "./$(basename "$deb")") >"$work/install.log" 2>&1
}
note_brought_in() {
    installed_packages | comm -13 "$work/before" - | comm -12 - "$work/closure" >"$work/brought-in"
}
if ! install_deb; then
    # The lists may be stale on a machine that has not asked for packages in a while.
    note_brought_in
    apt_get update >/dev/null
    install_deb || { note_brought_in; cat "$work/install.log" >&2; fail "apt-get install"; }
fi
note_brought_in
if [ -s "$work/brought-in" ]; then
    echo "== the install brought in: $(tr '\n' ' ' <"$work/brought-in")(purged again at the end)"
fi
dpkg-query -W -f='${Status}' ladorix | grep -q "install ok installed" || fail "ladorix is not installed"
[ -x /usr/games/ladorix ] || fail "no /usr/games/ladorix"
[ -f /usr/share/games/ladorix/font.ttf ] || fail "font.ttf does not lead to an installed font"
# The linked font is the one the game is made and tested with.
cmp -s /usr/share/games/ladorix/font.ttf "$source/assets/font.ttf" ||
    fail "the font the package links to is not assets/font.ttf"
pass "apt-get installed the package and its dependencies"

# Started from the menu's command with a fresh HOME: the menu, the icon, a polite close, code 0.
mkdir -p "$work/home"
HOME="$work/home" XDG_DATA_HOME="" bash "$here/play_installed.sh" /usr/games/ladorix "$build/xclose" "$source" \
    "$build/make_pictures" /usr/share/games/ladorix /usr/share/icons/hicolor/64x64/apps/ladorix.png ||
    fail "the installed game did not play as it should"
folder="$work/home/.local/share/ladorix"
for level in "$source"/levels/*; do
    cmp -s "$folder/$(basename "$level")" "$level" || fail "$(basename "$level") was not copied into $folder"
done
cmp -s "$folder/font.ttf" /usr/share/fonts/truetype/roboto/unhinted/RobotoCondensed-Regular.ttf || fail "the player's folder has not the installed font"
[ ! -L "$folder/font.ttf" ] && [ -f "$folder/icon.png" ] || fail "the player's folder lacks its resources"
pass "the installed game showed its menu and icon in a fresh home and ended with code 0"

# Purged, with the dependencies that the install brought in: no file or folder of the package is left.
purge_installed >"$work/purge.log" 2>&1 || { cat "$work/purge.log" >&2; fail "apt-get purge"; }
installed=0
for package in ladorix $(cat "$work/brought-in"); do
    status="$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)"
    [ -z "$status" ] || [ "$status" = not-installed ] || fail "$package is still on the machine ($status)"
done
left=0
while IFS= read -r entry; do
    path="${entry%% -> *}"
    if [ -e "$path" ] || [ -L "$path" ]; then
        echo "left behind: $path" >&2
        left=$((left + 1))
    fi
done <"$work/layout"
for folder in /usr/lib/games/ladorix /usr/share/games/ladorix /usr/share/doc/ladorix; do
    if [ -e "$folder" ]; then
        echo "left behind: $folder" >&2
        left=$((left + 1))
    fi
done
[ "$left" = 0 ] || fail "$left files of the package are left after purging"
pass "apt-get purge left no file of the package behind, and purged what its install brought in"

echo "package: $passed passed, 0 failed"
