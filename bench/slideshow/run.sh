#!/usr/bin/env bash
# Prints key=value figures of the slideshow memory benchmark: the resident memory that
# stepping through 200 pictures of 4000x3000 adds (target: at most 150 MB).
set -euo pipefail
BUILD="$(cd "${1:-build}" && pwd)"
COUNT="${COUNT:-$([ -n "${SMOKE:-}" ] && echo 8 || echo 200)}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
# One photo-like picture, linked under many names (each name is its own picture to the viewer).
ffmpeg -hide_banner -nostdin -y -v error -f lavfi -i "testsrc2=size=4000x3000:duration=1" \
  -frames:v 1 -update 1 -q:v 3 "$WORK/base.jpg"
for i in $(seq -w 1 "$COUNT"); do ln "$WORK/base.jpg" "$WORK/photo_$i.jpg"; done
rm "$WORK/base.jpg"
QT_QPA_PLATFORM=offscreen QT_QUICK_CONTROLS_STYLE=Basic "$BUILD/bench/slideshow/bench_slideshow" "$WORK"
