// Coverage-guided fuzzing of the paste parser (libFuzzer, with AddressSanitizer and UBSan).
// The parser reads whatever any program puts on the clipboard; here it must show that
// - it reads nothing outside the text it is given (the text sits in a heap block of exactly
//   its length, so a read one past it ends the run);
// - every transect it accepts has latitudes within -90 ... 90, longitudes in [-180, 180)
//   and no negative zero;
// - the program's own table of an accepted transect parses back to the same transect, to
//   the table's six decimals;
// - numbers of the input's digits, put where a longitude goes, are accepted exactly when
//   the C library reads them as finite, and then at the value the C library reads.
// - every moment it accepts (the paste's last kind) has a date and time that exist, in
//   1900 ... 2100, and for a moment with a zone the instant is the one its fields name,
//   read from the text and counted here day by day from 1970 with the offset taken off;
//   the light's table of an accepted transect reads back to it as the plain one does.
// The input is WTF-8: UTF-8 that may also encode lone surrogates; a byte that starts no
// sequence is that code unit itself, so every 16-bit code unit can be reached.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "exchange/moment_paste.h"
#include "exchange/profile_table.h"
#include "exchange/transect_paste.h"
#include "terrain/datasets.h"
#include "terrain/sphere.h"
#include "tests/support/exact_block.h"
#include "tests/support/test_terrain.h"

namespace {

std::u16string FromWtf8(const std::uint8_t* data, std::size_t size)
{
    std::u16string units;
    for (std::size_t i = 0; i < size;) {
        const std::uint8_t b = data[i];
        const auto continuation = [&](std::size_t k) { return i + k < size && (data[i + k] & 0xC0) == 0x80; };
        if (b >= 0xC2 && b <= 0xDF && continuation(1)) {
            units.push_back(static_cast<char16_t>(((b & 0x1F) << 6) | (data[i + 1] & 0x3F)));
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF && continuation(1) && continuation(2) && (b != 0xE0 || data[i + 1] >= 0xA0)) {
            units.push_back(
                static_cast<char16_t>(((b & 0x0F) << 12) | ((data[i + 1] & 0x3F) << 6) | (data[i + 2] & 0x3F)));
            i += 3;
        } else if (b >= 0xF0 && b <= 0xF4 && continuation(1) && continuation(2) && continuation(3) &&
                   (b != 0xF0 || data[i + 1] >= 0x90) && (b != 0xF4 || data[i + 1] < 0x90)) {
            const std::uint32_t cp = ((b & 0x07u) << 18) | ((data[i + 1] & 0x3Fu) << 12) |
                                     ((data[i + 2] & 0x3Fu) << 6) | (data[i + 3] & 0x3Fu);
            units.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            i += 4;
        } else {
            units.push_back(static_cast<char16_t>(b));
            i += 1;
        }
    }
    return units;
}

// The moment parser's verdict on the units, read from a heap block of exactly their length.
PastedMoment ParseMoment(const std::u16string& units)
{
    const std::wstring text(units.begin(), units.end());
    const std::unique_ptr<wchar_t[]> block = ExactBlock(text.data(), text.size());
    return ParseMomentText(text.empty() ? nullptr : block.get(), text.size());
}

// The parser's verdict on the text, read from a heap block of exactly its length.
PastedTransect Parse(const std::wstring& text)
{
    const std::unique_ptr<wchar_t[]> block = ExactBlock(text.data(), text.size());
    return ParseTransectText(text.empty() ? nullptr : block.get(), text.size());
}

PastedTransect Parse(const std::u16string& units)
{
    return Parse(std::wstring(units.begin(), units.end()));
}

[[noreturn]] void Fault(const char* what, const PastedTransect& p)
{
    std::fprintf(stderr, "paste fuzzer: %s: A (%.17g, %.17g) B (%.17g, %.17g)\n", what, p.a.lon, p.a.lat, p.b.lon,
                 p.b.lat);
    std::abort();
}

bool InRange(GeoPoint g)
{
    return g.lon >= -180.0 && g.lon < 180.0 && g.lat >= -90.0 && g.lat <= 90.0 &&
           !(g.lon == 0.0 && std::signbit(g.lon)) && !(g.lat == 0.0 && std::signbit(g.lat));
}

// Six decimals: within half a unit of the last one, and a hair for the binary fraction.
bool SameToSixDecimals(GeoPoint got, GeoPoint want)
{
    const double tolerance = 0.5e-6 + 1e-12;
    return std::fabs(WrapLongitude(got.lon - want.lon)) <= tolerance && std::fabs(got.lat - want.lat) <= tolerance;
}

ByteSpan Elevation()
{
    return ByteSpan(TestElevationBlock());
}

void CheckAccepted(const PastedTransect& p)
{
    if (!InRange(p.a) || !InRange(p.b))
        Fault("accepted out of range or as a negative zero", p);
    // The program's own table of A to B: the two ends as the sampler gives them, with their
    // elevations and slopes.
    ElevationProfile profile;
    const double e_a = ElevationAt(Elevation(), p.a.lon, p.a.lat);
    const double e_b = ElevationAt(Elevation(), p.b.lon, p.b.lat);
    profile.samples = {{p.a.lon, p.a.lat, e_a}, {p.b.lon, p.b.lat, e_b}};
    profile.length_km = CentralAngle(UnitVector(p.a), UnitVector(p.b)) * LUNAR_RADIUS_KM;
    profile.min_m = std::fmin(e_a, e_b);
    profile.max_m = std::fmax(e_a, e_b);
    const std::vector<SampleSun> light = {{-0.001, SampleLight::Night}, {45.5, SampleLight::Lit}};
    for (const std::vector<SampleSun>* sun : {static_cast<const std::vector<SampleSun>*>(nullptr), &light}) {
        const PastedTransect back = Parse(ProfileTableText(profile, Elevation(), sun));
        if (!back.valid)
            Fault("the program's own table of this transect is refused", p);
        if (!SameToSixDecimals(back.a, p.a) || !SameToSixDecimals(back.b, p.b))
            Fault("the program's own table of this transect reads back elsewhere", back);
    }
}

[[noreturn]] void MomentFault(const char* what, const PastedMoment& m)
{
    const CivilTime& c = m.civil;
    std::fprintf(stderr, "paste fuzzer: %s: %04d-%02d-%02d %02d:%02d:%02d, offset %d min, local %d, moment %lld\n",
                 what, c.year, c.month, c.day, c.hour, c.minute, c.second, m.offset_minutes, m.local ? 1 : 0,
                 static_cast<long long>(m.moment));
    std::abort();
}

bool Blank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\u00a0' || c == u'\r' || c == u'\n';
}

