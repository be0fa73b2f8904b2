#!/usr/bin/env bash
# Renders every wizard page with the demo data at 1280x800 on Qt's offscreen
# platform into docs/screenshots/ (one PNG per page). Starts and stops its
# own test servers on loopback.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh >/dev/null
BUILD_DIR="${STILBROOK_BUILD_DIR:-build}"
mkdir -p docs/screenshots
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/tests/stilbrook_screenshots" docs/screenshots
