#!/usr/bin/env bash
# Prints key=value figures of the guide benchmarks; SMOKE=1 runs tiny lists in a few seconds.
# The view benchmark draws in a real window under xvfb-run (OpenGL on llvmpipe).
set -euo pipefail
BUILD="$(cd "${1:-build}" && pwd)"
if [[ "${SMOKE:-0}" == 1 ]]; then
  QT_QPA_PLATFORM=offscreen "$BUILD/bench/guide/bench_guide" 50 500
  QT_QPA_PLATFORM=xcb QT_QUICK_CONTROLS_STYLE=Basic xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$BUILD/bench/guide/bench_guide_view" 50 20
else
  QT_QPA_PLATFORM=offscreen "$BUILD/bench/guide/bench_guide" "${CHANNELS:-2000}" "${ENTRIES:-100000}"
  QT_QPA_PLATFORM=xcb QT_QUICK_CONTROLS_STYLE=Basic xvfb-run -a -s "-screen 0 1920x1080x24" \
    "$BUILD/bench/guide/bench_guide_view" "${CHANNELS:-2000}" 300
fi
