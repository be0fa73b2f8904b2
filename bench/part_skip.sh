#!/usr/bin/env bash
# Times a part load far into a table: the LOAD rows after the first SKIP of
# dbo.Big (ROWS rows, twelve typed columns), once from the table with its
# integer primary key (the window found by the key on the server) and once
# from a copy of it without a key (the skipped rows read and passed over, as
# every part load did before), against the two test servers on loopback,
# RUNS times each; prints the best of each.
#
#   bench/part_skip.sh [ROWS] [SKIP] [LOAD]     (default 10000000 9000000 100000)
#
# Needs a build (scripts/setup.sh) and about 4 GB of disk for the tables.
set -euo pipefail
cd "$(dirname "$0")/.."

ROWS="${1:-10000000}"
SKIP="${2:-9000000}"
LOAD="${3:-100000}"
RUNS="${RUNS:-3}"
BIN="$PWD/${STILBROOK_BUILD_DIR:-build}"
export STILBROOK_MSSQL_PASSWORD=bench

WORK="$(mktemp -d)"
trap 'stop_servers; rm -rf "$WORK"' EXIT
. bench/bench_lib.sh

mkdir -p "$WORK/home" "$WORK/tds"
echo "making the table: $ROWS rows, and a copy without a key"
"$BIN/bench/bench_make_tables" "$WORK/tds" "$ROWS"
write_sessions 0
start_servers 0
/usr/bin/python3 - "$SQL_PORT" <<'PYTHON'
import os, sys, pymssql
c = pymssql.connect(server="127.0.0.1", port=sys.argv[1], user="sa", password=os.environ["STILBROOK_MSSQL_PASSWORD"],
                    database="Bench", autocommit=True)
c.cursor().execute("create table dbo.Heap (id int, qty bigint, units int, name nvarchar(40), city nvarchar(40), "
                   "price decimal(18,4), ratio float, active bit, created datetime2(3), day date, "
                   "guid uniqueidentifier, note nvarchar(100))")
c.cursor().execute("insert into dbo.Heap select * from dbo.Big")
PYTHON
for table in Big Heap; do
  sed "s/^SourceTable=Big$/SourceTable=$table/; s/^Collection=big$/Collection=part_$table/;
       s/^LoadRowsType=All$/LoadRowsType=Part\nSkipRows=$SKIP\nLoadRows=$LOAD/" "$WORK/table.uld" >"$WORK/$table.uld"
done

declare -A BEST
for run in $(seq 1 "$RUNS"); do
  for table in Big Heap; do
    result=$(run_stilbrook "$table.uld")
    grep -q "Verified: .*$LOAD written" "$WORK/run.log" || { echo "the window of $table is not $LOAD rows" >&2; exit 1; }
    echo "  $table, run $run: $result"
    best="${BEST[$table]:-}"
    if [ -z "$best" ] || awk -v a="${result%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then BEST[$table]="$result"; fi
  done
done

echo
printf '%-28s %8s %7s %8s\n' "skip $SKIP, load $LOAD" "wall s" "CPU s" "peak MB"
for table in Heap Big; do
  read -r wall cpu rss <<<"${BEST[$table]}"
  name=$([ "$table" = Big ] && echo "by the key, on the server" || echo "read and passed over")
  printf '%-28s %8.2f %7.2f %8.1f\n' "$name" "$wall" "$cpu" "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')"
done
