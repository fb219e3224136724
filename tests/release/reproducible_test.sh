#!/usr/bin/env bash
# The release is reproducible: Marovik.exe built a second time, from a copy of the same
# sources in another folder with a build folder of its own (the datasets made again from
# the same source data), has the bytes of the given build's Marovik.exe; and the release
# zip made from each of the two, in two folders and at two times, is the same zip.
#
#   tests/release/reproducible_test.sh <windows build dir>
#
# The given build must hold a Marovik.exe with the real datasets (the windows preset's).
# The second build goes to <build>/reproducible/ and is removed at the end, pass or fail.
set -uo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 <windows build dir>" >&2
    exit 2
fi
BUILD=$(cd "$1" && pwd) || exit 2
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WORK="$BUILD/reproducible"
PYTHON=/usr/bin/python3
[ -x "$PYTHON" ] || PYTHON=$(command -v python3)

failures=0
fail() {
    echo "FAIL reproducible: $1"
    failures=$((failures + 1))
}

STEP_PID=""
cleanup() {
    trap '' INT TERM
    if [ -n "$STEP_PID" ]; then
        kill -TERM -- "-$STEP_PID" 2>/dev/null
        wait "$STEP_PID" 2>/dev/null
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A step in a process group of its own, waited for in the background, so that a signal to
# this script ends it with everything it started.
step() {
    setsid "$@" &
    STEP_PID=$!
    local rc=0
    wait "$STEP_PID" || rc=$?
    STEP_PID=""
    return $rc
}

if [ ! -f "$BUILD/Marovik.exe" ]; then
    echo "FAIL reproducible: no $BUILD/Marovik.exe to compare with"
    exit 1
fi
rm -rf "$WORK"
# The copy sits at <work>/Marovik; the source data the first build found is in reach of it
# as its ../shared, its data folder or the first build's download cache.
copy="$WORK/Marovik"
mkdir -p "$copy"
if git -C "$ROOT" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$ROOT" && git ls-files -z --cached --others --exclude-standard |
        tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$copy"
else
    (cd "$ROOT" && tar --exclude=./build --exclude=./dist -cf - .) | tar -xf - -C "$copy"
fi
[ -d "$ROOT/../shared" ] && ln -s "$(cd "$ROOT/../shared" && pwd)" "$WORK/shared"
data_dir=${MAROVIK_DATA_DIR:-$BUILD/data-cache}

second="$WORK/build"
start=$SECONDS
if ! step cmake -S "$copy" -B "$second" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$copy/cmake/toolchain-mingw64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DMAROVIK_TESTS=OFF -DMAROVIK_BENCHMARKS=OFF -DMAROVIK_DATA_DIR="$data_dir" >"$WORK/build.log" 2>&1 ||
    ! step cmake --build "$second" -j "$(nproc)" --target Marovik >>"$WORK/build.log" 2>&1; then
    fail "the second build in $second failed:"
    tail -n 20 "$WORK/build.log" | sed 's/^/  /'
    exit 1
fi
echo "second build of Marovik.exe in $((SECONDS - start)) s"

# The datasets first, so that a difference is named where it starts.
for file in data/relief.bin data/elevation.bin Marovik.exe; do
    if ! cmp -s "$BUILD/$file" "$second/$file"; then
        fail "$file differs between $BUILD and $second: $(cmp "$BUILD/$file" "$second/$file" 2>&1 | head -n1)"
    fi
done

# The release folder from each build, installed at different times, zipped in folders of
# different names with the same time for the entries.
epoch=1700000000
zips=()
for build in "$BUILD" "$second"; do
    name=$(cat "$second/release-name.txt")
    stage="$WORK/stage-$((${#zips[@]} + 1))/$name"
    if ! step cmake --install "$build" --prefix "$stage" >/dev/null 2>"$WORK/install.log"; then
        fail "cmake --install of $build failed: $(tail -n 3 "$WORK/install.log")"
        continue
    fi
    zip="$WORK/zip-$((${#zips[@]} + 1)).zip"
    step "$PYTHON" "$ROOT/release/make_zip.py" "$stage" "$zip" "$epoch" || fail "packing $stage failed"
    zips+=("$zip")
    sleep 2  # past a tick of the zip format's 2 s clock
done
if [ ${#zips[@]} -eq 2 ] && ! cmp -s "${zips[0]}" "${zips[1]}"; then
    fail "the two zips differ: $(cmp "${zips[0]}" "${zips[1]}" 2>&1 | head -n1)"
fi
[ $failures -eq 0 ] || exit 1
echo "ok   reproducible: Marovik.exe $(sha256sum <"$BUILD/Marovik.exe" | cut -c1-16)… and its zip the same from both builds"
