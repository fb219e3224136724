# The one place that starts and ends what the project's scripts run Windows programs in: a
# virtual X display, a Wine prefix with a warm server (in Wine's virtual-desktop mode when
# asked), and the cleanup that ends them again. Sourced, not run, by scripts/common.sh,
# tests/e2e/run.sh and tests/perf/run.sh.
#
# The caller exports WINEPREFIX before it starts Wine. Sourcing installs the cleanup on
# EXIT and turns INT and TERM into an exit (130 and 143), so that whichever way a script
# ends, the processes it started through these helpers end with it. A script that starts
# more processes of its own in the background adds each with add_session_pid.

export WINEDEBUG=-all
export WINEARCH=win64
# The 64-bit loader itself (/usr/bin/wine is a wrapper that asks for wine32), where
# Debian puts it or else on the PATH, as the build's CMake looks for it.
WINE64=/usr/lib/wine/wine64
[ -x "$WINE64" ] || WINE64=$(command -v wine64 || echo "$WINE64")

# Windows path of a Unix path, through the prefix's Z: drive.
winpath() { printf 'Z:%s' "${1//\//\\}"; }

SESSION_PIDS=()
declare -A SESSION_STARTS=()  # the start time of each, as /proc/<pid>/stat gives it
XVFB_PID=""
SESSION_DISPLAY=""  # the caller's DISPLAY before start_display
SESSION_WINE=false

# Ends everything started through these helpers: the running step with its children, the
# caller's own background processes, every process of the prefix with its server, and the
# display. Safe to call more than once, and under `set -e`: nothing in it may fail, or a
# trap would stop half-way. Once begun it runs to its end: a second Ctrl+C or TERM would
# otherwise cut it short and leave the display or the server running.
end_session() {
    local saved_traps saved_errexit=false pid
    saved_traps=$(trap -p INT TERM)
    trap '' INT TERM
    # A command that fails here must not end the script half-way (the caller may run
    # under `set -e`).
    [[ $- == *e* ]] && saved_errexit=true
    set +e
    end_step
    end_side_steps
    # Only a process that is still the one started: a PID of one that ended long ago may
    # belong to another process by now.
    for pid in "${SESSION_PIDS[@]}"; do
        [ "$(process_start "$pid")" = "${SESSION_STARTS[$pid]:-}" ] && kill "$pid" 2>/dev/null
    done
    if $SESSION_WINE; then
        end_prefix_wine
        SESSION_WINE=false
    fi
    release_prefix
    for pid in "${SESSION_PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    SESSION_PIDS=()
    SESSION_STARTS=()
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
    $saved_errexit && set -e
    trap - INT TERM
    eval "$saved_traps"
    return 0
}
# The Wine processes that run in this session's prefix (the server, its services, the
# programs), found by the prefix in their environment: the claim on the prefix makes them
# this session's own.
prefix_wine_pids() {
    local dir pid comm
    for dir in /proc/[0-9]*; do
        pid=${dir#/proc/}
        [ "$pid" = "$$" ] && continue
        read -r comm 2>/dev/null <"$dir/comm" || continue
        case "$comm" in wineserver | wine* | *.exe) ;; *) continue ;; esac
        [[ $'\n'"$(tr '\0' '\n' 2>/dev/null <"$dir/environ")"$'\n' == *$'\n'"WINEPREFIX=$WINEPREFIX"$'\n'* ]] && echo "$pid"
    done
    return 0
}

# Ends the prefix's server and everything of it. A process that was being started when the
# server went (rpcss.exe, as a step was ended while Wine started) has not reached the server
# yet: it outlives the server's end and starts a server of its own. So what is left is ended
# and the server ended again, until nothing of the prefix runs.
end_prefix_wine() {
    local round left
    for round in 1 2 3 4 5; do
        wineserver -k >/dev/null 2>&1 || true
        # A server that such a process started would keep this wait for good: not long.
        run_step timeout 10 wineserver -w >/dev/null 2>&1 || true
        left=$(prefix_wine_pids)
        [ -z "$left" ] && return 0
        # shellcheck disable=SC2086
        kill -KILL $left 2>/dev/null || true
        sleep 0.2
    done
    echo "processes of the Wine prefix $WINEPREFIX are left: $(prefix_wine_pids | tr '\n' ' ')" >&2
    return 0
}