// The number of the digits at [at, at + count) of the text; -1 when one is no digit.
int DigitsAt(const std::u16string& t, std::size_t at, std::size_t count)
{
    if (at + count > t.size())
        return -1;
    int v = 0;
    for (std::size_t i = at; i < at + count; ++i) {
        if (t[i] < u'0' || t[i] > u'9')
            return -1;
        v = v * 10 + (t[i] - u'0');
    }
    return v;
}

bool LeapYear(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int MonthDays(int y, int m)
{
    const int days[] = {31, LeapYear(y) ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return days[m - 1];
}

// Seconds from 1970-01-01 00:00 to the civil time, counted a year and a month at a time.
long long CountedSeconds(int y, int mo, int d, int h, int mi, int s)
{
    long long days = 0;
    for (int year = 1970; year < y; ++year)
        days += LeapYear(year) ? 366 : 365;
    for (int year = y; year < 1970; ++year)
        days -= LeapYear(year) ? 366 : 365;
    for (int month = 1; month < mo; ++month)
        days += MonthDays(y, month);
    days += d - 1;
    return days * 86400 + h * 3600 + mi * 60 + s;
}

// An accepted moment read again from its text: the fields at their places after the blanks,
// the zone from the text's end.
void CheckMoment(const std::u16string& units, const PastedMoment& m)
{
    std::size_t first = 0, end = units.size();
    while (first < end && Blank(units[first]))
        ++first;
    while (end > first && Blank(units[end - 1]))
        --end;
    const std::u16string t = units.substr(first, end - first);
    const int y = DigitsAt(t, 0, 4), mo = DigitsAt(t, 5, 2), d = DigitsAt(t, 8, 2);
    const int h = DigitsAt(t, 11, 2), mi = DigitsAt(t, 14, 2);
    const bool seconds = t.size() > 16 && t[16] == u':';
    const int s = seconds ? DigitsAt(t, 17, 2) : 0;
    const CivilTime& c = m.civil;
    if (c.year != y || c.month != mo || c.day != d || c.hour != h || c.minute != mi || c.second != s)
        MomentFault("the fields are not those of the text", m);
    if (mo < 1 || mo > 12 || d < 1 || d > MonthDays(y, mo) || h > 23 || mi > 59 || s > 59)
        MomentFault("a date or time that does not exist is accepted", m);
    const std::size_t zone = seconds ? 19 : 16;
    if (m.local) {
        if (t.size() != zone)
            MomentFault("a moment with a zone is taken for local time", m);
        // No zone is a day or more away from UTC.
        const long long as_utc = CountedSeconds(y, mo, d, h, mi, s);
        if (as_utc + 86400 < MOMENT_FIRST || as_utc - 86400 > MOMENT_LAST)
            MomentFault("a local time that no zone brings into the range is accepted", m);
        return;
    }
    int offset = 0;
    const std::u16string tail = t.substr(zone);
    if (tail.size() == 6 && (tail[0] == u'+' || tail[0] == u'-' || tail[0] == u'\u2212') && tail[3] == u':') {
        offset = (tail[0] == u'+' ? 1 : -1) * (DigitsAt(tail, 1, 2) * 60 + DigitsAt(tail, 4, 2));
    } else if (tail != u"Z" && tail != u" UTC") {
        MomentFault("an unknown zone is accepted", m);
    }
    const long long instant = CountedSeconds(y, mo, d, h, mi, s) - offset * 60LL;
    if (m.moment != instant || m.offset_minutes != offset)
        MomentFault("the moment is not the instant its fields name", m);
    if (instant < MOMENT_FIRST || instant > MOMENT_LAST)
        MomentFault("a moment outside the range is accepted", m);
}

// A number of digits with at most one point, put where a longitude goes: accepted exactly
// when the C library reads it as finite, and then at the C library's value.
void CheckNumber(const std::string& number)
{
    const double value = std::strtod(number.c_str(), nullptr);
    const PastedTransect p = Parse(std::wstring(number.begin(), number.end()) + L" 0 0 0");
    if (p.valid != std::isfinite(value)) {
        std::fprintf(stderr, "paste fuzzer: \"%s\" reads as %.17g in the C library\n", number.c_str(), value);
        Fault(p.valid ? "a number that is not finite is accepted" : "a finite number is refused", p);
    }
    if (p.valid) {
        CheckAccepted(p);
        if (p.a.lon != WrapLongitude(value) + 0.0 || p.a.lat != 0.0) {
            std::fprintf(stderr, "paste fuzzer: \"%s\" reads as %.17g in the C library\n", number.c_str(), value);
            Fault("a number reads as another value", p);
        }
    }
}

// The input's digits (with its first point) as a number; and its digits alone, shifted by
// four times the first byte's value in zeros (0 ... 1020) both ways, down past the smallest
// double and up past the largest.
void CheckNumbers(const std::uint8_t* data, std::size_t size)
{
    std::string number, digits;
    bool point = false;
    for (std::size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c >= '0' && c <= '9')
            digits.push_back(c);
        if ((c >= '0' && c <= '9') || (c == '.' && !point)) {
            point = point || c == '.';
            number.push_back(c);
        }
    }
    if (digits.empty())
        return;
    CheckNumber(number);
    const std::string zeros(4u * data[0], '0');
    CheckNumber("0." + zeros + digits);
    CheckNumber(digits + zeros);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Elevation();  // the 33 MB grid, made once before the first input
    return 0;
}

// Read from a block of exactly its length: every text of a moment's form looks like a
// moment, and one without a digit never does.
void CheckLooksLikeMoment(const std::u16string& units, const PastedMoment& m)
{
    const std::wstring text(units.begin(), units.end());
    const std::unique_ptr<wchar_t[]> block = ExactBlock(text.data(), text.size());
    const bool looks = LooksLikeMoment(text.empty() ? nullptr : block.get(), text.size());
    if (m.reading != MomentReading::NotMoment && !looks) {
        std::fprintf(stderr, "paste fuzzer: a text of a moment's form does not look like a moment\n");
        std::abort();
    }
    const bool digit = std::any_of(units.begin(), units.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
    if (looks && !digit) {
        std::fprintf(stderr, "paste fuzzer: a text without a digit looks like a moment\n");
        std::abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::u16string units = FromWtf8(data, size);
    const PastedTransect p = Parse(units);
    if (p.valid)
        CheckAccepted(p);
    const PastedMoment m = ParseMoment(units);
    if (m.reading == MomentReading::Moment)
        CheckMoment(units, m);
    CheckLooksLikeMoment(units, m);
    CheckNumbers(data, size);
    return 0;
}
