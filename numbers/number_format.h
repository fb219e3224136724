// How the program writes a number, the same on every platform and in every locale: a
// point as decimal separator, no digit grouping, and rounding of the exact binary value to
// the nearest decimal, a tie to the even digit. The rules that the copied table, the
// copied figure and the accessible texts share live here, so that they cannot drift
// apart: no minus sign on a value that shows as zero, the minus sign U+2212 in the texts
// people read, and the hemisphere letter instead of a sign in a position.
#pragma once

#include <cstddef>
#include <span>
#include <string>

// Writes format into out, at most capacity - 1 characters and a terminating zero (when
// capacity is not 0), and returns the number of characters written before the zero.
// Each conversion "%f", with an optional '+' flag (a sign on every number) and an
// optional precision ".N" (6 when left out, at most NUMBER_MOST_DECIMALS), takes the next
// double of args; "%%" writes a percent sign; everything else is copied. A negative
// number, and also a negative zero, gets a minus sign; infinities and NaNs come out as
// "inf" and "nan".
std::size_t FormatNumbers(wchar_t* out, std::size_t capacity, const wchar_t* format, std::span<const double> args);

// Enough for the step of any axis down to the smallest double.
constexpr int NUMBER_MOST_DECIMALS = 340;

// The minus sign of the texts people read (the figure, the accessible texts); the table,
// which programs read, keeps the ASCII hyphen-minus.
constexpr wchar_t TRUE_MINUS = L'\u2212';

// value with decimals decimals (0 to NUMBER_MOST_DECIMALS) appended to text, minus for
// its minus sign. A value whose digits are all zeros after rounding has no sign: a reader
// that parses "-0.00" gets a negative zero at best, and a person reads a direction into it.
void AppendNumber(std::wstring& text, double value, int decimals, wchar_t minus = L'-');
std::wstring NumberText(double value, int decimals, wchar_t minus = L'-');

// A sign on every value, as the status line's summary writes its elevations: "+672",
// "−1179", and a value that rounds to zero keeps the sign of its side ("−0" for −0.4),
// which that line shows.
std::wstring SignedNumberText(double value, int decimals, wchar_t minus = L'-');

// One coordinate of a position: its size with decimals decimals, a degree sign, a space and
// the letter of its side, "7.000° N" or "18.000° W". The letter goes by the rounded value:
// one that rounds to zero takes the positive side's letter, so that nothing reads as a
// southern or western zero.
std::wstring HemisphereText(double value, int decimals, wchar_t positive, wchar_t negative);
