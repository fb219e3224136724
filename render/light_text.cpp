/*
 * Turns the light mode's values into display strings. A typical builder formats its values into an
 * array of pieces and hands it to FillTemplate with a text from the table, so the order of the
 * pieces has to agree with that text's template. Helpers pick the word for an enum value or group
 * a count, and builders nest: HoverLightHelpText takes EarthAtSampleText's finished line as one of
 * its own pieces. Nothing is kept between calls.
 */
#include "render/light_text.h"

#include "render/text_pieces.h"
#include "numbers/number_format.h"
#include "shell/texts.h"
#include "terrain/civil_time.h"

namespace {

const wchar_t* LightWord(SampleLight light)
{
    switch (light) {
    case SampleLight::Lit: return LocalizedText(TXT_SUN_LIT);
    case SampleLight::Shadow: return LocalizedText(TXT_SUN_SHADOW);
    // Night leaves the switch to share the last return with a value outside the enum, so no path
    // ends without a word.
    case SampleLight::Night: break;
    }
    return LocalizedText(TXT_SUN_NIGHT);
}

}  // namespace

std::wstring ColongitudeText(double colongitude)
{
    const std::wstring text = NumberText(colongitude, 1);
    // The test is on the rounded text, not on the number: 359.97 is written "360.0" and becomes
    // "0.0", while 359.94 stays "359.9".
    return text == L"360.0" ? std::wstring(L"0.0") : text;
}

std::wstring LightHelpText(UtcSeconds moment, const SunPosition& sun)
{
    const std::wstring pieces[] = {MomentText(moment), ColongitudeText(sun.colongitude)};
    return FillTemplate(LocalizedText(TXT_LIGHT_HELP), pieces);
}

std::wstring SunAtSampleText(const SampleSun& light, SignStyle style)
{
    const std::wstring pieces[] = {style == SignStyle::Always ? SignedNumberText(light.elevation_deg, 1)
                                                              : NumberText(light.elevation_deg, 1, TRUE_MINUS),
                                   LightWord(light.light)};
    return FillTemplate(LocalizedText(TXT_SUN_AT_SAMPLE), pieces);
}

std::wstring AccessibleMomentText(UtcSeconds moment, const SunPosition& sun)
{
    const std::wstring pieces[] = {MomentText(moment), ColongitudeText(sun.colongitude),
                                   PositionText({sun.subsolar_lon, sun.subsolar_lat})};
    return FillTemplate(LocalizedText(TXT_ACC_SUN_MOMENT), pieces);
}

namespace {

const wchar_t* EarthWord(EarthView view)
{
    switch (view) {
    case EarthView::InView: return LocalizedText(TXT_EARTH_IN_VIEW);
    case EarthView::HiddenByTerrain: return LocalizedText(TXT_EARTH_HIDDEN);
    case EarthView::BelowHorizon: break;
    }
    return LocalizedText(TXT_EARTH_BELOW);
}

}  // namespace

std::wstring EarthAtSampleText(const SampleEarth& earth, SignStyle style)
{
    const std::wstring pieces[] = {style == SignStyle::Always ? SignedNumberText(earth.elevation_deg, 1)
                                                              : NumberText(earth.elevation_deg, 1, TRUE_MINUS),
                                   EarthWord(earth.view)};
    return FillTemplate(LocalizedText(TXT_EARTH_AT_SAMPLE), pieces);
}

std::wstring HoverLightHelpText(const SampleEarth& earth, const HoveredChange& change)
{
    // This text stands unless a change was found; the moment and becomes_lit are read only when
    // found is set.
    std::wstring next = LocalizedText(TXT_NO_LIGHT_CHANGE);
    if (change.found) {
        const std::wstring moment[] = {MomentText(change.moment)};
        next = FillTemplate(LocalizedText(change.becomes_lit ? TXT_NEXT_SUNRISE : TXT_NEXT_SUNSET), moment);
    }
    const std::wstring pieces[] = {EarthAtSampleText(earth, SignStyle::Always), next};
    return FillTemplate(LocalizedText(TXT_HOVER_LIGHT_HELP), pieces);
}

std::wstring GroupedCount(std::int64_t count)
{
    const wchar_t* const separators[4] = {L",", L".", L"\u202f", L"."};
    // A language outside the table's four entries falls back to the first one, the comma, instead
    // of reading past the array.
    const wchar_t* separator = separators[UiLanguage >= 0 && UiLanguage < 4 ? UiLanguage : 0];
    const std::wstring digits = std::to_wstring(count < 0 ? -count : count);
    // The sign is kept apart from the digits so that the grouping does not count it: -123 gives
    // "-123", not "-,123".
    std::wstring text = count < 0 ? L"-" : L"";
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before a digit when the digits left, this one included, are a multiple
        // of three: in 8760 that is i = 1, with three left, for "8,760". The test on i keeps 876
        // from starting with one.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += separator;
        text += digits[i];
    }
    return text;
}

std::wstring SpanProgressText(std::int64_t hours, int percent)
{
    const std::wstring pieces[] = {GroupedCount(hours), std::to_wstring(percent)};
    return FillTemplate(LocalizedText(TXT_SPAN_PROGRESS), pieces);
}

std::wstring SpanHelpText(const SpanStatistics& span)
{
    const std::wstring pieces[] = {MomentText(span.start), MomentText(span.end), GroupedCount(span.hours),
                                   NumberText(span.lowest_sunlit, 1), NumberText(span.highest_sunlit, 1)};
    return FillTemplate(LocalizedText(TXT_SPAN_HELP), pieces);
}

std::wstring AccessibleSpanText(const SpanStatistics& span)
{
    const std::wstring pieces[] = {MomentText(span.start), MomentText(span.end), std::to_wstring(span.hours),
                                   NumberText(span.lowest_sunlit, 1), NumberText(span.highest_sunlit, 1)};
    return FillTemplate(LocalizedText(TXT_ACC_SPAN), pieces);
}

std::wstring SpanAtSampleText(const SampleSpanStats& stats)
{
    const std::wstring pieces[] = {NumberText(stats.sunlit_percent, 1), std::to_wstring(stats.longest_dark_h),
                                   NumberText(stats.earth_in_view_percent, 1)};
    return FillTemplate(LocalizedText(TXT_SPAN_AT_SAMPLE), pieces);
}
