// Cases of the platform's MulDiv rules, shared by the native tests and the Windows test
// that holds them against the real MulDiv.
#pragma once

#include <cstdint>

struct MulDivCase {
    std::int32_t a, b, c, expected;
};

inline constexpr MulDivCase MUL_DIV_CASES[] = {
    {1, 144, 96, 2},    // 1.5
    {3, 144, 96, 5},    // 4.5
    {-1, 144, 96, -2},  // -1.5
    {-3, 144, 96, -5},
    {1, -144, 96, -2},
    {1, 144, -96, -2},
    {-1, -144, -96, -2},
    {-1, -144, 96, 2},
    {5, 1, 2, 3},  // 2.5
    {-5, 1, 2, -3},
    {7, 1, 3, 2},  // 2.33
    {8, 1, 3, 3},  // 2.67
    {-8, 1, 3, -3},
    {0, -5, 3, 0},
    {380, 866, 759, 434},
    {759, 866, 759, 866},
    {758, 866, 759, 865},
    {1, 1, 0, -1},           // no divisor
    {2147483647, 2, 1, -1},  // the quotient does not fit
    {-2147483647, 2, 2, -2147483647},
    {2147483647, 2147483647, 2147483647, 2147483647},
    {65536, 65536, 4, 1073741824},
};
