#!/usr/bin/env bash
# One lane of the end-to-end run (started by tests/e2e/run.sh, not by hand): a virtual
# display, a Wine prefix in virtual-desktop mode and a warm server of its own, and the cases
# it takes one by one from the run's queue until none is left. Each case's output is kept
# in a file and printed whole when the case ends, so that lanes running side by side do not
# mix their lines; its result goes to <queue>/<case>.result for the run's report.
#
#   tests/e2e/lane.sh <windows build dir> <lane number> <queue dir>
#
# The queue (<queue>/queue) holds one case a line, "name|locale|seconds allowed|driver
# arguments", taken in order under <queue>/queue.lock. Everything the lane started ends
# with it, however it ends (its session's cleanup).
set -uo pipefail

BUILD=$1
LANE=$2
QUEUE=$3
PROGRAMS="$BUILD/e2e-programs"
SHOTS="$BUILD/e2e-screenshots"
DRIVER="$PROGRAMS/e2e_driver.exe"
SCREEN_SIZE=${MAROVIK_E2E_SCREEN:-3840x2160}
if [ "$LANE" = 1 ]; then
    export WINEPREFIX="$BUILD/e2e-wineprefix"
else
    export WINEPREFIX="$BUILD/e2e-wineprefix-$LANE"
fi
source "$(dirname "${BASH_SOURCE[0]}")/../support/wine_session.sh"

# Printed whole under a lock that every lane shares: the run's output is one case after
# the other.
say() {
    flock "$QUEUE/print.lock" cat "$@"
}

# The next case of the queue, as its line; nothing when none is left.
next_case() {
    local fd taken line
    exec {fd}>>"$QUEUE/queue.lock"
    flock "$fd"
    taken=$(cat "$QUEUE/taken" 2>/dev/null || echo 0)
    line=$(sed -n "$((taken + 1))p" "$QUEUE/queue")
    [ -n "$line" ] && echo $((taken + 1)) >"$QUEUE/taken"
    exec {fd}>&-
    printf '%s' "$line"
}

if ! { start_display "$SCREEN_SIZE" && start_wine --desktop "$SCREEN_SIZE"; } >"$QUEUE/lane-$LANE.start" 2>&1; then
    # The cases it would have run are left to the other lanes; the run reports every case
    # that none of them ran.
    echo "lane $LANE: the display or Wine did not start:" >>"$QUEUE/lane-$LANE.start"
    say "$QUEUE/lane-$LANE.start"
    exit 1
fi
mkdir -p "$SHOTS"

while :; do
    entry=$(next_case)
    [ -n "$entry" ] || break
    IFS='|' read -r name locale limit args <<<"$entry"
    read -r -a words <<<"$args"
    out="$QUEUE/$name.out"
    rm -f "$SHOTS/$name.bmp" "$SHOTS/$name.png"
    start_ms=$(($(date +%s%N) / 1000000))
    # As a step, so that a TERM is taken at once: the session's cleanup then ends the
    # driver and the programs it started. A time-out ends the driver's whole process group,
    # the programs it started with it.
    rc=0
    # The locale, and the NAME=value words beside it, for the driver's environment.
    assignments=(LC_ALL=en_US.UTF-8)
    for word in $locale; do
        case $word in
        *=*) assignments+=("$word") ;;
        *) assignments[0]="LC_ALL=$word" ;;
        esac
    done
    run_step env "${assignments[@]}" MAROVIK_E2E_NAME="$name" timeout "$limit" "$WINE64" "$DRIVER" "${words[0]}" \
        "$(winpath "$PROGRAMS")" "$(winpath "$SHOTS")" "${words[@]:1}" >"$out" 2>&1 || rc=$?
    ms=$(($(date +%s%N) / 1000000 - start_ms))
    seconds="$((ms / 1000)).$((ms % 1000 / 100))"
    if [ $rc -eq 0 ]; then
        echo "ok   $name (${seconds} s, lane $LANE)" >>"$out"
        echo "ok|$seconds" >"$QUEUE/$name.result"
    else
        shot=""
        if [ -f "$SHOTS/$name.bmp" ]; then
            convert "$SHOTS/$name.bmp" "$SHOTS/$name.png" && rm -f "$SHOTS/$name.bmp"
            shot=" - screenshot $SHOTS/$name.png"
        fi
        if [ $rc -eq 124 ]; then
            echo "FAIL $name: timed out after $limit s" >>"$out"
            # Whatever the driver left running would stand in the next case's way.
            restart_wine >>"$out" 2>&1
        fi
        echo "FAIL $name (${seconds} s, lane $LANE)$shot" >>"$out"
        echo "FAIL|$seconds" >"$QUEUE/$name.result"
    fi
    say "$out"
done
