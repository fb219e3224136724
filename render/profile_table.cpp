#include "render/profile_table.h"

#include <cmath>
#include <cstddef>

#include "render/number_format.h"

namespace {

constexpr double DEGREES_PER_RADIAN = 57.295779513082320876798;

// Room for any finite double at these precisions: 309 integer digits, a sign, a point and
// the decimals.
constexpr std::size_t FIELD_CAPACITY = 400;

// A reader that parses "-0.00" gets a negative zero at best and a text at worst; a value
// that shows as zero shows as plain zero.
void AppendNumber(std::wstring& text, const wchar_t* format, double value)
{
    wchar_t field[FIELD_CAPACITY];
    const double args[] = {value};
    const std::size_t length = FormatNumbers(field, FIELD_CAPACITY, format, args);
    std::size_t first = 0;
    if (field[0] == L'-') {
        bool all_zero = true;
        for (std::size_t i = 1; i < length && all_zero; ++i)
            all_zero = field[i] == L'0' || field[i] == L'.';
        if (all_zero)
            first = 1;
    }
    text.append(field + first, length - first);
}

}  // namespace

std::wstring ProfileTableText(const ElevationProfile& profile)
{
    std::wstring text;
    const std::size_t n = profile.samples.size();
    if (n == 0)
        return text;
    // About 50 characters a line; one allocation for the usual profile.
    text.reserve(64 * (n + 1));
    text += L"distance_km\tlongitude_deg\tlatitude_deg\televation_m\tslope_deg\r\n";

    const double last = static_cast<double>(n - 1);
    double previous_distance_km = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const ProfileSample& s = profile.samples[i];
        const double distance_km = n > 1 ? profile.length_km * static_cast<double>(i) / last : 0.0;
        AppendNumber(text, L"%.3f", distance_km);
        text += L'\t';
        AppendNumber(text, L"%.6f", s.lon);
        text += L'\t';
        AppendNumber(text, L"%.6f", s.lat);
        text += L'\t';
        AppendNumber(text, L"%.1f", s.elevation_m);
        text += L'\t';
        if (i > 0) {
            const double run_m = (distance_km - previous_distance_km) * 1000.0;
            if (run_m != 0.0) {
                const double rise_m = s.elevation_m - profile.samples[i - 1].elevation_m;
                AppendNumber(text, L"%.2f", std::atan2(rise_m, run_m) * DEGREES_PER_RADIAN);
            }
        }
        text += L"\r\n";
        previous_distance_km = distance_km;
    }
    return text;
}
