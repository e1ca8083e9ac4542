#!/usr/bin/env bash
# Player benchmarks. Prints key=value figures; asserts nothing.
#   first frame: ours (libmpv render API in a real window) beside the mpv program's own
#                log time to its first shown frame, same loopback HLS stream, same run
#   memory:      RSS of four players at once on 720p loopback HLS streams
#   stall:       the GUI thread's worst event-loop delay while four 720p players start, play
#                (each read for its position and duration at view rate) and stop
# The streams are served on 127.0.0.1 by bench_player itself (the tests' loopback server).
set -uo pipefail
BUILD="$(cd "${1:-build}" && pwd)"
# SMOKE=1 (make test): small short streams, one run, and any failing step fails the script.
if [ -n "${SMOKE:-}" ]; then set -e; SIZE=320x240; SECONDS_OF_MEDIA=6; RUNS=1; else SIZE=1280x720; SECONDS_OF_MEDIA=30; fi
BIN="$BUILD/bench/player/bench_player"
RUNS="${RUNS:-5}"
[ -x "$BIN" ] || { echo "bench_player not built"; exit 1; }

WORK="$(mktemp -d)"
cleanup() { [ -n "${SERVER_PID:-}" ] && kill "$SERVER_PID" 2>/dev/null; rm -rf "$WORK"; }
trap cleanup EXIT

# Four different 720p HLS streams (test pattern + tone), 1 s segments.
for i in 0 1 2 3; do
  mkdir -p "$WORK/s$i"
  ffmpeg -hide_banner -nostdin -y -v error \
    -f lavfi -i "testsrc2=size=$SIZE:rate=25:duration=$SECONDS_OF_MEDIA" -f lavfi -i "sine=frequency=$((300 + i * 100)):duration=$SECONDS_OF_MEDIA" \
    -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac -b:a 64k \
    -f hls -hls_time 1 -hls_playlist_type vod -hls_segment_filename "$WORK/s$i/seg%03d.ts" "$WORK/s$i/index.m3u8" || exit 1
done

"$BIN" serve "$WORK" > "$WORK/port" &
SERVER_PID=$!
for _ in $(seq 50); do [ -s "$WORK/port" ] && break; sleep 0.1; done
PORT="$(head -1 "$WORK/port")"
[ -n "$PORT" ] || { echo "media server did not start"; exit 1; }
URL="http://127.0.0.1:$PORT/s0/index.m3u8"

XVFB=(xvfb-run -a -s "-screen 0 1280x720x24")
export QT_QPA_PLATFORM=xcb

ours="$("${XVFB[@]}" "$BIN" first-frame "$URL" "$RUNS" 2>/dev/null | grep '=')"
echo "$ours"
ours_median="$(echo "$ours" | sed -n 's/^ours_first_frame_ms_median=//p')"

# The mpv program on the same stream: its own log time to the first shown frame
# (scripts and config off, like our embedded player).
mpv_ms=()
for _ in $(seq "$RUNS"); do
  t="$(mpv --no-config --load-scripts=no --ytdl=no --vo=null --ao=null --frames=1 --untimed \
        --msg-level=all=warn,cplayer=debug --msg-time "$URL" 2>&1 |
       sed -n 's/^\[ *\([0-9.]*\)\] \[cplayer\] first video frame after restart shown.*/\1/p' | head -1)"
  [ -n "$t" ] && mpv_ms+=("$(awk -v s="$t" 'BEGIN { printf "%.1f", s * 1000 }')")
