#!/usr/bin/env bash
# Times orders embedded with their lines and customer against the flat copy of
# the same three tables, on the two test servers on loopback, at each latency
# of LATENCIES (ms per reply of either server), RUNS times each, interleaved.
# The tables (bench_make_embed_tables): dbo.orders (ORDERS rows), dbo.order_items
# (1 to 9 lines per order, 5 on average) and dbo.customers (ORDERS/10 rows).
#
#   flat         stilbrook, one tables-into-collections session: customers,
#                orders and order_items into three collections (Replace)
#   embedded     stilbrook, dbo.orders into orders_embedded (Replace), each
#                document with lines[] (its order_items rows, in line_no
#                order: "Embed 1", Kind=Array) and customer{} (its customers
#                row: "Embed 2", Kind=Document)
#   per-parent   the same documents made by one query per order for its lines
#                and one for its customer (bench_embed_per_parent), on the
#                first 10,000 orders only; its time is scaled to ORDERS
#
# Each run is checked: the flat collections hold as many documents as their
# tables have rows; orders_embedded holds one document per order, with every
# line of order_items in line order and a customer, and its first 10,000
# orders (and every per-parent document) equal what the flat collections give
# (bench/embedded_documents.py). It then prints the best run of each job
# (wall time, source rows per second, client CPU seconds, peak resident
# memory), the embedded run's wall time as a multiple of the flat copy's
# against its target (at most 1.5 times, under 128 MB), and the per-parent
# time measured and scaled to ORDERS orders.
#
# A build whose stilbrook does not embed tables (its orders_embedded documents
# have no lines) gets the embedded job skipped, said so, and no figure for it.
#
#   bench/embed_run.sh [ORDERS]        (default 1000000)
#   RUNS=1 LATENCIES="0 2" bench/embed_run.sh 100000
#
# At 2 ms the per-parent way pays the latency twice per order (about 4 ms),
# which the streams of the flat and embedded runs pay once per result.
#
# Needs a build (scripts/setup.sh) and, for 1,000,000 orders, about 350 MB of
# disk for the tables and several GB of memory for mongo-test-server, which
# keeps its collections in memory. Everything it writes goes to a temporary
# folder that is removed at the end; the servers are stopped by process id.
set -euo pipefail
cd "$(dirname "$0")/.."

ORDERS="${1:-1000000}"
RUNS="${RUNS:-3}"
LATENCIES="${LATENCIES:-0}"
BIN="$PWD/${STILBROOK_BUILD_DIR:-build}"
PER_PARENT=$((ORDERS < 10000 ? ORDERS : 10000))
JOBS=(flat embedded per-parent)
export STILBROOK_MSSQL_PASSWORD=bench

WORK="$(mktemp -d)"
trap 'stop_servers; rm -rf "$WORK"' EXIT
. bench/bench_lib.sh

write_embed_sessions() {
  cat >"$WORK/flat.ula" <<SESSION
[Convert]
ConvertType=TableSetToMongoCollectionSet
SourceType=TableSet
DestType=MongoCollectionSet
SourceSchema=dbo
SelectedItems=customers,orders,order_items
LoadType=Replace
IncludeAllSourceItems=1
CollectionMaps=-1;customers;To Be Created|-1;orders;To Be Created|-1;order_items;To Be Created
LoadRowsType=All
ErrorsToAllow=0
SESSION
  cat >"$WORK/embedded.uld" <<SESSION
[Convert]
ConvertType=TableToMongoCollection
SourceType=Table
DestType=MongoCollection
SourceSchema=dbo
SourceTable=orders
Collection=orders_embedded
LoadType=Replace
DestFields=order_id|customer_id|order_date|status|total
LoadRowsType=All
ErrorsToAllow=0

[Embed 1]
Field=lines
Kind=Array
Schema=dbo
Table=order_items
ParentColumns=order_id
Columns=order_id
OrderBy=line_no

[Embed 2]
Field=customer
Kind=Document
Schema=dbo
Table=customers
ParentColumns=customer_id
Columns=customer_id
SESSION
}

# Exits the benchmark unless bench.COLLECTION holds COUNT documents.
check_count() {
  /usr/bin/python3 - "$MONGO_PORT" "$1" "$2" <<'PYTHON'
import sys, pymongo
held = pymongo.MongoClient("127.0.0.1", int(sys.argv[1])).bench[sys.argv[2]].count_documents({})
if held != int(sys.argv[3]):
    sys.exit("%s holds %d documents, not %s" % (sys.argv[2], held, sys.argv[3]))
PYTHON
}

