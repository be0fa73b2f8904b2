#!/bin/sh
# Makes the package from what the build made, as scripts/package.sh does,
# and unpacks it with dpkg -x into a scratch root for the package tests.
#
#   make-package.sh CPACK BUILD_DIR SCRATCH
set -eu
cpack=$1
build_dir=$2
scratch=$3

rm -rf "$scratch"
mkdir -p "$scratch/root"
if ! "$cpack" --config "$build_dir/CPackConfig.cmake" -G DEB -B "$scratch" > "$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  exit 1
fi
set -- "$scratch"/stilbrook_*_amd64.deb
if [ "$#" -ne 1 ] || [ ! -f "$1" ]; then
  echo "cpack made no single stilbrook_<version>_amd64.deb in $scratch:" >&2
  ls -l "$scratch" >&2
  exit 1
fi
dpkg -x "$1" "$scratch/root"
echo "$1 unpacked into $scratch/root"
