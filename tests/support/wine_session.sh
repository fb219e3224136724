# A virtual display and a Wine prefix in virtual-desktop mode with a warm server, for the
# scripts that drive Marovik.exe in a real window (tests/e2e/run.sh, tests/perf/run.sh).
# Sourced, not run. The caller exports WINEPREFIX and sets WINE64, and may set SCREEN_SIZE
# (the Xvfb screen and the virtual desktop, 1280x1024 unless given). Sourcing it installs
# the cleanup that ends the server and the display again on exit.

SCREEN_SIZE=${SCREEN_SIZE:-1280x1024}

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
    Xvfb -displayfd 3 -screen 0 "${SCREEN_SIZE}x24" -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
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
    "$WINE64" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$SCREEN_SIZE" /f >/dev/null 2>&1
    "$WINE64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
    wineserver -w
    wineserver -p >/dev/null 2>&1
    "$WINE64" cmd /c exit >/dev/null 2>&1 || true
}
