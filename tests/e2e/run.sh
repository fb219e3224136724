#!/usr/bin/env bash
# End-to-end tests: the real Marovik.exe in a real window, driven by the project's own
# driver program (e2e_driver.exe) in the same Wine prefix, on a virtual X display.
#
#   tests/e2e/run.sh <windows build dir>                      run every case
#   tests/e2e/run.sh <windows build dir> <case>...            run only these cases
#   tests/e2e/run.sh <windows build dir> --screenshot <png>   save the program with the
#                                                             real datasets as a PNG
#   tests/e2e/run.sh <windows build dir> --report <md> [case...]
#                                                             also write the figures of the
#                                                             reliability cases to <md>
#
# The reliability cases (long-run, random-input, tray-minute, ...) print their figures as
# "FIGURE <name> <value>" lines. The random input's seed is MAROVIK_E2E_SEED, the faults
# case's MAROVIK_E2E_FAULT_SEED, each a new one per run unless given; MAROVIK_E2E_FRAMES, MAROVIK_E2E_MESSAGES, MAROVIK_E2E_CALLS and MAROVIK_E2E_TRAY_SECONDS shorten
# those cases for a quick look (the report states what was run).
#
# The cases run side by side in lanes (MAROVIK_E2E_LANES, 3 unless given; 1 runs them one
# after the other), since most of a case's time is spent waiting for the program. Each
# lane (tests/e2e/lane.sh) has its own Xvfb, its own Wine prefix of the build's
# (<build>/e2e-wineprefix for the first, <build>/e2e-wineprefix-<n> for the others, in
# virtual-desktop mode so that hiding is quick and the taskbar has a notification area)
# and its own warm server, so that no case sees another's windows, clipboard, tray or
# settings. A case's output is printed whole when it ends. A failed case prints its checks
# and leaves its screenshot in <build>/e2e-screenshots/<case>.png. Everything started here
# is ended here, also on Ctrl+C or TERM.
set -uo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 <windows build dir> [--report <md>] [case... | --screenshot <png>]" >&2
    exit 2
fi
BUILD=$(cd "$1" && pwd) || exit 2
shift
REPORT=""
if [ "${1:-}" = "--report" ]; then
    REPORT=$(realpath -m "${2:?"--report needs a file name"}")
    shift 2
fi

export WINEPREFIX="$BUILD/e2e-wineprefix"
# The lanes' prefixes are copies of the first one made (empty: each made by wineboot).
export MAROVIK_PREFIX_TEMPLATE="${MAROVIK_PREFIX_TEMPLATE-$BUILD/wineprefix-template}"
PROGRAMS="$BUILD/e2e-programs"
SHOTS="$BUILD/e2e-screenshots"
DRIVER="$PROGRAMS/e2e_driver.exe"

# The screen and the virtual desktop: large enough for the largest window the random input
# asks for (3840 x 2160) and for the window at 192 DPI; the platform keeps a window within
# the desktop's size.
SCREEN_SIZE=3840x2160
source "$(dirname "${BASH_SOURCE[0]}")/../support/wine_session.sh"

LANES=${MAROVIK_E2E_LANES:-3}
# The driver and the programs it drives (the test-pattern and damaged Marovik.exe); a
# no-op when they are up to date.
# MAROVIK_E2E_BUILT=1: the caller has built them (the test command, which builds in the
# same folder beside this run).
[ "${MAROVIK_E2E_BUILT:-}" = 1 ] || cmake --build "$BUILD" -j "$(nproc)" --target e2e_driver >/dev/null || {
    echo "building the end-to-end programs in $BUILD failed" >&2
    exit 1
}

mkdir -p "$SHOTS"

