#!/usr/bin/env bash
# Builds the benchmarks in Release, runs them side by side and writes docs/PERFORMANCE.md.
# Every goal is a ratio measured in the same run, so a noisy shared machine moves both
# sides alike. Usage: scripts/benchmark.sh [--repetitions N] [--in-program]
# --in-program also measures the real program under Wine (tests/perf/run.sh on the
# windows build) into bench-results/in_program.json.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$MAROVIK_ROOT"
repetitions=5
in_program=false
while [ $# -gt 0 ]; do
    case "$1" in
    --repetitions) repetitions=$2; shift 2 ;;
    --in-program) in_program=true; shift ;;
    *) echo "usage: $0 [--repetitions N] [--in-program]" >&2; exit 2 ;;
    esac
done

install_packages
cmake --preset native-release >/dev/null
cmake --build --preset native-release -j "$(nproc)"

out=build/native-release/bench-results
mkdir -p "$out"
for bench in build/native-release/benchmarks/*_bench; do
    name=$(basename "$bench")
    log "running $name"
    "$bench" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
             --benchmark_out="$out/$name.json" --benchmark_out_format=json | tee "$out/$name.txt"
done
# A report tells only what this run measured.
rm -f "$out/in_program.json"
if $in_program; then
    log "measuring the real program under Wine"
    cmake --preset windows >/dev/null
    tests/perf/run.sh "$WINDOWS_BUILD" "$out/in_program.json"
fi
python3 tools/perf/report.py "$out" docs/PERFORMANCE.md
log "wrote docs/PERFORMANCE.md"
