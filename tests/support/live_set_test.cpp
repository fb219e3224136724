#include "tests/support/live_set.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

constexpr std::size_t SLOTS = 16;

struct LiveSetTest : ::testing::Test {
    std::array<std::uintptr_t, SLOTS> slots{};
    LiveSet set{slots.data(), SLOTS};

    // Handles (aligned as the platform's are) that all start their search at one slot.
    std::vector<std::uintptr_t> Colliding(std::size_t count) const
    {
        std::vector<std::uintptr_t> found;
        const std::size_t home = LiveSlotOf(set, 0x1000);
        for (std::uintptr_t h = 0x1000; found.size() < count; h += 4)
            if (LiveSlotOf(set, h) == home)
                found.push_back(h);
        return found;
    }

    std::size_t SlotsInUse() const
    {
        std::size_t n = 0;
        for (std::uintptr_t s : slots)
            n += s != LIVE_FREE;
        return n;
    }
};

TEST_F(LiveSetTest, AHandleIsCountedOnceAndRemovedOnce)
{
    EXPECT_TRUE(LiveAdd(set, 0x1234));
    EXPECT_FALSE(LiveAdd(set, 0x1234));
    EXPECT_TRUE(LiveRemove(set, 0x1234));
    EXPECT_FALSE(LiveRemove(set, 0x1234));
    EXPECT_FALSE(LiveAdd(set, 0));
    EXPECT_FALSE(LiveRemove(set, 0));
}

// A handle further along the search than a deleted slot is still found there: given again
// by the platform, it is not a second object.
TEST_F(LiveSetTest, AHandleBeyondADeletedSlotIsNotCountedTwice)
{
    const std::vector<std::uintptr_t> h = Colliding(3);
    for (std::uintptr_t x : h)
        ASSERT_TRUE(LiveAdd(set, x));
    ASSERT_TRUE(LiveRemove(set, h[0]));
    EXPECT_FALSE(LiveAdd(set, h[1]));
    EXPECT_FALSE(LiveAdd(set, h[2]));
    EXPECT_TRUE(LiveRemove(set, h[1]));
    EXPECT_TRUE(LiveRemove(set, h[2]));
    EXPECT_FALSE(LiveRemove(set, h[2]));
}

// What was deleted is given back: after any number of objects made and deleted, in any
// order, the table is as empty as at the start, so that searches stay short.
TEST_F(LiveSetTest, DeletedSlotsAreReclaimed)
{
    const std::vector<std::uintptr_t> h = Colliding(6);
    for (int round = 0; round < 50; ++round) {
        for (std::uintptr_t x : h)
            ASSERT_TRUE(LiveAdd(set, x + static_cast<std::uintptr_t>(round) * 0x10000));
        // Deleted from the middle first, then the ends.
        for (std::size_t i : {2u, 3u, 0u, 5u, 1u, 4u})
            ASSERT_TRUE(LiveRemove(set, h[i] + static_cast<std::uintptr_t>(round) * 0x10000));
    }
    EXPECT_EQ(SlotsInUse(), 0u);
    for (std::uintptr_t x = 0x100000; x < 0x100000 + 4 * SLOTS; x += 4) {
        ASSERT_TRUE(LiveAdd(set, x));
        ASSERT_TRUE(LiveRemove(set, x));
    }
    EXPECT_EQ(SlotsInUse(), 0u);
}

// A full table still answers: a handle that is in it is found, one that is not is not
// added, and nothing loops.
TEST_F(LiveSetTest, AFullTableStillAnswers)
{
    for (std::uintptr_t x = 0x2000; x < 0x2000 + 4 * SLOTS; x += 4)
        ASSERT_TRUE(LiveAdd(set, x));
    EXPECT_FALSE(LiveAdd(set, 0x9000));
    EXPECT_FALSE(LiveRemove(set, 0x9000));
    EXPECT_FALSE(LiveAdd(set, 0x2000));
    EXPECT_TRUE(LiveRemove(set, 0x2000 + 4 * 7));
    EXPECT_TRUE(LiveAdd(set, 0x9000));
}

}  // namespace
