#!/usr/bin/env bash
# Builds the benchmarks in Release, runs them side by side and writes docs/PERFORMANCE.md.
# Every goal is a ratio measured in the same run, so a noisy shared machine moves both
# sides alike. Usage: scripts/benchmark.sh [--repetitions N]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$MAROVIK_ROOT"
repetitions=5
[ "${1:-}" = "--repetitions" ] && repetitions=$2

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
[ -f "$out/in_program.json" ] || true
python3 tools/perf/report.py "$out" docs/PERFORMANCE.md
log "wrote docs/PERFORMANCE.md"
