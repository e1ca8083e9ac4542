#!/usr/bin/env bash
# Rewriting and reading a long HLS playlist. Usage: run.sh <builddir> [segments] [rounds]
set -euo pipefail
BUILD="${1:-build}"
exe="$BUILD/bench/hls/bench_hls"
[ -x "$exe" ] || { echo "bench_hls not built (cmake --build $BUILD --target bench_hls)"; exit 1; }
"$exe" "${2:-10000}" "${3:-20}"
