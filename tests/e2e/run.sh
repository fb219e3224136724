#!/usr/bin/env bash
# End-to-end tests: the real Marovik.exe in a real window, driven by the project's own
# driver program (e2e_driver.exe) in the same Wine prefix, on a virtual X display.
#
#   tests/e2e/run.sh <windows build dir>                      run every case
#   tests/e2e/run.sh <windows build dir> <case>...            run only these cases
#   tests/e2e/run.sh <windows build dir> --screenshot <png>   save the program with the
#                                                             real datasets as a PNG
#
# One Xvfb, one Wine prefix of the build's own (<build>/e2e-wineprefix, in virtual-desktop
# mode so that hiding is quick and the taskbar has a notification area) and one warm
# server for the whole run. A failed case prints its checks and leaves its screenshot in
# <build>/e2e-screenshots/<case>.png. Everything started here is ended here.
set -uo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 <windows build dir> [case... | --screenshot <png>]" >&2
    exit 2
fi
BUILD=$(cd "$1" && pwd) || exit 2
shift

export WINEPREFIX="$BUILD/e2e-wineprefix"
export WINEDEBUG=-all
export WINEARCH=win64
WINE64=/usr/lib/wine/wine64
PROGRAMS="$BUILD/e2e-programs"
SHOTS="$BUILD/e2e-screenshots"
DRIVER="$PROGRAMS/e2e_driver.exe"

# Windows path of a Unix path, through the prefix's Z: drive.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

XVFB_PID=""
cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

start_display() {
    local fd_file
    fd_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
    XVFB_PID=$!
    local i
    for i in $(seq 100); do
        [ -s "$fd_file" ] && break
        sleep 0.05
    done
    export DISPLAY=":$(head -n1 "$fd_file")"
    rm -f "$fd_file"
}

start_wine() {
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "== creating the Wine prefix $WINEPREFIX"
        wineboot -i >/dev/null 2>&1
        wineserver -w
    fi
    # The virtual desktop: no window manager is needed and its taskbar takes the icon.
    "$WINE64" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
    "$WINE64" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f >/dev/null 2>&1
    "$WINE64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
    wineserver -w
    wineserver -p >/dev/null 2>&1
    "$WINE64" cmd /c exit >/dev/null 2>&1 || true
}

# The driver and the programs it drives (the test-pattern and damaged Marovik.exe); a
# no-op when they are up to date.
cmake --build "$BUILD" -j "$(nproc)" --target e2e_driver >/dev/null || {
    echo "building the end-to-end programs in $BUILD failed" >&2
    exit 1
}

start_display
start_wine
mkdir -p "$SHOTS"

if [ "${1:-}" = "--screenshot" ]; then
    out=${2:?"--screenshot needs a file name"}
    [ -f "$BUILD/Marovik.exe" ] || cmake --build "$BUILD" -j "$(nproc)" --target Marovik || exit 1
    bmp="$SHOTS/screenshot.bmp"
    rm -f "$bmp"
    "$WINE64" "$DRIVER" screenshot "$(winpath "$BUILD")" "$(winpath "$SHOTS")" . "$(winpath "$bmp")"
    [ -f "$bmp" ] || { echo "no screenshot was made" >&2; exit 1; }
    mkdir -p "$(dirname "$out")"
    # 256 colours keep the picture small enough for the repository.
    convert "$bmp" -strip -colors 256 -define png:compression-level=9 "PNG8:$out" && echo "screenshot: $out"
    exit
fi

# The random input case's seed: given, or a new one per run (printed, so that a failed run
# can be replayed).
SEED=${MAROVIK_E2E_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}

# name | LC_ALL for the driver and the programs it starts | driver arguments
CASES=(
    "start||start"
    "dpi||dpi"
    "picks||picks"
    "view||view"
    "keyboard||keyboard"
    "single-instance||single-instance"
    "tray-start||tray-start"
    "tray-refused||tray-refused"
    "language-de|de_DE.UTF-8|language de"
    "language-es|es_ES.UTF-8|language es"
    "language-fr|fr_FR.UTF-8|language fr"
    "language-it|it_IT.UTF-8|language it"
    "damaged-relief-short|de_DE.UTF-8|damaged relief-short de"
    "damaged-elevation-long|fr_FR.UTF-8|damaged elevation-long fr"
    "damaged-no-elevation|es_ES.UTF-8|damaged no-elevation es"
    "damaged-english||damaged no-elevation en"
    "window||window"
    "long-run||long-run ${MAROVIK_E2E_FRAMES:-20000}"
    "random-input||random-input $SEED ${MAROVIK_E2E_MESSAGES:-100000}"
)

selected=("$@")
passed=0
failed=0
failed_names=()
for entry in "${CASES[@]}"; do
    IFS='|' read -r name locale args <<<"$entry"
    if [ ${#selected[@]} -gt 0 ] && [[ ! " ${selected[*]} " == *" $name "* ]]; then
        continue
    fi
    read -r -a words <<<"$args"
    rm -f "$SHOTS/$name.bmp" "$SHOTS/$name.png"
    start_ms=$(($(date +%s%N) / 1000000))
    LC_ALL=${locale:-en_US.UTF-8} MAROVIK_E2E_NAME=$name timeout 180 "$WINE64" "$DRIVER" "${words[0]}" \
        "$(winpath "$PROGRAMS")" "$(winpath "$SHOTS")" "${words[@]:1}"
    rc=$?
    ms=$(($(date +%s%N) / 1000000 - start_ms))
    seconds="$((ms / 1000)).$((ms % 1000 / 100))"
    if [ $rc -eq 0 ]; then
        passed=$((passed + 1))
        echo "ok   $name (${seconds} s)"
    else
        failed=$((failed + 1))
        failed_names+=("$name")
        shot=""
        if [ -f "$SHOTS/$name.bmp" ]; then
            convert "$SHOTS/$name.bmp" "$SHOTS/$name.png" && rm -f "$SHOTS/$name.bmp"
            shot=" - screenshot $SHOTS/$name.png"
        fi
        if [ $rc -eq 124 ]; then
            # Whatever the driver left running would stand in the next case's way.
            echo "FAIL $name: timed out"
            wineserver -k >/dev/null 2>&1
            wineserver -w
            wineserver -p >/dev/null 2>&1
            "$WINE64" cmd /c exit >/dev/null 2>&1 || true
        fi
        echo "FAIL $name (${seconds} s)$shot"
    fi
done

[ $failed -gt 0 ] && echo "failed: ${failed_names[*]}"
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
