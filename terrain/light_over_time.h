// Stand-in until the light over time comes from its own branch: the agreed declarations.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "terrain/datasets.h"
#include "terrain/geo_types.h"
#include "terrain/sun.h"
#include "terrain/sunlight.h"

bool NextLightChange(const ProfileSample& sample, UtcSeconds from, int direction, const ElevationMaxima& maxima,
                     double max_m, UtcSeconds& out, bool& becomes_lit);

struct SampleSpanStats {
    double sunlit_percent;
    std::int32_t longest_dark_h;
    double earth_in_view_percent;
};

void ComputeSpanStats(const ElevationProfile& profile, UtcSeconds start, std::int64_t hours,
                      std::size_t first_sample, std::size_t end_sample, const ElevationMaxima& maxima,
                      double max_m, const std::atomic<bool>& cancel, std::atomic<std::int64_t>& done,
                      SampleSpanStats* out);
