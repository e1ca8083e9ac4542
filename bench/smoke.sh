#!/usr/bin/env bash
# One benchmark's smoke round in `make test` (SMOKE=1): bench/<name>/run.sh must succeed and
# print figures that are figures: at least one key=value, no value that is NaN or infinite,
# no negative time (a key holding "_ms"). Usage: smoke.sh <run.sh> <builddir>
set -uo pipefail
out="$(mktemp)"
trap 'rm -f "$out"' EXIT
bash "$1" "$2" | tee "$out"
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
  echo "smoke run failed (exit $status)"
  exit "$status"
fi
awk '
  { for (i = 1; i <= NF; i++) if (match($i, /^[A-Za-z0-9_]+=/)) {
      key = substr($i, 1, RLENGTH - 1); value = substr($i, RLENGTH + 1); figures++
      if (tolower(value) ~ /^[-+]?(nan|inf)/) { print "not a number: " $i; bad++ }
      else if (key ~ /_ms/ && value ~ /^-[0-9.]/) { print "negative time: " $i; bad++ } } }
  END { if (figures == 0) { print "no key=value figures"; exit 1 } exit bad > 0 }' "$out"
