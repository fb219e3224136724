#!/usr/bin/env bash
# Builds Marovik.exe with the real lunar datasets and starts it.
#
# On Windows (a Git Bash or MSYS shell) it runs the program itself. On Linux it runs it
# through Wine in a prefix of the build's own, on $DISPLAY when there is one. Without a
# display it starts a virtual one, saves a screenshot of the window
# (marovik-screenshot.png in the build folder, or the file given as the first argument) and
# keeps the program running until interrupted, then ends what it started.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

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
cd "$MAROVIK_ROOT"

install_packages
log "building the program with the real datasets"
cmake --preset windows -B "$WINDOWS_BUILD" >/dev/null
cmake --build "$WINDOWS_BUILD" -j "$(nproc)" --target Marovik e2e_driver
EXE="$WINDOWS_BUILD/Marovik.exe"
DRIVER="$WINDOWS_BUILD/e2e-programs/e2e_driver.exe"
winpath() { printf 'Z:%s' "${1//\//\\}"; }

if [ -n "${DISPLAY:-}" ]; then
    start_wine
    trap stop_wine EXIT
    log "starting $EXE on $DISPLAY"
    "$WINE64" "$EXE" || true
    exit 0
fi

SHOT="${1:-$WINDOWS_BUILD/marovik-screenshot.png}"
case "$SHOT" in /*) ;; *) SHOT="$PWD/$SHOT" ;; esac
XVFB_PID=""
PROGRAM_PID=""
cleanup() {
    trap - EXIT INT TERM
    [ -n "$PROGRAM_PID" ] && kill "$PROGRAM_PID" 2>/dev/null
    stop_wine
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

fd_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 100); do
    [ -s "$fd_file" ] && break
    sleep 0.05
done
export DISPLAY=":$(head -n1 "$fd_file")"
rm -f "$fd_file"
log "no display: running on the virtual display $DISPLAY"

start_wine
# A desktop of Wine's own on the virtual display: window frames without a window manager
# and a taskbar for the notification icon.
DESKTOP=/desktop=Marovik,1280x1024
"$WINE64" explorer "$DESKTOP" "$(winpath "$EXE")" >/dev/null 2>&1 &
PROGRAM_PID=$!

bmp="${SHOT%.png}.bmp"
rm -f "$bmp"
"$WINE64" explorer "$DESKTOP" "$(winpath "$DRIVER")" capture "$(winpath "$bmp")" >/dev/null 2>&1 || true
for _ in $(seq 600); do
    [ -s "$bmp" ] && break
    sleep 0.1
done
if [ -s "$bmp" ]; then
    sleep 0.5
    convert "$bmp" -strip "$SHOT" && rm -f "$bmp"
    log "screenshot of the window: $SHOT"
else
    log "no screenshot: the window did not appear"
fi
log "Marovik runs on $DISPLAY; press Ctrl+C to end it"
wait "$PROGRAM_PID" || true
