#!/usr/bin/env bash
# Builds the large free-font database: every Debian 12 package of outline
# fonts covering A-Z a-z 0-9 (scripts/large-database/debian-packages.txt)
# and the Google Fonts families of the npm packages pinned in
# scripts/large-database/fontsource/ (their latin static instances).
#
# usage: bash scripts/build-large-database.sh [DIR] [--no-install] [--jobs N]
#   DIR           default ${XDG_DATA_HOME:-$HOME/.local/share}/zorbalin/ZORDATA-large
#   --no-install  do not install anything: the Debian packages are fetched
#                 with apt-get download and unpacked under DIR/sources/debian/
#                 (no root needed, the system stays as it is)
#   --jobs N      threads for drawing fonts and unpacking (default: all cores)
# ZORBALIN_BUILD_DIR (default build) is where the program is built;
# ZORBALIN_DEB_CACHE (default ${XDG_CACHE_HOME:-$HOME/.cache}/zorbalin/debs)
# keeps the fetched .deb files.
#
# A second run adds only what is new; a run stopped midway resumes.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
. scripts/packages.sh
. scripts/large-database/debian-support.sh

dir=""
install=1
jobs="$(nproc)"
while [ $# -gt 0 ]; do
  case "$1" in
    --no-install) install=0 ;;
    --jobs) jobs="$2"; shift ;;
    --jobs=*) jobs="${1#--jobs=}" ;;
    -h|--help) sed -n '2,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "unknown option $1" >&2; exit 2 ;;
    *) dir="$1" ;;
  esac
  shift
done
dir="${dir:-${XDG_DATA_HOME:-$HOME/.local/share}/zorbalin/ZORDATA-large}"
mkdir -p "$dir/sources"
dir="$(cd "$dir" && pwd)"
build="${ZORBALIN_BUILD_DIR:-build}"
cache="${ZORBALIN_DEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zorbalin/debs}"
packages="$(grep -v '^#' scripts/large-database/debian-packages.txt)"
start=$SECONDS
missing_parts=()

if [ "$install" = 1 ]; then
  # shellcheck disable=SC2086
  zorbalin_apt_install $BUILD_PACKAGES $RUN_PACKAGES npm $packages
fi

# The program, as install-and-run.sh builds it.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORBALIN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --parallel "$jobs"
cli="$root/$build/zorbalin-cli"
[[ "$build" = /* ]] && cli="$build/zorbalin-cli"

list="$dir/sources/font-files.txt"
: > "$list.new"

# --- Debian ---------------------------------------------------------------
debian_fetched=0
if [ "$install" = 1 ]; then
  # shellcheck disable=SC2086
  dpkg -L $packages 2>/dev/null | grep -iE '\.(ttf|otf|ttc|pfb|woff2?)$' >> "$list.new" || true
  debian_fetched=$(echo "$packages" | wc -w)
elif ! command -v apt-get >/dev/null; then
  missing_parts+=("the Debian font packages (no apt-get here)")
else
  mkdir -p "$cache" "$dir/sources/debian"
  # One package: fetched once, unpacked once per version (the stamp file
  # is written last, so an interrupted unpacking is redone).
  unpack_one() {
    local pkg="$1" deb tree="$dir/sources/debian/$1"
    deb="$(zorbalin_fetch_deb "$pkg" "$cache")" || { echo "FAILED $pkg"; return 0; }
    if [ "$(cat "$tree/.unpacked" 2>/dev/null)" != "$(basename "$deb")" ]; then
      rm -rf "$tree"
      mkdir -p "$tree"
      dpkg-deb -x "$deb" "$tree" || { echo "FAILED $pkg"; return 0; }
      basename "$deb" > "$tree/.unpacked"
    fi
    echo "OK $pkg"
  }
  export -f unpack_one zorbalin_fetch_deb
  export dir cache
  echo "Fetching and unpacking $(echo "$packages" | wc -w) Debian font packages..." >&2
  echo "$packages" | xargs -P "$jobs" -I{} bash -c 'unpack_one "$1"' _ {} > "$dir/sources/debian-status.txt"
  debian_fetched=$(grep -c '^OK ' "$dir/sources/debian-status.txt" || true)
  failed=$(grep '^FAILED ' "$dir/sources/debian-status.txt" | cut -d' ' -f2 | tr '\n' ' ' || true)
  if [ -n "$failed" ]; then missing_parts+=("the Debian packages $failed"); fi
  for pkg in $packages; do
    [ -f "$dir/sources/debian/$pkg/.unpacked" ] && zorbalin_outline_fonts "$dir/sources/debian/$pkg"
  done >> "$list.new"
fi

# --- Google Fonts through npm ---------------------------------------------
fs="$dir/sources/fontsource"
google_families=0
if ! command -v npm >/dev/null; then
  missing_parts+=("the Google Fonts families (npm is not installed)")
else
  mkdir -p "$fs"
  cp scripts/large-database/fontsource/package.json scripts/large-database/fontsource/package-lock.json "$fs/"
  stamp="$(sha256sum "$fs/package-lock.json" | cut -d' ' -f1)"
  if [ "$(cat "$fs/.installed" 2>/dev/null)" != "$stamp" ]; then
    echo "Fetching the Google Fonts families with npm..." >&2
    rm -f "$fs/.installed"
    if (cd "$fs" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error); then
      echo "$stamp" > "$fs/.installed"
    else
      missing_parts+=("the Google Fonts families (npm ci failed; no network?)")
    fi
  fi
  if [ -d "$fs/node_modules/@fontsource" ]; then
    # The latin subset's static instances, woff2 or else woff.
    for pkgdir in "$fs"/node_modules/@fontsource/*/; do
      id="$(basename "$pkgdir")"
      for f in "$pkgdir"files/"$id"-latin-[0-9]*-*.woff2 "$pkgdir"files/"$id"-latin-[0-9]*-*.woff; do
        [ -f "$f" ] || continue
        case "$f" in *.woff) [ -f "${f}2" ] && continue ;; esac
        echo "$f"
      done
    done >> "$list.new"
    google_families=$(grep '/node_modules/@fontsource/' "$list.new" | sed -E 's|.*/@fontsource/([^/]+)/.*|\1|' | sort -u | wc -l)
  fi
fi

LC_ALL=C sort -u "$list.new" > "$list"
rm -f "$list.new"
if [ ! -s "$list" ]; then
  echo "No font could be fetched; nothing to build." >&2
  exit 1
fi

echo "Cataloguing $(wc -l < "$list") font files into $dir..." >&2
log="$dir/sources/build-log.txt"
"$cli" build-database "$dir" --files-from "$list" --jobs "$jobs" --verbose 2> >(tee "$log" | grep -v '^zorbalin-cli: skipped ' >&2)
fonts=$("$cli" catalogue --data "$dir" | wc -l)
skipped=$(grep -c '^zorbalin-cli: skipped ' "$log" || true)
minutes=$(( (SECONDS - start + 59) / 60 ))

echo
echo "The large database is ready: $fonts fonts in $dir"
echo "  from $debian_fetched Debian packages and $google_families Google Fonts families;"
echo "  $skipped font files or styles were skipped (reasons in $log); $minutes min; $(du -sh "$dir" | cut -f1) on disk."
for part in "${missing_parts[@]}"; do echo "  Could not fetch $part: built from the rest." ; done
echo "Use it with the command-line tool:  $cli identify --data $dir PAGE"
echo "or for the program set DataDir=$dir in the [Zorbalin] section of"
echo "  ${ZORBALIN_CONFIG_DIR:-${XDG_CONFIG_HOME:-$HOME/.config}/zorbalin}/WIN.INI"
