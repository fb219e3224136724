#!/usr/bin/env bash
# The run command (scripts/run.sh) as a user without a display meets it: it must save a
# screenshot that shows the window, keep the program running, and end with 0 when the user
# interrupts it, at whatever step, leaving no process of its Wine prefix and no virtual
# display behind. A second run while one runs hands over to it; a Wine server that a
# killed run left is ended; a signal during the build is taken at once; signals during the
# clean-up do not cut it short; a relative screenshot path is the caller's.
#
#   tests/e2e/run_command_test.sh <windows build dir>
#
# It runs in a prefix of its own (<build>/run-test-wineprefix), so that a program the user
# runs with scripts/run.sh is not in its way, and ends whatever is left of its runs, pass or
# fail.
set -uo pipefail

if [ $# -ne 1 ]; then
    echo "usage: $0 <windows build dir>" >&2
    exit 2
fi
BUILD=$(cd "$1" && pwd) || exit 2
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
PREFIX="$BUILD/run-test-wineprefix"
WORK="$BUILD/run-test"
LOG="$WORK/run.log"
SHOT="$WORK/screenshot.png"

# A generous bound for the script's own promise (a minute from the program's start) plus
# a prefix made on first use on a loaded machine.
SHOT_LIMIT=300
# The seconds the script may take to end after the signal.
END_LIMIT=60
# ... when nothing it waits for is slow to end: the signal is taken at once.
QUICK_LIMIT=20

RUN_PID=""
SECOND_PID=""
STOPPED_XVFB=""
FRESH_BUILD="$WORK/fresh-build"

# The processes of a prefix: every process that Wine started for it (the server, its
# services, the programs) and whatever else the run command started with it in its
# environment, such as its Xvfb.
prefix_processes() {
    local dir pid
    for dir in /proc/[0-9]*; do
        pid=${dir#/proc/}
        [ "$pid" = "$$" ] && continue
        [[ $'\n'"$(tr '\0' '\n' 2>/dev/null <"$dir/environ")"$'\n' == *$'\n'"WINEPREFIX=$PREFIX"$'\n'* ]] && echo "$pid"
    done
    return 0
}

# The Wine processes among them: the server, its services and the programs.
wine_processes() {
    local pid comm
    for pid in $(prefix_processes); do
        read -r comm 2>/dev/null <"/proc/$pid/comm" || continue
        case "$comm" in wineserver | wine* | *.exe) echo "$pid" ;; esac
    done
    return 0
}

# The processes of a build in the fresh build folder: run there, or naming it.
build_processes() {
    local dir pid
    for dir in /proc/[0-9]*; do
        pid=${dir#/proc/}
        [ "$pid" = "$$" ] && continue
        case "$(readlink "$dir/cwd" 2>/dev/null)" in "$FRESH_BUILD" | "$FRESH_BUILD"/*) echo "$pid"; continue ;; esac
        [[ "$(tr '\0' ' ' 2>/dev/null <"$dir/cmdline")" == *"$FRESH_BUILD"* ]] && echo "$pid"
    done
    return 0
}

count_programs() {
    local pid n=0
    for pid in $(wine_processes); do
        [[ "$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")" =~ Marovik\.exe\ *$ ]] && n=$((n + 1))
    done
    echo "$n"
}

# Waits up to the given seconds for a command to succeed.
wait_until() {
    local limit=$1 start=$SECONDS
    shift
    until "$@"; do
        [ $((SECONDS - start)) -ge "$limit" ] && return 1
        sleep 0.2
    done
}
# The virtual display that the run command started (it runs in the prefix's environment).
display_server() {
    local pid comm
    for pid in $(prefix_processes); do
        read -r comm 2>/dev/null <"/proc/$pid/comm" || continue
        [ "$comm" = Xvfb ] && echo "$pid" && return 0
    done
    return 0
}
no_build_left() { [ -z "$(build_processes)" ]; }
no_wine_left() { [ -z "$(wine_processes)" ]; }
data_tool_runs() {
    local pid
    for pid in $(build_processes); do
        [[ "$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline")" == *"marovik_data.py build"* ]] && return 0
    done
    return 1
}

describe() {
    local pid
    for pid in "$@"; do
        printf '  %s %s\n' "$pid" "$(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    done
}

# Pass or fail, nothing of the runs outlives the test. Once begun, it runs to its end.
cleanup() {
    trap '' INT TERM
    [ -n "$STOPPED_XVFB" ] && kill -CONT "$STOPPED_XVFB" 2>/dev/null
    STOPPED_XVFB=""
    [ -n "$SECOND_PID" ] && kill -KILL "$SECOND_PID" 2>/dev/null
    SECOND_PID=""
    if [ -n "$RUN_PID" ] && kill -0 "$RUN_PID" 2>/dev/null; then
        kill -INT "$RUN_PID" 2>/dev/null
        for _ in $(seq 100); do
            kill -0 "$RUN_PID" 2>/dev/null || break
            sleep 0.2
        done
        kill -KILL "$RUN_PID" 2>/dev/null
    fi
    local left
    left=$(prefix_processes)
    if [ -n "$left" ]; then
        # shellcheck disable=SC2086
        kill $left 2>/dev/null
        WINEPREFIX="$PREFIX" wineserver -k >/dev/null 2>&1
        sleep 1
        left=$(prefix_processes)
        # shellcheck disable=SC2086
        [ -n "$left" ] && kill -KILL $left 2>/dev/null
    fi
    left=$(build_processes)
    # shellcheck disable=SC2086
    [ -n "$left" ] && kill -KILL $left 2>/dev/null
    rm -rf "$FRESH_BUILD"
    trap 'exit 130' INT
    trap 'exit 143' TERM
    return 0
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# The screenshot shows the window: the header band, a row of exactly the client width of
# 800 pixels at 96 DPI, and the window background at known client positions relative to
# it. The window's frame comes from Wine's desktop and is not checked.
check_screenshot() {
    local ppm="$WORK/screenshot.ppm"
    convert "$1" -depth 8 "ppm:$ppm" || return 1
    python3 - "$ppm" <<'EOF'
import sys

data = open(sys.argv[1], "rb").read()
fields, at = [], 0
while len(fields) < 4:
    while data[at:at + 1].isspace():
        at += 1
    if data[at:at + 1] == b"#":
        at = data.index(b"\n", at)
        continue
    start = at
    while not data[at:at + 1].isspace():
        at += 1
    fields.append(data[start:at])
at += 1
w, h = int(fields[1]), int(fields[2])
pixels = data[at:]


def rgb(x, y):
    if not (0 <= x < w and 0 <= y < h):
        return None
    i = (y * w + x) * 3
    return tuple(pixels[i:i + 3])


HEADER = (20, 57, 60)
BACKGROUND = (242, 246, 237)
origin = None
for y in range(h):
    x = 0
    while x < w and origin is None:
        if rgb(x, y) != HEADER:
            x += 1
            continue
        run = x
        while run < w and rgb(run, y) == HEADER:
            run += 1
        if run - x >= 400:
            origin = (x, y, run - x)
        x = run
    if origin is not None:
        break
if origin is None:
    sys.exit(f"no header band in the {w} x {h} screenshot")
x0, y0, width = origin
faults = []
if width != 800:
    faults.append(f"the header band is {width} pixels wide, not 800")
expected = [
    ((5, 5), HEADER), ((400, 30), HEADER), ((795, 60), HEADER), ((400, 63), HEADER),
    ((400, 64), BACKGROUND), ((10, 300), BACKGROUND), ((790, 300), BACKGROUND), ((10, 575), BACKGROUND),
]
for (x, y), colour in expected:
    got = rgb(x0 + x, y0 + y)
    if got != colour:
        faults.append(f"client ({x}, {y}) is {got}, not {colour}")
if faults:
    sys.exit(f"the window at ({x0}, {y0}) of the screenshot: " + "; ".join(faults))
print(f"window client area at ({x0}, {y0}) of the {w} x {h} screenshot")
EOF
}

failures=0
fail() {
    echo "FAIL run-command ($1): $2"
    failures=$((failures + 1))
}

# name | the log line after which the signal comes | signal | what else the scenario does:
#   relative      the screenshot is given as a name relative to the caller's folder
#   second-run    a second run while the first one runs hands over to it
#   stale-server  a killed run left its claim and a Wine server behind, which are ended
#   slow-cleanup  the clean-up is held (its display stopped) while two more signals come
#   fresh-build   the signal comes while the program is being built in a new build folder
#   fresh-prefix  the signal comes while Wine makes the prefix (its first run), and the
#                 script must end within QUICK_LIMIT s; the next scenario runs in what is
#                 left of that prefix
SCENARIOS=(
    "ended by TERM while Wine makes its prefix|creating the Wine prefix|TERM|fresh-prefix"
    "interrupted while it runs|press Ctrl+C to end it|INT|relative"
    "ended by TERM while it runs|press Ctrl+C to end it|TERM|second-run"
    "interrupted while Wine starts|running on the virtual display|INT|"
    "after a killed run, signals during the clean-up|press Ctrl+C to end it|TERM|stale-server,slow-cleanup"
    "ended by TERM while it builds|building the program with the real datasets|TERM|fresh-build"
)
mkdir -p "$WORK"
for entry in "${SCENARIOS[@]}"; do
    IFS='|' read -r name line signal options <<<"$entry"
    has() { [[ ",$options," == *",$1,"* ]]; }
    failures_before=$failures
    rm -f "$SHOT" "$LOG"
    build=$BUILD
    if has fresh-build; then
        rm -rf "$FRESH_BUILD"
        build=$FRESH_BUILD
    fi
    end_limit=$END_LIMIT
    # New prefixes are copies of a template, unless the scenario is about wineboot.
    template=(MAROVIK_PREFIX_TEMPLATE="$BUILD/wineprefix-template")
    if has fresh-prefix; then
        rm -rf "$PREFIX" "$PREFIX.making"
        end_limit=$QUICK_LIMIT
        template=(MAROVIK_PREFIX_TEMPLATE=)
    fi
    if has stale-server; then
        # What a run killed with SIGKILL leaves: its claim on the prefix and a persistent
        # server that nothing ends.
        echo "999999999 0" >"$PREFIX.session"
        WINEPREFIX="$PREFIX" wineserver -p >/dev/null 2>&1
    fi
    shot_arg=$SHOT
    has relative && shot_arg=$(basename "$SHOT")
    # A script started in the background from a script ignores SIGINT unless it is given
    # back: a user's Ctrl+C reaches it from a terminal.
    (cd "$WORK" && exec env -u DISPLAY --default-signal=INT MAROVIK_WINDOWS_BUILD="$build" MAROVIK_WINEPREFIX="$PREFIX" "${template[@]}" \
        bash "$ROOT/scripts/run.sh" "$shot_arg" >"$LOG" 2>&1) &
    RUN_PID=$!
    start=$SECONDS
    while kill -0 "$RUN_PID" 2>/dev/null && ! grep -qF "$line" "$LOG" && [ $((SECONDS - start)) -lt $SHOT_LIMIT ]; do
        sleep 0.2
    done
    if ! grep -qF "$line" "$LOG"; then
        fail "$name" "no \"$line\" within $((SECONDS - start)) s; the run command said:"
        tail -n 20 "$LOG" | sed 's/^/  /'
        cleanup
        continue
    fi
    display=$(sed -n 's/.*running on the virtual display :\([0-9]*\).*/\1/p' "$LOG" | head -n1)
    if [ "$line" = "press Ctrl+C to end it" ]; then
        if ! grep -qF "screenshot of the window: $SHOT" "$LOG"; then
            fail "$name" "the run command does not say where the screenshot is: $(grep 'screenshot' "$LOG")"
        elif [ ! -s "$SHOT" ]; then
            fail "$name" "no screenshot at $SHOT"
        elif ! check_screenshot "$SHOT"; then
            fail "$name" "the screenshot $SHOT does not show the window"
        fi
    fi
    if has stale-server && ! grep -qF "that no running session owns" "$LOG"; then
        fail "$name" "the run command did not say that it ended the stale Wine server"
    fi
    if has second-run; then
        second_log="$WORK/second-run.log"
        env -u DISPLAY MAROVIK_WINDOWS_BUILD="$BUILD" MAROVIK_WINEPREFIX="$PREFIX" \
            bash "$ROOT/scripts/run.sh" "$WORK/second.png" >"$second_log" 2>&1 &
        SECOND_PID=$!
        wait_until $END_LIMIT eval '! kill -0 "$SECOND_PID" 2>/dev/null'
        if kill -0 "$SECOND_PID" 2>/dev/null; then
            fail "$name" "a second run command still runs after $END_LIMIT s"
        else
            rc=0
            wait "$SECOND_PID" || rc=$?
            [ $rc -eq 0 ] || fail "$name" "the second run command ended with exit code $rc, not 0"
            for said in "Marovik already runs from this checkout" "brought its window to the front"; do
                grep -qF "$said" "$second_log" || fail "$name" "the second run command did not say \"$said\":"$'\n'"$(sed 's/^/  /' "$second_log")"
            done
            grep -qF "building the program" "$second_log" && fail "$name" "the second run command built the program"
        fi
        SECOND_PID=""
        kill -0 "$RUN_PID" 2>/dev/null || fail "$name" "the first run command ended when the second one ran"
        programs=$(count_programs)
        [ "$programs" = 1 ] || fail "$name" "$programs Marovik.exe processes run in the prefix, not 1"
    fi
    if has fresh-build; then
        # The build proper, not only its configuration, must be under way.
        wait_until $SHOT_LIMIT data_tool_runs || fail "$name" "the data tool did not start in $FRESH_BUILD"
    fi
    xvfb=$(display_server)
    if has slow-cleanup && [ -n "$xvfb" ]; then
        # A stopped display holds the clean-up at its last step; the signals that come
        # then must not end the script before it.
        kill -STOP "$xvfb" && STOPPED_XVFB=$xvfb
    fi
    kill "-$signal" "$RUN_PID"
    start=$SECONDS
    if [ -n "$STOPPED_XVFB" ]; then
        if ! wait_until $END_LIMIT no_wine_left; then
            fail "$name" "Wine processes of its prefix are still there $END_LIMIT s after SIG$signal"
        fi
        kill -TERM "$RUN_PID" 2>/dev/null
        sleep 1
        kill -INT "$RUN_PID" 2>/dev/null
        sleep 1
        if ! kill -0 "$RUN_PID" 2>/dev/null; then
            fail "$name" "a second signal cut the clean-up short: the run command ended before its Xvfb (PID $xvfb)"
        fi
        kill -CONT "$STOPPED_XVFB"
        STOPPED_XVFB=""
    fi
    while kill -0 "$RUN_PID" 2>/dev/null && [ $((SECONDS - start)) -lt $end_limit ]; do
        sleep 0.2
    done
    if kill -0 "$RUN_PID" 2>/dev/null; then
        fail "$name" "still running $end_limit s after SIG$signal"
        cleanup
        continue
    fi
    rc=0
    wait "$RUN_PID" || rc=$?
    RUN_PID=""
SECOND_PID=""
STOPPED_XVFB=""
FRESH_BUILD="$WORK/fresh-build"
    [ $rc -eq 0 ] || fail "$name" "exit code $rc after SIG$signal, not 0"
    left=$(prefix_processes)
    if [ -n "$left" ]; then
        # shellcheck disable=SC2086
        fail "$name" "processes of its prefix are left:"$'\n'"$(describe $left)"
    fi
    if [ -n "$xvfb" ] && kill -0 "$xvfb" 2>/dev/null; then
        fail "$name" "its Xvfb of display :$display (PID $xvfb) is left"
    fi
    if has slow-cleanup && [ -z "$xvfb" ]; then
        fail "$name" "no Xvfb of the run command found to hold its clean-up"
    fi
    if has fresh-build; then
        # Killed processes take a moment to go; a build that goes on does not.
        if ! wait_until $END_LIMIT no_build_left; then
            left=$(build_processes)
            # shellcheck disable=SC2086
            fail "$name" "processes of its build still run $END_LIMIT s after it ended:"$'\n'"$(describe $left)"
        fi
        [ -e "$FRESH_BUILD/Marovik.exe" ] && fail "$name" "the build went on to its end after SIG$signal"
    else
        [ -z "$display" ] && fail "$name" "the run command did not say which virtual display it started"
    fi
    [ -e "$PREFIX.session" ] && fail "$name" "its claim on the prefix ($PREFIX.session) is left"
    cleanup
    [ $failures -eq "$failures_before" ] && echo "ok   run-command: $name ($((SECONDS - start)) s to end)"
done
[ $failures -eq 0 ]
