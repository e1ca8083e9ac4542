#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (when present), replays each one's seeds (a target that
# dies on one fails the run), fuzzes each for a short budget, then runs the Chromecast session's
# lifetime test under AddressSanitizer. Exits non-zero when any of it failed.
#   FUZZ_SECONDS  seconds per target (30)     FUZZ_JOBS  build jobs (all cores)
set -euo pipefail
cd "$(dirname "$0")/.."
# clang-14 installs clang++-14; the unversioned name comes with the "clang" package.
CLANGXX=""
for candidate in clang++ clang++-14; do
  command -v "$candidate" >/dev/null && { CLANGXX="$candidate"; break; }
done
if [ -z "$CLANGXX" ] || [ ! -d /usr/lib/llvm-14/lib/clang ]; then
  echo "fuzz: clang or libclang-rt-14-dev missing; skipped"; exit 0
fi
SECONDS_PER_TARGET="${FUZZ_SECONDS:-30}"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER="$CLANGXX" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVIREMO_FUZZ=ON \
  "${launcher[@]}"
cmake --build build-fuzz --target fuzz_all -j "${FUZZ_JOBS:-$(nproc)}"
status=0
for target in build-fuzz/fuzz/fuzz_*; do
  # The glob also matches automoc's fuzz_<name>_autogen folders.
  [ -f "$target" ] && [ -x "$target" ] || continue
  name="$(basename "$target")"
  corpus="fuzz/corpus/${name#fuzz_}"
  mkdir -p "build-fuzz/corpus/$name"
  # Every seed first, one by one: a target that dies on a known input fails the run at once,
  # instead of fuzzing on without it.
  seeds=("$corpus"/*)
  if [ ! -e "${seeds[0]}" ]; then
    echo "$name: no seeds in $corpus"; status=1; continue
  fi
  echo "== $name: ${#seeds[@]} seeds"
  if ! "$target" -rss_limit_mb=2048 -timeout=10 "${seeds[@]}"; then
    echo "$name DIED ON A SEED"; status=1; continue
  fi
  echo "== $name (${SECONDS_PER_TARGET}s)"
  "$target" -max_total_time="$SECONDS_PER_TARGET" -rss_limit_mb=2048 -timeout=10 \
    "build-fuzz/corpus/$name" "$corpus" || { echo "$name failed"; status=1; }
done
echo "== asan_chromecast_session_lifetime"
QT_QPA_PLATFORM=offscreen ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" \
  build-fuzz/fuzz/asan_chromecast_session_lifetime || { echo "asan_chromecast_session_lifetime failed"; status=1; }
exit $status
