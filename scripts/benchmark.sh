#!/usr/bin/env bash
# Builds the benchmarks in Release, runs them side by side and writes docs/PERFORMANCE.md.
# Every goal is a ratio measured in the same run, so a noisy shared machine moves both
# sides alike. Usage: scripts/benchmark.sh [--repetitions N] [--in-program]
# --in-program also measures the real program under Wine (tests/perf/run.sh on the
# windows build) into bench-results/in_program.json. --only runs just the named benchmark
# programs (e.g. light_over_time_bench); the report keeps the previous figures of the others.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$MAROVIK_ROOT"
repetitions=5
in_program=false
only=()
while [ $# -gt 0 ]; do
    case "$1" in
    --repetitions) repetitions=$2; shift 2 ;;
    --in-program) in_program=true; shift ;;
    --only) shift; while [ $# -gt 0 ] && [[ "$1" != --* ]]; do only+=("$1"); shift; done ;;
    *) echo "usage: $0 [--repetitions N] [--in-program] [--only BENCH ...]" >&2; exit 2 ;;
    esac
done

install_packages
cmake --preset native-release >/dev/null
cmake --build --preset native-release -j "$(nproc)"

out=build/native-release/bench-results
mkdir -p "$out"
# The machine is shared: the report says how loaded it was while each part ran.
load() { echo "$1 $(cut -d' ' -f1-3 /proc/loadavg)" >>"$out/load.txt"; }
rm -f "$out/load.txt"
# A report tells only what this run measured (or carries a section over, marked as such).
rm -f "$out"/*_bench.json "$out"/*_bench.txt
load benchmarks_start
for bench in build/native-release/benchmarks/*_bench; do
    name=$(basename "$bench")
    if [ ${#only[@]} -gt 0 ] && [[ ! " ${only[*]} " =~ " $name " ]]; then
        continue
    fi
    log "running $name"
    "$bench" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
             --benchmark_out="$out/$name.json" --benchmark_out_format=json | tee "$out/$name.txt"
done
load benchmarks_end
rm -f "$out/in_program.json"
if $in_program; then
    log "measuring the real program under Wine"
    cmake --preset windows >/dev/null
    load in_program_start
    tests/perf/run.sh "$WINDOWS_BUILD" "$out/in_program.json"
    load in_program_end
fi
python3 tools/perf/report.py "$out" docs/PERFORMANCE.md
log "wrote docs/PERFORMANCE.md"
