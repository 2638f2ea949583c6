#!/usr/bin/env bash
# Builds a release configuration and prints every benchmark's figures.
# Usage: bash bench/run.sh [benchmark-name ...]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${ZORBALIN_BENCH_BUILD:-build-bench}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORBALIN_BUILD_TESTS=OFF >/dev/null
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  names=(bench_features bench_search bench_wand_lept bench_turn_lept bench_fonts_generate
    bench_ink_lept bench_deskew_lept ocr_pages)
fi
# ocr_pages is a script over real pages and the tool it drives.
targets=("${names[@]/#ocr_pages/zorbalin-ocr-bench}")
cmake --build "$BUILD" --parallel --target "${targets[@]}"
for b in "${names[@]}"; do
  echo "=== $b"
  if [ "$b" = ocr_pages ]; then
    /usr/bin/python3 bench/ocr_pages.py --tool "$BUILD/zorbalin-ocr-bench"
    continue
  fi
  "$BUILD/bench/$b" --benchmark_counters_tabular=true
done
