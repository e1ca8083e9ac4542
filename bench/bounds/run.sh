#!/usr/bin/env bash
# Bounds against hostile peers and data: endless list and guide downloads, and the programme
# lookup of a channel with a huge guide. Prints key=value figures; SMOKE=1 runs small sizes in a
# few seconds.
# Fails when a figure is missing or makes no sense (a download not ended by its cap, no timer
# ticks, a lookup that lists nothing).
set -euo pipefail
BUILD="$(cd "${1:-build}" && pwd)"
dir="$BUILD/bench/bounds"
for exe in bench_list_download bench_guide_lookup; do
  [ -x "$dir/$exe" ] || { echo "$exe not built (cmake --build $BUILD --target $exe)"; exit 1; }
done
if [[ "${SMOKE:-0}" == 1 ]]; then caps="16 16"; programmes=20000; else caps=""; programmes=1000000; fi

# value of key=... in the output (the number before any note)
fig() { sed -n "s/^$1=\([-0-9.]*\).*/\1/p" <<<"$2" | head -n 1; }
check() { # name, value, awk condition on v
  [ -n "$2" ] && awk -v v="$2" "BEGIN { exit !($3) }" || { echo "nonsensical or missing figure: $1=$2"; exit 1; }
}

download="$(QT_QPA_PLATFORM=offscreen "$dir/bench_list_download" $caps)"
echo "$download"
# Measured once on the code before the cap and the read slices (same origin, 8-core machine under load).
echo "before: no cap; worst_stall_ms=20250, peak_memory_added_mib=2050, ended by its 15 s deadline after 20.4 s"
check too_large "$(fig too_large "$download")" 'v == 1'
check seconds "$(fig seconds "$download")" 'v > 0'
check timer_ticks "$(fig timer_ticks "$download")" 'v > 0'
check worst_stall_ms "$(fig worst_stall_ms "$download")" 'v >= 0'
check peak_memory_added_mib "$(fig peak_memory_added_mib "$download")" "v > 0 && v < 4 * $(fig cap_mib "$download") + 64"
echo "before (guide): the dropped body unmapped at once on a worker while the next download mapped its own; guide_worst_stall_ms=153 at the 1 GiB cap (list: worst_stall_ms=36), this machine under three builds"
check guide_loaded "$(fig guide_loaded "$download")" 'v == 0'
check guide_seconds "$(fig guide_seconds "$download")" 'v > 0'
check guide_timer_ticks "$(fig guide_timer_ticks "$download")" 'v > 0'
check guide_worst_stall_ms "$(fig guide_worst_stall_ms "$download")" 'v >= 0'
check guide_peak_memory_added_mib "$(fig guide_peak_memory_added_mib "$download")" "v < 4 * $(fig guide_cap_mib "$download") + 64"

lookup="$(QT_QPA_PLATFORM=offscreen "$dir/bench_guide_lookup" $programmes)"
echo "$lookup"
echo "before (1000000 programmes, no bound): first_lookup_ms=8262, now_next_ms=15.2, programmes_listed=1000000"
check first_lookup_ms "$(fig first_lookup_ms "$lookup")" 'v > 0'
check repeated_lookup_ms "$(fig repeated_lookup_ms "$lookup")" 'v >= 0'
check programmes_listed "$(fig programmes_listed "$lookup")" "v > 0 && v <= $programmes"
check ordinary_listed "$(fig ordinary_listed "$lookup")" 'v == 48'
check has_current "$(fig has_current "$lookup")" 'v == 1'
