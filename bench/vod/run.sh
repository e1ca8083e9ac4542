#!/usr/bin/env bash
# Prints key=value figures of the videoclub benchmark. SMOKE=1 runs a tiny list in seconds.
set -euo pipefail
BUILD="$(cd "${1:-build}" && pwd)"
ENTRIES="${ENTRIES:-100000}"
if [ "${SMOKE:-0}" = "1" ]; then ENTRIES=2000; fi
QT_QPA_PLATFORM=offscreen "$BUILD/bench/vod/bench_vod" "$ENTRIES"
