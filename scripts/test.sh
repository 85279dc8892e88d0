#!/usr/bin/env bash
# Fresh machine to full test run: install, build, run every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# Warnings fail the run here (SRCCALC_WERROR), not in everyday builds.
# The Python module is built and tested here too (pytest under CTest).
bash scripts/build.sh -DSRCCALC_WERROR=ON -DSRCCALC_PYTHON=ON
cd build
ctest --output-on-failure -j"$(nproc)"

# The same suite again, built with AddressSanitizer and
# UndefinedBehaviorSanitizer (-O1, no benchmarks): any finding fails the run.
cd ..
SANITIZE_DIR=${SANITIZE_BUILD_DIR:-build-asan}
# Through build.sh, so that it shares the compiler cache with other trees.
BUILD_DIR="$SANITIZE_DIR" BUILD_TYPE=Debug bash scripts/build.sh -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
  -DSRCCALC_SANITIZE=ON -DSRCCALC_WERROR=ON
(
  cd "$SANITIZE_DIR"
  export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:strict_string_checks=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  export LSAN_OPTIONS=suppressions=$(cd .. && pwd)/scripts/lsan.supp:print_suppressions=0
  ctest --output-on-failure -j"$(nproc)"
)

# Every fuzz target for a short fixed time (FUZZ_SECONDS).
bash scripts/fuzz.sh
