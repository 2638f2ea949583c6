#!/usr/bin/env bash
# build-database's time and speed-up on N jobs, over given font file lists:
# for each list and each job count, the quickest of RUNS builds into a
# fresh temporary database (other work on the machine only slows a run),
# the speed-up against one job and as a share of N, and what the build
# said (fonts added, skipped). Beside the whole, the phases the build
# tells of with --verbose: describing the files, preparing the jobs,
# rendering and writing (the part of the work the N threads share, and
# its own speed-up), finishing (twin groups, foundry pictures). Prints the
# load average before each list, since a loaded machine caps the speed-up.
#
#   bench/build_scale.sh [LIST]...
#
# Without lists: the default font packages' files. A second CLI to compare
# with (an older build, say) is named by ZORBALIN_BASELINE_CLI; its figures
# come first. ZORBALIN_BENCH_BUILD names the build folder (build-bench),
# ZORBALIN_BUILD_JOBS the job counts ("1 2 4 8 <cores>"), RUNS the runs (3).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${ZORBALIN_BENCH_BUILD:-build-bench}
RUNS=${RUNS:-3}
cores=$(nproc)
JOBS=${ZORBALIN_BUILD_JOBS:-"1 2 4 8 $cores"}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORBALIN_BUILD_TESTS=OFF \
  -DZORBALIN_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" --parallel --target zorbalin-cli >/dev/null
work=$(mktemp -d /tmp/zorbalin-build-scale-XXXXXX)
trap 'rm -rf "$work"' EXIT

lists=("$@")
if [ ${#lists[@]} -eq 0 ]; then
  . scripts/packages.sh
  # shellcheck disable=SC2086
  dpkg -L $FONT_PACKAGES 2>/dev/null | grep -E '\.(ttf|otf|t1|pfb|ttc)$' | sort -u >"$work/default.txt"
  lists=("$work/default.txt")
fi
clis=()
[ -z "${ZORBALIN_BASELINE_CLI:-}" ] || clis+=("$ZORBALIN_BASELINE_CLI")
clis+=("$PWD/$BUILD/zorbalin-cli")

for list in "${lists[@]}"; do
  echo "=== $(wc -l <"$list") font files of $list; load average $(cut -d' ' -f1-3 /proc/loadavg), $cores cores"
  for cli in "${clis[@]}"; do
    echo "--- $cli"
    base=""
    base_render=""
    for jobs in $JOBS; do
      [ "$jobs" -le "$cores" ] || continue
      best=""
      for _ in $(seq "$RUNS"); do
        rm -rf "$work/db"
        start=$(date +%s.%N)
        "$cli" build-database "$work/db" --files-from "$list" --jobs "$jobs" --verbose >"$work/out.txt" \
          2>"$work/err.txt"
        end=$(date +%s.%N)
        t=$(echo "$end - $start" | bc -l)
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then
          best=$t
          phases=$(sed -n 's/^zorbalin-cli: seconds: //p' "$work/err.txt")
          cp "$work/err.txt" "$work/best-err.txt"
        fi
      done
      [ -n "$base" ] || base=$best
      printf 'jobs %3d  %7.2f s  speed-up %5.2f (%.2f x jobs)  %s\n' "$jobs" "$best" \
        "$(echo "$base / $best" | bc -l)" "$(echo "$base / $best / $jobs" | bc -l)" "$(head -1 "$work/out.txt")"
      # Older builds tell no phases.
      render=$(echo "$phases" | sed -n 's/.*rendering \([0-9.]*\).*/\1/p')
      if [ -n "$render" ]; then
        [ -n "$base_render" ] || base_render=$render
        printf '          %s\n          rendering: speed-up %5.2f (%.2f x jobs)\n' "$phases" \
          "$(echo "$base_render / $render" | bc -l)" "$(echo "$base_render / $render / $jobs" | bc -l)"
      fi
    done
    # Why files and fonts were skipped (the quickest run of the last job
    # count), counted by reason.
    echo "  skipped, by reason:"
    sed -n 's/^zorbalin-cli: skipped .*: //p' "$work/best-err.txt" | sort | uniq -c | sort -rn | head -20
  done
done
