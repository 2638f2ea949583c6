#!/usr/bin/env bash
# Runs the program under a virtual X server through the road of one
# identification and saves screenshots as PNG files:
#   1-main-window-with-palette.png  the frame with its empty scan window
#   2-scan-with-selection.png       a page with named characters and a selection
#   3-result-window.png             the result of the search
#   4-small-windows.png             options, tip, about, progress and data directory
#   5-turned-page.png               a skewed page with its drag line, and turned
#   6-generator-window.png          the generator window
#   7-pattern-generator.png         the pattern generator drawing a character
#   8-grey-page-found.png           a grey, turned scan made black and white,
#                                   straightened and its characters found
#   9-grey-page-result.png          its result
#
#   bash scripts/screenshots.sh [OUTPUT_DIR]      (default: screenshots/)
#
# The database is build/ZORDATA when it exists, else a small one of the
# DejaVu fonts made with zorbalin-cli. The page is set with zorbalin-render;
# zorbalin-screenshots (tools/screenshots/) drives the windows.
# BUILD=dir chooses the build directory (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
OUT=$(mkdir -p "${1:-screenshots}" && cd "${1:-screenshots}" && pwd)
BUILD=${BUILD:-build}

if [ ! -f "$BUILD/CMakeCache.txt" ]; then
  cmake -S . -B "$BUILD" -G Ninja
fi
cmake --build "$BUILD" --parallel --target zorbalin zorbalin-cli zorbalin-render zorbalin-screenshots

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
DATA=$BUILD/ZORDATA
if [ ! -e "$DATA/FONTLIST.IDX" ]; then
  DATA=$WORK/db
  "$BUILD/zorbalin-cli" build-database "$DATA" --family "DejaVu*"
fi
DATA=$(cd "$DATA" && pwd)
TEXT="Hamburg fonts"
"$BUILD/zorbalin-render" --font "DejaVu Serif" --cell 200 "$TEXT" "$WORK/page.pbm"
# A grey, slightly turned scan of a line set in Linux Libertine, for the
# page commands (black and white, straighten, find characters).
"$BUILD/zorbalin-render" --font "Linux Libertine O" --cell 70 --grey --aa --noise 6 --rotate 2 \
  "Quaint typefaces, 1987" "$WORK/grey.pgm"

# Settings of this run only.
export ZORBALIN_CONFIG_DIR=$WORK/config
mkdir -p "$ZORBALIN_CONFIG_DIR"
printf '[Zorbalin]\nDataDir=%s/\ntip=1110000\n' "$DATA" > "$ZORBALIN_CONFIG_DIR/WIN.INI"

export QT_QPA_PLATFORM=xcb
export ZORBALIN_SCREENSHOT_DATA=$DATA/
export ZORBALIN_SCREENSHOT_PAGE=$WORK/page.pbm ZORBALIN_SCREENSHOT_TEXT=$TEXT
export ZORBALIN_SCREENSHOT_GREY_PAGE=$WORK/grey.pgm
export BUILD OUT
xvfb-run -a -s "-screen 0 1280x900x24" bash -c '
  set -e
  # The program itself must start on the database and keep running.
  "$BUILD/zorbalin" & pid=$!
  sleep 3
  if ! kill -0 "$pid" 2>/dev/null; then echo "zorbalin did not stay up" >&2; exit 1; fi
  kill "$pid"; wait "$pid" 2>/dev/null || true
  # The windows driven through the road, captured with QWidget::grab.
  "$BUILD/zorbalin-screenshots" "$OUT"
'
ls -1 "$OUT"/*.png
