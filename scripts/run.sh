#!/usr/bin/env bash
# Fresh machine to running calculator: install, build, start.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
exec ./build/app/srccalc "$@"