trap end_session EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A process that the caller started in the background, to be ended with the session.
add_session_pid() {
    local start
    start=$(process_start "$1") || return 0  # already gone
    SESSION_PIDS+=("$1")
    SESSION_STARTS[$1]=$start
}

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
#
# The session claims the prefix first: a prefix that another live session uses is not
# taken (it says which), and a server that no live session owns, the remains of a run
# that was killed, is ended. Each wait has a limit and says what it waited for.
start_wine() {
    local desktop=""
    if [ "${1:-}" = "--desktop" ]; then
        desktop=${2:?"--desktop needs a size"}
    fi
    mkdir -p "$(dirname "$WINEPREFIX")"
    claim_prefix || return 1
    SESSION_WINE=true
    if server_running; then
        echo "== ending a Wine server of $WINEPREFIX that no running session owns"
        wineserver -k >/dev/null 2>&1 || true
        wait_for_server 30 "the stale Wine server of $WINEPREFIX to end" || return 1
    fi
    prefix_made || make_prefix || return 1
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
    wait_for_server 30 "the Wine server of $WINEPREFIX to end after its settings" || return 1
    start_server || return 1
    $ok && run_step timeout 120 "$WINE64" cmd /c exit >/dev/null 2>&1 || {
        echo "Wine does not start programs in the prefix $WINEPREFIX" >&2
        return 1
    }
}

# A prefix is made when its system.reg is there and no mark <prefix>.making beside it
# says that the run which began to make it did not get to the end: such a half-made
# prefix is made again rather than used. Every Wine command here runs as a step, so that a
# Ctrl+C or TERM is taken at once, also during the minute that a first run may take.
#
# With MAROVIK_PREFIX_TEMPLATE set, the first prefix made by wineboot is also kept there,
# untouched, and every later new prefix is a copy of it: a second of copying instead of
# half a minute or more of wineboot on a loaded machine. A script that makes prefixes
# side by side waits meanwhile for the one that makes the template.
prefix_made() { [ -f "$WINEPREFIX/system.reg" ] && [ ! -e "$WINEPREFIX.making" ]; }
make_prefix() {
    echo "== creating the Wine prefix $WINEPREFIX"
    # Only a prefix that this helper began to make is removed; a prefix of the user's that
    # lacks its system.reg is made in place.
    [ -e "$WINEPREFIX.making" ] && rm -rf "$WINEPREFIX"
    : >"$WINEPREFIX.making"
    local template=${MAROVIK_PREFIX_TEMPLATE:-} fd rc=0
    if [ -z "$template" ]; then
        boot_prefix || return 1
    else
        exec {fd}>>"$template.lock" || return 1
        # The wait runs as a step, so that a signal is taken at once.
        while ! flock -n "$fd"; do
            run_step flock -w 360 "$template.lock" true {fd}>&- && continue
            echo "waited 360 s for the Wine prefix template $template; another script holds it" >&2
            exec {fd}>&-
            return 1
        done
        if [ -f "$template/system.reg" ] && [ ! -e "$template.making" ] && [ ! -e "$WINEPREFIX" ]; then
            echo "== copying it from $template"
            run_step cp -a "$template" "$WINEPREFIX" {fd}>&- || rc=1
        else
            boot_prefix {fd}>&- || rc=1
            if [ $rc -eq 0 ]; then
                rm -rf "$template"
                : >"$template.making"
                run_step cp -a "$WINEPREFIX" "$template" {fd}>&- && rm -f "$template.making"
            fi
        fi
        exec {fd}>&-
        [ $rc -eq 0 ] || return 1
    fi
    rm -f "$WINEPREFIX.making"
}

