/*
 * Checks two pieces that rest on Windows itself: loading a dataset from the program's resources,
 * and a rounded multiply-divide that must agree with the platform's MulDiv.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/support/mul_div_cases.h"
#include "terrain/load_dataset_win.h"
#include "terrain/window_state.h"

namespace {

constexpr std::uint16_t TEST_BLOCK_ID = 201;  // 1000 bytes "0123456789..." in this program
constexpr std::uint16_t MISSING_ID = 299;

TEST(LoadDataset, ExactSizeOrNothing)
{
    const ByteSpan right = LoadDataset(TEST_BLOCK_ID, 1000);
    ASSERT_EQ(right.size(), 1000u);
    EXPECT_EQ(right[0], '0');
    // The digits repeat every ten bytes, so offset 517 must hold '7'.
    EXPECT_EQ(right[517], '7');
    EXPECT_EQ(right[999], '9');
    // The block is the module's own resource memory, not a copy.
    EXPECT_EQ(LoadDataset(TEST_BLOCK_ID, 1000).data(), right.data());

    const struct {
        std::uint16_t id;
        std::uint32_t expected;
        const char* what;
    } refused[] = {
        {TEST_BLOCK_ID, 1001, "resource one byte short"},
        {TEST_BLOCK_ID, 999, "resource one byte long"},
        {TEST_BLOCK_ID, 0, "no size"},
        {MISSING_ID, 1000, "missing resource"},
    };
    for (const auto& c : refused)
        EXPECT_TRUE(LoadDataset(c.id, c.expected).empty()) << c.what;
}

TEST(MulDivRounded, AgreesWithThePlatformsMulDiv)
{
    // MulDiv is held against the table too, so a wrong expected value isn't mistaken for an error
    // in MulDivRounded.
    for (const MulDivCase& c : MUL_DIV_CASES) {
        EXPECT_EQ(MulDivRounded(c.a, c.b, c.c), MulDiv(c.a, c.b, c.c)) << c.a << " * " << c.b << " / " << c.c;
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
    }
    // At 144 dpi every odd v gives a half, such as 1 * 144 / 96 = 1.5, so ties are compared on
    // both sides of zero.
    for (int v = -400; v <= 400; ++v)
        for (int dpi : {96, 120, 144, 168, 192, 240})
            ASSERT_EQ(MulDivRounded(v, dpi, 96), MulDiv(v, dpi, 96)) << v << " at " << dpi;
}

}  // namespace
