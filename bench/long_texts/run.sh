#!/usr/bin/env bash
# Over-long texts from a list and a guide, in the real root view under Xvfb: an ordinary list and
# guide, then the same with a 20,000,000-character channel name and a programme of 5 MiB title
# and description (SMOKE=1: 200,000 characters and 256 KiB, a few seconds). Prints both runs'
# key=value figures and the hostile run's peak memory above the ordinary one's.
# Fails when a figure is missing or makes no sense (no timer ticks, a step that never happened).
set -euo pipefail
BUILD="$(cd "${1:-build}" && pwd)"
exe="$BUILD/bench/long_texts/bench_long_texts"
[ -x "$exe" ] || { echo "bench_long_texts not built (cmake --build $BUILD --target bench_long_texts)"; exit 1; }
if [[ "${SMOKE:-0}" == 1 ]]; then name=200000; title=262144; else name=20000000; title=$((5 * 1024 * 1024)); fi

# value of key=... in the output (the number before any note)
fig() { sed -n "s/^$1=\([-0-9.]*\).*/\1/p" <<<"$2" | head -n 1; }
check() { # name, value, awk condition on v
  [ -n "$2" ] && awk -v v="$2" "BEGIN { exit !($3) }" || { echo "nonsensical or missing figure: $1=$2"; exit 1; }
}
# The app's log lines quote channel names: clipped, so that the old code's whole names do not flood the output.
run() { xvfb-run -a -s "-screen 0 1280x720x24" env QT_QPA_PLATFORM=xcb "$exe" "$@" 2> >(cut -c1-300 >&2); }

ordinary="$(run ordinary)"
echo "$ordinary"
hostile="$(run hostile "$name" "$title")"
echo "$hostile"
for out in "$ordinary" "$hostile"; do
  check timer_ticks "$(fig timer_ticks "$out")" 'v > 0'
  check worst_stall_ms "$(fig worst_stall_ms "$out")" 'v >= 0'
  check peak_memory_mb "$(fig peak_memory_mb "$out")" 'v > 0'
  check shown_name_chars "$(fig shown_name_chars "$out")" 'v > 0'
  check shown_title_chars "$(fig shown_title_chars "$out")" 'v > 0'
done
# What the long texts add to each phase's worst stall (the ordinary run's stalls are the window's
# own work: screens built, the media engine loaded, software OpenGL under Xvfb) and to peak memory.
added() { awk -v h="$(fig "$1" "$hostile")" -v o="$(fig "$1" "$ordinary")" 'BEGIN { printf "%.1f", h - o }'; }
for phase in guide_load list_open channel_choice channel_chosen_again; do
  echo "hostile_${phase}_stall_minus_ordinary=$(added "${phase}_worst_stall_ms") (ms)"
done
echo "hostile_peak_memory_minus_ordinary=$(added peak_memory_mb) (MB; goal: 100)"
# Measured once on the code before the texts were cut (full size, 8-core machine shared with three builds).
echo "before: hostile guide_load/list_open/channel_choice/channel_chosen_again worst_stall_ms=749.2/55307.3/19544.4/32450.8, peak_memory_mb=5351.2; ordinary 678.9/692.5/257.4/53.9, 259.8; shown_name_chars=20000000 shown_title_chars=5242880 shown_description_chars=5242880"
