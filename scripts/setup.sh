#!/usr/bin/env bash
# Installs the Debian packages Stilbrook needs and builds it (Release, -j2).
# Safe to run again: apt-get skips what is installed, CMake rebuilds what changed.
set -euo pipefail
cd "$(dirname "$0")/.."

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libmongoc-dev libbson-dev
  unixodbc-dev unixodbc tdsodbc freetds-bin freetds-dev
  libpcre2-dev libssh-dev nettle-dev
  qt6-base-dev qt6-tools-dev libqscintilla2-qt6-dev  # the desktop application and its editors
  libxcb1-dev  # asks the X server before Qt does, so a display that is gone gets a message
  xvfb xdotool xauth  # a real window on a virtual display for the GUI smoke run
  libsqlite3-dev sqlite3
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  openssh-server cron nodejs
  clang libclang-rt-14-dev  # scripts/fuzz.sh: clang and its libFuzzer
  time linux-perf  # bench/whole_run.sh times whole runs; perf finds where the time goes
  python3 python3-pymssql python3-pymongo  # bench/peers/peer.py, the Python peer of the benchmark
  python3-yaml  # tests/deploy: the Kubernetes Job parsed as the cluster parses it
  dpkg-dev desktop-file-utils man-db  # scripts/package.sh: dpkg-shlibdeps; the package test checks the menu entry and man page
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -y
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# Independent client drivers (Node.js) that the test servers are checked against,
# pinned by the lock file and kept inside the project.
NODE_DIR=testservers/node
if [ ! -f "$NODE_DIR/node_modules/.package-lock.json" ] ||
   [ "$NODE_DIR/package-lock.json" -nt "$NODE_DIR/node_modules/.package-lock.json" ]; then
  (cd "$NODE_DIR" && npm ci --no-audit --no-fund)
fi

BUILD_DIR="${STILBROOK_BUILD_DIR:-build}"
BUILD_TYPE="${STILBROOK_BUILD_TYPE:-Release}"
# STILBROOK_BUILD_TARGETS builds only those targets (scripts/package.sh needs
# only what the package holds, not the tests); everything by default.
read -r -a TARGETS <<< "${STILBROOK_BUILD_TARGETS:-all}"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE"
cmake --build "$BUILD_DIR" -j2 --target "${TARGETS[@]}"
