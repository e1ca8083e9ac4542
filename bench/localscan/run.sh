#!/usr/bin/env bash
# Prints key=value figures of the slideshow folder scan. SMOKE=1 scans a small folder in seconds.
set -euo pipefail
BUILD="$(cd "${1:-build}" && pwd)"
PICTURES="${PICTURES:-10000}"
OTHERS="${OTHERS:-1000}"
if [ "${SMOKE:-0}" = "1" ]; then PICTURES=500; OTHERS=50; fi
QT_QPA_PLATFORM=offscreen "$BUILD/bench/localscan/bench_localscan" "$PICTURES" "$OTHERS"
