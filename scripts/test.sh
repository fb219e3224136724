#!/usr/bin/env bash
# Builds and runs every test: the core natively under AddressSanitizer and UBSan, the same
# core tests and the Windows tests under Wine, a minute of the paste parser under libFuzzer,
# and the end-to-end tests of the real program in a real window. Installs what it needs; exits non-zero when any test fails.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$MAROVIK_ROOT"

install_packages

log "native build and tests (AddressSanitizer, UBSan)"
run_step cmake --preset native-sanitize >/dev/null
run_step cmake --build --preset native-sanitize -j "$(nproc)"
run_step ctest --preset native-sanitize -j "$(nproc)"

build_windows
log "Windows tests under Wine"
# Some Windows tests make windows: they get a virtual display of their own, and the
# build's Wine prefix a warm server on it for the length of the run. The session's trap
# ends both however the script ends.
start_display
start_wine
run_step ctest --preset windows -j 4
end_session

# Called through bash, so that a checkout without the files' run bits still runs every
# test rather than skipping some. A failure of one does not hide the results of the others.
#
# The fuzzer, the release's second build and the run command's test go on beside the
# end-to-end tests, each with its own folders, prefix and display, since the end-to-end cases
# spend most of their time waiting for the program; their output is printed whole when each
# has ended.
# Everything is built by now: the end-to-end run does not build again, since the run
# command's test configures and builds the same build folder meanwhile.
failed=()
logs="$WINDOWS_BUILD/test-logs"
rm -rf "$logs"
mkdir -p "$logs"
log "beside the end-to-end tests: the paste parser under the coverage-guided fuzzer, the release built a second time in another folder, and the run command without a display"
side_step "$logs/fuzz.log" bash scripts/fuzz.sh
fuzz=$SIDE_PID
side_step "$logs/reproducible.log" bash tests/release/reproducible_test.sh "$WINDOWS_BUILD"
reproducible=$SIDE_PID
side_step "$logs/run-command.log" bash tests/e2e/run_command_test.sh "$WINDOWS_BUILD"
run_command=$SIDE_PID

log "end-to-end tests in a real window"
# The test command replays one seeded stream of random input, so that every run of
# it checks the same thing; tests/e2e/run.sh on its own draws a new seed each time.
MAROVIK_E2E_BUILT=1 MAROVIK_E2E_SEED=${MAROVIK_E2E_SEED:-1578232294} run_step bash tests/e2e/run.sh "$WINDOWS_BUILD" ||
    failed+=("end-to-end")

rc=0
wait_side_step "$fuzz" || rc=$?
log "the paste parser under the coverage-guided fuzzer"
cat "$logs/fuzz.log"
[ $rc -eq 0 ] || failed+=("paste fuzzer")
rc=0
wait_side_step "$reproducible" || rc=$?
log "the release: the same bytes from a second build in another folder"
cat "$logs/reproducible.log"
[ $rc -eq 0 ] || failed+=("reproducible release")
rc=0
wait_side_step "$run_command" || rc=$?
log "the run command without a display"
cat "$logs/run-command.log"
[ $rc -eq 0 ] || failed+=("the run command")

if [ ${#failed[@]} -gt 0 ]; then
    log "failed: ${failed[*]}"
    exit 1
fi
