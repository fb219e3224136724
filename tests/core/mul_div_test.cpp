/*
 * Checks rounded multiply-divide against a case table, then pixel scaling at several values of the
 * shared Dpi.
 */
#include <gtest/gtest.h>

#include "tests/support/mul_div_cases.h"
#include "tests/support/test_terrain.h"

namespace {

TEST(MulDivRounded, RoundsHalvesAwayFromZero)
{
    for (const MulDivCase& c : MUL_DIV_CASES)
        EXPECT_EQ(MulDivRounded(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
}

TEST(ScaleToDpi, ScalesEachValueOnItsOwn)
{
    ResetSharedState();
    EXPECT_EQ(ScaleToDpi(1), 1);
    Dpi = 144;
    EXPECT_EQ(ScaleToDpi(1), 2);  // 1.5
    EXPECT_EQ(ScaleToDpi(3), 5);  // 4.5
    EXPECT_EQ(ScaleToDpi(6), 9);
    EXPECT_EQ(ScaleToDpi(7), 11);  // 10.5
    // -4.5 goes to -5: halves leave zero on the negative side too.
    EXPECT_EQ(ScaleToDpi(-3), -5);
    Dpi = 120;
    EXPECT_EQ(ScaleToDpi(2), 3);  // 2.5
    // Dpi outlives this test, so later ones would scale by 120.
    Dpi = 96;
}

}  // namespace
