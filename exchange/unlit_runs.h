// Where the samples that are not lit lie across a chart of the profile: the runs of
// columns that the window's chart and the copied figure paint in the darker fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "terrain/sunlight.h"

// A run of consecutive samples that are not lit (in shadow or at night), as the chart and
// the figure paint it: the columns left ... right - 1 it covers, and the samples first ...
// last whose stretch of the area's outline spans those columns with a margin either side
// (or reaches the area's own ends), so that the area's polygon cut down to them and clipped
// to the columns is the whole area's there.
struct UnlitRun {
    std::int32_t left;
    std::int32_t right;
    std::size_t first;
    std::size_t last;
};

// The first column that sample i covers when its neighbour before it lies at column
// `previous`: halfway between them, a half rounded up (the column whose centre is halfway
// goes to the later sample).
inline std::int32_t HalfwayColumn(std::int32_t previous, std::int32_t x)
{
    // floor((previous + x + 1) / 2), for either sign.
    const std::int64_t twice = std::int64_t{previous} + x + 1;
    return static_cast<std::int32_t>(twice >= 0 ? twice / 2 : (twice - 1) / 2);
}

// The unlit runs of n samples at the non-decreasing columns x(0) ... x(n - 1) across the
// columns left ... right - 1: sample i covers the columns from halfway to its previous
// neighbour up to halfway to its next, the first from `left`, the last up to `right`.
// Runs that cover no column are left out, and runs that meet are joined. None unless
// `light` has an entry per sample.
template <typename X>
std::vector<UnlitRun> UnlitRuns(std::size_t n, X x, const std::vector<SampleSun>& light, std::int32_t left,
                                std::int32_t right, std::int32_t margin)
{
    std::vector<UnlitRun> runs;
    if (n == 0 || light.size() != n)
        return runs;
    const auto first_column = [&](std::size_t i) {
        return i == 0 ? left : i == n ? right : HalfwayColumn(x(i - 1), x(i));
    };
    for (std::size_t i = 0; i < n;) {
        if (light[i].light == SampleLight::Lit) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < n && light[end].light != SampleLight::Lit)
            ++end;
        const std::int32_t from = first_column(i);
        const std::int32_t to = first_column(end);
        if (from < to) {
            if (!runs.empty() && runs.back().right == from) {
                runs.back().right = to;
            } else {
                runs.push_back({from, to, i, end - 1});
            }
            UnlitRun& run = runs.back();
            while (run.first > 0 && std::int64_t{x(run.first)} >= std::int64_t{run.left} - margin)
                --run.first;
            run.last = end - 1;
            while (run.last + 1 < n && std::int64_t{x(run.last)} < std::int64_t{run.right} + margin)
                ++run.last;
        }
        i = end;
    }
    return runs;
}
