#!/usr/bin/env bash
# Makes the release a Windows user takes: a clean build of Marovik.exe alone (no tests)
# with the real datasets, packed as Marovik-<version>-win64.zip with its SHA-256 beside it
# (Marovik-<version>-win64.zip.sha256, in the format of sha256sum) in OUTDIR (dist/ of the
# checkout unless given). The last line it prints is the zip's path.
#
# The same sources and source data give the same bytes, in any folder and at any time:
# the program has no link time or build folder in it, and the zip's entries have the time
# of the last commit (or SOURCE_DATE_EPOCH when set), a fixed order and fixed permissions.
# The zip is packed by the build's own Python (MAROVIK_PYTHON of its CMake cache), whose
# zlib makes the deflated bytes: the same bytes need the same zlib.
#
#   scripts/release.sh [OUTDIR]
#
# MAROVIK_RELEASE_BUILD names the build folder (build/release of the checkout unless set);
# it is emptied first. A relative OUTDIR or MAROVIK_RELEASE_BUILD is taken from the folder
# the command is called from, as for any command-line tool.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
if [ $# -gt 1 ]; then
    echo "usage: $0 [OUTDIR]" >&2
    exit 2
fi
OUT=${1:-$MAROVIK_ROOT/dist}
case "$OUT" in /*) ;; *) OUT="$PWD/$OUT" ;; esac
BUILD=${MAROVIK_RELEASE_BUILD:-$MAROVIK_ROOT/build/release}
case "$BUILD" in /*) ;; *) BUILD="$PWD/$BUILD" ;; esac
cd "$MAROVIK_ROOT"

if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    epoch=$SOURCE_DATE_EPOCH
elif ! epoch=$(git -C "$MAROVIK_ROOT" log -1 --format=%ct 2>/dev/null) || [ -z "$epoch" ]; then
    echo "not a git checkout: set SOURCE_DATE_EPOCH to the sources' time (seconds since 1970)" >&2
    exit 2
fi

install_packages
log "building Marovik.exe in $BUILD"
rm -rf "$BUILD"
run_step cmake -S "$MAROVIK_ROOT" -B "$BUILD" -G "Unix Makefiles" \
    -DCMAKE_TOOLCHAIN_FILE="$MAROVIK_ROOT/cmake/toolchain-mingw64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DMAROVIK_TESTS=OFF -DMAROVIK_BENCHMARKS=OFF >/dev/null
run_step cmake --build "$BUILD" -j "$(nproc)" --target Marovik

name=$(cat "$BUILD/release-name.txt")
stage="$BUILD/stage/$name"
run_step cmake --install "$BUILD" --prefix "$stage" >/dev/null
python=$(sed -n 's/^MAROVIK_PYTHON:[A-Z]*=//p' "$BUILD/CMakeCache.txt")
if [ -z "$python" ]; then
    echo "$BUILD/CMakeCache.txt names no MAROVIK_PYTHON to pack the zip with" >&2
    exit 1
fi
log "packing $name.zip with $python"
mkdir -p "$OUT"
run_step "$python" "$MAROVIK_ROOT/release/make_zip.py" "$stage" "$OUT/$name.zip" "$epoch"
(cd "$OUT" && sha256sum "$name.zip" >"$name.zip.sha256")
cat "$OUT/$name.zip.sha256"
echo "$OUT/$name.zip"