boot_prefix() {
    local rc=0
    run_step timeout 300 wineboot -i >/dev/null 2>&1 || rc=$?
    [ $rc -eq 124 ] && echo "waited 300 s for wineboot to make $WINEPREFIX; it did not end" >&2
    wait_for_server 60 "the Wine server that made $WINEPREFIX to end" || return 1
    [ -f "$WINEPREFIX/system.reg" ] || {
        echo "wineboot did not make $WINEPREFIX" >&2
        return 1
    }
}

# A persistent server for the prefix; it says so when none starts.
start_server() {
    run_step wineserver -p >/dev/null 2>&1 && return 0
    echo "the Wine server of $WINEPREFIX did not start" >&2
    return 1
}

# Waits at most the given seconds for the prefix's server to end; says what it waited for
# when it did not.
wait_for_server() {
    run_step timeout "$1" wineserver -w >/dev/null 2>&1 && return 0
    echo "waited $1 s for $2; it did not" >&2
    return 1
}

# Whether a server of the prefix runs: `wineserver -w` returns at once when none does.
server_running() {
    [ -d "$WINEPREFIX" ] || return 1
    ! timeout 2 wineserver -w >/dev/null 2>&1
}

# The claim on a prefix is the file <prefix>.session with the PID and start time of the
# claiming script: a claim whose process is gone, or is another process by now, is stale.
PREFIX_CLAIMED=false
session_file() { printf '%s.session' "$WINEPREFIX"; }
process_start() {
    local stat
    local -a fields
    read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
    read -r -a fields <<<"${stat##*) }"
    echo "${fields[19]}"
}

# The PID of the live session that holds the prefix, if another one does.
prefix_owner() {
    local pid start
    read -r pid start 2>/dev/null <"$(session_file)" || return 1
    [ -n "$pid" ] && [ "$pid" != "$$" ] && [ "$(process_start "$pid")" = "$start" ] && echo "$pid"
}

# The claim is taken under a lock (<prefix>.session.lock, flock), so that of two scripts
# that claim at the same moment one wins and the other sees its claim: checking and then
# writing without it, both would own the prefix, and the later one would end the other's
# live server as stale. A stale claim is replaced under the same lock.
with_claim_lock() {
    local fd rc=0
    exec {fd}>>"$(session_file).lock" || {
        echo "cannot open $(session_file).lock" >&2
        return 1
    }
    if ! flock -w 60 "$fd"; then
        echo "waited 60 s for the lock $(session_file).lock; another script holds it" >&2
        exec {fd}>&-
        return 1
    fi
    "$@" || rc=$?
    exec {fd}>&-
    return $rc
}

take_claim() {
    local owner file
    file=$(session_file)
    if owner=$(prefix_owner); then
        echo "the Wine prefix $WINEPREFIX is in use by PID $owner: $(tr '\0' ' ' <"/proc/$owner/cmdline" 2>/dev/null)" >&2
        return 1
    fi
    echo "$$ $(process_start $$)" >"$file.$$" && mv -f "$file.$$" "$file" || {
        echo "cannot write $file" >&2
        return 1
    }
}

claim_prefix() {
    $PREFIX_CLAIMED && return 0
    with_claim_lock take_claim || return 1
    PREFIX_CLAIMED=true
}

drop_claim() {
    local pid start
    read -r pid start 2>/dev/null <"$(session_file)" && [ "$pid" = "$$" ] && rm -f "$(session_file)"
    return 0
}

release_prefix() {
    $PREFIX_CLAIMED || return 0
    with_claim_lock drop_claim || true
    PREFIX_CLAIMED=false
    return 0
}

