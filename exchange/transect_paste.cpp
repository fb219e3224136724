#include "exchange/transect_paste.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <system_error>

#include "exchange/profile_table.h"
#include "terrain/datasets.h"
#include "terrain/text_blanks.h"

namespace {

constexpr wchar_t DEGREE_SIGN = 0x00B0;
constexpr wchar_t MINUS_SIGN = 0x2212;
constexpr wchar_t PRIME = 0x2032;
constexpr wchar_t DOUBLE_PRIME = 0x2033;
constexpr wchar_t EN_DASH = 0x2013;
constexpr wchar_t EM_DASH = 0x2014;

constexpr PastedTransect NOT_A_TRANSECT = Refused(PasteRefusal::NotATransect);

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Line blanks may stand inside an item (between a number, its degree sign and its letter);
// the other separators end it.
bool IsSeparator(wchar_t c)
{
    return IsBlank(c) || c == L',' || c == L';';
}

bool IsDash(wchar_t c)
{
    return c == L'-' || c == EN_DASH || c == EM_DASH;
}

bool IsSign(wchar_t c)
{
    return c == L'+' || c == L'-' || c == MINUS_SIGN;
}

// Digits with an optional fraction, at least one digit in all, from at; at is moved past
// them, and fraction tells whether they hold a point. The value is the correctly rounded
// double (from_chars ignores the locale). A value too large for a double is refused, as is
// a text with no digit; one too small for any but zero (0.000...1 with hundreds of zeros)
// is zero.
bool ReadUnsigned(const wchar_t* text, std::size_t length, std::size_t& at, double& value, bool& fraction)
{
    const std::size_t start = at;
    std::size_t digits = 0;
    bool whole_part = false;  // a digit other than 0 before the point
    while (at < length && IsDigit(text[at])) {
        whole_part = whole_part || text[at] != L'0';
        ++at;
        ++digits;
    }
    fraction = at < length && text[at] == L'.';
    if (fraction) {
        ++at;
        while (at < length && IsDigit(text[at])) {
            ++at;
            ++digits;
        }
    }
    if (digits == 0)
        return false;
    std::string narrow(at - start, '0');
    for (std::size_t i = start; i < at; ++i)
        narrow[i - start] = static_cast<char>(text[i]);
    const std::from_chars_result r =
        std::from_chars(narrow.data(), narrow.data() + narrow.size(), value, std::chars_format::fixed);
    if (r.ptr != narrow.data() + narrow.size())
        return false;
    // Out of range below 1 can only be an underflow: the nearest double is zero.
    if (r.ec == std::errc::result_out_of_range && !whole_part) {
        value = 0.0;
        return true;
    }
    return r.ec == std::errc() && std::isfinite(value);
}

// A pair of end points checked and put in the program's form.
PastedTransect Finish(double lon_a, double lat_a, double lon_b, double lat_b)
{
    if (std::isnan(lat_a) || std::isnan(lat_b))
        return NOT_A_TRANSECT;
    if (!(lat_a >= -90.0 && lat_a <= 90.0 && lat_b >= -90.0 && lat_b <= 90.0))
        return Refused(PasteRefusal::LatitudeOutOfRange);
    if (!std::isfinite(lon_a) || !std::isfinite(lon_b))
        return NOT_A_TRANSECT;
    // Adding zero turns a negative zero into a plain one.
    return Pasted({WrapLongitude(lon_a) + 0.0, lat_a + 0.0}, {WrapLongitude(lon_b) + 0.0, lat_b + 0.0});
}

// A table field: an optional minus, then digits with an optional fraction, filling it all.
bool ReadField(const wchar_t* text, std::size_t begin, std::size_t end, double& value)
{
    std::size_t at = begin;
    const bool negative = at < end && text[at] == L'-';
    if (negative)
        ++at;
    bool fraction = false;
    if (!ReadUnsigned(text, end, at, value, fraction) || at != end)
        return false;
    if (negative)
        value = -value;
    return true;
}

// The table's kinds, by their headers: the plain one, the light's, the light's with the
// Earth's columns, and that with a span's statistics.
constexpr int TABLE_KINDS = 4;
constexpr int TABLE_LAST_FIELD[TABLE_KINDS] = {5, 7, 9, 12};

// A field that holds 1 or 0: sunlit (7) and earth_in_view (9).
bool FlagField(int field, int last_field)
{
    return (field == 7 || field == 9) && field <= last_field;
}

// The light's columns hold the Sun's elevation, a number, and 1 or 0; the Earth's its
// elevation and 1 or 0; a span's three numbers.
PastedTransect ParseTable(const wchar_t* text, std::size_t length, std::size_t at, int kind)
{
    const int last_field = TABLE_LAST_FIELD[kind];
    bool have_line = false;
    bool ended = false;  // an empty line was seen: only more of them may follow
    double lon_a = 0.0, lat_a = 0.0, lon_b = 0.0, lat_b = 0.0;
    while (at < length) {
        std::size_t end = at;
        while (end < length && text[end] != L'\n')
            ++end;
        const std::size_t next = end < length ? end + 1 : end;
        if (end > at && text[end - 1] == L'\r')
            --end;
        if (end == at) {
            ended = true;
            at = next;
            continue;
        }
        if (ended)
            return NOT_A_TRANSECT;
        std::size_t bounds[14];
        int fields = 0;
        bounds[0] = at;
        for (std::size_t i = at; i < end; ++i) {
            if (text[i] == L'\t') {
                if (++fields > last_field)
                    return NOT_A_TRANSECT;
                bounds[fields] = i + 1;
            }
        }
        if (fields != last_field)
            return NOT_A_TRANSECT;
        bounds[last_field + 1] = end + 1;
        double values[13] = {};
        for (int f = 0; f <= last_field; ++f) {
            const std::size_t b = bounds[f], e = bounds[f + 1] - 1;
            // The path's slope is empty where the path has no direction; everything else
            // is a number.
            if (f == 4 && b == e)
                continue;
            if (!ReadField(text, b, e, values[f]))
                return NOT_A_TRANSECT;
        }
        for (int f = 7; f <= last_field; f += 2) {
            if (FlagField(f, last_field) &&
                !(bounds[f + 1] - 1 - bounds[f] == 1 && (text[bounds[f]] == L'0' || text[bounds[f]] == L'1')))
                return NOT_A_TRANSECT;
        }
        if (!have_line) {
            lon_a = values[1];
            lat_a = values[2];
            have_line = true;
        }
        lon_b = values[1];
        lat_b = values[2];
        at = next;
    }
    if (!have_line)
        return NOT_A_TRANSECT;
    return Finish(lon_a, lat_a, lon_b, lat_b);
}

// One coordinate: a number, or degrees, minutes and perhaps seconds, with its marks and
// letter as they come.
struct Item {
    bool negative;
    bool signed_number;
    bool degree;
    int parts;       // 1 degrees alone, 2 with minutes, 3 with seconds
    bool fraction;   // the last part read holds a point: no part may follow it
    wchar_t letter;  // 0, or one of E W N S
    double degrees;
    double minutes;
    double seconds;
};

bool IsMinuteMark(wchar_t c)
{
    return c == PRIME || c == L'\'';
}

bool IsSecondMark(wchar_t c)
{
    return c == DOUBLE_PRIME || c == L'"';
}

// The nearest double to d + m / 60 + s / 3600 for whole minutes and seconds: the sum in
// seconds (or minutes) is exact below 2^53, and one division rounds it. Where degrees alone
// are too large for that sum, the parts are far below their last digit.
double ItemValue(const Item& item)
{
    double value = item.degrees;
    if (item.parts == 2) {
        const double total = item.degrees * 60.0 + item.minutes;
        value = std::isfinite(total) ? total / 60.0 : item.degrees;
    } else if (item.parts == 3) {
        const double total = item.degrees * 3600.0 + (item.minutes * 60.0 + item.seconds);
        value = std::isfinite(total) ? total / 3600.0 : item.degrees;
    }
    return item.negative ? -value : value;
}

// E, W, N or S in either case, as a capital; 0 for anything else.
wchar_t HemisphereLetter(wchar_t c)
{
    switch (c) {
    case L'E':
    case L'e': return L'E';
    case L'W':
    case L'w': return L'W';
    case L'N':
    case L'n': return L'N';
    case L'S':
    case L's': return L'S';
    default: return 0;
    }
}

bool IsLongitudeLetter(wchar_t c)
{
    return c == L'E' || c == L'W';
}

PastedTransect ParseNumbers(const wchar_t* text, std::size_t length)
{
    Item items[4] = {};
    int count = 0;
    bool open = false;    // the last item may still take a mark, a part or a letter
    bool dashed = false;  // a dash stood between the two points
    for (std::size_t at = 0; at < length;) {
        const wchar_t c = text[at];
        if (IsSeparator(c)) {
            if (!IsLineBlank(c))
                open = false;
            ++at;
            continue;
        }
        // "7°N, 18°W – 4°N, 9°E": a dash with blanks around it, after the first point, joins
        // two points written with letters (checked once all four are read). Anywhere else
        // a hyphen is a sign.
        if (IsDash(c) && count == 2 && !dashed && at > 0 && IsLineBlank(text[at - 1]) && at + 1 < length &&
            IsLineBlank(text[at + 1])) {
            dashed = true;
            open = false;
            ++at;
            continue;
        }
        // A degree sign or a letter belongs to the number before it, in this order; a
        // minute or second mark is taken with its number below, and alone is refused.
        Item* const last = open ? &items[count - 1] : nullptr;
        if (c == DEGREE_SIGN) {
            if (last == nullptr || last->degree || last->letter != 0)
                return NOT_A_TRANSECT;
            last->degree = true;
            ++at;
            continue;
        }
        if (const wchar_t letter = HemisphereLetter(c); letter != 0) {
            if (last == nullptr || last->letter != 0 || last->signed_number)
                return NOT_A_TRANSECT;
            last->letter = letter;
            open = false;
            ++at;
            continue;
        }
        if (!IsDigit(c) && c != L'.' && !IsSign(c))
            return NOT_A_TRANSECT;
        const std::size_t start = at;
        const bool negative = c == L'-' || c == MINUS_SIGN;
        const bool has_sign = IsSign(c);
        if (has_sign)
            ++at;
        double value = 0.0;
        bool fraction = false;
        if (!ReadUnsigned(text, length, at, value, fraction))
            return NOT_A_TRANSECT;
        // A mark after the number, blanks allowed between, makes it the minutes or seconds
        // of the item before: minutes after its degree sign, seconds after its minutes,
        // each unsigned and below 60, and only the last part may have a fraction.
        std::size_t next = at;
        while (next < length && IsLineBlank(text[next]))
            ++next;
        const bool minute_mark = next < length && IsMinuteMark(text[next]);
        if (minute_mark || (next < length && IsSecondMark(text[next]))) {
            const int part = minute_mark ? 2 : 3;
            if (last == nullptr || !last->degree || last->parts != part - 1 || last->fraction || has_sign ||
                !(value < 60.0))
                return NOT_A_TRANSECT;
            (minute_mark ? last->minutes : last->seconds) = value;
            last->parts = part;
            last->fraction = fraction;
            at = next + 1;
            continue;
        }
        // A number of its own starts at the beginning or after a separator, never glued to
        // something before it: "18W7N" is not two items.
        if (start > 0 && !IsSeparator(text[start - 1]))
            return NOT_A_TRANSECT;
        if (count == 4)
            return NOT_A_TRANSECT;
        items[count++] = {negative, has_sign, false, 1, fraction, 0, value, 0.0, 0.0};
        open = true;
    }
    if (count != 4)
        return NOT_A_TRANSECT;

    double values[4];
    for (int i = 0; i < 4; ++i)
        values[i] = items[i].letter == L'W' || items[i].letter == L'S' ? -ItemValue(items[i]) : ItemValue(items[i]);

    bool all_lettered = true;
    for (const Item& item : items)
        all_lettered = all_lettered && item.letter != 0;
    if (dashed && !all_lettered)
        return NOT_A_TRANSECT;
    double lon[2], lat[2];
    for (int pair = 0; pair < 2; ++pair) {
        const Item& first = items[2 * pair];
        const Item& second = items[2 * pair + 1];
        if (all_lettered) {
            if (IsLongitudeLetter(first.letter) == IsLongitudeLetter(second.letter))
                return NOT_A_TRANSECT;
            const bool swapped = !IsLongitudeLetter(first.letter);
            lon[pair] = values[2 * pair + (swapped ? 1 : 0)];
            lat[pair] = values[2 * pair + (swapped ? 0 : 1)];
        } else {
            if ((first.letter != 0 && !IsLongitudeLetter(first.letter)) ||
                (second.letter != 0 && IsLongitudeLetter(second.letter)))
                return NOT_A_TRANSECT;
            lon[pair] = values[2 * pair];
            lat[pair] = values[2 * pair + 1];
        }
    }
    return Finish(lon[0], lat[0], lon[1], lat[1]);
}

}  // namespace

PastedTransect ParseTransectText(const wchar_t* text, std::size_t length)
{
    if (text == nullptr || length == 0)
        return Refused(PasteRefusal::NoText);
    if (length > PASTE_TEXT_LIMIT)
        return Refused(PasteRefusal::TooLong);
    // Each header begins with the one before: the longest is looked for first.
    const wchar_t* const headers[TABLE_KINDS] = {PROFILE_TABLE_HEADER, PROFILE_TABLE_LIGHT_HEADER,
                                                 PROFILE_TABLE_EARTH_HEADER, PROFILE_TABLE_SPAN_HEADER};
    for (int kind = TABLE_KINDS - 1; kind >= 0; --kind) {
        const wchar_t* first_line = headers[kind];
        const bool light = kind > 0;
        const std::size_t header = std::wcslen(first_line);
        if (length >= header && std::wmemcmp(text, first_line, header) == 0) {
            std::size_t at = header;
            if (at < length && text[at] == L'\r')
                ++at;
            if (at >= length || text[at] != L'\n') {
                if (light)
                    continue;
                return NOT_A_TRANSECT;
            }
            return ParseTable(text, length, at + 1, kind);
        }
    }
    return ParseNumbers(text, length);
}
