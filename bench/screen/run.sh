#!/usr/bin/env bash
# Prints key=value figures of the player screen benchmarks.
set -euo pipefail
BUILD="$(cd "${1:-build}" && pwd)"
QT_QPA_PLATFORM=offscreen QT_QUICK_CONTROLS_STYLE=Basic "$BUILD/bench/screen/bench_player_screen" "${ENTRIES:-$([ -n "${SMOKE:-}" ] && echo 2000 || echo 100000)}"
# Enter on a big list's card in the lobby to the player screen's first rows, and memory after,
# in a real (Xvfb) window with OpenGL as the app makes it.
xvfb-run -a -s "-screen 0 1280x720x24" env QT_QPA_PLATFORM=xcb "$BUILD/bench/screen/bench_list_open" \
  "${ENTRIES:-$([ -n "${SMOKE:-}" ] && echo 2000 || echo 100000)}" "${GUIDE_CHANNELS:-$([ -n "${SMOKE:-}" ] && echo 50 || echo 2000)}"
