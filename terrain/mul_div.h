// Integer scaling by a ratio, as the platform's MulDiv does it, for every pixel quantity
// that follows the DPI.
#pragma once

#include <cstdint>

// a * b / c with the product in 64 bits and the quotient rounded to the nearest integer,
// halves away from zero; -1 when c is 0 or the result does not fit in 32 bits. These
// are the platform's MulDiv rules, written here so that the core computes the same
// pixels on every platform.
std::int32_t MulDivRounded(std::int32_t a, std::int32_t b, std::int32_t c);
