#!/usr/bin/env bash
# Times one table read in key ranges side by side: dbo.Big (ROWS rows,
# twelve typed columns, an integer primary key) appended into an emptied
# collection (LOAD=Replace: replacing it, the ranges filling one staging
# collection) by one reader and with Partitions=PARTITIONS, against the two
# test servers on loopback at each latency of LATENCIES (ms per reply of
# either server), RUNS times each, interleaved; prints the best run of each
# and the ratio of their wall times, and checks both stored every row.
#
#   bench/partitions_run.sh [ROWS]        (default 2000000)
#   RUNS=1 LATENCIES="2" PARTITIONS=4 LOAD=Replace bench/partitions_run.sh 200000
#
# Needs a build (scripts/setup.sh). Everything it writes goes to a temporary
# folder that is removed at the end; the servers are stopped by process id.
set -euo pipefail
cd "$(dirname "$0")/.."

ROWS="${1:-2000000}"
RUNS="${RUNS:-3}"
LATENCIES="${LATENCIES:-2 0}"
PARTITIONS="${PARTITIONS:-4}"
LOAD="${LOAD:-Append}"
BIN="$PWD/${STILBROOK_BUILD_DIR:-build}"
export STILBROOK_MSSQL_PASSWORD=bench

WORK="$(mktemp -d)"
trap 'stop_servers; rm -rf "$WORK"' EXIT
. bench/bench_lib.sh

# Empties "big"; with an argument, first checks it holds that many documents.
collection() {
  /usr/bin/python3 - "$MONGO_PORT" "${1:-}" <<'PYTHON'
import sys, pymongo
big = pymongo.MongoClient("127.0.0.1", int(sys.argv[1])).bench.big
if sys.argv[2] and big.count_documents({}) != int(sys.argv[2]):
    sys.exit("big holds %d documents, not %s" % (big.count_documents({}), sys.argv[2]))
big.drop()
PYTHON
}

mkdir -p "$WORK/home" "$WORK/tds"
echo "making the table: $ROWS rows"
"$BIN/bench/bench_make_tables" "$WORK/tds" "$ROWS"
write_sessions 0
sed -i "s/^LoadType=Replace$/LoadType=$LOAD/" "$WORK/table.uld"
sed "s/^LoadType=$LOAD$/LoadType=$LOAD\nPartitions=$PARTITIONS/" "$WORK/table.uld" >"$WORK/split.uld"

declare -A BEST
for latency in $LATENCIES; do
  start_servers "$latency"
  collection
  for run in $(seq 1 "$RUNS"); do
    for job in one split; do
      if [ "$job" = one ]; then result=$(run_stilbrook table.uld); else result=$(run_stilbrook split.uld); fi
      collection "$ROWS"
      echo "  latency $latency ms, $job, run $run: $result"
      best="${BEST[$job@$latency]:-}"
      if [ -z "$best" ] || awk -v a="${result%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
        BEST[$job@$latency]="$result"
      fi
    done
  done
  stop_servers
done

echo
printf '%-24s %7s %8s %9s %7s %8s\n' job latency "wall s" "rows/s" "CPU s" "peak MB"
for latency in $LATENCIES; do
  for job in one split; do
    read -r wall cpu rss <<<"${BEST[$job@$latency]}"
    name=$([ "$job" = one ] && echo "one reader" || echo "Partitions=$PARTITIONS")
    name="$name ($LOAD)"
    printf '%-24s %4s ms %8.2f %9.0f %7.2f %8.1f\n' "$name" "$latency" "$wall" \
      "$(awk -v r="$ROWS" -v w="$wall" 'BEGIN { print (w > 0 ? r / w : 0) }')" "$cpu" \
      "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')"
  done
  echo "at $latency ms: Partitions=$PARTITIONS takes $(awk -v a="${BEST[split@$latency]%% *}" \
    -v b="${BEST[one@$latency]%% *}" 'BEGIN { printf "%.3f", a / b }') of the wall time of one reader"
done
