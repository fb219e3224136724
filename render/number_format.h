// Formatting of decimal numbers for the visible texts, the same on every platform and in
// every locale: a point as decimal separator, no digit grouping, and rounding of the
// exact binary value to the nearest decimal, a tie to the even digit.
#pragma once

#include <cstddef>
#include <span>

// Writes format into out, at most capacity - 1 characters and a terminating zero (when
// capacity is not 0), and returns the number of characters written before the zero.
// Each conversion "%f", with an optional '+' flag (a sign on every number) and an
// optional precision ".N" (6 when left out), takes the next double of args; "%%" writes a
// percent sign; everything else is copied. A negative number, and also a negative zero,
// gets a minus sign; infinities and NaNs come out as "inf" and "nan".
std::size_t FormatNumbers(wchar_t* out, std::size_t capacity, const wchar_t* format, std::span<const double> args);
