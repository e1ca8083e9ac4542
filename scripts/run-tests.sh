#!/usr/bin/env bash
# Runs every test through CTest. A test that fails gets one more run; a real fault fails both.
# Every test that needed the second run is named at the end: such a test is a fault to fix.
set -uo pipefail
BUILD="${1:-build}"
JOBS="${2:-$(nproc)}"
cd "$BUILD"

total="$(ctest -N | sed -n 's/^Total Tests: //p')"
ctest --output-on-failure -j "$JOBS" --timeout 600
first=$?
if [ "$first" -eq 0 ]; then
  echo "$total passed, 0 failed"
  exit 0
fi

failed_list="Testing/Temporary/LastTestsFailed.log"
if [ ! -s "$failed_list" ]; then
  echo "ctest failed without naming a failed test (exit $first)"
  exit "$first"
fi
mapfile -t first_failures < <(cut -d: -f2- "$failed_list")
echo
echo "== Second run of: ${first_failures[*]}"
ctest --output-on-failure --timeout 600 --rerun-failed
second=$?

still_failing=()
if [ "$second" -ne 0 ] && [ -s "$failed_list" ]; then
  mapfile -t still_failing < <(cut -d: -f2- "$failed_list")
fi
for name in "${first_failures[@]}"; do
  if [[ ! " ${still_failing[*]} " == *" $name "* ]]; then
    echo "NEEDED A RETRY: $name"
  fi
done
for name in "${still_failing[@]}"; do
  echo "FAILED TWICE: $name"
done
echo "$(( total - ${#still_failing[@]} )) passed, ${#still_failing[@]} failed"
exit "$second"