# A long step (a build, a test run, apt-get), run in the background and waited for, so that
# a Ctrl+C or a TERM to the script is taken at once: the trap then ends the step with its
# children. Its exit code is the step's.
STEP_PID=""
run_step() {
    "$@" &
    STEP_PID=$!
    local rc=0
    wait "$STEP_PID" || rc=$?
    STEP_PID=""
    return $rc
}

# The PIDs of a process and of all its descendants, each with its start time, from one
# reading of /proc.
process_tree() {
    local -A children=()
    local dir stat pid
    local -a fields
    for dir in /proc/[0-9]*; do
        read -r stat 2>/dev/null <"$dir/stat" || continue
        read -r -a fields <<<"${stat##*) }"
        children[${fields[1]}]+=" ${dir#/proc/}:${fields[19]}"
    done
    local queue=("$1:$(process_start "$1")") entry
    while [ ${#queue[@]} -gt 0 ]; do
        entry=${queue[0]}
        queue=("${queue[@]:1}")
        echo "${entry%%:*} ${entry#*:}"
        # shellcheck disable=SC2206
        queue+=(${children[${entry%%:*}]:-})
    done
}

# Ends a process and everything it started. The tree is stopped first, until it stops
# growing, so that no process it starts meanwhile escapes; then every process of it gets
# TERM and goes on (a test script ends its own session). After up to 30 s for the process
# to end, what is left of the tree gets KILL.
end_tree() {
    local root=$1 tree="" next pid start i
    for i in $(seq 20); do
        next=$(process_tree "$root")
        while read -r pid start; do
            [ -n "$start" ] && kill -STOP "$pid" 2>/dev/null
        done <<<"$next"
        [ "$next" = "$tree" ] && break
        tree=$next
    done
    while read -r pid start; do
        [ -n "$start" ] || continue
        kill -TERM "$pid" 2>/dev/null
        kill -CONT "$pid" 2>/dev/null
    done <<<"$tree"
    for i in $(seq 300); do
        kill -0 "$root" 2>/dev/null || break
        sleep 0.1
    done
    while read -r pid start; do
        [ -n "$start" ] && [ "$(process_start "$pid")" = "$start" ] && kill -KILL "$pid" 2>/dev/null
    done <<<"$tree"
    wait "$root" 2>/dev/null || true
    return 0
}

# Ends the running step and everything it started.
end_step() {
    [ -n "$STEP_PID" ] || return 0
    end_tree "$STEP_PID"
    STEP_PID=""
    return 0
}

# Steps that run beside the script's own, each with its output in a file: a script starts
# one with side_step <log file> <command...>, which gives its PID in SIDE_PID, and later
# takes its exit code with wait_side_step <pid>. The session's end ends those still
# running as it ends a step, with everything they started.
SIDE_STEPS=()
SIDE_PID=""
side_step() {
    local log=$1
    shift
    "$@" >"$log" 2>&1 &
    SIDE_PID=$!
    SIDE_STEPS+=("$SIDE_PID:$(process_start "$SIDE_PID")")
}
wait_side_step() {
    local rc=0 entry kept=()
    wait "$1" || rc=$?
    for entry in "${SIDE_STEPS[@]}"; do
        [ "${entry%%:*}" = "$1" ] || kept+=("$entry")
    done
    SIDE_STEPS=("${kept[@]}")
    return $rc
}
end_side_steps() {
    local entry
    for entry in "${SIDE_STEPS[@]}"; do
        [ "$(process_start "${entry%%:*}")" = "${entry#*:}" ] && end_tree "${entry%%:*}"
    done
    SIDE_STEPS=()
    return 0
}

wine_reg() { run_step timeout 120 "$WINE64" reg "$@" >/dev/null 2>&1; }

# A fresh server for the same prefix and settings, after a program left processes behind.
restart_wine() {
    wineserver -k >/dev/null 2>&1 || true
    wait_for_server 30 "the Wine server of $WINEPREFIX to end" || true
    start_server || return 1
    run_step "$WINE64" cmd /c exit >/dev/null 2>&1 || true
}
