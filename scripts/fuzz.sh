#!/usr/bin/env bash
# Builds the paste parser's libFuzzer target (cmake --preset fuzz: clang, AddressSanitizer,
# UBSan) and runs it in one process from the committed seed corpus for a bounded time,
# MAROVIK_FUZZ_SECONDS (60 by default). A crash, a read out of bounds or a broken property
# fails the run; the input that did it is kept in build/fuzz/findings/ and its path printed.
# What the run learns goes to build/fuzz/corpus/, where the next run starts too; the
# committed corpus (tests/fuzz/paste_corpus/) is only read.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$MAROVIK_ROOT"

seconds=${MAROVIK_FUZZ_SECONDS:-60}
build=build/fuzz
findings=$build/findings
mkdir -p "$findings" "$build/corpus"

log "building the paste parser's fuzzer"
run_step cmake --preset fuzz >/dev/null
run_step cmake --build --preset fuzz -j "$(nproc)"

log "the paste parser under libFuzzer for ${seconds} s"
marker=$(mktemp)
trap 'rm -f "$marker"' EXIT
rc=0
run_step "$build/tests/fuzz/paste_fuzzer" -dict=tests/fuzz/paste.dict -max_total_time="$seconds" -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$findings/" "$build/corpus" tests/fuzz/paste_corpus \
    >"$findings/last-run.log" 2>&1 || rc=$?
grep -E '^(#[0-9]+[[:space:]]+DONE|Done [0-9]+ runs)' "$findings/last-run.log" || true
kept=$(find "$findings" -type f -newer "$marker" ! -name last-run.log | sort)
if [ "$rc" -ne 0 ] || [ -n "$kept" ]; then
    grep -E -A12 '^(paste fuzzer:|==[0-9]+==ERROR|.*runtime error)' "$findings/last-run.log" | head -40 || true
    printf 'The fuzzer failed (exit code %s); the whole log: %s\n' "$rc" "$findings/last-run.log"
    for f in $kept; do
        printf 'Input kept: %s (replay: %s %s)\n' "$f" "$build/tests/fuzz/paste_fuzzer" "$f"
    done
    exit 1
fi
echo "no fault found"
