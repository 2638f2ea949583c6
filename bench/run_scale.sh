#!/usr/bin/env bash
# The figures at scale: a database of FONTS fonts (default 10000) made from
# the default font packages' real patterns, then
#   - a search of ten marked characters over it (files in the page cache),
#   - the database window opening and searching its catalogue, and the
#     generator window with it as the private database (real widgets,
#     offscreen),
#   - build-database over the default packages' font files on 1, 2, 4, 8
#     and all cores: time, fonts, and the speed-up against one job,
#   - a second build with nothing new: what it added and whether any file
#     of the database changed.
# Usage: bash bench/run_scale.sh [FONTS]
# ZORBALIN_BENCH_BUILD names the build folder (default build-bench).
set -euo pipefail
cd "$(dirname "$0")/.."
FONTS=${1:-10000}
BUILD=${ZORBALIN_BENCH_BUILD:-build-bench}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORBALIN_BUILD_TESTS=OFF \
  -DZORBALIN_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" --parallel --target zorbalin-cli make_large_database bench_search_large bench_gui_windows
cli=$PWD/$BUILD/zorbalin-cli
work=$(mktemp -d /tmp/zorbalin-scale-XXXXXX)
trap 'rm -rf "$work"' EXIT

. scripts/packages.sh
# shellcheck disable=SC2086
dpkg -L $FONT_PACKAGES 2>/dev/null | grep -E '\.(ttf|otf|t1|pfb|ttc)$' | sort -u >"$work/fonts.txt"
echo "font files of the default packages: $(wc -l <"$work/fonts.txt")"

echo "=== build-database on N jobs"
ZORBALIN_BENCH_BUILD=$BUILD bash bench/build_scale.sh "$work/fonts.txt"
rm -rf "$work/db"
"$cli" build-database "$work/db" --files-from "$work/fonts.txt" >/dev/null 2>&1

echo "=== a second build with nothing new"
find "$work/db" -type f -printf '%P %T@ %s\n' | sort >"$work/before.txt"
sleep 1
"$cli" build-database "$work/db" --files-from "$work/fonts.txt" 2>/dev/null
find "$work/db" -type f -printf '%P %T@ %s\n' | sort >"$work/after.txt"
if cmp -s "$work/before.txt" "$work/after.txt"; then echo "no file written again"; else
  echo "files written again:"; diff "$work/before.txt" "$work/after.txt" || true; fi

echo "=== a database of $FONTS fonts"
"$BUILD/bench/make_large_database" "$work/db" "$work/large" "$FONTS"
export ZORBALIN_LARGE_DB=$work/large
echo "=== bench_search_large"
"$BUILD/bench/bench_search_large" --benchmark_counters_tabular=true
echo "=== bench_gui_windows"
QT_QPA_PLATFORM=offscreen "$BUILD/bench/bench_gui_windows" --benchmark_counters_tabular=true 2>&1 |
  grep -v 'propagateSizeHints'
