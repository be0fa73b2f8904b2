#!/usr/bin/env bash
# Builds Stilbrook and runs the whole test suite through CTest. Passing tests
# are counted, not listed: the output is the failures and the summary.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
BUILD_DIR="${STILBROOK_BUILD_DIR:-build}"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j2 --timeout 600 2>&1 | awk '
    /^ +Start +[0-9]+: / { next }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$/ { next }
    { print; fflush() }'
