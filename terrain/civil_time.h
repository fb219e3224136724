// Civil dates and times of the proleptic Gregorian calendar and the moments they name.
#pragma once

#include <cstdint>
#include <string>

#include "terrain/moment.h"

struct CivilTime {
    int year;
    int month;  // 1 ... 12
    int day;    // 1 ... the month's length
    int hour;   // 0 ... 23
    int minute;
    int second;
};

// Days from 1970-01-01 to the date (negative before it). Any month and day of any year the
// type holds; the date is not checked.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day);

// True for a date of the calendar and a time of day from 00:00:00 to 23:59:59.
bool CivilExists(const CivilTime& c);

// The moment the civil time names at a zone offset_minutes east of UTC (c - offset).
UtcSeconds MomentFromCivil(const CivilTime& c, int offset_minutes);

// The civil time in UTC of a moment.
CivilTime CivilFromMoment(UtcSeconds moment);

// The moment in UTC to the minute (the seconds left out, as a clock shows it):
// "2026-12-18 12:00". The help line, the accessible values and the figure's title write it.
std::wstring MomentText(UtcSeconds moment);
