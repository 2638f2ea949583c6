#!/usr/bin/env bash
# Renews debian-packages.txt: the Debian 12 packages of outline fonts that
# cover A-Z a-z 0-9, which the large database installs (or fetches).
#
# Rule:
#  1. Candidates: every package apt-cache knows whose section is "fonts"
#     (any archive area prefix, e.g. contrib/fonts) or whose name starts with
#     fonts-, ttf- or otf-.
#  2. Each candidate's .deb is fetched with `apt-get download` (no install)
#     into the cache (ZORBALIN_DEB_CACHE, default
#     ${XDG_CACHE_HOME:-$HOME/.cache}/zorbalin/debs); candidates apt cannot
#     fetch (virtual packages) drop out.
#  3. A candidate is kept when at least one of its files is an outline font
#     (.ttf .otf .ttc .pfb .woff .woff2, any letter case) of which fontconfig
#     (fc-query) says that its character set holds every one of 0-9, A-Z and
#     a-z. Metapackages and transitional packages have no such file.
# Takes the apt lists as they are (run apt-get update first for fresh ones).
#
# usage: bash scripts/large-database/select-debian-packages.sh [--jobs N]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
jobs="$(nproc)"
if [ "${1:-}" = "--jobs" ]; then jobs="$2"; fi
cache="${ZORBALIN_DEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zorbalin/debs}"
mkdir -p "$cache"
. "$here/debian-support.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

apt-cache dumpavail |
  awk '/^Package:/{p=$2} /^Section:/{s=$2} /^$/{if (s=="fonts" || s ~ /\/fonts$/) print p; s=""}' > "$work/cand"
apt-cache pkgnames | grep -E '^(fonts-|ttf-|otf-)' >> "$work/cand" || true
sort -u "$work/cand" -o "$work/cand"
echo "$(wc -l < "$work/cand") candidate packages" >&2

# One candidate: prints its name when it is kept.
check_one() {
  local pkg="$1" deb tree
  deb="$(zorbalin_fetch_deb "$pkg" "$cache")" || { echo "cannot fetch $pkg: left out" >&2; return 0; }
  tree="$(mktemp -d "$work/x.XXXXXX")"
  dpkg-deb -x "$deb" "$tree"
  if zorbalin_outline_fonts "$tree" | while IFS= read -r f; do
       if fc-query -f '%{charset}\n' "$f" 2>/dev/null | zorbalin_covers_latin; then echo yes; break; fi
     done | grep -q yes; then
    echo "$pkg"
  fi
  rm -rf "$tree"
}
export -f check_one zorbalin_fetch_deb zorbalin_outline_fonts zorbalin_covers_latin
export cache work
xargs -a "$work/cand" -P "$jobs" -I{} bash -c 'check_one "$1"' _ {} | sort -u > "$work/kept"

{
  echo "# Debian 12 packages of outline fonts covering A-Z a-z 0-9, one a line."
  echo "# Made by select-debian-packages.sh beside this file (its rule is at its top)."
  cat "$work/kept"
} > "$here/debian-packages.txt"
echo "$(wc -l < "$work/kept") packages kept in $here/debian-packages.txt" >&2
