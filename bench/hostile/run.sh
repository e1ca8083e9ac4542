#!/usr/bin/env bash
# Hostile replies: property lists, an 8 MiB cast playlist, the alternate-audio planner.
# Usage: run.sh <builddir> [figure[:shape]]...; SMOKE=1 makes a run of a few seconds.
# Fails when a figure is missing or makes no sense (a hostile playlist answered other than 502).
set -euo pipefail
BUILD="${1:-build}"
shift || true
exe="$BUILD/bench/hostile/bench_hostile"
[ -x "$exe" ] || { echo "bench_hostile not built (cmake --build $BUILD --target bench_hostile)"; exit 1; }
export HOME="$(mktemp -d)"
trap 'rm -rf "$HOME"' EXIT
args=("$@")
[ "${SMOKE:-0}" = "1" ] && args=(--smoke "${args[@]}")
out="$(QT_QPA_PLATFORM=offscreen "$exe" "${args[@]}")"
echo "$out"
[ $# -gt 0 ] && exit 0   # a chosen figure: nothing to check against
# value of key=... anywhere in the output
fig() { echo "$out" | tr ' ' '\n' | sed -n "s/^$1=//p" | head -n 1; }
fail=0
need() { # key, awk condition on v
  local v; v="$(fig "$1")"
  if [ -z "$v" ] || ! awk -v v="$v" "BEGIN { exit !($2) }"; then echo "bad figure $1='$v' (want $2)"; fail=1; fi
}
for k in plist_binary_worst_ms plist_binary_worst_peak_mb plist_xml_worst_ms plist_xml_worst_peak_mb \
         rewrite_short_ms rewrite_short_peak_mb rewrite_short_stall_ms rewrite_long_ms rewrite_long_peak_mb \
         rewrite_long_stall_ms; do
  need "$k" "v >= 0 && v < 1e7"
done
need rewrite_short_status "v == 200 || v == 502"
need rewrite_long_status "v == 502"
need rewrite_long_answer_mb "v < 1"
segments=10000; [ "${SMOKE:-0}" = "1" ] && segments=1000
need "planner_${segments}_ms" "v > 0 && v < 1e5"
exit $fail
