/*
 * Converts between calendar fields and a signed count of seconds from 1970-01-01 00:00 UTC, and
 * writes such a count as text. Both directions go through a day number, using the same 400-year
 * eras and March-based years, so their constants must change together. Conversion to a moment does
 * not check its fields, so CivilExists has to come first for input that may be no real date.
 */
#include "terrain/civil_time.h"

namespace {

bool IsLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month)
{
    constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : DAYS[month - 1];
}

}  // namespace

// Years counted from March, so that the leap day ends a year: 400-year eras of 146097 days.
std::int64_t DaysFromCivil(std::int64_t year, int month, int day)
{
    const std::int64_t y = month <= 2 ? year - 1 : year;
    const std::int64_t era = FloorDiv(y, 400);
    const std::int64_t year_of_era = y - era * 400;
    const std::int64_t month_from_march = month > 2 ? month - 3 : month + 9;
    // Days before the month, counted from March: April (1) gives 155 / 5 = 31, May (2) gives 308 /
    // 5 = 61.
    const std::int64_t day_of_year = (153 * month_from_march + 2) / 5 + day - 1;
    const std::int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
    // 1970-01-01 counts as year 1969: 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + day_of_era - 719468;
}

bool CivilExists(const CivilTime& c)
{
    // The month is tested before DaysInMonth, which indexes its table with it.
    if (c.month < 1 || c.month > 12 || c.day < 1 || c.day > DaysInMonth(c.year, c.month))
        return false;
    return c.hour >= 0 && c.hour <= 23 && c.minute >= 0 && c.minute <= 59 && c.second >= 0 && c.second <= 59;
}

UtcSeconds MomentFromCivil(const CivilTime& c, int offset_minutes)
{
    // Local 12:00 at offset 120 becomes 10:00 UTC.
    return DaysFromCivil(c.year, c.month, c.day) * SECONDS_PER_DAY + c.hour * 3600 + c.minute * 60 + c.second -
           static_cast<std::int64_t>(offset_minutes) * 60;
}

CivilTime CivilFromMoment(UtcSeconds moment)
{
    // Rounded down, so moment -1 is day -1 at 23:59:59.
    const std::int64_t days = FloorDiv(moment, SECONDS_PER_DAY);
    const std::int64_t in_day = moment - days * SECONDS_PER_DAY;
    const std::int64_t z = days + 719468;
    const std::int64_t era = FloorDiv(z, 146097);
    const std::int64_t day_of_era = z - era * 146097;
    // Takes out the leap days before dividing; for an era's last day, 146096, the final term keeps
    // the result at 399 instead of 400.
    const std::int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
    const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
    const std::int64_t month_from_march = (5 * day_of_year + 2) / 153;
    const std::int64_t day = day_of_year - (153 * month_from_march + 2) / 5 + 1;
    const std::int64_t month = month_from_march < 10 ? month_from_march + 3 : month_from_march - 9;
    const std::int64_t year = year_of_era + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<int>(year),
            static_cast<int>(month),
            static_cast<int>(day),
            static_cast<int>(in_day / 3600),
            static_cast<int>(in_day / 60 % 60),
            static_cast<int>(in_day % 60)};
}

namespace {

std::wstring TwoDigits(int v)
{
    return {static_cast<wchar_t>(L'0' + v / 10 % 10), static_cast<wchar_t>(L'0' + v % 10)};
}

}  // namespace

std::wstring MomentText(UtcSeconds moment)
{
    // Seconds are cut off, not rounded.
    const CivilTime c = CivilFromMoment(moment);
    std::wstring text = TwoDigits(c.year / 100) + TwoDigits(c.year % 100);
    text += L'-';
    text += TwoDigits(c.month);
    text += L'-';
    text += TwoDigits(c.day);
    text += L' ';
    text += TwoDigits(c.hour);
    text += L':';
    text += TwoDigits(c.minute);
    return text;
}
