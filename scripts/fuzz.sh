#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (build-fuzz/) and runs each
# for SECONDS (default 60) from a copy of its seed corpus in build-fuzz/work/, so
# what the fuzzer adds stays out of the repository. Exits non-zero on the
# first target that crashes, naming the input that crashed it.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH="${1:-60}"
shift || true
case "$SECONDS_EACH" in
  ''|*[!0-9]*) echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...]" >&2; exit 2 ;;
esac
TARGETS=("$@")
if [ "${#TARGETS[@]}" -eq 0 ]; then
  TARGETS=(fuzz_ini fuzz_shell_json fuzz_date_text fuzz_fields_map)
fi

# setup.sh installs clang and libFuzzer, then configures and builds this
# folder: STILBROOK_FUZZ=ON builds only the fuzz targets.
BUILD_DIR="${STILBROOK_FUZZ_BUILD_DIR:-build-fuzz}"
STILBROOK_BUILD_DIR="$BUILD_DIR" STILBROOK_BUILD_TYPE=Debug STILBROOK_FUZZ=ON \
  CC=clang CXX=clang++ scripts/setup.sh

WORK="${STILBROOK_FUZZ_WORK_DIR:-$BUILD_DIR/work}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

for target in "${TARGETS[@]}"; do
  binary="$BUILD_DIR/fuzz/$target"
  seeds="fuzz/corpus/$target"
  [ -x "$binary" ] || { echo "no fuzz target $target" >&2; exit 2; }
  corpus="$WORK/$target/corpus"
  artifacts="$WORK/$target/crashes"
  mkdir -p "$corpus" "$artifacts"
  cp -n "$seeds"/* "$corpus"/
  log="$WORK/$target/fuzz.log"
  echo "== $target: ${SECONDS_EACH}s from $(ls "$corpus" | wc -l) inputs"
  status=0
  "$binary" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$artifacts/" "$corpus" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    # The sanitizer's report, then libFuzzer's line naming the crashing input.
    awk '/ERROR: |runtime error|invariant broken|does not read back|refuses/ { on = 1 }
         on { print } on && /^SUMMARY:/ { exit }' "$log" | head -60
    crash=$(grep -oE "Test unit written to [^ ]+" "$log" | tail -1 | sed 's/Test unit written to //')
    echo "FAILED: $target crashed (exit $status); input: ${crash:-see $log}" >&2
    echo "reproduce: $binary ${crash:-}" >&2
    exit 1
  fi
  grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -1
done
echo "fuzzing passed: ${#TARGETS[@]} targets, ${SECONDS_EACH}s each"
