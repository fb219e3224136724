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
// The input is WTF-8: UTF-8 that may also encode lone surrogates; a byte that starts no
// sequence is that code unit itself, so every 16-bit code unit can be reached.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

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

// The parser's verdict on the units, read from a heap block of exactly their length.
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
    const PastedTransect back = Parse(ProfileTableText(profile, Elevation()));
    if (!back.valid)
        Fault("the program's own table of this transect is refused", p);
    if (!SameToSixDecimals(back.a, p.a) || !SameToSixDecimals(back.b, p.b))
        Fault("the program's own table of this transect reads back elsewhere", back);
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const PastedTransect p = Parse(FromWtf8(data, size));
    if (p.valid)
        CheckAccepted(p);
    CheckNumbers(data, size);
    return 0;
}
