#!/usr/bin/env bash
# Proves that a speed-up changed no result. Two trees are built from a git
# revision: "before" as it is, "after" with the given paths (files or
# folders, default: engine plot) copied over from this working tree. Both get
# this same srccalc-resultsdump, and their outputs must agree byte for byte.
#
#   bench/app/check-identical.sh [REVISION] [PATH...]
#
# Naming the changed paths keeps other uncommitted work in the working tree
# out of the comparison. JOBS (default 2) limits the build.
set -euo pipefail
cd "$(dirname "$0")/../.."
REVISION=${1:-HEAD}
shift || true
if [ "$#" -eq 0 ]; then
  set -- engine plot
fi
JOBS=${JOBS:-2}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

add_dump() {
  local tree=$1
  mkdir -p "$tree/bench/app"
  cp bench/app/resultsdump.cpp bench/app/fitplot.h "$tree/bench/app/"
  if ! grep -qs srccalc-resultsdump "$tree/bench/app/window.cmake"; then
    cat >>"$tree/bench/app/window.cmake" <<'EOF'
add_executable(srccalc-resultsdump ${CMAKE_CURRENT_LIST_DIR}/resultsdump.cpp)
target_link_libraries(srccalc-resultsdump PRIVATE srccalc_window)
EOF
  fi
}

for side in before after; do
  mkdir -p "$work/$side"
  git archive "$REVISION" | tar -x -C "$work/$side"
done
for path in "$@"; do
  if [ -d "$path" ]; then
    mkdir -p "$work/after/$path"
    cp -R "$path/." "$work/after/$path/"
  else
    mkdir -p "$work/after/$(dirname "$path")"
    cp "$path" "$work/after/$path"
  fi
done

export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
for side in before after; do
  add_dump "$work/$side"
  cmake -S "$work/$side" -B "$work/$side/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$work/$side/build" -j"$JOBS" --target srccalc-resultsdump >/dev/null
  "$work/$side/build/bench/app/srccalc-resultsdump" >"$work/$side.txt" 2>/dev/null
done

if cmp -s "$work/before.txt" "$work/after.txt"; then
  echo "identical: $(wc -l <"$work/after.txt") lines of results, $REVISION with and without: $*"
else
  diff "$work/before.txt" "$work/after.txt" | head -40
  echo "DIFFERENT results: $REVISION with and without: $*" >&2
  exit 1
fi
