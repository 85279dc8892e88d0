#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for a fixed time.
#
#   FUZZ_SECONDS=20          seconds per target (CI's short run; raise it by hand)
#   FUZZ_TARGETS="parse ..." which targets (default: all)
#   FUZZ_BUILD_DIR=build-fuzz
#
# Each target starts from the committed seeds (tests/fuzz/corpus/<target>) and
# grows a working corpus in $FUZZ_BUILD_DIR/fuzz-corpus/<target>. An input
# that fails a check or crashes is saved in $FUZZ_BUILD_DIR/findings/<target>/
# and the script fails; after the fix, copy it to tests/fuzz/regressions/<target>/
# so that the ordinary tests replay it.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
SECONDS_PER_TARGET=${FUZZ_SECONDS:-20}
ALL_TARGETS="parse numbertext export ini"
TARGETS=${FUZZ_TARGETS:-$ALL_TARGETS}

CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSRCCALC_FUZZ=ON
cmake --build "$BUILD_DIR" -j"$(nproc)" --target srccalc_fuzzers

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export LSAN_OPTIONS=suppressions=$ROOT/scripts/lsan.supp:print_suppressions=0

status=0
summary=()
for target in $TARGETS; do
  work="$BUILD_DIR/fuzz-corpus/$target"
  findings="$BUILD_DIR/findings/$target"
  mkdir -p "$work" "$findings"
  log="$BUILD_DIR/fuzz-$target.log"
  echo "fuzz: $target for ${SECONDS_PER_TARGET}s"
  if "$BUILD_DIR/tests/fuzz/fuzz_$target" -max_total_time="$SECONDS_PER_TARGET" \
      -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$findings/" "$work" "tests/fuzz/corpus/$target" >"$log" 2>&1; then
    result="no findings"
  else
    result="FINDING (see $log and $findings/)"
    status=1
    tail -n 40 "$log"
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  corpus=$(find "$work" -type f | wc -l)
  summary+=("fuzz: $target: ${runs:-?} executions in ${SECONDS_PER_TARGET}s, corpus $corpus, $result")
done
printf '%s\n' "${summary[@]}"
exit $status
