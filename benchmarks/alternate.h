// Two pieces of work timed in turn, for the benchmarks whose goals are ratios.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

inline double SecondsOf(void (*work)())
{
    const auto start = std::chrono::steady_clock::now();
    work();
    // The work writes the program's buffers (globals): none of it may be dropped or moved
    // past the clock.
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times `measured` and `beside` in turn, in alternating order, on every iteration: the
// benchmark's time is that of `measured` and the counter `beside_name` that of `beside`
// (seconds per iteration). A ratio of the two is then one of calls a few milliseconds
// apart, which a shared machine whose load comes and goes disturbs alike; two benchmarks
// run one after the other are seconds apart, and their ratio moved by a third at times.
inline void Alternate(benchmark::State& state, void (*measured)(), void (*beside)(), const char* beside_name)
{
    double beside_seconds = 0;
    bool beside_first = false;
    for (auto _ : state) {
        double seconds = 0;
        if (beside_first) {
            beside_seconds += SecondsOf(beside);
            seconds = SecondsOf(measured);
        } else {
            seconds = SecondsOf(measured);
            beside_seconds += SecondsOf(beside);
        }
        beside_first = !beside_first;
        state.SetIterationTime(seconds);
    }
    state.counters[beside_name] = benchmark::Counter(beside_seconds, benchmark::Counter::kAvgIterations);
}
