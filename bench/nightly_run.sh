#!/usr/bin/env bash
# Times a nightly job against its alternatives, side by side against the two
# test servers on loopback, RUNS times each, interleaved; prints the best run
# of each:
#
#   replace      dbo.Big (ROWS rows) into "big_replace" in full, LoadType=Replace
#   full merge   the same into an emptied "big_merge", LoadType=Merge
#   nightly      LoadType=Merge with IncrementalColumn=rv (a rowversion) into
#                "big_nightly", after 1% of the table's rows changed (a
#                different 1% before each run); the collection was merged in
#                full once before the first run
#
# and checks that the nightly runs read and updated exactly the changed rows.
#
#   bench/nightly_run.sh [ROWS]      (default 1000000)
#   RUNS=1 bench/nightly_run.sh 100000
#
# Needs a build (scripts/setup.sh). Everything it writes goes to a temporary
# folder that is removed at the end; the servers are stopped by process id.
set -euo pipefail
cd "$(dirname "$0")/.."

ROWS="${1:-1000000}"
RUNS="${RUNS:-3}"
CHANGED=$((ROWS / 100))
BIN="$PWD/${STILBROOK_BUILD_DIR:-build}"
JOBS=(replace full-merge nightly)
export STILBROOK_MSSQL_PASSWORD=bench

WORK="$(mktemp -d)"
trap 'stop_servers; rm -rf "$WORK"' EXIT
. bench/bench_lib.sh

# Runs SQL Server statements (the arguments) through pymssql.
sql() {
  /usr/bin/python3 - "$SQL_PORT" "$@" <<'PYTHON'
import os, sys, pymssql
connection = pymssql.connect(server="127.0.0.1", port=sys.argv[1], user="sa",
                             password=os.environ["STILBROOK_MSSQL_PASSWORD"], database="Bench", autocommit=True)
for statement in sys.argv[2:]:
    connection.cursor().execute(statement)
PYTHON
}

drop_collection() {
  /usr/bin/python3 -c "import pymongo, sys; pymongo.MongoClient('127.0.0.1', int(sys.argv[1])).bench[sys.argv[2]].drop()" \
    "$MONGO_PORT" "$1"
}

# session FILE COLLECTION LOADTYPE [more lines]
session() {
  local file="$1" collection="$2" load="$3"
  shift 3
  {
    printf '[Convert]\nConvertType=TableToMongoCollection\nSourceType=Table\nDestType=MongoCollection\n'
    printf 'SourceSchema=dbo\nSourceTable=Big\nCollection=%s\nLoadType=%s\n' "$collection" "$load"
    printf 'DestFields=%s|rv\nLoadRowsType=All\nErrorsToAllow=0\n' "$COLUMNS"
    for line in "$@"; do printf '%s\n' "$line"; done
  } >"$WORK/$file"
}

mkdir -p "$WORK/home" "$WORK/tds"
echo "making dbo.Big: $ROWS rows, with a rowversion column"
"$BIN/bench/bench_make_tables" "$WORK/tds" "$ROWS"
start_servers 0
# A column a nightly job reads by is indexed, as a DBA would have it: the run
# finds its rows and its bound through the index, not by a scan.
sql "alter table dbo.Big add rv rowversion" "create index ix_big_rv on dbo.Big (rv)"
session replace.uld big_replace Replace
session merge.uld big_merge Merge
session nightly.uld big_nightly Merge IncrementalColumn=rv
echo "the nightly collection's first, full merge"
run_stilbrook nightly.uld >/dev/null

declare -A BEST
for run in $(seq 1 "$RUNS"); do
  for job in "${JOBS[@]}"; do
    case "$job" in
      replace) result=$(run_stilbrook replace.uld) ;;
      full-merge) drop_collection big_merge; result=$(run_stilbrook merge.uld) ;;
      nightly)
        sql "update dbo.Big set qty = qty + 1 where id % 100 = $run"
        result=$(run_stilbrook nightly.uld)
        line="Verified: $CHANGED rows read, $CHANGED written (0 inserted, $CHANGED updated, 0 unchanged), 0 rejected"
        grep -qF "$line" "$WORK/run.log" || {
          echo "the nightly run did not merge exactly the $CHANGED changed rows:" >&2
          grep -E 'Verified|Reading' "$WORK/run.log" >&2
          exit 1
        }
        ;;
    esac
    echo "  $job, run $run: $result"
    best="${BEST[$job]:-}"
    if [ -z "$best" ] || awk -v a="${result%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
      BEST[$job]="$result"
    fi
  done
done

replace_wall="${BEST[replace]%% *}"
echo
printf '%-11s %8s %9s %7s %8s %10s\n' job "wall s" "rows/s" "CPU s" "peak MB" "x replace"
for job in "${JOBS[@]}"; do
  read -r wall cpu rss <<<"${BEST[$job]}"
  moved=$ROWS
  [ "$job" = nightly ] && moved=$CHANGED
  printf '%-11s %8.2f %9.0f %7.2f %8.1f %10s\n' "$job" "$wall" \
    "$(awk -v r="$moved" -v w="$wall" 'BEGIN { print (w > 0 ? r / w : 0) }')" "$cpu" \
    "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" \
    "$(awk -v a="$wall" -v b="$replace_wall" 'BEGIN { printf "%.3f", (b > 0 ? a / b : 0) }')"
done