# Runs bench/embedded_documents.py; exits the benchmark when the documents are
# wrong, returns 3 when they have no lines at all.
check_embedded() {
  local status=0
  /usr/bin/python3 bench/embedded_documents.py "$MONGO_PORT" "$@" >"$WORK/check.out" || status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 3 ]; then
    echo "$1 does not hold the embedded documents:" >&2
    cat "$WORK/check.out" >&2
    exit 1
  fi
  return "$status"
}

# Runs one job against the running servers and checks what it stored; prints
# "wall cpu maxrss_kb", then "skipped" for an embedded run of a build that does
# not embed, or the number of lines for the per-parent job. (It runs in a
# command substitution, where a failing command does not end it: every check
# exits itself.)
run_job() {
  case "$1" in
    flat)
      run_stilbrook flat.ula
      check_count customers "$CUSTOMERS" || exit 1
      check_count orders "$ORDERS" || exit 1
      check_count order_items "$LINES" || exit 1 ;;
    embedded)
      run_stilbrook embedded.uld
      check_embedded orders_embedded "$ORDERS" "$LINES" || echo skipped ;;
    per-parent)
      run_timed "$BIN/bench/bench_embed_per_parent" "$SQL_PORT" "$MONGO_PORT" "$PER_PARENT" orders_per_parent
      if [ "$(tail -1 "$WORK/run.out")" != "$PER_PARENT" ]; then
        echo "per-parent stored $(tail -1 "$WORK/run.out") documents, not $PER_PARENT" >&2
        exit 1
      fi
      check_embedded orders_per_parent "$PER_PARENT" || {
        echo "the per-parent documents have no lines" >&2
        exit 1
      }
      awk '{ print $4 }' "$WORK/check.out" ;;
  esac
}

mkdir -p "$WORK/home" "$WORK/tds"
echo "making the tables: $ORDERS orders, their lines and customers"
counts=$("$BIN/bench/bench_make_embed_tables" "$WORK/tds" "$ORDERS")
read -r _ LINES CUSTOMERS <<<"$counts"
echo "  $ORDERS orders, $LINES lines, $CUSTOMERS customers"
ROWS=$((ORDERS + LINES + CUSTOMERS))
write_embed_sessions

declare -A BEST
EMBEDS=1
for latency in $LATENCIES; do
  start_servers "$latency"
  for run in $(seq 1 "$RUNS"); do
    for job in "${JOBS[@]}"; do
      [ "$job" = embedded ] && [ "$EMBEDS" = 0 ] && continue
      result=$(run_job "$job")
      result=$(echo $result)  # one line
      if [ "${result##* }" = skipped ]; then
        echo "  embedded: skipped: $BIN/src/stilbrook stored orders_embedded without lines (it does not embed" \
          "tables); no figure for it"
        EMBEDS=0
        continue
      fi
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

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }
met() { awk -v a="$1" -v b="$2" 'BEGIN { print (a <= b ? "met" : "MISSED") }'; }

echo
printf '%-22s %7s %8s %9s %7s %8s\n' job latency "wall s" "rows/s" "CPU s" "peak MB"
for latency in $LATENCIES; do
  for job in "${JOBS[@]}"; do
    [ -n "${BEST[$job@$latency]:-}" ] || continue
    read -r wall cpu rss lines <<<"${BEST[$job@$latency]}"
    rows=$ROWS name=$job
    if [ "$job" = per-parent ]; then
      rows=$((PER_PARENT + lines + PER_PARENT))  # each order, its lines, its customer
      name="per-parent ($PER_PARENT)"
    fi
    printf '%-22s %4s ms %8.2f %9.0f %7.2f %8.1f\n' "$name" "$latency" "$wall" \
      "$(awk -v r="$rows" -v w="$wall" 'BEGIN { print (w > 0 ? r / w : 0) }')" "$cpu" \
      "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')"
  done
  flat="${BEST[flat@$latency]%% *}"
  if [ -n "${BEST[embedded@$latency]:-}" ]; then
    read -r wall _ rss <<<"${BEST[embedded@$latency]}"
    peak=$(awk -v k="$rss" 'BEGIN { printf "%.1f", k / 1024 }')
    echo "at $latency ms: embedded takes $(ratio "$wall" "$flat")x the wall time of the flat copy" \
      "(target at most 1.5x: $(met "$(ratio "$wall" "$flat")" 1.5)), peak $peak MB" \
      "(target under 128 MB: $(met "$peak" 127.99))"
  else
    echo "at $latency ms: embedded not measured (this build does not embed tables)"
  fi
  read -r wall _ <<<"${BEST[per-parent@$latency]}"
  scaled=$(awk -v w="$wall" -v n="$ORDERS" -v m="$PER_PARENT" 'BEGIN { printf "%.1f", w * n / m }')
  echo "at $latency ms: one query per order would take ~$scaled s for $ORDERS orders" \
    "(measured on $PER_PARENT: $wall s), $(ratio "$scaled" "$flat")x the flat copy"
done
