#!/usr/bin/env bash
# Times whole runs side by side against the two test servers on loopback, at
# each latency of LATENCIES (ms per reply of either server), RUNS times each,
# interleaved:
#
#   stilbrook     dbo.Big (ROWS rows, twelve typed columns) into one collection
#   verified      the same with verify=content: the collection compared with
#                 the table, document by document, after the load
#   python peer   the same job in Python: pymssql, pymongo insert_many of 1,000
#   node peer     the same job in Node.js: tedious, mongodb insertMany of 1,000
#   fetch limit   a raw ODBC row-array fetch of dbo.Big (bench_limit_fetch)
#   insert limit  a raw libmongoc insert of the same documents (bench_limit_insert)
#   n-to-n        stilbrook: ten tables of ROWS/10 rows into ten collections
#
# It checks that every job stored ROWS documents and that the peers' and the
# insert limit's documents are Stilbrook's, byte for byte but for _id, then
# prints one table of the best run of each: wall time, rows per second, client
# CPU seconds, peak resident memory, and the wall time as a multiple of the
# fastest peer's and of each limit's.
#
#   bench/whole_run.sh [ROWS]          (default 1000000)
#   RUNS=3 LATENCIES="0 1" bench/whole_run.sh
#   BENCH_CONFIG='[Convert]\nAtomicReplace=0' bench/whole_run.sh   (config.ini of the stilbrook runs)
#
# Needs a build (scripts/setup.sh). Everything it writes goes to a temporary
# folder that is removed at the end; the servers are stopped by process id.
set -euo pipefail
cd "$(dirname "$0")/.."

ROWS="${1:-1000000}"
RUNS="${RUNS:-3}"
LATENCIES="${LATENCIES:-0 1}"
BIN="$PWD/${STILBROOK_BUILD_DIR:-build}"
PARTS=10
PART_ROWS=$((ROWS / PARTS))
JOBS=(stilbrook verified python node fetch insert n-to-n)
export STILBROOK_MSSQL_PASSWORD=bench

WORK="$(mktemp -d)"
trap 'stop_servers; rm -rf "$WORK"' EXIT
. bench/bench_lib.sh

# Runs one job against the running servers; prints "wall cpu maxrss_kb".
run_job() {
  local expected="$ROWS"
  case "$1" in
    stilbrook) run_stilbrook table.uld ;;
    verified)
      run_stilbrook table.uld verify=content
      grep -q "Content verified: $ROWS documents equal" "$WORK/run.log" || {
        echo "verify=content did not verify the $ROWS documents:" >&2
        grep -a "Content\|CONTENT" "$WORK/run.log" >&2
        exit 1
      }
      return ;;
    n-to-n) run_stilbrook n-to-n.ula; return ;;
    python) run_timed /usr/bin/python3 bench/peers/peer.py "$SQL_PORT" "$MONGO_PORT" Big big_python ;;
    node) run_timed node bench/peers/peer.js "$SQL_PORT" "$MONGO_PORT" Big big_node ;;
    fetch) run_timed "$BIN/bench/bench_limit_fetch" "$SQL_PORT" Big ;;
    insert) run_timed "$BIN/bench/bench_limit_insert" "$MONGO_PORT" "$ROWS" big_limit ;;
  esac
  local got
  got=$(tail -1 "$WORK/run.out")
  if [ "$1" != stilbrook ] && [ "$got" != "$expected" ]; then
    echo "$1 moved $got rows, not $expected" >&2
    exit 1
  fi
}

# The peers and the insert limit must have made exactly Stilbrook's documents.
check_documents() {
  for other in big_python big_node big_limit; do
    /usr/bin/python3 bench/peers/same_documents.py "$MONGO_PORT" big "$other" >"$WORK/same.out" || {
      echo "$other does not hold Stilbrook's documents:" >&2
      cat "$WORK/same.out" >&2
      exit 1
    }
  done
  echo "  the peers and the insert limit made Stilbrook's $ROWS documents"
}

mkdir -p "$WORK/home" "$WORK/tds"
if [ -n "${BENCH_CONFIG:-}" ]; then
  mkdir -p "$WORK/home/.local/share/Stilbrook"
  printf '%b\n' "$BENCH_CONFIG" >"$WORK/home/.local/share/Stilbrook/config.ini"
fi
echo "making the tables: $ROWS rows, and $PARTS of $PART_ROWS rows"
"$BIN/bench/bench_make_tables" "$WORK/tds" "$ROWS" "$PARTS" "$PART_ROWS"
write_sessions "$PARTS"

declare -A BEST
for latency in $LATENCIES; do
  start_servers "$latency"
  for run in $(seq 1 "$RUNS"); do
    for job in "${JOBS[@]}"; do
      result=$(run_job "$job")
      echo "  latency ${latency} ms, $job, run $run: $result"
      key="$job@$latency"
      best="${BEST[$key]:-}"
      if [ -z "$best" ] || awk -v a="${result%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
        BEST[$key]="$result"
      fi
    done
  done
  check_documents
  stop_servers
done

wall() { echo "${BEST[$1]%% *}"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

echo
printf '%-10s %7s %8s %9s %7s %8s %8s %8s %8s\n' job latency "wall s" "rows/s" "CPU s" "peak MB" \
  "x peer" "x fetch" "x insert"
for latency in $LATENCIES; do
  peer=$(awk -v a="$(wall "python@$latency")" -v b="$(wall "node@$latency")" 'BEGIN { print (a < b ? a : b) }')
  for job in "${JOBS[@]}"; do
    read -r wall cpu rss <<<"${BEST[$job@$latency]}"
    printf '%-10s %4s ms %8.2f %9.0f %7.2f %8.1f %8s %8s %8s\n' "$job" "$latency" "$wall" \
      "$(awk -v r="$ROWS" -v w="$wall" 'BEGIN { print (w > 0 ? r / w : 0) }')" "$cpu" \
      "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" "$(ratio "$wall" "$peer")" \
      "$(ratio "$wall" "$(wall "fetch@$latency")")" "$(ratio "$wall" "$(wall "insert@$latency")")"
  done
  echo "verify=content at $latency ms: $(ratio "$(wall "verified@$latency")" "$(wall "stilbrook@$latency")") x the run without it"
done
