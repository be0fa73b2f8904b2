#!/usr/bin/env bash
# Builds Stilbrook and runs the whole test suite through CTest. Passing tests
# are counted, not listed: the output is the failures and the summary.
#
#   scripts/test.sh              the Release build in build/
#   scripts/test.sh --sanitize   a Debug build with AddressSanitizer and
#                                UndefinedBehaviorSanitizer in build-sanitize/
set -euo pipefail
cd "$(dirname "$0")/.."

CTEST_EXTRA=()
case "${1:-}" in
  "") ;;
  --sanitize)
    export STILBROOK_BUILD_DIR="${STILBROOK_SANITIZE_BUILD_DIR:-build-sanitize}"
    export STILBROOK_BUILD_TYPE=Debug
    export STILBROOK_SANITIZE=ON
    # Every child process (test servers, the stilbrook runs of the end-to-end
    # tests) inherits these. Any finding stops the process with an error.
    # glibc has no frame pointers, so only the slow unwinder sees newlocale
    # in the stack of what it allocates, and the suppression needs it there.
    export ASAN_OPTIONS="detect_leaks=1:check_initialization_order=1:fast_unwind_on_malloc=0"
    export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
    export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
    # The end-to-end suite's one-row-per-insert repeat ("batch1") checks the
    # batch accounting, which the plain run covers; under the sanitizers it
    # cost about 8 of the run's 28 minutes. The demo sessions' comparison of
    # one insert per row with batches is the same repeat (about 2 minutes
    # of test time here), and the plain run makes it too.
    CTEST_EXTRA=(-LE batch1 -E 'BatchSizeTest\.OneInsertPerRowAndBatchesLeaveTheSame')
    ;;
  *) echo "usage: scripts/test.sh [--sanitize]" >&2; exit 2 ;;
esac

# libmongoc keeps diagnostic counters in /dev/shm/mongoc-<pid> from the moment
# it is loaded. A process killed by a signal leaves its file behind, and a
# later process with the same pid then warns on stderr, which tests that
# expect a quiet stderr would count as a fault. The counters serve only
# libmongoc's own statistics tool.
export MONGOC_DISABLE_SHM=1

scripts/setup.sh
BUILD_DIR="${STILBROOK_BUILD_DIR:-build}"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j2 --timeout 600 "${CTEST_EXTRA[@]}" 2>&1 | awk '
    /^ +Start +[0-9]+: / { next }
    /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$/ { next }
    { print; fflush() }'
