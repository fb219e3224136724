// A span of time brought in as text, over which the light of every sample is counted: two
// moments joined by a dash or a slash, as an ISO 8601 interval writes them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "exchange/moment_paste.h"
#include "terrain/sun.h"

// The shortest and the longest span: one hour, and 19 Julian years (of 365.25 days), a
// little more than the 18.6 years of the Moon's nodal cycle.
constexpr std::int64_t SPAN_SHORTEST_S = 3600;
constexpr std::int64_t SPAN_LONGEST_S = 19LL * 36525 * 864;

// NotSpan: not two moments joined as a span. NoSuchMoment: joined as a span, but one side
// is of a moment's form and names none (as ParseMomentText tells it). Span: both sides are
// moments (which may still be local times for the platform to convert).
enum class SpanReading : std::uint8_t { NotSpan, NoSuchMoment, Span };

struct PastedSpan {
    SpanReading reading;
    PastedMoment start;
    PastedMoment end;
};

// Two texts that ParseMomentText reads as moments (blanks around each allowed), joined by
// exactly one of " \u2013 ", " \u2014 ", " - " (a space on each side) or "/" (which the
// ISO 8601 interval 2027-01-01T00:00Z/2028-01-01T00:00Z uses). No moment's form holds any
// of them, so the join is found without reading the moments first.
PastedSpan ParseSpanText(const wchar_t* text, std::size_t length);

// Whether two moments make a span the statistics take.
enum class SpanCheck : std::uint8_t { Fine, Reversed, TooShort, TooLong };

// Reversed when end is not after start, TooShort below SPAN_SHORTEST_S, TooLong above
// SPAN_LONGEST_S. Both moments lie in MOMENT_FIRST ... MOMENT_LAST already (the moments'
// own reading sees to it).
SpanCheck CheckSpan(UtcSeconds start, UtcSeconds end);

// The whole hours of a span: its hourly moments start + j h, j = 0 ... hours - 1.
std::int64_t SpanHours(UtcSeconds start, UtcSeconds end);
