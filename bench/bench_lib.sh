# Shell pieces of the whole-run benchmarks (sourced by bench/whole_run.sh and
# bench/memory_run.sh): test servers started on loopback and stopped by
# process id, the session files, and commands timed with /usr/bin/time.
#
# The sourcing script sets BIN (the build folder) and WORK (a temporary
# folder it removes); the servers are stopped by its EXIT trap.

SERVER_PIDS=()
COLUMNS="id|qty|units|name|city|price|ratio|active|created|day|guid|note"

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

# Starts both servers on the tables in $WORK/tds at a latency; sets SQL_PORT and MONGO_PORT.
start_servers() {
  local latency="$1"
  start_server tds "$BIN/testservers/tds/tds-test-server" --data "$WORK/tds" --login sa:bench --latency-ms "$latency"
  SQL_PORT=$PORT
  start_server mongo "$BIN/testservers/mongo/mongo-test-server" --latency-ms "$latency"
  MONGO_PORT=$PORT
}

# The two sessions: table.uld (dbo.Big into "big") and n-to-n.ula (PARTS tables).
write_sessions() {
  local parts="$1"
  cat >"$WORK/table.uld" <<SESSION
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
SESSION
  local items="" maps=""
  for i in $(seq 1 "$parts"); do
    i=$(printf '%02d' "$i")
    items="$items${items:+,}Part$i"
    maps="$maps${maps:+|}-1;Part$i;To Be Created"
  done
  cat >"$WORK/n-to-n.ula" <<SESSION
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
SESSION
}

# Runs a command under /usr/bin/time; prints "wall cpu maxrss_kb" and leaves
# its output in $WORK/run.out. Exits the benchmark when the command fails.
run_timed() {
  /usr/bin/time -f "%e %U %S %M" -o "$WORK/time.txt" "$@" >"$WORK/run.out" 2>&1 || {
    echo "failed: $*" >&2
    tail -20 "$WORK/run.out" >&2
    exit 1
  }
  awk '{ printf "%s %.2f %d\n", $1, $2 + $3, $4 }' "$WORK/time.txt"
}

# Runs stilbrook on a session against the running servers, with any further
# parameters given; prints as run_timed. Exits the benchmark when an item does
# not account for its rows.
run_stilbrook() {
  local session="$1" log="$WORK/run.log"
  shift
  rm -f "$log"
  HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share" \
    run_timed "$BIN/src/stilbrook" "session=$WORK/$session" "logfile=$log" \
    mssql_server=127.0.0.1 "mssql_port=$SQL_PORT" mssql_database=Bench mssql_username=sa mssql_auth=server \
    mongo_host=127.0.0.1 "mongo_port=$MONGO_PORT" mongo_database=bench "$@"
  if grep -q 'NOT VERIFIED' "$log"; then
    echo "a run did not account for its rows" >&2
    exit 1
  fi
}
