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
# test rather than skipping some.
# A failure of one does not hide the results of the other.
failed=()
run_step bash scripts/fuzz.sh || failed+=("paste fuzzer")

log "the release: the same bytes from a second build in another folder"
run_step bash tests/release/reproducible_test.sh "$WINDOWS_BUILD" || failed+=("reproducible release")

log "the run command without a display"
run_step bash tests/e2e/run_command_test.sh "$WINDOWS_BUILD" || failed+=("the run command")

log "end-to-end tests in a real window"
# The test command replays one seeded stream of random input, so that every run of
# it checks the same thing; tests/e2e/run.sh on its own draws a new seed each time.
MAROVIK_E2E_SEED=${MAROVIK_E2E_SEED:-1578232294} run_step bash tests/e2e/run.sh "$WINDOWS_BUILD" || failed+=("end-to-end")
if [ ${#failed[@]} -gt 0 ]; then
    log "failed: ${failed[*]}"
    exit 1
fi
