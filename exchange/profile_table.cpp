#include "exchange/profile_table.h"

#include <cmath>
#include <cstddef>

#include "numbers/number_format.h"
#include "terrain/sphere.h"

const wchar_t PROFILE_TABLE_HEADER[] =
    L"distance_km\tlongitude_deg\tlatitude_deg\televation_m\tslope_deg\tterrain_slope_deg";
const wchar_t PROFILE_TABLE_LIGHT_HEADER[] = L"distance_km\tlongitude_deg\tlatitude_deg\televation_m\tslope_deg\t"
                                             L"terrain_slope_deg\tsun_elevation_deg\tsunlit";
const wchar_t PROFILE_TABLE_EARTH_HEADER[] = L"distance_km\tlongitude_deg\tlatitude_deg\televation_m\tslope_deg\t"
                                             L"terrain_slope_deg\tsun_elevation_deg\tsunlit\t"
                                             L"earth_elevation_deg\tearth_in_view";
const wchar_t PROFILE_TABLE_SPAN_HEADER[] = L"distance_km\tlongitude_deg\tlatitude_deg\televation_m\tslope_deg\t"
                                            L"terrain_slope_deg\tsun_elevation_deg\tsunlit\t"
                                            L"earth_elevation_deg\tearth_in_view\t"
                                            L"sunlit_percent\tlongest_dark_h\tearth_in_view_percent";

namespace {

// Steps shorter than this central angle (about 2 micrometres on the Moon) are taken for
// none: the sampler's own limit below which two points give no direction.
constexpr double NO_STEP_RADIANS = 1e-12;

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

std::wstring ProfileTableText(const ElevationProfile& profile, ByteSpan elevation, const std::vector<SampleSun>* sun,
                              const std::vector<SampleEarth>* earth, const std::vector<SampleSpanStats>* span)
{
    std::wstring text;
    const std::size_t n = profile.samples.size();
    if (n == 0)
        return text;
    const bool light = sun != nullptr && sun->size() == n;
    const bool with_earth = light && earth != nullptr && earth->size() == n;
    const bool with_span = with_earth && span != nullptr && span->size() == n;
    // About 60 characters a line (75 with the light); one allocation for the usual profile.
    text.reserve((with_span ? 128 : with_earth ? 104 : light ? 88 : 72) * (n + 1));
    text += with_span    ? PROFILE_TABLE_SPAN_HEADER
            : with_earth ? PROFILE_TABLE_EARTH_HEADER
            : light      ? PROFILE_TABLE_LIGHT_HEADER
                         : PROFILE_TABLE_HEADER;
    text += L"\r\n";

    const double last = static_cast<double>(n - 1);
    for (std::size_t i = 0; i < n; ++i) {
        const ProfileSample& s = profile.samples[i];
        // The product and quotient need not give length_km back on the last line, and
        // its third decimal must agree with the status line.
        const double distance_km = i + 1 == n ? profile.length_km : profile.length_km * static_cast<double>(i) / last;
        AppendNumber(text, distance_km, 3);
        text += L'\t';
        AppendNumber(text, s.lon, 6);
        text += L'\t';
        AppendNumber(text, s.lat, 6);
        text += L'\t';
        AppendNumber(text, s.elevation_m, 1);
        text += L'\t';
        const TerrainGradient g = ElevationGradientAt(elevation, s.lon, s.lat);
        const Direction d = PathDirection(profile, i);
        if (d.defined) {
            const double rise = g.east * d.sin_azimuth + g.north * d.cos_azimuth;
            AppendNumber(text, RadToDeg(std::atan(rise)), 2);
        }
        text += L'\t';
        AppendNumber(text, RadToDeg(std::atan(std::hypot(g.east, g.north))), 2);
        if (light) {
            const SampleSun& light_of = (*sun)[i];
            text += L'\t';
            AppendNumber(text, light_of.elevation_deg, 2);
            text += light_of.light == SampleLight::Lit ? L"\t1" : L"\t0";
        }
        if (with_earth) {
            const SampleEarth& e = (*earth)[i];
            text += L'\t';
            AppendNumber(text, e.elevation_deg, 2);
            text += e.view == EarthView::InView ? L"\t1" : L"\t0";
        }
        if (with_span) {
            const SampleSpanStats& st = (*span)[i];
            text += L'\t';
            AppendNumber(text, st.sunlit_percent, 1);
            text += L'\t';
            text += std::to_wstring(st.longest_dark_h);
            text += L'\t';
            AppendNumber(text, st.earth_in_view_percent, 1);
        }
        text += L"\r\n";
    }
    return text;
}
