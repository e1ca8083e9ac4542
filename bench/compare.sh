#!/usr/bin/env bash
# Parses the same generated playlist and guide with viremo-bench and with the fastest
# JavaScript parsers of the npm registry (bench/peers), and prints the figures side by side.
# usage: bench/compare.sh [BUILD_DIR]
set -uo pipefail
[ -n "${SMOKE:-}" ] && set -e   # a smoke run fails on any failing step
HERE="$(cd "$(dirname "$0")" && pwd)"
BUILD="$(cd "${1:-$HERE/../build}" && pwd)"
BENCH="$BUILD/bench/viremo-bench"
DATA="$BUILD/bench/data"
PEERS="$HERE/peers"
[ -x "$BENCH" ] || { echo "viremo-bench not built: $BENCH"; exit 1; }
mkdir -p "$DATA"
if [ -n "${SMOKE:-}" ]; then   # a few seconds on tiny inputs (make test)
  M3U="$DATA/list-2k.m3u"; XML="$DATA/guide-20x1.xml"
  [ -s "$M3U" ] || python3 "$HERE/data/gen_m3u.py" "$M3U" 2000
  [ -s "$XML" ] || python3 "$HERE/data/gen_xmltv.py" "$XML" 20 1
else
  M3U="$DATA/list-100k.m3u"; XML="$DATA/guide-1000x7.xml"
  [ -s "$M3U" ] || python3 "$HERE/data/gen_m3u.py" "$M3U" 100000
  [ -s "$XML" ] || python3 "$HERE/data/gen_xmltv.py" "$XML" 1000 7
fi

# value of key=... in the last line of a run
fig() { tail -n 1 | tr ' ' '\n' | sed -n "s/^$1=//p"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "n/a" }'; }
have_peers=0
[ -d "$PEERS/node_modules/m3u-parser-generator" ] && [ -d "$PEERS/node_modules/@iptv/xmltv" ] && command -v node >/dev/null && have_peers=1

echo "-- M3U: $(basename "$M3U") ($(du -m "$M3U" | cut -f1) MB)"
ours="$("$BENCH" m3u "$M3U")"; echo "viremo-bench: $ours"
single="$("$BENCH" m3u "$M3U" --threads 1)"; echo "viremo-bench on one core: $single"
lines="$("$BENCH" count-lines "$M3U")"; echo "count-lines:  $lines"
if [ $have_peers = 1 ]; then
  peer="$(node "$PEERS/m3u_peer.mjs" "$M3U")"; echo "m3u-parser-generator: $peer"
  echo "m3u speed-up over peer: $(ratio "$(echo "$peer" | fig parse_ms)" "$(echo "$ours" | fig parse_ms)")x (target >= 10x);" \
       "warm: $(ratio "$(echo "$peer" | fig parse_ms)" "$(echo "$ours" | fig warm_parse_ms)")x"
fi
[ $have_peers = 1 ] && echo "m3u speed-up over peer on one core: $(ratio "$(echo "$peer" | fig parse_ms)" "$(echo "$single" | fig parse_ms)")x"
echo "m3u parse / count-lines: $(ratio "$(echo "$ours" | fig parse_ms)" "$(echo "$lines" | fig count_lines_ms)")x;" \
     "warm: $(ratio "$(echo "$ours" | fig warm_parse_ms)" "$(echo "$lines" | fig count_lines_ms)")x (target <= 8x)"
echo "m3u peak RSS: $(echo "$ours" | fig peak_rss_mb) MB (target < 150 MB)"

echo "-- XMLTV: $(basename "$XML") ($(du -m "$XML" | cut -f1) MB)"
ours="$("$BENCH" xmltv "$XML")"; echo "viremo-bench: $ours"
if [ $have_peers = 1 ]; then
  peer="$(node --max-old-space-size=8192 "$PEERS/xmltv_peer.mjs" "$XML")"; echo "@iptv/xmltv: $peer"
  echo "xmltv speed-up over peer: $(ratio "$(echo "$peer" | fig parse_ms)" "$(echo "$ours" | fig parse_ms)")x (target >= 5x)"
fi
echo "xmltv peak memory over file size: $(echo "$ours" | fig peak_over_file) (target < 1.5)"

echo "-- Guide lookup for every playlist entry"
ours="$("$BENCH" match "$XML" "$M3U")"; echo "viremo-bench: $ours (target ms < 1000)"
