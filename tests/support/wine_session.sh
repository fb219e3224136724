# The one place that starts and ends what the project's scripts run Windows programs in: a
# virtual X display, a Wine prefix with a warm server (in Wine's virtual-desktop mode when
# asked), and the cleanup that ends them again. Sourced, not run, by scripts/common.sh,
# tests/e2e/run.sh and tests/perf/run.sh.
#
# The caller exports WINEPREFIX before it starts Wine. Sourcing installs the cleanup on
# EXIT and turns INT and TERM into an exit (130 and 143), so that whichever way a script
# ends, the processes it started through these helpers end with it. A script that starts
# more processes of its own in the background adds their PIDs to SESSION_PIDS.

export WINEDEBUG=-all
export WINEARCH=win64
# The 64-bit loader itself (/usr/bin/wine is a wrapper that asks for wine32), where
# Debian puts it or else on the PATH, as the build's CMake looks for it.
WINE64=/usr/lib/wine/wine64
[ -x "$WINE64" ] || WINE64=$(command -v wine64 || echo "$WINE64")

# Windows path of a Unix path, through the prefix's Z: drive.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

SESSION_PIDS=()
XVFB_PID=""
SESSION_DISPLAY=""  # the caller's DISPLAY before start_display
SESSION_WINE=false

# Ends everything started through these helpers: the caller's own background processes,
# every process of the prefix with its server, and the display. Safe to call more than
# once, and under `set -e`: nothing in it may fail, or a trap would stop half-way.
end_session() {
    local pid
    for pid in "${SESSION_PIDS[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    if $SESSION_WINE; then
        wineserver -k >/dev/null 2>&1 || true
        timeout 30 wineserver -w >/dev/null 2>&1 || true
        SESSION_WINE=false
    fi
    for pid in "${SESSION_PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    SESSION_PIDS=()
    if [ -n "$XVFB_PID" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        XVFB_PID=""
        if [ -n "$SESSION_DISPLAY" ]; then
            export DISPLAY="$SESSION_DISPLAY"
        else
            unset DISPLAY
        fi
    fi
}
trap end_session EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A virtual X display of the given size (1280x1024 unless given), exported as DISPLAY.
start_display() {
    local size=${1:-1280x1024} fd_file i
    SESSION_DISPLAY=${DISPLAY:-}
    fd_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
    XVFB_PID=$!
    # Xvfb writes its display number once it listens; a loaded machine may take seconds.
    for i in $(seq 400); do
        [ -s "$fd_file" ] && break
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.05
    done
    if [ ! -s "$fd_file" ]; then
        rm -f "$fd_file"
        echo "the virtual display (Xvfb) did not start" >&2
        return 1
    fi
    export DISPLAY=":$(head -n1 "$fd_file")"
    rm -f "$fd_file"
}

# The prefix's server, started and kept warm for the caller's Wine processes (each would
# otherwise pay seconds to start one). The prefix is made on first use. With
# `--desktop WxH` the prefix runs in Wine's virtual-desktop mode: window frames and a
# taskbar with a notification area without a window manager, quick hiding, and the
# programs' own exit codes from `wine64 prog`. Without it, windows go straight to the X
# display (a user's desktop). Either way the DPI is 96, the one the tests' pixel
# positions assume.
start_wine() {
    local desktop=""
    if [ "${1:-}" = "--desktop" ]; then
        desktop=${2:?"--desktop needs a size"}
    fi
    SESSION_WINE=true
    mkdir -p "$(dirname "$WINEPREFIX")"
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "== creating the Wine prefix $WINEPREFIX"
        timeout --foreground 300 wineboot -i >/dev/null 2>&1 || true
        wineserver -w
    fi
    local ok=true
    if [ -n "$desktop" ]; then
        wine_reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f || ok=false
        wine_reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$desktop" /f || ok=false
    else
        # A value that an earlier headless run left (absent is fine).
        wine_reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f || true
    fi
    wine_reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f || ok=false
    # The settings take effect in the next server.
    wineserver -w
    wineserver -p >/dev/null 2>&1
    $ok && timeout --foreground 120 "$WINE64" cmd /c exit >/dev/null 2>&1 || {
        echo "Wine does not start programs in the prefix $WINEPREFIX" >&2
        return 1
    }
}

wine_reg() { timeout --foreground 120 "$WINE64" reg "$@" >/dev/null 2>&1; }

# A fresh server for the same prefix and settings, after a program left processes behind.
restart_wine() {
    wineserver -k >/dev/null 2>&1 || true
    timeout 30 wineserver -w >/dev/null 2>&1 || true
    wineserver -p >/dev/null 2>&1
    "$WINE64" cmd /c exit >/dev/null 2>&1 || true
}
