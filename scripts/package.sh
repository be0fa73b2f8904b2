#!/usr/bin/env bash
# Builds the Debian package of Stilbrook: $STILBROOK_BUILD_DIR (default
# build)/stilbrook_<version>_amd64.deb, to install with
#   sudo apt install ./build/stilbrook_<version>_amd64.deb
set -euo pipefail
cd "$(dirname "$0")/.."

# The package holds the program (with its help pages) and the manual page.
STILBROOK_BUILD_TARGETS="stilbrook stilbrook_man" scripts/setup.sh
BUILD_DIR="${STILBROOK_BUILD_DIR:-build}"
(cd "$BUILD_DIR" && cpack -G DEB)
