#!/usr/bin/env bash
# Builds Marovik.exe with the real lunar datasets and starts it.
#
# On Windows (a Git Bash or MSYS shell) it runs the program itself. On Linux it runs it
# through Wine in a prefix of the build's own, on $DISPLAY when there is one. Without a
# display it starts a virtual one, saves a screenshot of the window within a minute of the
# program's start (marovik-screenshot.png in the build folder, or the file given as the
# first argument) or says why it could not, and keeps the program running until Ctrl+C or
# TERM.
#
# Whichever way it ends (Ctrl+C or TERM at any step, Quit in the program, a failed build,
# Wine not starting), everything it started ends with it: the program, the prefix's Wine
# server and the virtual display. Exit code: 0 after the program's normal end or the
# user's Ctrl+C or TERM; otherwise the failure's (a failed build or Wine start, the
# program's own non-zero exit code).
#
# Marovik is a single-instance program, and so is this command per build folder: while
# Marovik runs from it, a second run.sh says so, brings the running window to the front
# (as a second start of the program does) and ends with 0.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# A relative screenshot path is the caller's, not the repository's.
CALLER_DIR=$PWD

case "$(uname -s)" in
MINGW* | MSYS* | CYGWIN*)
    cd "$ROOT"
    cmake -B build/windows-native -DMAROVIK_TESTS=OFF
    cmake --build build/windows-native --config Release --target Marovik
    exe=$(find build/windows-native -name Marovik.exe -path '*windows-native/*' | head -n1)
    exec "$exe"
    ;;
esac

# The build folder (MAROVIK_WINDOWS_BUILD, else the windows preset's) and, not the test
# prefix, a prefix of its own in it: the program runs there as a user would run it.
BUILD_DIR="${MAROVIK_WINDOWS_BUILD:-$ROOT/build/windows}"
export MAROVIK_WINEPREFIX="${MAROVIK_WINEPREFIX:-$BUILD_DIR/run-wineprefix}"
source "$ROOT/scripts/common.sh"
WINDOWS_BUILD="$BUILD_DIR"
# Ending the program with Ctrl+C or TERM is how a user stops it: a normal end. The
# session's EXIT trap then ends what was started.
trap 'exit 0' INT TERM
cd "$MAROVIK_ROOT"
EXE="$WINDOWS_BUILD/Marovik.exe"
DRIVER="$WINDOWS_BUILD/e2e-programs/e2e_driver.exe"

# The program that a run of this build folder started, if one runs: its PID.
running_program() {
    local dir
    for dir in /proc/[0-9]*; do
        [[ $'\n'"$(tr '\0' '\n' 2>/dev/null <"$dir/environ")"$'\n' == *$'\n'"WINEPREFIX=$WINEPREFIX"$'\n'* ]] || continue
        [[ "$(tr '\0' ' ' 2>/dev/null <"$dir/cmdline")" =~ Marovik\.exe\ *$ ]] && echo "${dir#/proc/}" && return 0
    done
    return 1
}

if owner=$(prefix_owner); then
    if program=$(running_program); then
        display=$(tr '\0' '\n' <"/proc/$program/environ" 2>/dev/null | sed -n 's/^DISPLAY=//p')
        log "Marovik already runs from this checkout (scripts/run.sh PID $owner, display $display)"
        # A second start of the program hands over to the first instance and ends.
        rc=0
        DISPLAY=$display timeout 60 "$WINE64" "$EXE" >/dev/null 2>&1 || rc=$?
        if [ $rc -ne 0 ]; then
            log "starting it again to bring its window to the front failed (exit code $rc)"
            exit 1
        fi
        log "brought its window to the front"
    else
        log "scripts/run.sh (PID $owner) of this checkout is starting Marovik; its window comes up there"
    fi
    exit 0
fi
claim_prefix

install_packages
log "building the program with the real datasets"
run_step cmake --preset windows -B "$WINDOWS_BUILD" >/dev/null
run_step cmake --build "$WINDOWS_BUILD" -j "$(nproc)" --target Marovik e2e_driver

# Waits for the program in the background, so that Ctrl+C and TERM are taken at once, and
# ends the script with its exit code.
wait_for_program() {
    local rc=0
    wait "$PROGRAM_PID" || rc=$?
    log "Marovik ended with exit code $rc"
    exit "$rc"
}

if [ -n "${DISPLAY:-}" ]; then
    start_wine
    log "starting $EXE on $DISPLAY"
    "$WINE64" "$EXE" &
    PROGRAM_PID=$!
    add_session_pid "$PROGRAM_PID"
    wait_for_program
fi

SHOT="${1:-$WINDOWS_BUILD/marovik-screenshot.png}"
case "$SHOT" in /*) ;; *) SHOT="$CALLER_DIR/$SHOT" ;; esac
SHOT_SECONDS=60
SIZE=1280x1024

start_display "$SIZE"
log "no display: running on the virtual display $DISPLAY"
# Wine's own desktop on the virtual display: window frames without a window manager and
# a taskbar for the notification icon. The screenshot is taken by a second program in the
# same desktop.
start_wine --desktop "$SIZE"
"$WINE64" "$EXE" >/dev/null 2>&1 &
PROGRAM_PID=$!
add_session_pid "$PROGRAM_PID"

bmp="${SHOT%.png}.bmp"
rm -f "$bmp"
mkdir -p "$(dirname "$SHOT")"
"$WINE64" "$DRIVER" capture "$(winpath "$bmp")" >/dev/null 2>&1 &
CAPTURE_PID=$!
add_session_pid "$CAPTURE_PID"
why=""
deadline=$((SECONDS + SHOT_SECONDS))
while :; do
    if ! kill -0 "$CAPTURE_PID" 2>/dev/null; then
        wait "$CAPTURE_PID" 2>/dev/null || why="the screenshot program found no painted Marovik window"
        break
    fi
    if ! kill -0 "$PROGRAM_PID" 2>/dev/null; then
        why="the program ended before its window could be saved"
        break
    fi
    if [ $SECONDS -ge $deadline ]; then
        why="no painted window within $SHOT_SECONDS s of the program's start"
        break
    fi
    sleep 0.2
done
kill "$CAPTURE_PID" 2>/dev/null || true
if [ -z "$why" ] && [ ! -s "$bmp" ]; then
    why="the screenshot program wrote no picture"
fi
if [ -z "$why" ]; then
    if convert "$bmp" -strip "$SHOT"; then
        rm -f "$bmp"
        log "screenshot of the window: $SHOT"
    else
        why="ImageMagick could not convert $bmp"
    fi
fi
[ -n "$why" ] && log "no screenshot: $why"
if ! kill -0 "$PROGRAM_PID" 2>/dev/null; then
    wait_for_program
fi
log "Marovik runs on $DISPLAY; press Ctrl+C to end it"
wait_for_program
