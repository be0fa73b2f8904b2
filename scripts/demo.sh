#!/usr/bin/env bash
# The main job on the bundled demo data: builds Stilbrook, starts a SQL Server
# stand-in (tds-test-server) with the demo shop database and a MongoDB
# stand-in (mongo-test-server) on free loopback ports, runs the five saved
# sessions of examples/sessions through the command line, prints their logs
# and what arrived in MongoDB, and exits with the worst exit status of the
# runs (the demo data holds a few rows that are rejected on purpose, so the
# table sessions end "partly", status 2).
#
# scripts/demo.sh --gui: the same servers and data, then the desktop
# application with both demo logons and the five sessions offered; the servers
# stop when its window closes.
set -uo pipefail
cd "$(dirname "$0")/.."
GUI=0
case "${1:-}" in
    --gui) GUI=1 ;;
    "") ;;
    *) echo "usage: scripts/demo.sh [--gui]" >&2; exit 2 ;;
esac
# The first build takes about 10 minutes on 2 cores: show how far it is.
echo "demo: installing what is missing and building Stilbrook (first time about 10 minutes on 2 cores)"
if ! scripts/setup.sh 2>&1 | awk '
    /^\[[0-9]+\/[0-9]+\]/ {
        split(substr($1, 2, length($1) - 2), step, "/")
        percent = int(step[1] * 100 / step[2])
        if (percent >= shown + 10) { printf "demo: build %d%% (%s steps)\n", percent, step[2]; shown = percent; fflush() }
        next
    }
    /error|Error|failed/ { print; fflush() }'; then
    echo "demo: setup failed" >&2
    exit 1
fi
echo "demo: build done"

BUILD_DIR="${STILBROOK_BUILD_DIR:-build}"
BIN="$BUILD_DIR/src/stilbrook"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/stilbrook-demo.XXXXXX")"
mkdir -p "$WORK/home" "$WORK/sql" "$WORK/sessions" "$WORK/logs"
# Settings, data folder and rejected-rows files of the demo stay in its folder.
export HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share"
SQL_PASSWORD="demo-$$-$RANDOM"

PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${PIDS[@]}"; do wait "$pid" 2>/dev/null; done
}
trap cleanup EXIT

# Starts a test server on a free port in this shell (so cleanup can stop it
# by its process id) and sets PORT to the port it reports.
start_server() {
    local out="$1"; shift
    "$@" --port 0 >"$out" 2>"$out.err" &
    PIDS+=($!)
    PORT=""
    for _ in $(seq 100); do
        if [ -s "$out" ]; then PORT=$(sed -n '1s/.*://p' "$out"); return 0; fi
        sleep 0.1
    done
    echo "demo: $1 did not start" >&2
    return 1
}

start_server "$WORK/tds.out" "$BUILD_DIR/testservers/tds/tds-test-server" \
    --data "$WORK/sql" --login "sa:$SQL_PASSWORD" || exit 1
TDS_PORT=$PORT
start_server "$WORK/mongo.out" "$BUILD_DIR/testservers/mongo/mongo-test-server" || exit 1
MONGO_PORT=$PORT
echo "SQL Server stand-in on 127.0.0.1:$TDS_PORT, MongoDB stand-in on 127.0.0.1:$MONGO_PORT"

"$BUILD_DIR/examples/stilbrook-demo-db" --port "$TDS_PORT" --database DemoShop \
    --user sa --password "$SQL_PASSWORD" || exit 1

if [ "$GUI" -eq 1 ]; then
    recent=()
    for session in customers.uld delivered_orders.ulq shop_tables.ula quarterly_sales.uls order_documents.uld; do
        cp "examples/sessions/$session" "$WORK/sessions/"
        recent+=(--recent "$WORK/sessions/$session")
    done
    "$BUILD_DIR/examples/stilbrook-demo-logons" --sql-port "$TDS_PORT" --sql-password "$SQL_PASSWORD" \
        --mongo-port "$MONGO_PORT" "${recent[@]}" || exit 1
    echo "demo: opening Stilbrook; in the logon dialog press Connect on both tabs, then Ok."
    echo "      The demo sessions are under File > Open Session and in Select Task."
    echo "      The servers stop when the window closes."
    "$BIN"
    exit $?
fi

worst=0
for session in customers.uld delivered_orders.ulq shop_tables.ula quarterly_sales.uls order_documents.uld; do
    cp "examples/sessions/$session" "$WORK/sessions/"
    log="$WORK/logs/$session.log"
    "$BIN" "session=$WORK/sessions/$session" "logfile=$log" \
        mssql_server=127.0.0.1 "mssql_port=$TDS_PORT" mssql_database=DemoShop \
        mssql_username=sa "mssql_password=$SQL_PASSWORD" mssql_auth=server \
        mongo_host=127.0.0.1 "mongo_port=$MONGO_PORT" mongo_database=demo
    status=$?
    echo
    echo "################ $session (exit status $status)"
    cat "$log"
    if [ "$status" -eq 1 ] || { [ "$status" -eq 2 ] && [ "$worst" -ne 1 ]; }; then worst=$status; fi
    if [ "$status" -ne 0 ] && [ "$status" -ne 1 ] && [ "$status" -ne 2 ]; then worst=1; fi
done

echo
echo "################ MongoDB database \"demo\""
"$BUILD_DIR/examples/stilbrook-demo-show" --port "$MONGO_PORT" --database demo || worst=1

echo
echo "################ Rejected rows"
for bad in "$HOME"/Documents/Stilbrook/*_bad.csv; do
    [ -e "$bad" ] || continue
    echo "== $(basename "$bad") ($(wc -l <"$bad") rows), first lines:"
    head -n 3 "$bad" | cut -c 1-160
done
echo
echo "Demo files are in $WORK"
echo "demo: worst exit status $worst"
if [ "$worst" -eq 2 ]; then
    echo "demo: exit status 2 is expected: the demo data holds rows meant to be rejected (text that"
    echo "      looks like JSON but is not); they are in the rejected-rows files above."
fi
exit "$worst"
