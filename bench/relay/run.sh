#!/usr/bin/env bash
# Relay throughput through the LAN proxy beside direct curl. Usage: run.sh <builddir> [size_mb] [rounds]
set -euo pipefail
BUILD="${1:-build}"
exe="$BUILD/bench/relay/bench_relay"
[ -x "$exe" ] || { echo "bench_relay not built (cmake --build $BUILD --target bench_relay)"; exit 1; }
export HOME="$(mktemp -d)"   # the proxy must not touch a real user's folders
trap 'rm -rf "$HOME"' EXIT
if [ -n "${SMOKE:-}" ]; then size=8; rounds=1; else size="${2:-512}"; rounds="${3:-5}"; fi
QT_QPA_PLATFORM=offscreen "$exe" "$size" "$rounds"
