#!/usr/bin/env bash
# Times whole runs of stilbrook against the two test servers on loopback:
#
#   table   one ROWS-row table of twelve typed columns into one collection
#   n-to-n  ten tables of ROWS/10 rows into ten collections
#
# at each latency of LATENCIES (ms per reply of either server), RUNS times
# each, interleaved, and prints the best wall time of each with its rows per
# second, the client's CPU seconds and its peak resident memory.
#
#   bench/whole_run.sh [ROWS]          (default 1000000)
#   RUNS=3 LATENCIES="0 1" bench/whole_run.sh
#
# Needs a build (scripts/setup.sh). Everything it writes goes to a temporary
# folder that is removed at the end; the servers are stopped by process id.
set -euo pipefail
cd "$(dirname "$0")/.."

ROWS="${1:-1000000}"
RUNS="${RUNS:-3}"
LATENCIES="${LATENCIES:-0 1}"
BUILD="${STILBROOK_BUILD_DIR:-build}"
BIN="$PWD/$BUILD"
PARTS=10
PART_ROWS=$((ROWS / PARTS))
COLUMNS="id|qty|units|name|city|price|ratio|active|created|day|guid|note"

WORK="$(mktemp -d)"
SERVER_PIDS=()
trap 'stop_servers; rm -rf "$WORK"' EXIT

# Starts a test server and sets PORT once it listens.
start_server() {
  local name="$1"
  shift
  "$@" --port 0 >"$WORK/$name.out" 2>"$WORK/$name.err" &
  SERVER_PIDS+=($!)
  for _ in $(seq 1 200); do
    if grep -q '^listening on ' "$WORK/$name.out" 2>/dev/null; then
      PORT=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$WORK/$name.out" | head -1)
      return
    fi
    sleep 0.05
  done
  echo "$name did not start: $(cat "$WORK/$name.err")" >&2
  exit 1
}

stop_servers() {
  for pid in "${SERVER_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${SERVER_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
  SERVER_PIDS=()
}

write_sessions() {
  cat >"$WORK/table.uld" <<EOF
[Convert]
ConvertType=TableToMongoCollection
SourceType=Table
DestType=MongoCollection
SourceSchema=dbo
SourceTable=Big
Collection=big
LoadType=Replace
DestFields=$COLUMNS
LoadRowsType=All
ErrorsToAllow=0
EOF
  local items="" maps=""
  for i in $(seq -w 1 $PARTS); do
    items="$items${items:+,}Part$i"
    maps="$maps${maps:+|}-1;Part$i;To Be Created"
  done
  cat >"$WORK/n-to-n.ula" <<EOF
[Convert]
ConvertType=TableSetToMongoCollectionSet
SourceType=TableSet
DestType=MongoCollectionSet
SourceSchema=dbo
SelectedItems=$items
LoadType=Replace
IncludeAllSourceItems=1
CollectionMaps=$maps
LoadRowsType=All
ErrorsToAllow=0
EOF
}

# Runs one job; prints "wall user+sys maxrss_kb".
run_job() {
  local session="$1" sql_port="$2" mongo_port="$3"
  local log="$WORK/run.log" times="$WORK/time.txt"
  rm -f "$log"
  HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share" \
    STILBROOK_MSSQL_PASSWORD=bench \
    /usr/bin/time -f "%e %U %S %M" -o "$times" \
    "$BIN/src/stilbrook" "session=$WORK/$session" "logfile=$log" \
    mssql_server=127.0.0.1 "mssql_port=$sql_port" mssql_database=Bench mssql_username=sa mssql_auth=server \
    mongo_host=127.0.0.1 "mongo_port=$mongo_port" mongo_database=bench >"$WORK/run.out" 2>&1 || {
      echo "stilbrook failed on $session; its log:" >&2
      tail -20 "$log" "$WORK/run.out" >&2 2>/dev/null
      exit 1
    }
  grep -q 'NOT VERIFIED' "$log" && { echo "a run did not account for its rows" >&2; exit 1; }
  awk '{ printf "%s %.2f %d\n", $1, $2 + $3, $4 }' "$times"
}

mkdir -p "$WORK/home" "$WORK/tds"
echo "making the tables: $ROWS rows, and $PARTS of $PART_ROWS rows"
"$BIN/bench/bench_make_tables" "$WORK/tds" "$ROWS" "$PARTS" "$PART_ROWS"
write_sessions

declare -A BEST
for latency in $LATENCIES; do
  start_server tds "$BIN/testservers/tds/tds-test-server" --data "$WORK/tds" --login sa:bench --latency-ms "$latency"
  sql_port=$PORT
  start_server mongo "$BIN/testservers/mongo/mongo-test-server" --latency-ms "$latency"
  mongo_port=$PORT
  for run in $(seq 1 "$RUNS"); do
    for job in table n-to-n; do
      session=$([ "$job" = table ] && echo table.uld || echo n-to-n.ula)
      result=$(run_job "$session" "$sql_port" "$mongo_port")
      echo "  latency ${latency} ms, $job, run $run: $result"
      key="$job@$latency"
      best="${BEST[$key]:-}"
      if [ -z "$best" ] || awk -v a="${result%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
        BEST[$key]="$result"
      fi
    done
  done
  stop_servers
done

echo
printf '%-8s %8s %10s %12s %10s %10s\n' job latency "wall s" "rows/s" "CPU s" "peak MB"
for latency in $LATENCIES; do
  for job in table n-to-n; do
    read -r wall cpu rss <<<"${BEST[$job@$latency]}"
    rows=$([ "$job" = table ] && echo "$ROWS" || echo $((PARTS * PART_ROWS)))
    printf '%-8s %6s ms %10.2f %12.0f %10.2f %10.1f\n' "$job" "$latency" "$wall" \
      "$(awk -v r="$rows" -v w="$wall" 'BEGIN { print (w > 0 ? r / w : 0) }')" "$cpu" \
      "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')"
  done
done
