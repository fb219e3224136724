#!/usr/bin/env bash
# The release is reproducible: the release command, run from a copy of the same sources in
# another folder with a build folder of its own (the datasets made again from the same
# source data), makes a Marovik.exe with the bytes of the given build's and a zip with the
# bytes of the one made from the given build at another time in another folder. Its zip
# holds what a Windows user is to find, and its last line and checksum file are right.
#
#   tests/release/reproducible_test.sh <windows build dir>
#
# The given build must hold a Marovik.exe with the real datasets (the windows preset's).
# The copy and its build go to <build>/reproducible/, removed at the end, pass or fail.
set -uo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 <windows build dir>" >&2
    exit 2
fi
BUILD=$(cd "$1" && pwd) || exit 2
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WORK="$BUILD/reproducible"
# The build's own interpreter, as the release command packs with its build's: the deflated
# bytes follow the zlib of the Python that packs them.
PYTHON=$(sed -n 's/^MAROVIK_PYTHON:[A-Z]*=//p' "$BUILD/CMakeCache.txt" 2>/dev/null)
if [ -z "$PYTHON" ]; then
    echo "FAIL reproducible: $BUILD/CMakeCache.txt names no MAROVIK_PYTHON to pack with"
    exit 1
fi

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

# The second build is the release command's own, run from the copy.
second="$WORK/build"
epoch=1700000000
start=$SECONDS
if ! step env SOURCE_DATE_EPOCH=$epoch MAROVIK_DATA_DIR="$data_dir" MAROVIK_RELEASE_BUILD="$second" \
    bash "$copy/scripts/release.sh" "$WORK/dist" >"$WORK/release.log" 2>&1; then
    fail "the release command in $copy failed:"
    tail -n 20 "$WORK/release.log" | sed 's/^/  /'
    exit 1
fi
echo "release command from another folder in $((SECONDS - start)) s"
name=$(cat "$second/release-name.txt")
zip="$WORK/dist/$name.zip"
last=$(tail -n 1 "$WORK/release.log")
[ "$last" = "$zip" ] || fail "the release command's last line is \"$last\", not the zip's path $zip"
if [ "$(cat "$zip.sha256" 2>/dev/null)" != "$(cd "$WORK/dist" && sha256sum "$name.zip" 2>/dev/null)" ]; then
    fail "$zip.sha256 is not the zip's sha256sum line: $(cat "$zip.sha256" 2>&1)"
fi
# What a Windows user finds in it: one folder, the program and three texts with CR LF.
"$PYTHON" - "$zip" "$name" <<'PY' || fail "the zip's contents are not the release's"
import sys, zipfile
path, top = sys.argv[1], sys.argv[2] + "/"
with zipfile.ZipFile(path) as zf:
    names = zf.namelist()
    expected = [top] + [top + n for n in ("LICENSE.txt", "Marovik.exe", "NOTICE.txt", "README.txt")]
    faults = [] if names == expected else [f"entries {names}, not {expected}"]
    for name in expected[2:3]:
        if not zf.read(name).startswith(b"MZ"):
            faults.append(f"{name} is not a Windows program")
    for name in (expected[1], expected[3], expected[4]):
        text = zf.read(name)
        if not text or text.count(b"\n") != text.count(b"\r\n"):
            faults.append(f"{name} does not have CR LF line ends")
        if b"@MAROVIK_" in text:
            faults.append(f"{name} holds an unfilled @MAROVIK_...@ placeholder")
    notice = zf.read(expected[3])
    if b"(see LICENSE.txt)" not in notice or b"(see LICENSE)" in notice:
        faults.append("NOTICE.txt does not name LICENSE.txt")
    if b"was made from:\r\n" not in notice:
        faults.append("NOTICE.txt does not name the elevation product of the build")
    version = top.split("-")[1]
    if not zf.read(expected[4]).startswith(f"Marovik {version} ".encode()):
        faults.append(f"README.txt does not begin with the version {version}")
    if faults:
        sys.exit("; ".join(faults))
PY

# The datasets first, so that a difference is named where it starts.
for file in data/relief.bin data/elevation.bin Marovik.exe; do
    if ! cmp -s "$BUILD/$file" "$second/$file"; then
        fail "$file differs between $BUILD and $second: $(cmp "$BUILD/$file" "$second/$file" 2>&1 | head -n1)"
    fi
done

# The release folder from the first build, installed later and zipped in a folder of
# another name, gives the same zip.
sleep 2  # past a tick of the zip format's 2 s clock
stage="$WORK/stage/$name"
if ! step cmake --install "$BUILD" --prefix "$stage" >/dev/null 2>"$WORK/install.log"; then
    fail "cmake --install of $BUILD failed: $(tail -n 3 "$WORK/install.log")"
elif ! step "$PYTHON" "$ROOT/release/make_zip.py" "$stage" "$WORK/first.zip" "$epoch"; then
    fail "packing $stage failed"
elif ! cmp -s "$WORK/first.zip" "$zip"; then
    fail "the zip of $BUILD differs from the release command's: $(cmp "$WORK/first.zip" "$zip" 2>&1 | head -n1)"
fi
[ $failures -eq 0 ] || exit 1
echo "ok   reproducible: Marovik.exe $(sha256sum <"$BUILD/Marovik.exe" | cut -c1-16)… and its zip the same from both builds"
