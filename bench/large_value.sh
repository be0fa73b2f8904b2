#!/usr/bin/env bash
# One nvarchar(max) value of SIZES megabytes (default 17 and 100) in the
# windows that show source rows: the SQL window's select, a click on the
# value (the text viewer), View Data and the table wizard's source preview.
# Each size runs in a process of its own; per step it prints the longest
# time the window's thread was busy at a stretch and the resident
# high-water mark. The test servers start on loopback and stop with it.
#
#   bench/large_value.sh
#   SIZES="17" bench/large_value.sh
set -euo pipefail
cd "$(dirname "$0")/.."

SIZES="${SIZES:-17 100}"
BIN="$PWD/${STILBROOK_BUILD_DIR:-build}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

for size in $SIZES; do
  HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share" \
    MONGOC_DISABLE_SHM=1 QT_QPA_PLATFORM=offscreen TMPDIR="$WORK" "$BIN/bench/bench_large_value" "$size"
done