if [ "${1:-}" = "--screenshot" ]; then
    out=${2:?"--screenshot needs a file name"}
    start_display "$SCREEN_SIZE" || exit 1
    start_wine --desktop "$SCREEN_SIZE" || exit 1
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
# The faults case draws its random failures from a seed of its own, new in every run unless
# given (the test command fixes the random input's seed, not this one), beside a fixed one.
FAULT_SEED=${MAROVIK_E2E_FAULT_SEED:-$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')}

# One case a line: name | LC_ALL for the driver and the programs it starts (and, after it
# or alone, more NAME=value words for their environment, such as a time zone: Wine takes
# the zone from the process's TZ) | driver arguments | how it shares the run. The last
# field is one of:
#   (empty)  it may run beside other cases, each lane on its own display and prefix; taken
#            in this table's order
#   long     the same, for a case of a minute or more: the long ones are taken first, so
#            that the lanes end about together
#   alone    it runs with no other case beside it (one that measures time, or that the
#            load of other cases would change), after the others
# A case runs for at most 180 s (a long one 900 s) before it is ended as timed out.
CASES=(
    "start||start"
    "dpi||dpi"
    "picks||picks"
    "view||view"
    "keyboard||keyboard"
    "copy||copy"
    "paste||paste"
    "copy-figure||copy-figure en"
    "copy-figure-de|de_DE.UTF-8|copy-figure de"
    "start-slopes||start-slopes"
    "paste-names||paste-names"
    "no-names||no-names"
    "paste-refusals||paste-refusals"
    "transect-undo||transect-undo"
    "single-instance||single-instance"
    "tray-start||tray-start"
    "tray-refused||tray-refused"
    "tray-late-answer||tray-late-answer"
    "tray-callbacks||tray-callbacks"
    "language-de|de_DE.UTF-8|language de"
    "language-es|es_ES.UTF-8|language es"
    "language-fr|fr_FR.UTF-8|language fr"
    "language-it|it_IT.UTF-8|language it"
    "damaged-relief-short|de_DE.UTF-8|damaged relief-short de"
    "damaged-elevation-long|fr_FR.UTF-8|damaged elevation-long fr"
    "damaged-no-elevation|es_ES.UTF-8|damaged no-elevation es"
    "damaged-english||damaged no-elevation en"
    "window||window"
    "taskbar-created-again||taskbar-created-again"
    "mutex-held||mutex-held"
    "tray-minute||tray-minute ${MAROVIK_E2E_TRAY_SECONDS:-60}|long"
    "junk-arguments||junk-arguments"
    "dpi-144||hostile-dpi 144"
    "dpi-192||hostile-dpi 192"
    "long-run||long-run ${MAROVIK_E2E_FRAMES:-20000}|long"
    "random-input||random-input $SEED ${MAROVIK_E2E_MESSAGES:-100000}|long"
    "light|TZ=Europe/Berlin|light"
    "light-pixels||light-pixels"
    "globe||globe"
    "faults||faults $FAULT_SEED|long"
    "accessibility||accessibility"
    "accessibility-de|de_DE.UTF-8|accessibility-language"
    "accessibility-random||accessibility-random $SEED ${MAROVIK_E2E_CALLS:-3000}"
)

selected=("$@")
if [ ${#selected[@]} -gt 0 ]; then
    for name in "${selected[@]}"; do
        known=false
        for entry in "${CASES[@]}"; do
            [ "${entry%%|*}" = "$name" ] && known=true
        done
        $known || { echo "no case named $name" >&2; exit 2; }
    done
fi
# The lanes' queue, the cases' output and results; kept until the next run.
QUEUE="$BUILD/e2e-lanes"
rm -rf "$QUEUE"
mkdir -p "$QUEUE"
export MAROVIK_E2E_SCREEN=$SCREEN_SIZE
chosen=()   # the names of the chosen cases, in the table's order
long=() shared=() alone=()
for entry in "${CASES[@]}"; do
    IFS='|' read -r name locale args how <<<"$entry"
    if [ ${#selected[@]} -gt 0 ] && [[ ! " ${selected[*]} " == *" $name "* ]]; then
        continue
    fi
    chosen+=("$name")
    case $how in
    long) long+=("$name|$locale|900|$args") ;;
    alone) alone+=("$name|$locale|180|$args") ;;
    *) shared+=("$name|$locale|180|$args") ;;
    esac
done

# Runs the queued cases in the given number of lanes, and waits for them all.
run_lanes() {
    local count=$1 lane pids=() pid
    rm -f "$QUEUE/taken"
    for lane in $(seq "$count"); do
        bash "$(dirname "${BASH_SOURCE[0]}")/lane.sh" "$BUILD" "$lane" "$QUEUE" &
        pids+=($!)
        add_session_pid "$!"
    done
    for pid in "${pids[@]}"; do
        wait "$pid"
    done
}
if [ $((${#long[@]} + ${#shared[@]})) -gt 0 ]; then
    printf '%s\n' "${long[@]}" "${shared[@]}" | grep -v '^$' >"$QUEUE/queue"
    [ $((${#long[@]} + ${#shared[@]})) -lt "$LANES" ] && LANES=$((${#long[@]} + ${#shared[@]}))
    run_lanes "$LANES"
fi
if [ ${#alone[@]} -gt 0 ]; then
    printf '%s\n' "${alone[@]}" >"$QUEUE/queue"
    run_lanes 1
fi

passed=0
failed=0
failed_names=()
results=()   # "name|ok or FAIL|seconds"
figures=()   # "name|figure line"
for name in "${chosen[@]}"; do
    if IFS='|' read -r result seconds 2>/dev/null <"$QUEUE/$name.result"; then
        :
    else
        # No lane ran it (none could start): a case not run is not a case passed.
        result=FAIL seconds=0
        echo "FAIL $name: not run"
    fi
    results+=("$name|$result|$seconds")
    if [ "$result" = ok ]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        failed_names+=("$name")
    fi
    if [ -f "$QUEUE/$name.out" ]; then
        while IFS= read -r line; do
            figures+=("$name|${line#FIGURE }")
        done < <(grep -a '^FIGURE ' "$QUEUE/$name.out" | tr -d '\r')
    fi
done

# What the faults case found to mend, drawn from a row's counts: "call | when | failures
# injected | starts tried | crashes | hangs | objects leaked | frames not recovered | calls
# made". A call the program never made says so; one that crashed, hung, leaked or did not
# recover says what is left to mend. Only why a call was not failed alone is written by
# hand, and shown only when its counts say so.
not_failed_alone() {
    case $1 in
    SetTimer) echo "called only after a refused add: a failed SetTimer then leaves no retry until the next \"TaskbarCreated\" (left as it is)" ;;
    esac
}
mended() {
    local call when injected starts crashes hangs leaked unrecovered calls left=() why
    IFS='|' read -r call when injected starts crashes hangs leaked unrecovered calls <<<"${1// | /|}"
    if [ "${calls:-0}" = 0 ]; then
        echo "nothing; the program does not call it"
        return
    fi
    [ "$crashes" != 0 ] && left+=("$crashes crashes")
    [ "$hangs" != 0 ] && left+=("$hangs hangs")
    [ "$leaked" != 0 ] && [ "$leaked" != - ] && left+=("$leaked objects leaked")
    [ "$unrecovered" != 0 ] && [ "$unrecovered" != - ] && left+=("$unrecovered frames not recovered")
    if [ ${#left[@]} -gt 0 ]; then
        local IFS=,
        echo "to mend:${left[*]}" | sed 's/,/, /g; s/:/: /'
        return
    fi
    if [ "$when" = running ] && [[ "$injected" == "0 alone"* ]]; then
        why=$(not_failed_alone "$call")
        echo "nothing; not failed alone${why:+, since it is $why}"
        return
    fi
    echo "nothing needed"
}

write_report() {
    local file=$1 entry name result seconds text key value
    {
        echo "# Reliability of Marovik"
        echo
        echo "Written by the end-to-end harness, not by hand: \`tests/e2e/run.sh <windows build> --report"
        echo "docs/RELIABILITY.md\` (tests/e2e/run.sh, tests/e2e/driver_main.cpp). Each case drives the"
        echo "test-pattern Marovik.exe in a real window under Wine, on an Xvfb screen and Wine virtual"
        echo "desktop of ${SCREEN_SIZE/x/ × } of its lane's own, and checks real pixels and exit codes."
        echo
        echo "- Run: $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git -C "$BUILD" rev-parse --short HEAD 2>/dev/null || echo unknown),"
        echo "  $("$WINE64" --version 2>/dev/null || echo 'Wine'), $(nproc) processors, $LANES lanes."
        echo "- Random input seed: $SEED (replay: \`MAROVIK_E2E_SEED=$SEED tests/e2e/run.sh <build> random-input\`)."
        echo "- Faults seed: $FAULT_SEED (replay: \`MAROVIK_E2E_FAULT_SEED=$FAULT_SEED tests/e2e/run.sh <build> faults\`)."
        echo
        echo "| Case | Result | Seconds |"
        echo "|---|---|---|"
        for entry in "${results[@]}"; do
            IFS='|' read -r name result seconds <<<"$entry"
            echo "| $name | $result | $seconds |"
        done
        echo
        echo "## Figures"
        echo
        echo "| Case | Figure | Value |"
        echo "|---|---|---|"
        for entry in "${figures[@]}"; do
            name=${entry%%|*}
            text=${entry#*|}
            key=${text%% *}
            value=${text#* }
            [ "$key" = faults.row ] && continue
            echo "| $name | $key | $value |"
        done
        echo
        if printf '%s\n' "${figures[@]}" | grep -q '^faults|faults.row '; then
            echo "## Faults"
            echo
            echo "The \`faults\` case, per call of the fault injector (how below). The objects leaked and frames"
            echo "not recovered of a running call are those after it failed alone; the random runs' totals, in"
            echo "which all calls fail together, are the figures faults.running. Mended: what the program's"
            echo "failure paths needed, drawn by tests/e2e/run.sh from the row's counts (calls made: by the"
            echo "program before its first frame, for a start-up call; while it ran, for a running one)."
            echo
            echo "| Call | When | Failures injected | Starts tried | Crashes | Hangs | Objects leaked | Frames not recovered | Calls made | Mended |"
            echo "|---|---|---|---|---|---|---|---|---|---|"
            for entry in "${figures[@]}"; do
                text=${entry#*|}
                [ "${text%% *}" = faults.row ] || continue
                row=${text#faults.row }
                echo "| $row | $(mended "$row") |"
            done
            echo
        fi
        cat <<'EOF'
## How the figures are made

- long-run: each frame is one sent message (a one-pixel pointer step over the chart, or a
  drag step over the map at zoom 1, 4 or 16, in blocks of 250) and one paint; a frame counts
  when the step's repaint request has been painted. Memory is read from the program's Linux
  process (/proc/<pid>/status through the prefix's Z: drive) every 500 frames. RssAnon holds
  the heap and all objects made at run time. The check looks at the later half of the run in
  four parts and fails when more than half of them grew by 8 bytes a frame or more: a leak
  grows every part, a one-time step grows one. Beside it the report gives the samples, each
  part's growth, the Theil-Sen slope of the later half (the median of the slopes between
  every pair of samples) and its largest step between two samples. A build that leaked 64
  bytes a frame (96 with the heap's own overhead) grew every part by about 235 KiB and
  failed. VmRSS also counts the pages of the embedded datasets that the pans have read.
  Under Wine GetGuiResources reports 0; instead, Wine's table of 16,384 GDI handles per
  process would be exhausted long before 20,000 frames if a frame leaked one object, and
  the pixel checks of text, path, chart and hover square after the run would fail.
- The step in RssAnon: every frame is composed in a bitmap compatible with the window, of
  the client area's size (800 × 582 × 4 bytes, 1.78 MiB), made and deleted by each paint.
  Under Wine the bitmap's pixels are one calloc on the Unix side of the GDI, from glibc's
  heap. Once the first such block has been freed, glibc raises its mmap threshold above
  that size, so later blocks come from the brk heap, and a freed block stays resident for
  the next one (below the trim threshold). RssAnon therefore holds one frame block from the
  first paints on (6.4 to 8.2 MiB), and a second one (+1.74 MiB, seen in /proc/<pid>/smaps
  as growth of [heap]) once the freed block cannot serve the next frame (a small block that
  lives on, placed at its end, is the likely cause): a step at a moment that depends on the
  order of the platform's allocations, flat afterwards. With
  `GLIBC_TUNABLES=glibc.malloc.mmap_threshold=131072` (a fixed threshold: every frame block
  mapped and unmapped) RssAnon stays at the start value and no step appears.
- random-input: messages posted to the real window (moves, presses, releases, wheel deltas
  of every size, keys of the key table and others, characters, resizes up to 3840 × 2160,
  minimise / maximise / restore, settings broadcasts, tray callbacks, commands other than
  Quit, button clicks, timers, "TaskbarCreated", capture changes, mouse leaves) and, about
  once in 4,000 messages, the icon's menu, opened and dismissed with Escape. Every 10,000
  messages the window returns to its start size and the frame is checked: the zoom that the
  texel spacing shows lies within 1–64, the centre row shows relief and the background band
  beyond a pole begins at the pole row, texel rows run toward the poles in order, a hover
  square lies on the path; seven zoom-outs show the whole globe as at start and seven
  zoom-ins the texel spacing of zoom 64; hovering the full map's chart marks a sample on the
  path. At the end two clicks draw the chart of their profile and Quit ends with 0.
- tray-minute: the driver's own "Shell_TrayWnd" refuses the icon for a minute, then takes it.
  More refused adds than one every 3 s fail; fewer fail only when the retries stop (fewer
  than half of those due, or none in the last quarter of the minute), since a loaded
  machine delays timers. The seconds until the accepted add are reported, not checked.
- Timing: every wait for an effect (a frame, a window shown or hidden, an exit, a retry
  that is due) ends as soon as the effect is there and gives up only after 15 s, so that a
  loaded machine (`taskset -c 0,1`) slows the run without failing it.
- dpi-144, dpi-192: the prefix's LogPixels for one start each.
- accessibility, accessibility-de, accessibility-random: the driver is the accessibility
  client (MSAA through AccessibleObjectFromWindow, events through an out-of-context
  SetWinEventHook on its pumping thread). The program runs with the fault injector, faults
  off: its stand-in for the annotation service (IAccPropServices) records the program's
  calls, and answers the buttons' names (accessibility) or the live region
  (accessibility-de) as Windows does, the other as this Wine does (E_NOTIMPL).
  accessibility-random makes MAROVIK_E2E_CALLS
  (3000) random calls with random arguments (unknown child ids, VARIANTs of other types,
  null out-pointers), an eighth of them replaced by random keys and pointer moves, from
  MAROVIK_E2E_SEED; the figure accessibility.errors is how many calls were refused.
- paste-refusals: each reason of a refused paste, its message read from the pixels of the
  band between map and chart (drawn again by the driver with the same font, over the band's
  whole width in place of the chart's title, its width measured to fit) and its accessible
  name and place (the whole band), with a name and a live-region event, then the line's own text and the title after
  a posted key or click (also a key and a click that do nothing else); the figure
  refusals.message_ms is the time from the last refusal's key until its message was seen
  gone on its own (never below 8 s, later on a loaded machine).
- faults: the driver starts the test-pattern Marovik.exe suspended, loads the fault
  injector (tests/e2e/fault_injector_dll.cpp) into it with a thread of its own that runs
  LoadLibraryW, and lets it run once the library has rewritten the program's import table
  entries for the calls above; a shared block tells it what to fail and holds its counts.
  A failed call returns the platform's failure value with ERROR_NOT_ENOUGH_MEMORY
  (ERROR_ACCESS_DENIED for the clipboard, ERROR_TIMEOUT for the notification icon) and
  never reaches the platform. Start-up: a start without faults counts each start-up call
  before the first frame; then one start per call and ordinal, with that call failing
  there. A start passes when it shows the first frame and Quit ends it with 0, or shows
  the start-up error with its text and ends with 1 after OK, or ends non-zero without a
  window; a crash (an exception exit code) or neither within 15 s (a hang) fails. Running:
  each running call fails alone at its next call after the action that makes it (a view
  step and its paint, Ctrl+C, the icon's re-add, its menu, a hover, a drag); then four runs
  of 10,000 random messages (moves, presses, drags, wheel, keys, resizes, show states,
  commands, timers, "TaskbarCreated", capture changes and leaves, mixed with Ctrl+C,
  Ctrl+V and the icon's menu) with every running call failing at 5 % and 30 %, with the
  run's seed and with seed 19. After each, faults off: the window answers, the next frame
  (a repaint that changes nothing) equals pixel for pixel the frame after a new layout,
  which rebuilds the map raster, and the program holds as many GDI and user objects as
  before the faults. Under Wine GetGuiResources answers 0, so the objects are the
  injector's count of what the program made through the creators (fonts, pens, brushes,
  device contexts, bitmaps, menus, icons) and has not deleted. At the end the same two
  picks as before the faults give the same frame and the same copied table, and Quit ends
  with 0. A throwaway build that leaked the frame bitmap when selecting it failed, and so
  did one that cleared MapDirty when the frame bitmap could not be made.
EOF
    } >"$file"
    echo "report: $file"
}
[ -n "$REPORT" ] && write_report "$REPORT"

[ $failed -gt 0 ] && echo "failed: ${failed_names[*]}"
echo "$passed passed, $failed failed"
[ $failed -eq 0 ]
