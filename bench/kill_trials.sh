#!/usr/bin/env bash
# Kill trials in bulk: build-database, generate and the settings writes
# killed with SIGKILL at random moments, then checked (whole catalogue
# records, all 62 pattern records of every catalogued font, the sorted
# catalogue in step, a new run completing the work; settings old or new,
# never a mix). Prints the trials, how many were interrupted (killed while
# still running; the kills are spread over the quickest of a few warm runs,
# so that most land during the work), and the inconsistencies found.
#
#   bench/kill_trials.sh [TRIALS]      (default 200 of each kind)
#
# ZORBALIN_KILL_SEED=N repeats a run's random moments.
set -euo pipefail
cd "$(dirname "$0")/.."
TRIALS=${1:-200}
BUILD=${ZORBALIN_KILL_BUILD:-build-kill-trials}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORBALIN_BUILD_BENCH=OFF \
  -DZORBALIN_BUILD_GUI=OFF >/dev/null
cmake --build "$BUILD" --target test_robustness zorbalin-cli
mkdir -p "$BUILD/test-config"
export ZORBALIN_CONFIG_DIR=$PWD/$BUILD/test-config
status=0
for kind in BuildDatabase Generate SettingsWrites; do
  ZORBALIN_KILL_TRIALS=$TRIALS "$BUILD"/tests/test_robustness --gtest_filter="KillTrials.$kind" \
    >"$BUILD/kill-trials-$kind.txt" 2>&1 || status=1
  line=$(grep '^kill trials: [0-9]' "$BUILD/kill-trials-$kind.txt" | tail -1)
  seed=$(grep -o 'ZORBALIN_KILL_SEED=[0-9]*' "$BUILD/kill-trials-$kind.txt" | tail -1)
  printf '%-16s %s (%s)\n' "$kind" "${line#kill trials: }" "$seed"
done
[ "$status" -eq 0 ] || echo "failures: see $BUILD/kill-trials-*.txt"
exit "$status"
