#!/usr/bin/env bash
# Times items loaded side by side: eight tables of PART_ROWS rows each
# (dbo.Part01..08, twelve typed columns) into eight collections with workers=1
# and with workers=WORKERS, against the two test servers on loopback at each
# latency of LATENCIES (ms per reply of either server, as a network between
# data centres would add), RUNS times each, interleaved; prints the best run
# of each and the ratio of their wall times, and checks that both left the
# same documents.
#
#   bench/scale_out.sh [PART_ROWS]       (default 250000)
#   RUNS=1 LATENCIES="2" WORKERS=4 bench/scale_out.sh 50000
#
# Needs a build (scripts/setup.sh). Everything it writes goes to a temporary
# folder that is removed at the end; the servers are stopped by process id.
set -euo pipefail
cd "$(dirname "$0")/.."

PART_ROWS="${1:-250000}"
RUNS="${RUNS:-3}"
LATENCIES="${LATENCIES:-2 0}"
WORKERS="${WORKERS:-4}"
PARTS=8
BIN="$PWD/${STILBROOK_BUILD_DIR:-build}"
export STILBROOK_MSSQL_PASSWORD=bench

WORK="$(mktemp -d)"
trap 'stop_servers; rm -rf "$WORK"' EXIT
. bench/bench_lib.sh

same_documents() {
  /usr/bin/python3 - "$MONGO_PORT" "$PARTS" <<'PYTHON'
import sys, pymongo
db = pymongo.MongoClient("127.0.0.1", int(sys.argv[1])).bench
for i in range(1, int(sys.argv[2]) + 1):
    name = "Part%02d" % i
    a = db[name].count_documents({})
    b = db[name + "_w"].count_documents({})
    if a != b:
        sys.exit("%s: %d documents with one worker, %d with several" % (name, a, b))
    strip = lambda d: {k: v for k, v in d.items() if k != "_id"}
    one = sorted(repr(sorted(strip(d).items())) for d in db[name].find())
    many = sorted(repr(sorted(strip(d).items())) for d in db[name + "_w"].find())
    if one != many:
        sys.exit("%s: the documents differ" % name)
print("  both runs left the same documents")
PYTHON
}

mkdir -p "$WORK/home" "$WORK/tds"
echo "making the tables: $PARTS of $PART_ROWS rows"
"$BIN/bench/bench_make_tables" "$WORK/tds" 1 "$PARTS" "$PART_ROWS"
write_sessions "$PARTS"
# The same session into collections of their own for the run with workers.
sed 's/-1;\(Part[0-9]*\);To Be Created/-1;\1;\1_w/g' "$WORK/n-to-n.ula" >"$WORK/n-to-n-w.ula"

declare -A BEST
for latency in $LATENCIES; do
  start_servers "$latency"
  for run in $(seq 1 "$RUNS"); do
    for job in one many; do
      if [ "$job" = one ]; then
        result=$(run_stilbrook n-to-n.ula workers=1)
      else
        result=$(run_stilbrook n-to-n-w.ula "workers=$WORKERS")
      fi
      echo "  latency $latency ms, $job, run $run: $result"
      best="${BEST[$job@$latency]:-}"
      if [ -z "$best" ] || awk -v a="${result%% *}" -v b="${best%% *}" 'BEGIN { exit !(a < b) }'; then
        BEST[$job@$latency]="$result"
      fi
    done
  done
  same_documents
  stop_servers
done

echo
printf '%-12s %7s %8s %9s %7s %8s\n' job latency "wall s" "rows/s" "CPU s" "peak MB"
for latency in $LATENCIES; do
  for job in one many; do
    read -r wall cpu rss <<<"${BEST[$job@$latency]}"
    name=$([ "$job" = one ] && echo "workers=1" || echo "workers=$WORKERS")
    printf '%-12s %4s ms %8.2f %9.0f %7.2f %8.1f\n' "$name" "$latency" "$wall" \
      "$(awk -v r="$((PARTS * PART_ROWS))" -v w="$wall" 'BEGIN { print (w > 0 ? r / w : 0) }')" "$cpu" \
      "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')"
  done
  echo "at $latency ms: workers=$WORKERS takes $(awk -v a="${BEST[many@$latency]%% *}" -v b="${BEST[one@$latency]%% *}" \
    'BEGIN { printf "%.3f", a / b }') of the wall time of workers=1"
done
