#!/usr/bin/env bash
# In-program measurements of the real Marovik.exe (the one with the real datasets, as users
# run it) under Wine, each beside the bare reference program in the same run:
#
#   tests/perf/run.sh <windows build dir> <out.json> [start-up rounds]
#
# start-up to the first painted frame (beside the bare program with the program's manifest,
# three buttons and a notification icon, the one with the manifest and the buttons only,
# and the plain one, each started once without and once with an accessibility client
# attached), memory after the first frame and over a pan of the whole map at zoom 64,
# frames per second of a chart hover sweep and of a map drag, without and with the client,
# beside the bare program copying a prepared frame and the one making the frame's own
# calls, the copy of the longest profile beside the bare copy of its table, and the hover
# frame of the longest profile beside the frame's own calls made with its vertex counts
# (and of the start profile beside its own), and the hover sweep with light on beside light
# off in the same start, and the drag in the globe view beside the map view in the same
# start. Writes the
# rows and notes that tools/perf/report.py puts into the report. A
# measuring script, not a test: nothing here fails on a slow figure.
#
# One Xvfb and one Wine prefix of its own (<build>/perf-wineprefix, virtual-desktop mode)
# with one warm server; everything started here is ended here.
set -uo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 <windows build dir> <out.json> [startup runs]" >&2
    exit 2
fi
BUILD=$(cd "$1" && pwd) || exit 2
OUT=$2
RUNS=${3:-31}
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

export WINEPREFIX="$BUILD/perf-wineprefix"
PROGRAMS="$BUILD/perf-programs"
RESULTS="$BUILD/perf-results"

source "$(dirname "${BASH_SOURCE[0]}")/../support/wine_session.sh"

cmake --build "$BUILD" -j "$(nproc)" --target Marovik perf_probe perf_reference perf_reference_controls \
    perf_reference_icon >/dev/null || {
    echo "building Marovik.exe and the measuring programs in $BUILD failed" >&2
    exit 1
}

start_display || exit 1
start_wine --desktop 1280x1024 || exit 1
mkdir -p "$RESULTS"
rm -f "$RESULTS"/*.txt  # a report tells only what this run measured
probe() {
    local mode=$1
    shift
    echo "== $mode"
    env LC_ALL=C.UTF-8 timeout 600 "$WINE64" "$PROGRAMS/perf_probe.exe" "$mode" "$(winpath "$BUILD/Marovik.exe")" \
        "$(winpath "$PROGRAMS/perf_reference.exe")" "$(winpath "$PROGRAMS/perf_reference_controls.exe")" \
        "$(winpath "$PROGRAMS/perf_reference_icon.exe")" "$@" |
        stdbuf -oL tr -d '\r' | tee "$RESULTS/$mode.txt"
    [ "${PIPESTATUS[0]}" -eq 0 ] || echo "error the $mode measurement failed" | tee -a "$RESULTS/$mode.txt"
}
# MAROVIK_PERF_MODES names the measurements to make (all of them when unset), so that one of
# them can be made again alone; the report then tells the others as not measured.
for mode in ${MAROVIK_PERF_MODES:-startup memory fps copy long light globe}; do
    case "$mode" in
    startup) probe startup "$RUNS" ;;
    memory) probe memory ;;
    fps) probe fps 4 ;;
    copy) probe copy 20 ;;
    long) probe long "${MAROVIK_PERF_LONG_ROUNDS:-5}" ;;
    light) probe light 2 ;;
    globe) probe globe 2 ;;
    *) echo "error unknown measurement $mode" >&2 ;;
    esac
done

mkdir -p "$(dirname "$OUT")"
python3 "$HERE/results_json.py" "$RESULTS" "$OUT" "$("$WINE64" --version 2>/dev/null)" \
    "Xvfb $(dpkg-query -W -f='${Version}' xvfb 2>/dev/null)" && echo "wrote $OUT"
