#!/usr/bin/env bash
# Checks an installed tree: check-install.sh STEP BUILD_DIR PREFIX
#   install   cmake --install BUILD_DIR into PREFIX (afresh)
#   files     every file in its place, the programs run from there
#   manual    the manual pages format cleanly and name every command and
#             option the programs' own help names
#   desktop   the desktop entry passes desktop-file-validate
#   metainfo  the AppStream metadata passes appstreamcli validate
# BINDIR, DATADIR and MANDIR (relative to PREFIX) default to GNUInstallDirs'.
# Exit 77: the validator of the step is not installed.
set -euo pipefail
step=$1 build=$2 prefix=$3
bindir=$prefix/${BINDIR:-bin} datadir=$prefix/${DATADIR:-share} mandir=$prefix/${MANDIR:-share/man}
id=org.zorbalin.Zorbalin
fail() { echo "FAIL: $*" >&2; exit 1; }

# Width and height of a PNG, from its header.
png_size() { od -An -tu1 -j16 -N8 "$1" | awk '{print $1*16777216+$2*65536+$3*256+$4 "x" $5*16777216+$6*65536+$7*256+$8}'; }

case $step in
install)
  rm -rf "$prefix"
  cmake --install "$build" --prefix "$prefix" >/dev/null
  ;;
files)
  for f in "$bindir/zorbalin-cli" "$datadir/applications/$id.desktop" "$datadir/metainfo/$id.metainfo.xml" \
           "$datadir/icons/hicolor/scalable/apps/$id.svg" "$mandir/man1/zorbalin.1.gz" "$mandir/man1/zorbalin-cli.1.gz"; do
    [ -f "$f" ] || fail "$f is not installed"
  done
  for size in 16 22 24 32 48 64 128 256; do
    icon=$datadir/icons/hicolor/${size}x${size}/apps/$id.png
    [ -f "$icon" ] || fail "$icon is not installed"
    [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "$icon is $(png_size "$icon"), not ${size}x${size}"
  done
  icon_name=$(sed -n 's/^Icon=//p' "$datadir/applications/$id.desktop")
  [ "$icon_name" = "$id" ] || fail "the desktop entry names the icon '$icon_name'"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$datadir/metainfo/$id.metainfo.xml" ||
    fail "the metadata does not launch $id.desktop"
  "$bindir/zorbalin-cli" --version | grep -Eq '^zorbalin-cli [0-9]' || fail "zorbalin-cli --version"
  # Moved to another prefix, the program still names its own installed database.
  "$bindir/zorbalin-cli" help | tr '\n' ' ' | grep -Fq "$(cd "$datadir" && pwd -P)/zorbalin/ZORDATA." ||
    fail "zorbalin-cli help does not name $datadir/zorbalin/ZORDATA"
  if [ -f "$build/zorbalin" ]; then
    [ -f "$bindir/zorbalin" ] || fail "$bindir/zorbalin is not installed"
    "$bindir/zorbalin" --version | grep -Eq '^zorbalin [0-9]' || fail "zorbalin --version"
  fi
  db=$datadir/zorbalin/ZORDATA
  if [ -d "$db" ]; then
    [ -f "$db/FONTLIST.IDX" ] || fail "$db holds no catalogue"
    [ ! -e "$db/.lock" ] || fail "$db holds the build's lock"
  fi
  ;;
manual)
  command -v groff >/dev/null || { echo "groff is not installed"; exit 77; }
  check_page() {  # page, then the help texts it must cover on stdin
    local page=$mandir/man1/$1.1.gz source warnings
    source=$(zcat "$page" | sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g')
    warnings=$(zcat "$page" | groff -man -ww -z 2>&1) || fail "$page does not format"
    [ -z "$warnings" ] || fail "$page: $warnings"
    for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" ENVIRONMENT FILES "DATABASE SEARCH"; do
      grep -q "^\.SH \"\?$section" <<<"$source" || fail "$page has no section $section"
    done
    grep -o -- '--[a-z][a-z-]*' | sort -u | while read -r option; do
      grep -q -- "$option" <<<"$source" || fail "$page does not describe $option"
    done
  }
  # The command names of the usage's "Commands:" list.
  commands=$("$bindir/zorbalin-cli" help | awk '/^Commands:/ {on = 1; next} on && /^$/ {exit} on && /^  [a-z]/ {print $1}')
  [ -n "$commands" ] || fail "zorbalin-cli help lists no command"
  for c in $commands; do
    zcat "$mandir/man1/zorbalin-cli.1.gz" | grep -q "^\.SS $c\b" || fail "zorbalin-cli.1 has no part for $c"
  done
  { "$bindir/zorbalin-cli" help; for c in $commands; do "$bindir/zorbalin-cli" "$c" --help; done; } |
    check_page zorbalin-cli
  if [ -f "$bindir/zorbalin" ]; then "$bindir/zorbalin" --help | check_page zorbalin; fi
  ;;
desktop)
  command -v desktop-file-validate >/dev/null || { echo "desktop-file-validate is not installed"; exit 77; }
  out=$(desktop-file-validate "$datadir/applications/$id.desktop" 2>&1) || fail "$out"
  [ -z "$out" ] || fail "$out"
  ;;
metainfo)
  command -v appstreamcli >/dev/null || { echo "appstreamcli is not installed"; exit 77; }
  appstreamcli validate --no-net "$datadir/metainfo/$id.metainfo.xml"
  ;;
*)
  fail "unknown step $step"
  ;;
esac
