// The long run's leak check on made-up series shaped like the program's RssAnon under
// Wine: KiB in whole pages, a sample every 500 frames over 20,000 frames, the later half in
// four parts, and a part growing when it grew by 4 KiB per interval (8 bytes a frame).
#include "tests/support/memory_growth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace {

constexpr int FRAMES = 20000;
constexpr int EVERY = 500;
constexpr int PARTS = 4;
constexpr double BOUND_KIB = 4;
constexpr double STEP_BYTES = 1782.0 * 1024;  // the frame bitmap's block that the C heap keeps

// Resident anonymous memory after `frame` frames, in KiB, when the run has added
// `extra(frame)` bytes to 8,400 KiB: RssAnon counts whole pages.
std::vector<double> Samples(const std::function<double(int)>& extra)
{
    std::vector<double> kib;
    for (int frame = 0; frame <= FRAMES; frame += EVERY)
        kib.push_back(8400 + 4 * std::floor(extra(frame) / 4096));
    return kib;
}

double Step(int frame, int at)
{
    return frame >= at ? STEP_BYTES : 0;
}

TEST(LaterGrowth, TellsALeakFromAStep)
{
    const struct {
        const char* what;
        std::function<double(int)> extra;
        bool steady;
    } cases[] = {
        {"flat", [](int) { return 0.0; }, false},
        {"a page now and then, given back", [](int f) { return f / EVERY % 7 == 3 ? 4096.0 : 0.0; }, false},
        {"a page every three intervals (under 3 bytes a frame)", [](int f) { return f / (3 * EVERY) * 4096.0; }, false},
        {"start-up growth that ends in the first half", [](int f) { return std::min(f, 9000) * 64.0; }, false},
        {"a step in the first interval", [](int f) { return Step(f, 250); }, false},
        {"a step just before the later half", [](int f) { return Step(f, 9750); }, false},
        {"a step at the start of the later half", [](int f) { return Step(f, 10250); }, false},
        {"a step in its middle", [](int f) { return Step(f, 15250); }, false},
        {"a step in its last interval", [](int f) { return Step(f, 19750); }, false},
        {"two steps", [](int f) { return Step(f, 11250) + Step(f, 17750); }, false},
        {"64 bytes a frame", [](int f) { return f * 64.0; }, true},
        {"24 bytes a frame", [](int f) { return f * 24.0; }, true},
        {"64 bytes a frame from the middle on", [](int f) { return std::max(f - 10000, 0) * 64.0; }, true},
        {"64 bytes a frame and a step", [](int f) { return f * 64.0 + Step(f, 15250); }, true},
        {"64 KiB every other interval", [](int f) { return f / (2 * EVERY) * 65536.0; }, true},
    };
    for (const auto& c : cases) {
        const MemoryGrowth g = LaterGrowth(Samples(c.extra), PARTS, BOUND_KIB);
        EXPECT_EQ(g.steady, c.steady) << c.what << ": " << g.parts_at_bound << " of " << g.part_growth.size()
                                      << " parts grew";
    }
}

TEST(LaterGrowth, MeasuresTheLaterHalf)
{
    // 64 bytes a frame are 156 KiB per part of 2,500 frames; the step lies in the first part
    // (frames 10,000 to 12,500) only.
    const MemoryGrowth g = LaterGrowth(Samples([](int f) { return f * 64.0 + Step(f, 12250); }), PARTS, BOUND_KIB);
    ASSERT_EQ(g.part_growth.size(), 4u);
    EXPECT_NEAR(g.part_growth[0], 156 + STEP_BYTES / 1024, 8);
    for (int p = 1; p < 4; ++p)
        EXPECT_NEAR(g.part_growth[static_cast<std::size_t>(p)], 156, 8) << "part " << p;
    EXPECT_NEAR(g.theil_sen_slope, 64.0 * EVERY / 1024, 2);  // KiB per interval
    EXPECT_NEAR(g.largest_step, (STEP_BYTES + 64.0 * EVERY) / 1024, 8);

    // Samples before the middle do not count: of 41 samples, the later half starts at the 21st.
    const MemoryGrowth early =
        LaterGrowth(Samples([](int f) { return Step(f, 250) + Step(f, 9750); }), PARTS, BOUND_KIB);
    EXPECT_EQ(early.largest_step, 0);
    EXPECT_EQ(early.parts_at_bound, 0);
}

TEST(LaterGrowth, ShortRunsUseFewerParts)
{
    // 3,000 frames: seven samples, a later half of three intervals, one part each.
    std::vector<double> kib = {8400, 8400, 8400, 8400, 8432, 8464, 8496};
    MemoryGrowth g = LaterGrowth(kib, PARTS, BOUND_KIB);
    EXPECT_EQ(g.part_growth.size(), 3u);
    EXPECT_TRUE(g.steady);
    kib = {8400, 8400, 8400, 8400, 10182, 10182, 10182};
    g = LaterGrowth(kib, PARTS, BOUND_KIB);
    EXPECT_FALSE(g.steady);
    EXPECT_FALSE(LaterGrowth({8400}, PARTS, BOUND_KIB).steady);
    EXPECT_TRUE(LaterGrowth({8400}, PARTS, BOUND_KIB).part_growth.empty());
}

}  // namespace
