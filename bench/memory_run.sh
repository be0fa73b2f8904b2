#!/usr/bin/env bash
# Peak resident memory of stilbrook moving one table of twelve typed columns
# into one collection, at each table size of SIZES, against the two test
# servers on loopback. The peak must not grow with the table.
#
#   bench/memory_run.sh                       (SIZES="100000 1000000 10000000")
#   SIZES="100000 1000000" bench/memory_run.sh
#   VERIFY=content SIZES=1000000 bench/memory_run.sh   (with verify=content)
#
# Needs a build (scripts/setup.sh) and, for 10,000,000 rows, about 2 GB of
# disk for the table and 12 GB of memory for mongo-test-server, which keeps
# its collections in memory.
set -euo pipefail
cd "$(dirname "$0")/.."

SIZES="${SIZES:-100000 1000000 10000000}"
BIN="$PWD/${STILBROOK_BUILD_DIR:-build}"
export STILBROOK_MSSQL_PASSWORD=bench

WORK="$(mktemp -d)"
trap 'stop_servers; rm -rf "$WORK"' EXIT
. bench/bench_lib.sh

mkdir -p "$WORK/home"
write_sessions 0
printf '%10s %8s %10s %8s %8s\n' rows "wall s" "rows/s" "CPU s" "peak MB"
for rows in $SIZES; do
  rm -rf "$WORK/tds"
  mkdir -p "$WORK/tds"
  "$BIN/bench/bench_make_tables" "$WORK/tds" "$rows"
  start_servers 0
  read -r wall cpu rss <<<"$(run_stilbrook table.uld ${VERIFY:+verify=$VERIFY})"
  stop_servers
  printf '%10s %8.2f %10.0f %8.2f %8.1f\n' "$rows" "$wall" \
    "$(awk -v r="$rows" -v w="$wall" 'BEGIN { print (w > 0 ? r / w : 0) }')" "$cpu" \
    "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')"
done
