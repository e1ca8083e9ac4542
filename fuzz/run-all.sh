#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (when present) and runs each for a short budget.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v clang++ >/dev/null || [ ! -d /usr/lib/llvm-14/lib/clang ]; then
  echo "fuzz: clang or libclang-rt-14-dev missing; skipped"; exit 0
fi
SECONDS_PER_TARGET="${FUZZ_SECONDS:-30}"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIREMO_FUZZ=ON
cmake --build build-fuzz --target fuzz_all
for target in build-fuzz/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name="$(basename "$target")"
  corpus="fuzz/corpus/${name#fuzz_}"
  mkdir -p "build-fuzz/corpus/$name"
  echo "== $name (${SECONDS_PER_TARGET}s)"
  "$target" -max_total_time="$SECONDS_PER_TARGET" -rss_limit_mb=2048 -timeout=10 \
    "build-fuzz/corpus/$name" $( [ -d "$corpus" ] && echo "$corpus" )
done