done
if [ ${#mpv_ms[@]} -gt 0 ]; then
  median="$(printf '%s\n' "${mpv_ms[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')"
  echo "mpv_first_frame_ms_median=$median"
  echo "mpv_first_frame_runs=${#mpv_ms[@]}"
  [ -n "$ours_median" ] && awk -v o="$ours_median" -v m="$median" 'BEGIN { if (m > 0) printf "first_frame_ratio_ours_to_mpv=%.2f\n", o / m }'
fi

"${XVFB[@]}" "$BIN" rss "$URL" "http://127.0.0.1:$PORT/s1/index.m3u8" \
  "http://127.0.0.1:$PORT/s2/index.m3u8" "http://127.0.0.1:$PORT/s3/index.m3u8" 2>/dev/null | grep '='

"${XVFB[@]}" "$BIN" stall "$URL" "http://127.0.0.1:$PORT/s1/index.m3u8" \
  "http://127.0.0.1:$PORT/s2/index.m3u8" "http://127.0.0.1:$PORT/s3/index.m3u8" 2>/dev/null | grep '='

# ---- multi-view on the real player screen
# One 720p25 stream (1 s segments) served under four names, long enough for the whole run:
# the grid with empty slots (the idle screen), one playing slot and four.
MV_BIN="$BUILD/bench/player/bench_multiview"
[ -x "$MV_BIN" ] || { echo "bench_multiview not built"; exit 1; }
if [ -n "${SMOKE:-}" ]; then
  MV_SIZE=320x240; MV_MEDIA=20; MV_SETTLE=3; MV_MEASURE=2; MV_LONG=0; MV_ENTRIES=20000
else
  MV_SIZE=1280x720; MV_MEDIA=360; MV_SETTLE=15; MV_MEASURE=10; MV_LONG=${MV_LONG:-275}; MV_ENTRIES=100000
fi
mkdir -p "$WORK/mv"
ffmpeg -hide_banner -nostdin -y -v error \
  -f lavfi -i "testsrc2=size=$MV_SIZE:rate=25:duration=$MV_MEDIA" -f lavfi -i "sine=frequency=440:duration=$MV_MEDIA" \
  -c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac -b:a 64k \
  -f hls -hls_time 1 -hls_playlist_type vod -hls_segment_filename "$WORK/mv/seg%04d.ts" "$WORK/mv/index.m3u8" || exit 1
for i in 0 1 2 3; do ln -s "$WORK/mv" "$WORK/mv$i"; done
MV_URLS=()
for i in 0 1 2 3; do MV_URLS+=("http://127.0.0.1:$PORT/mv$i/index.m3u8"); done

mv_run() { # <label> <slots> <long_s> <cache_bytes>
  "${XVFB[@]}" "$MV_BIN" grid "$2" "$MV_SETTLE" "$MV_MEASURE" "$3" "$4" "${MV_URLS[@]}" 2>/dev/null |
    grep '=' | sed "s/^grid_/multiview_$1_/"
}
idle_out="$(mv_run idle 0 0 0)"; echo "$idle_out"
one_out="$(mv_run one 1 0 0)"; echo "$one_out"
four_out="$(mv_run four 4 "$MV_LONG" 0)"; echo "$four_out"
rss_of() { echo "$1" | sed -n "s/^multiview_$2_rss_after_${MV_SETTLE}s_kb=//p"; }
idle_rss="$(rss_of "$idle_out" idle)"; one_rss="$(rss_of "$one_out" one)"; four_rss="$(rss_of "$four_out" four)"
if [ -n "$idle_rss" ] && [ -n "$one_rss" ] && [ -n "$four_rss" ]; then
  awk -v i="$idle_rss" -v o="$one_rss" -v f="$four_rss" 'BEGIN {
    slot = o - i; bound = (i + 4 * slot) * 1.10
    printf "multiview_one_slot_increment_kb=%d\nmultiview_four_rss_bound_kb=%d (goal: four <= idle + 4 x one slot + 10%%)\n", slot, bound
    printf "multiview_four_rss_within_bound=%s\n", (f <= bound ? "yes" : "no") }'
fi
four_median="$(echo "$four_out" | sed -n 's/^multiview_four_frame_ms_median=//p')"
[ -n "$four_median" ] && echo "multiview_four_frame_ms_median_goal=40 (stream rate on llvmpipe; measured $four_median)"
if [ -z "${SMOKE:-}" ]; then
  # A smaller read-ahead per slot, measured before deciding anything about it.
  mv_run four_cache8mib 4 0 8388608
fi

"${XVFB[@]}" "$MV_BIN" keystroke "$MV_ENTRIES" 2>/dev/null | grep '=' | sed 's/^/multiview_chooser_/'
echo "multiview_chooser_keystroke_goal_ms=16"
