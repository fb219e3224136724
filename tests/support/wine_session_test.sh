#!/usr/bin/env bash
# The session helpers of tests/support/wine_session.sh where two scripts meet: two claims
# on one prefix started at the same moment (one wins, every time, also over a stale claim
# that both would remove), and the end of a session that must not signal a process that
# only has the PID of one it started. Needs no display and no Wine.
#
#   tests/support/wine_session_test.sh
set -uo pipefail

HELPERS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/wine_session.sh
WORK=$(mktemp -d)
KEEP_PIDS=()
cleanup() {
    local pid
    for pid in "${KEEP_PIDS[@]}"; do
        kill "$pid" 2>/dev/null
    done
    rm -rf "$WORK"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL wine-session ($1): $2"
    failures=$((failures + 1))
}

# One claimer: a script of its own (the claim is its PID's), held at the gate until the
# test opens it, then claiming; it says whether it won and keeps its claim until the
# finish opens, so that the other one claims while it holds. The gate and the finish are
# locks that the test holds: every waiter goes at once when it lets go.
claimer() {
    WINEPREFIX="$WORK/prefix" bash -c '
        source "$1"
        : >"$4.ready"
        flock -s "$2" true
        if claim_prefix 2>/dev/null; then echo won; else echo lost; fi >"$4"
        flock -s "$3" true
    ' claimer "$HELPERS" "$WORK/gate" "$WORK/finish" "$1" {gate}>&- {finish}>&- &
}

ROUNDS=20
exec {gate}>"$WORK/gate" {finish}>"$WORK/finish"
both_won=0 none_won=0
for round in $(seq $ROUNDS); do
    rm -f "$WORK/prefix.session" "$WORK"/[ab] "$WORK"/[ab].ready
    # Every other round begins with the claim of a run that was killed: a PID that no
    # process has, which both claimers would take for stale.
    [ $((round % 2)) -eq 0 ] && echo "999999999 0" >"$WORK/prefix.session"
    flock -x $gate
    flock -x $finish
    claimer "$WORK/a"
    a=$!
    claimer "$WORK/b"
    b=$!
    for _ in $(seq 150); do
        [ -e "$WORK/a.ready" ] && [ -e "$WORK/b.ready" ] && break
        sleep 0.1
    done
    sleep 0.2  # from their ready mark to the lock
    flock -u $gate
    for _ in $(seq 150); do
        [ -s "$WORK/a" ] && [ -s "$WORK/b" ] && break
        sleep 0.1
    done
    flock -u $finish
    wait "$a" "$b"
    winners=$(cat "$WORK/a" "$WORK/b" 2>/dev/null | grep -c won)
    [ "$winners" -eq 2 ] && both_won=$((both_won + 1))
    [ "$winners" -eq 0 ] && none_won=$((none_won + 1))
done
[ $both_won -eq 0 ] || fail "two claims at once" "both claims won in $both_won of $ROUNDS rounds"
[ $none_won -eq 0 ] || fail "two claims at once" "neither claim won in $none_won of $ROUNDS rounds"
[ -e "$WORK/prefix.session" ] && fail "two claims at once" "the winner's claim is left after it ended"

# A claim that another live script holds is refused, and the holder is named.
sleep 60 &
holder=$!
KEEP_PIDS+=("$holder")
WINEPREFIX="$WORK/prefix" bash -c 'source "$1"; echo "$2 $(process_start "$2")" >"$WINEPREFIX.session"' x "$HELPERS" "$holder"
said=$(WINEPREFIX="$WORK/prefix" bash -c 'source "$1"; claim_prefix && echo won' x "$HELPERS" 2>&1)
[[ "$said" == *"in use by PID $holder"* ]] || fail "a live claim" "a second claim said: $said"
[ "$(cut -d' ' -f1 "$WORK/prefix.session")" = "$holder" ] || fail "a live claim" "the holder's claim was replaced"

# The end of a session signals the processes it started, and not a process that has the
# PID of one of them but started at another time: the PID of one that ended, reused.
sleep 60 &
unrelated=$!
KEEP_PIDS+=("$unrelated")
said=$(bash -c '
    source "$1"
    sleep 60 &
    own=$!
    add_session_pid "$own"
    # The unrelated process under a recorded PID: what a reused PID looks like.
    add_session_pid "$2"
    SESSION_STARTS[$2]=$(( $(process_start "$2") + 1 ))
    end_session
    kill -0 "$own" 2>/dev/null && echo "its own process still runs"
    trap - EXIT
' x "$HELPERS" "$unrelated" 2>&1)
[ -z "$said" ] || fail "end of a session" "$said"
kill -0 "$unrelated" 2>/dev/null || fail "end of a session" "it signalled a process under a reused PID"

# The end of a session ends a Wine process of its prefix that outlived the server (one that was
# being started as the server went), and no process of another prefix. A copy of sleep
# stands for it: the name and the environment are what the end looks at.
mkdir -p "$WORK/bin"
cp "$(command -v sleep)" "$WORK/bin/rpcss.exe"
WINEPREFIX="$WORK/other-prefix" "$WORK/bin/rpcss.exe" 60 &
other=$!
KEEP_PIDS+=("$other")
said=$(WINEPREFIX="$WORK/prefix" bash -c '
    source "$1"
    "$2" 60 &
    left=$!
    disown "$left"
    SESSION_WINE=true
    end_session
    state=$(sed "s/.*) //" "/proc/$left/stat" 2>/dev/null | cut -d" " -f1)
    [ -n "$state" ] && [ "$state" != Z ] && echo "a process of its prefix still runs"
    kill "$left" 2>/dev/null
    trap - EXIT
' x "$HELPERS" "$WORK/bin/rpcss.exe" 2>&1)
[ -z "$said" ] || fail "end of a session" "$said"
kill -0 "$other" 2>/dev/null || fail "end of a session" "it ended a process of another prefix"

[ $failures -eq 0 ] && echo "ok   wine-session: claims, stale claims, reused PIDs, processes the server left"
[ $failures -eq 0 ]
