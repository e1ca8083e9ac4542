#!/usr/bin/env bash
# A flood of mDNS records through the record cache. Usage: run.sh <builddir> [records]
set -euo pipefail
BUILD="${1:-build}"
exe="$BUILD/bench/mdns/bench_mdns_cache"
[ -x "$exe" ] || { echo "bench_mdns_cache not built (cmake --build $BUILD --target bench_mdns_cache)"; exit 1; }
QT_QPA_PLATFORM=offscreen "$exe" "${2:-$([ -n "${SMOKE:-}" ] && echo 500 || echo 5000)}"
