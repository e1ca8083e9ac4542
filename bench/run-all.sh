#!/usr/bin/env bash
# Runs every benchmark script (bench/*/run.sh) and prints its figures.
set -uo pipefail
BUILD="$(cd "${1:-build}" && pwd)"
cd "$(dirname "$0")"
status=0
for script in */run.sh; do
  [ -f "$script" ] || continue
  echo "== ${script%/run.sh}"
  bash "$script" "$BUILD" || { echo "benchmark ${script%/run.sh} failed"; status=1; }
done
exit $status
