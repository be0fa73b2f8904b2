#!/usr/bin/env bash
# The SQL window's grid on "select * from dbo.Big" (twelve typed columns)
# against tds-test-server on loopback: the time until the first rows show,
# and the resident memory at each tenth of the rows while scrolling to the
# end. The memory must stay flat however many rows have been scrolled.
#
#   bench/grid_scroll.sh               (ROWS=1000000)
#   ROWS=200000 bench/grid_scroll.sh
set -euo pipefail
cd "$(dirname "$0")/.."

ROWS="${ROWS:-1000000}"
BIN="$PWD/${STILBROOK_BUILD_DIR:-build}"
WORK="$(mktemp -d)"
trap 'stop_servers; rm -rf "$WORK"' EXIT
. bench/bench_lib.sh

mkdir -p "$WORK/tds"
echo "making dbo.Big with $ROWS rows"
"$BIN/bench/bench_make_tables" "$WORK/tds" "$ROWS"
start_server tds "$BIN/testservers/tds/tds-test-server" --data "$WORK/tds" --login sa:bench
QT_QPA_PLATFORM=offscreen TMPDIR="$WORK" "$BIN/bench/bench_grid_scroll" "$PORT" bench dbo.Big "$ROWS"
