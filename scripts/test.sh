#!/usr/bin/env bash
# Builds and runs every test: the core natively under AddressSanitizer and UBSan, the same
# core tests and the Windows tests under Wine, and the end-to-end tests of the real program
# in a real window. Installs what it needs; exits non-zero when any test fails.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$MAROVIK_ROOT"

install_packages

log "native build and tests (AddressSanitizer, UBSan)"
cmake --preset native-sanitize >/dev/null
cmake --build --preset native-sanitize -j "$(nproc)"
ctest --preset native-sanitize -j "$(nproc)"

build_windows
trap stop_wine EXIT
start_wine
log "Windows tests under Wine"
# Some Windows tests make windows: give them a display of their own.
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" ctest --preset windows -j 4

if [ -x tests/e2e/run.sh ]; then
    log "end-to-end tests in a real window"
    stop_wine
    tests/e2e/run.sh "$WINDOWS_BUILD"
fi
