#!/usr/bin/env bash
# Fresh machine to running calculator: install, build, start.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
if [ -x ./build/app/srccalc ]; then
  exec ./build/app/srccalc "$@"
fi
# Until the window exists the engine demo shows the default operating point.
exec ./build/engine/srccalc-engine "$@"
