// Steady growth told from a one-time step, in memory samples taken at equal amounts of
// work (every so many frames). A leak adds to every stretch of the run; a step of the
// platform's allocator (a freed block kept resident for reuse, a cache filled once) adds
// to one interval, at a moment nobody can predict. One difference, first to last, cannot
// tell the two apart. Platform-free.
#pragma once

#include <vector>

struct MemoryGrowth {
    std::vector<double> part_growth;  // of each part of the later half, in the samples' unit
    int parts_at_bound = 0;           // the parts that grew by the bound or more
    double theil_sen_slope = 0;       // per interval: the median of the slopes of every pair
    double largest_step = 0;          // of one interval
    bool steady = false;              // more than half of the parts grew by the bound
};

// The growth of the later half of the samples (from the middle one on, when start-up
// allocations are over), cut into `parts` stretches of equal length (fewer when there are
// fewer intervals). A part counts as growing when it grew by `bound_per_interval` times
// its intervals. A step lies in one part, however large it is; a leak, even one that shows
// in bursts shorter than a part, grows every part.
//
// The Theil-Sen slope is a figure, not the criterion: a step in the middle of the half
// lies between half of all pairs of samples and moves their median.
MemoryGrowth LaterGrowth(const std::vector<double>& samples, int parts, double bound_per_interval);
