#!/usr/bin/env bash
# Writes every result a refactor must keep bit for bit into one folder: the
# results dump, and the batch mode's JSON, export table and gain table at the
# three shipped operating points for each view. The batch's timing members
# (simulate_ms, draw_ms, design_ms) are dropped: they differ from run to run.
#
#   bench/app/freeze-results.sh BUILD_DIR OUT_DIR
#
# Compare two folders with: diff -r OUT_A OUT_B (or, where a change may move
# results in their last digits, bench/app/compare-frozen.py OUT_A OUT_B)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "$1")
out=$(realpath -m "$2")
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

program="$build/app/srccalc"
"$build/bench/app/srccalc-resultsdump" >"$out/resultsdump.txt" 2>/dev/null

for ini in bench/spice/*.ini; do
  name=$(basename "$ini" .ini)
  for view in startup steady losses gain; do
    extra=()
    [ "$view" = gain ] && extra=(--points 12 --table "$out/$name-$view-table.csv")
    "$program" --batch "$ini" --view "$view" --export "$out/$name-$view-export.txt" \
      "${extra[@]}" 2>/dev/null | grep -v '"\(simulate\|draw\|design\)_ms"' >"$out/$name-$view.json" || true
  done
  "$program" --batch "$ini" --solve-ton 18 2>/dev/null | grep -v '"\(simulate\|draw\|design\)_ms"' >"$out/$name-solve-ton.json" || true
done
echo "$(ls "$out" | wc -l) files in $out"
