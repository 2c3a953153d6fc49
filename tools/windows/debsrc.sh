#!/usr/bin/env bash
# Makes Debian's source packages reachable for `apt-get source`: when apt knows no deb-src entry yet, writes
# one beside the machine's own sources, derived from its enabled `deb` entries of this release (the same
# mirrors, suites, components and keys; no host name is written by hand). Run as root or with sudo.
set -euo pipefail

if apt-cache showsrc libsdl2 2>/dev/null | grep -q '^Package:'; then
    exit 0
fi
codename="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
[ -n "$codename" ] || { echo "debsrc: no VERSION_CODENAME in /etc/os-release" >&2; exit 1; }
out="$(mktemp)"
# deb822 files: every stanza of type deb whose suites are this release's (bookworm, bookworm-updates,
# bookworm-security, ...) is copied with the type deb-src.
for file in /etc/apt/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk -v codename="$codename" '
        function flush() {
            if (stanza != "" && isdeb && ours) { sub(/\n+$/, "", stanza); print stanza "\n" }
            stanza = ""; isdeb = 0; ours = 0
        }
        /^[ \t]*$/ { flush(); next }
        /^#/ { next }
        {
            line = $0
            if (tolower($1) == "types:") {
                for (i = 2; i <= NF; i++) if ($i == "deb") isdeb = 1
                line = "Types: deb-src"
            }
            if (tolower($1) == "enabled:" && tolower($2) == "no") isdeb = 0
            if (tolower($1) == "suites:") {
                for (i = 2; i <= NF; i++) if ($i == codename || index($i, codename "-") == 1) ours = 1
            }
            stanza = stanza line "\n"
        }
        END { flush() }' "$file" >>"$out"
done
# One-line entries in sources.list and *.list: "deb [options] URI suite components".
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    awk -v codename="$codename" '
        $1 == "deb" {
            suite = ($2 ~ /^\[/) ? "" : $3
            for (i = 2; i <= NF; i++) if ($i ~ /\]$/) { suite = $(i + 2); break }
            if (suite == codename || index(suite, codename "-") == 1) { $1 = "deb-src"; print }
        }' "$file" >>"$out.list"
done
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi
if [ -s "$out" ]; then
    "${sudo[@]}" install -m 644 "$out" /etc/apt/sources.list.d/ladorix-deb-src.sources
fi
if [ -s "$out.list" ]; then
    "${sudo[@]}" install -m 644 "$out.list" /etc/apt/sources.list.d/ladorix-deb-src.list
fi
rm -f "$out" "$out.list"
[ -e /etc/apt/sources.list.d/ladorix-deb-src.sources ] || [ -e /etc/apt/sources.list.d/ladorix-deb-src.list ] || {
    echo "debsrc: found no deb entry of $codename to derive a deb-src entry from" >&2
    exit 1
}
echo "== added deb-src entries for $codename; updating the package lists"
"${sudo[@]}" apt-get update
