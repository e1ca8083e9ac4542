#!/usr/bin/env bash
# Cast media processing figures. Usage: run.sh <builddir>; SMOKE=1 makes a tiny run of a few seconds.
set -euo pipefail
BUILD="${1:-build}"
exe="$BUILD/bench/cast/bench_cast"
[ -x "$exe" ] || { echo "bench_cast not built (cmake --build $BUILD --target bench_cast)"; exit 1; }
export HOME="$(mktemp -d)"
trap 'rm -rf "$HOME"' EXIT
if [ "${SMOKE:-0}" = "1" ]; then
  QT_QPA_PLATFORM=offscreen "$exe" --smoke
else
  QT_QPA_PLATFORM=offscreen "$exe"
fi
