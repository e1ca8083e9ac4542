#!/usr/bin/env bash
# Prints key=value figures of the player screen benchmark.
set -euo pipefail
BUILD="$(cd "${1:-build}" && pwd)"
QT_QPA_PLATFORM=offscreen QT_QUICK_CONTROLS_STYLE=Basic "$BUILD/bench/screen/bench_player_screen" "${ENTRIES:-$([ -n "${SMOKE:-}" ] && echo 2000 || echo 100000)}"
