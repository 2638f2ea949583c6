#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, runs each for the given time (all targets at
# once, one process each), and prints per target the executions per second,
# the total executions and the number of crashes.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]     (default 600 s, every target)
#
# ZORBALIN_FUZZ_WORKERS=N runs N processes of each target on one shared
# corpus (default 1), ZORBALIN_FUZZ_WORKERS_<target>=N as many of one target;
# the figures are then the sum over a target's workers.
#
# Each target starts from a copy of fuzz/corpus/<target> in the build
# directory (the committed seeds stay as they are). An input that crashes is
# kept in <build>/fuzz-artifacts/<target>/; the target then starts again for
# the rest of its time. Copy a crash into fuzz/corpus/<target>/ once it is
# fixed, so the seed replay test keeps it fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_PER_TARGET=${1:-600}
shift || true
ALL="catalogue pattern_file ini_file text_table decimal_text image identify"
TARGETS=${*:-$ALL}
BUILD=${ZORBALIN_FUZZ_BUILD:-build-fuzz}

if ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  . scripts/packages.sh
  zorbalin_apt_install clang libclang-rt-14-dev
fi

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZORBALIN_FUZZ=ON -DZORBALIN_SANITIZE=address,undefined \
  -DZORBALIN_BUILD_TESTS=OFF -DZORBALIN_BUILD_GUI=OFF -DZORBALIN_BUILD_BENCH=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build "$BUILD" --target $(for t in $TARGETS; do printf 'fuzz_%s ' "$t"; done)

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:allocator_may_return_null=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
# The targets write their files below TMPDIR; memory is far faster than disk
# for the syncs of the catalogue and settings writes.
export TMPDIR=${ZORBALIN_FUZZ_TMPDIR:-/dev/shm}

WORKERS=${ZORBALIN_FUZZ_WORKERS:-1}

# Runs one worker of a target until its time is used up, restarting after a crash.
run_target() {
  local t=$1 w=$2 work=$BUILD/fuzz-work/$1 art=$BUILD/fuzz-artifacts/$1 log=$BUILD/fuzz-logs/$1
  mkdir -p "$work" "$art" "$log"
  [ "$w" -gt 1 ] || cp -n fuzz/corpus/"$t"/* "$work"/ 2>/dev/null || true
  local end=$(( $(date +%s) + SECONDS_PER_TARGET )) run=0
  while :; do
    local left=$(( end - $(date +%s) ))
    [ "$left" -gt 0 ] || break
    run=$((run + 1))
    # Catalogue inputs of at most 16 records reach every path; longer ones
    # only repeat the same records.
    local extra=""
    [ "$t" != catalogue ] || extra="-max_len=1024"
    # shellcheck disable=SC2086
    "$BUILD"/fuzz/fuzz_"$t" "$work" $extra -max_total_time="$left" -rss_limit_mb=2560 -timeout=25 \
      -print_final_stats=1 -artifact_prefix="$art"/ >"$log/w$w-run$run.txt" 2>&1 || true
  done
}

rm -rf "$BUILD"/fuzz-logs
workers_of() {
  local var="ZORBALIN_FUZZ_WORKERS_$1"
  echo "${!var:-$WORKERS}"
}
for t in $TARGETS; do
  for w in $(seq 1 "$(workers_of "$t")"); do run_target "$t" "$w" & done
done
wait

echo "$SECONDS_PER_TARGET s per target"
printf '%-14s %8s %12s %16s %8s %10s\n' target workers exec/s executions crashes corpus
for t in $TARGETS; do
  execs=0; time=0
  for f in "$BUILD"/fuzz-logs/"$t"/w*-run*.txt; do
    n=$(sed -n 's/^stat::number_of_executed_units: *//p' "$f" | tail -1)
    # A run that crashed prints no final stats: take its last status line.
    [ -n "$n" ] || n=$(grep -o '#[0-9]*' "$f" | tail -1 | tr -d '#')
    execs=$((execs + ${n:-0}))
  done
  crashes=$(find "$BUILD"/fuzz-artifacts/"$t" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  corpus=$(find "$BUILD"/fuzz-work/"$t" -type f | wc -l)
  printf '%-14s %8d %12d %16d %8d %10d\n' "$t" "$(workers_of "$t")" $((execs / SECONDS_PER_TARGET)) "$execs" \
    "$crashes" "$corpus"
done
