#!/usr/bin/env bash
# Prints key=value figures of the guide benchmark; SMOKE=1 runs a tiny list in a few seconds.
set -euo pipefail
BUILD="$(cd "${1:-build}" && pwd)"
if [[ "${SMOKE:-0}" == 1 ]]; then
  QT_QPA_PLATFORM=offscreen "$BUILD/bench/guide/bench_guide" 50 500
else
  QT_QPA_PLATFORM=offscreen "$BUILD/bench/guide/bench_guide" "${CHANNELS:-2000}" "${ENTRIES:-100000}"
fi
