#include "exchange/moment_paste.h"

#include "terrain/text_blanks.h"

namespace {

// Exactly `count` decimal digits at `at`, as a number; moves past them.
bool ReadDigits(const wchar_t* text, std::size_t end, std::size_t& at, int count, int& value)
{
    if (end - at < static_cast<std::size_t>(count))
        return false;
    value = 0;
    for (int i = 0; i < count; ++i) {
        const wchar_t c = text[at + static_cast<std::size_t>(i)];
        if (c < L'0' || c > L'9')
            return false;
        value = value * 10 + (c - L'0');
    }
    at += static_cast<std::size_t>(count);
    return true;
}

bool ReadChar(const wchar_t* text, std::size_t end, std::size_t& at, wchar_t c)
{
    if (at >= end || text[at] != c)
        return false;
    ++at;
    return true;
}

constexpr PastedMoment NOT_MOMENT = {MomentReading::NotMoment, false, {}, 0, 0};

}  // namespace

PastedMoment ParseMomentText(const wchar_t* text, std::size_t length)
{
    if (text == nullptr)
        return NOT_MOMENT;
    std::size_t at = 0;
    std::size_t end = length;
    while (at < end && IsBlank(text[at]))
        ++at;
    while (end > at && IsBlank(text[end - 1]))
        --end;

    PastedMoment m = NOT_MOMENT;
    CivilTime& c = m.civil;
    if (!ReadDigits(text, end, at, 4, c.year) || !ReadChar(text, end, at, L'-') ||
        !ReadDigits(text, end, at, 2, c.month) || !ReadChar(text, end, at, L'-') ||
        !ReadDigits(text, end, at, 2, c.day))
        return NOT_MOMENT;
    if (!ReadChar(text, end, at, L' ') && !ReadChar(text, end, at, L'T'))
        return NOT_MOMENT;
    if (!ReadDigits(text, end, at, 2, c.hour) || !ReadChar(text, end, at, L':') ||
        !ReadDigits(text, end, at, 2, c.minute))
        return NOT_MOMENT;
    if (ReadChar(text, end, at, L':') && !ReadDigits(text, end, at, 2, c.second))
        return NOT_MOMENT;

    bool offset_exists = true;
    m.local = at == end;
    if (!m.local) {
        const wchar_t sign = text[at];
        if (sign == L'Z') {
            ++at;
        } else if (sign == L' ') {
            ++at;
            if (!ReadChar(text, end, at, L'U') || !ReadChar(text, end, at, L'T') || !ReadChar(text, end, at, L'C'))
                return NOT_MOMENT;
        } else if (sign == L'+' || sign == L'-' || sign == L'\u2212') {
            ++at;
            int hours = 0, minutes = 0;
            if (!ReadDigits(text, end, at, 2, hours) || !ReadChar(text, end, at, L':') ||
                !ReadDigits(text, end, at, 2, minutes))
                return NOT_MOMENT;
            offset_exists = hours <= 23 && minutes <= 59;
            m.offset_minutes = (sign == L'+' ? 1 : -1) * (hours * 60 + minutes);
        } else {
            return NOT_MOMENT;
        }
        if (at != end)
            return NOT_MOMENT;
    }

    if (!CivilExists(c) || !offset_exists) {
        m.reading = MomentReading::NoSuchMoment;
        return m;
    }
    // The range is one of instants: the year as written decides nothing. A local time is
    // within a day of the same fields read in UTC, whatever the zone, so one further than a
    // day outside the range cannot be in it; the rest only the platform's conversion decides.
    bool in_range = false;
    if (m.local) {
        const UtcSeconds as_utc = MomentFromCivil(c, 0);
        in_range = MomentInRange(as_utc - SECONDS_PER_DAY) || MomentInRange(as_utc + SECONDS_PER_DAY);
    } else {
        m.moment = MomentFromCivil(c, m.offset_minutes);
        in_range = MomentInRange(m.moment);
    }
    m.reading = in_range ? MomentReading::Moment : MomentReading::NoSuchMoment;
    return m;
}
