/*
 * Scales an integer by a ratio in 64-bit arithmetic, adding half the divisor away from zero before
 * the truncating division.
 */
#include "terrain/mul_div.h"

std::int32_t MulDivRounded(std::int32_t a, std::int32_t b, std::int32_t c)
{
    if (c == 0)
        return -1;
    std::int64_t product = std::int64_t{a} * b;
    std::int64_t divisor = c;
    // With a positive divisor, the product's sign alone picks the rounding direction: 5 / -2
    // becomes -5 / 2, then (-5 - 1) / 2 = -3.
    if (divisor < 0) {
        product = -product;
        divisor = -divisor;
    }
    const std::int64_t half = divisor / 2;
    const std::int64_t q = product >= 0 ? (product + half) / divisor : (product - half) / divisor;
    if (q > 2147483647 || q < -2147483647)
        return -1;
    return static_cast<std::int32_t>(q);
}
