// The program's moments: how they are counted and which of them it takes. The one rule for
// the range of moments (MomentInRange) and the one count of days (FloorDiv by
// SECONDS_PER_DAY) that the calendar, the Sun and the light mode share.
#pragma once

#include <cstdint>

// A moment: whole seconds since 1970-01-01 00:00 UTC, leap seconds not counted (as the
// platform's clocks count). The program's moments lie within 1900-01-01 00:00:00 and
// 2100-12-31 23:59:59 UTC.
using UtcSeconds = std::int64_t;
constexpr UtcSeconds MOMENT_FIRST = -2208988800;  // 1900-01-01 00:00:00 UTC
constexpr UtcSeconds MOMENT_LAST = 4133980799;    // 2100-12-31 23:59:59 UTC

constexpr std::int64_t SECONDS_PER_DAY = 86400;

// Floor division: the day of a moment before 1970 starts before it.
constexpr std::int64_t FloorDiv(std::int64_t a, std::int64_t b)
{
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}

// True for a moment of the program's range, MOMENT_FIRST ... MOMENT_LAST: what decides is the
// instant in UTC, never the year a text wrote it in.
constexpr bool MomentInRange(UtcSeconds moment)
{
    return moment >= MOMENT_FIRST && moment <= MOMENT_LAST;
}

// The moment moved into the range: the nearest end for one outside it.
constexpr UtcSeconds ClampToRange(UtcSeconds moment)
{
    return moment < MOMENT_FIRST ? MOMENT_FIRST : moment > MOMENT_LAST ? MOMENT_LAST : moment;
}
