#include "exchange/profile_table.h"

#include <cmath>
#include <cstddef>

#include "render/number_format.h"
#include "terrain/sphere.h"

const wchar_t PROFILE_TABLE_HEADER[] =
    L"distance_km\tlongitude_deg\tlatitude_deg\televation_m\tslope_deg\tterrain_slope_deg";
const wchar_t PROFILE_TABLE_LIGHT_HEADER[] = L"distance_km\tlongitude_deg\tlatitude_deg\televation_m\tslope_deg\t"
                                             L"terrain_slope_deg\tsun_elevation_deg\tsunlit";

namespace {

// Steps shorter than this central angle (about 2 micrometres on the Moon) are taken for
// none: the sampler's own limit below which two points give no direction.
constexpr double NO_STEP_RADIANS = 1e-12;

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

struct Direction {
    bool defined;
    double sin_azimuth;
    double cos_azimuth;
};

// The initial azimuth of the great circle from `from` to `to`, clockwise from north. Two
// points closer than NO_STEP_RADIANS, and a start exactly at a pole, where every way is
// south or north, have none.
Direction AzimuthBetween(const ProfileSample& from, const ProfileSample& to)
{
    if (std::fabs(from.lat) >= 90.0)
        return {false, 0.0, 0.0};
    // The sampler's own vectors: 180 against -180 is no step.
    const Vec3 a = UnitVector({from.lon, from.lat});
    const Vec3 b = UnitVector({to.lon, to.lat});
    if (CentralAngle(a, b) < NO_STEP_RADIANS)
        return {false, 0.0, 0.0};
    const double azimuth = InitialAzimuth(a, b);
    return {true, std::sin(azimuth), std::cos(azimuth)};
}

// The path's direction toward B at sample i.
Direction PathDirection(const ElevationProfile& profile, std::size_t i)
{
    const std::size_t n = profile.samples.size();
    if (n < 2)
        return {false, 0.0, 0.0};
    if (i + 1 < n)
        return AzimuthBetween(profile.samples[i], profile.samples[i + 1]);
    const Direction back = AzimuthBetween(profile.samples[i], profile.samples[i - 1]);
    return {back.defined, -back.sin_azimuth, -back.cos_azimuth};
}

}  // namespace

std::wstring ProfileTableText(const ElevationProfile& profile, ByteSpan elevation, const std::vector<SampleSun>* sun)
{
    std::wstring text;
    const std::size_t n = profile.samples.size();
    if (n == 0)
        return text;
    const bool light = sun != nullptr && sun->size() == n;
    // About 60 characters a line (75 with the light); one allocation for the usual profile.
    text.reserve((light ? 88 : 72) * (n + 1));
    text += light ? PROFILE_TABLE_LIGHT_HEADER : PROFILE_TABLE_HEADER;
    text += L"\r\n";

    const double last = static_cast<double>(n - 1);
    for (std::size_t i = 0; i < n; ++i) {
        const ProfileSample& s = profile.samples[i];
        // The product and quotient need not give length_km back on the last line, and
        // its third decimal must agree with the status line.
        const double distance_km = i + 1 == n ? profile.length_km : profile.length_km * static_cast<double>(i) / last;
        AppendNumber(text, L"%.3f", distance_km);
        text += L'\t';
        AppendNumber(text, L"%.6f", s.lon);
        text += L'\t';
        AppendNumber(text, L"%.6f", s.lat);
        text += L'\t';
        AppendNumber(text, L"%.1f", s.elevation_m);
        text += L'\t';
        const TerrainGradient g = ElevationGradientAt(elevation, s.lon, s.lat);
        const Direction d = PathDirection(profile, i);
        if (d.defined) {
            const double rise = g.east * d.sin_azimuth + g.north * d.cos_azimuth;
            AppendNumber(text, L"%.2f", RadToDeg(std::atan(rise)));
        }
        text += L'\t';
        AppendNumber(text, L"%.2f", RadToDeg(std::atan(std::hypot(g.east, g.north))));
        if (light) {
            const SampleSun& light_of = (*sun)[i];
            text += L'\t';
            AppendNumber(text, L"%.2f", light_of.elevation_deg);
            text += light_of.light == SampleLight::Lit ? L"\t1" : L"\t0";
        }
        text += L"\r\n";
    }
    return text;
}
