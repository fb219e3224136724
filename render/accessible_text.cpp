/*
 * Builds the spoken values of the map and the chart as one string, clause by clause: numbers and
 * positions are turned into text first, a localized template takes them as pieces, and "; " joins
 * the filled clauses. Optional clauses hang on null pointers or flags, so an absent one leaves no
 * stray separator. Nothing is kept between calls; the wording follows the current language and,
 * for the map, the globe setting.
 */
#include "render/accessible_text.h"

#include <cmath>

#include "numbers/number_format.h"
#include "render/light_text.h"
#include "shell/texts.h"
#include "terrain/globe_view.h"

namespace {

// Rounds to two decimals, then trims: 1.50 gives "1.5" and 10.00 gives "10".
std::wstring ZoomText(double zoom)
{
    std::wstring text = NumberText(zoom, 2);
    // Stops at the point at the latest, so the zero of "10" survives; with no decimals asked for
    // above, this loop would turn 10 into "1".
    while (!text.empty() && text.back() == L'0')
        text.pop_back();
    if (!text.empty() && text.back() == L'.')
        text.pop_back();
    return text;
}

}  // namespace

std::wstring PlacePhrase(const Gazetteer& g, GeoPoint p)
{
    const std::int32_t i = FeatureHolding(g, p);
    // A negative index means no feature holds p; it has to be caught before the cast to unsigned.
    if (i < 0)
        return std::wstring();
    const std::wstring pieces[] = {FeatureAt(g, static_cast<std::uint32_t>(i)).name};
    return FillTemplate(LocalizedText(TXT_ACC_IN_PLACE), pieces);
}

std::wstring MetresText(double metres)
{
    // Ties go to the even digit, so 0.5 reads "0" and 1.5 reads "2"; −0.4 loses its sign in
    // NumberText.
    return NumberText(metres, 0, TRUE_MINUS);
}

std::wstring MapValueText(const MapView& view, GeoPoint a, const GeoPoint* b, const MapPlaceNames& places,
                          const MapLight* light)
{
    const std::wstring view_pieces[] = {PositionText({view.centre_lon, view.centre_lat}, places.centre),
                                        ZoomText(view.zoom)};
    std::wstring text = FillTemplate(LocalizedText(GlobeOn ? TXT_ACC_GLOBE_VIEW : TXT_ACC_MAP_VIEW), view_pieces);
    const std::wstring a_pieces[] = {PositionText(a, places.a)};
    text += L"; ";
    text += FillTemplate(LocalizedText(TXT_ACC_POINT_A), a_pieces);
    if (b != nullptr) {
        const std::wstring b_pieces[] = {PositionText(*b, places.b)};
        text += L"; ";
        text += FillTemplate(LocalizedText(TXT_ACC_POINT_B), b_pieces);
    }
    if (light != nullptr) {
        text += L"; ";
        text += AccessibleMomentText(light->moment, light->sun);
        // sub_earth defaults to 0, 0, which would read as a real position, so the flag decides and
        // not the value.
        if (light->earth_known) {
            const std::wstring earth[] = {PositionText(light->sub_earth)};
            text += L"; ";
            text += FillTemplate(LocalizedText(TXT_ACC_SUB_EARTH), earth);
        }
    }
    return text;
}

std::wstring ChartValueText(const ElevationProfile& profile, std::int32_t hover_index, const wchar_t* place,
                            const EndPlaceNames& ends, const SampleSun* sample_light, const SampleEarth* sample_earth,
                            const SampleSpanStats* sample_span, const SpanStatistics* span)
{
    if (profile.samples.empty())
        return LocalizedText(TXT_CLICK_TO_FINISH);
    const std::size_t n = profile.samples.size();
    // In this branch the three sample_ arguments and place are ignored; span in turn is used only
    // here.
    if (hover_index < 0 || static_cast<std::size_t>(hover_index) >= n) {
        const std::wstring pieces[] = {NumberText(profile.length_km, 1), MetresText(profile.min_m),
                                       MetresText(profile.max_m)};
        std::wstring text = FillTemplate(LocalizedText(TXT_ACC_SUMMARY), pieces);
        const struct {
            TextKey key;
            const wchar_t* place;
        } named[] = {{TXT_ACC_POINT_A, ends.a}, {TXT_ACC_POINT_B, ends.b}};
        for (const auto& end : named) {
            // Empty counts like null, so the empty result of PlacePhrase can be handed in and adds
            // no clause.
            if (end.place == nullptr || *end.place == L'\0')
                continue;
            const std::wstring piece[] = {end.place};
            text += L"; ";
            text += FillTemplate(LocalizedText(end.key), piece);
        }
        if (span != nullptr) {
            text += L"; ";
            text += AccessibleSpanText(*span);
        }
        return text;
    }
    const ProfileSample& s = profile.samples[static_cast<std::size_t>(hover_index)];
    // A single sample would make the divisor 0 and the distance 0 / 0; with 1 it comes out as 0
    // km.
    const double last = n > 1 ? static_cast<double>(n - 1) : 1.0;
    // The distance comes from the index alone, taking samples as evenly spaced: index 1 of 5 over
    // 100 km is "2" of "5" at 100 * 1 / 4 = 25.0 km.
    const std::wstring pieces[] = {std::to_wstring(hover_index + 1), std::to_wstring(n),
                                   NumberText(profile.length_km * hover_index / last, 1), MetresText(s.elevation_m),
                                   PositionText({s.lon, s.lat}, place)};
    std::wstring text = FillTemplate(LocalizedText(TXT_ACC_SAMPLE), pieces);
    if (sample_light != nullptr) {
        text += L"; ";
        text += SunAtSampleText(*sample_light, SignStyle::Spoken);
    }
    if (sample_earth != nullptr) {
        text += L"; ";
        text += EarthAtSampleText(*sample_earth, SignStyle::Spoken);
    }
    if (sample_span != nullptr) {
        text += L"; ";
        text += SpanAtSampleText(*sample_span);
    }
    return text;
}
