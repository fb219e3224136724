/*
 * Judges from the later half of the samples whether memory grows steadily. LaterGrowth compares
 * the growth of each part with the bound, and a majority of parts decides; the median slope and
 * the largest step are reported without affecting that verdict.
 */
#include "tests/support/memory_growth.h"

#include <algorithm>
#include <cstddef>

namespace {

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    const auto mid = static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), values.begin() + mid, values.end());
    const double upper = values[static_cast<std::size_t>(mid)];
    if (values.size() % 2 != 0)
        return upper;
    // nth_element leaves the smaller values before mid, so their maximum is the lower middle one:
    // 4, 1, 3, 2 gives (2 + 3) / 2.
    return (*std::max_element(values.begin(), values.begin() + mid) + upper) / 2;
}

}  // namespace

MemoryGrowth LaterGrowth(const std::vector<double>& samples, int parts, double bound_per_interval)
{
    MemoryGrowth growth;
    if (samples.size() < 2 || parts < 1)
        return growth;
    const std::vector<double> later(samples.begin() + static_cast<std::ptrdiff_t>((samples.size() - 1) / 2),
                                    samples.end());
    const int intervals = static_cast<int>(later.size()) - 1;
    if (intervals < 1)
        return growth;
    parts = std::min(parts, intervals);
    for (int p = 0; p < parts; ++p) {
        // Neighbouring parts share their border sample, and multiplying before dividing spreads
        // the remainder: 10 intervals in 4 parts end at 2, 5, 7 and 10.
        const int first = p * intervals / parts;
        const int last = (p + 1) * intervals / parts;
        const double grew = later[static_cast<std::size_t>(last)] - later[static_cast<std::size_t>(first)];
        growth.part_growth.push_back(grew);
        if (grew >= bound_per_interval * (last - first))
            ++growth.parts_at_bound;
    }
    std::vector<double> slopes;
    for (std::size_t i = 0; i < later.size(); ++i) {
        if (i > 0)
            growth.largest_step = std::max(growth.largest_step, later[i] - later[i - 1]);
        for (std::size_t j = i + 1; j < later.size(); ++j)
            slopes.push_back((later[j] - later[i]) / static_cast<double>(j - i));
    }
    growth.theil_sen_slope = Median(slopes);
    growth.steady = 2 * growth.parts_at_bound > parts;
    return growth;
}
