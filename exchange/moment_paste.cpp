/*
 * Answers two separate questions about pasted text. ParseMomentText reads one strict form, moving
 * a single position forward through the small Read functions, and tells text of another form
 * (NotMoment) from text of the right form whose date, offset or range is impossible
 * (NoSuchMoment). LooksLikeMoment only scans for shapes, such as a time of day or a date with
 * separators, and does not check that the values exist. Neither keeps state between calls.
 */
#include "exchange/moment_paste.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "terrain/gazetteer.h"
#include "terrain/text_blanks.h"

namespace {

// Exactly `count` decimal digits at `at`, as a number; moves past them.
bool ReadDigits(const wchar_t* text, std::size_t end, std::size_t& at, int count, int& value)
{
    // at must not be past end, or the unsigned difference would wrap. On failure at stays put,
    // while value may already hold some digits.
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

// Moves on only when the character matches, so a failed try can be followed by another at the same
// place, as with the space or T between date and time.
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
    // Text of nothing but blanks leaves at equal to end, and reading the year then fails.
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
    // Seconds may be missing and then stay 0, but a colon commits to them: "12:00:" and "12:00:5"
    // are refused.
    if (ReadChar(text, end, at, L':') && !ReadDigits(text, end, at, 2, c.second))
        return NOT_MOMENT;

    bool offset_exists = true;
    // Text that ends with the time names no zone and is taken as local. Otherwise at is below end,
    // so text[at] can be read.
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
            // An offset such as +25:00 has the right form, so it is not refused here but reported
            // together with impossible dates below.
            offset_exists = hours <= 23 && minutes <= 59;
            // The sign covers the minutes as well: -03:30 gives -(180 + 30) = -210.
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
        // m.moment is not set for a local time, and in_range then only means that the range has
        // not been ruled out.
        const UtcSeconds as_utc = MomentFromCivil(c, 0);
        in_range = MomentInRange(as_utc - SECONDS_PER_DAY) || MomentInRange(as_utc + SECONDS_PER_DAY);
    } else {
        m.moment = MomentFromCivil(c, m.offset_minutes);
        in_range = MomentInRange(m.moment);
    }
    m.reading = in_range ? MomentReading::Moment : MomentReading::NoSuchMoment;
    return m;
}

namespace {

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// The length of the run of digits at `at`, 0 when there is none or one ran up to it.
std::size_t DigitRun(const wchar_t* text, std::size_t length, std::size_t at)
{
    if (at >= length || !IsDigit(text[at]) || (at > 0 && IsDigit(text[at - 1])))
        return 0;
    std::size_t end = at;
    while (end < length && IsDigit(text[end]))
        ++end;
    return end - at;
}

bool IsDateSeparator(wchar_t c)
{
    return c == L'-' || c == L'.' || c == L'/';
}

// Runs of digits at `at` of the lengths first, then two of one separator and runs between:
// the lengths allowed of the second and third runs as [low, high].
bool DigitsAt(const wchar_t* text, std::size_t length, std::size_t at, std::size_t first_low, std::size_t first_high,
              std::size_t second_high, std::size_t third_low, std::size_t third_high)
{
    // Only lengths and separators are checked, so 99/99/2026 passes. "18.12.2026" against 1 to 2,
    // up to 2 and exactly 4 digits gives a = 2, b = 2 and c = 4; "18.12/2026" fails, as both
    // separators must be the same.
    const std::size_t a = DigitRun(text, length, at);
    if (a < first_low || a > first_high || at + a >= length || !IsDateSeparator(text[at + a]))
        return false;
    const wchar_t separator = text[at + a];
    const std::size_t b = DigitRun(text, length, at + a + 1);
    if (b < 1 || b > second_high)
        return false;
    const std::size_t after_b = at + a + 1 + b;
    if (after_b >= length || text[after_b] != separator)
        return false;
    const std::size_t c = DigitRun(text, length, after_b + 1);
    return c >= third_low && c <= third_high;
}

bool TimeOfDayAt(const wchar_t* text, std::size_t length, std::size_t at)
{
    // The minutes need exactly two digits: "9:30" passes and "12:345" does not.
    const std::size_t hours = DigitRun(text, length, at);
    return hours >= 1 && hours <= 2 && at + hours < length && text[at + hours] == L':' &&
           DigitRun(text, length, at + hours + 1) == 2;
}

// Folded (FoldFeatureName) as the text's words are compared.
constexpr const wchar_t* MONTH_WORDS[] = {
    // English
    L"january",
    L"february",
    L"march",
    L"april",
    L"may",
    L"june",
    L"july",
    L"august",
    L"september",
    L"october",
    L"november",
    L"december",
    L"jan",
    L"feb",
    L"mar",
    L"apr",
    L"jun",
    L"jul",
    L"aug",
    L"sep",
    L"sept",
    L"oct",
    L"nov",
    L"dec",
    // Spanish
    L"enero",
    L"febrero",
    L"marzo",
    L"abril",
    L"mayo",
    L"junio",
    L"julio",
    L"agosto",
    L"septiembre",
    L"setiembre",
    L"octubre",
    L"noviembre",
    L"diciembre",
    L"ene",
    L"abr",
    L"ago",
    L"dic",
    // French
    L"janvier",
    L"fevrier",
    L"mars",
    L"avril",
    L"mai",
    L"juin",
    L"juillet",
    L"aout",
    L"septembre",
    L"octobre",
    L"novembre",
    L"decembre",
    L"janv",
    L"fevr",
    L"avr",
    L"juil",
    // German
    L"januar",
    L"februar",
    L"marz",
    L"maerz",
    L"juni",
    L"juli",
    L"oktober",
    L"dezember",
    L"okt",
    L"dez",
};

bool IsWordChar(wchar_t c)
{
    // U+00C0 to U+017F holds accented Latin letters; the two signs left out, × and ÷, are not
    // letters. Digits end a word, so "12may2026" yields "may".
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') ||
           (c >= static_cast<wchar_t>(0xC0) && c <= static_cast<wchar_t>(0x17F) && c != static_cast<wchar_t>(0xD7) &&
            c != static_cast<wchar_t>(0xF7));
}

bool HoldsMonthWord(const wchar_t* text, std::size_t length)
{
    for (std::size_t at = 0; at < length;) {
        if (!IsWordChar(text[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < length && IsWordChar(text[end]))
            ++end;
        // Whole words are compared, so "mayor" does not count as "may".
        const std::wstring word = FoldFeatureName(text + at, end - at);
        if (std::any_of(std::begin(MONTH_WORDS), std::end(MONTH_WORDS),
                        [&](const wchar_t* month) { return word == month; }))
            return true;
        at = end;
    }
    return false;
}

}  // namespace

bool LooksLikeMoment(const wchar_t* text, std::size_t length)
{
    if (text == nullptr)
        return false;
    bool year = false;
    for (std::size_t at = 0; at < length; ++at) {
        // The run's length is zero inside a number too, so each number is tried once, from its
        // first digit.
        if (DigitRun(text, length, at) == 0)
            continue;
        // The two DigitsAt calls cover the year first, as in 2026-12-18, and the year last, as in
        // 18.12.2026.
        if (TimeOfDayAt(text, length, at) || DigitsAt(text, length, at, 4, 4, 2, 1, 2) ||
            DigitsAt(text, length, at, 1, 2, 2, 4, 4))
            return true;
        // Four digits alone could be any number, so they count only together with a month word:
        // "March 2026" passes, "2026" does not.
        year = year || DigitRun(text, length, at) == 4;
    }
    return year && HoldsMonthWord(text, length);
}
