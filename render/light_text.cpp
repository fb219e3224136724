#include "render/light_text.h"

#include <cmath>

#include "render/accessible_text.h"
#include "render/number_format.h"
#include "shell/texts.h"
#include "terrain/civil_time.h"

namespace {

std::wstring Number(const wchar_t* format, double value)
{
    wchar_t out[64] = {};
    const double args[] = {value};
    FormatNumbers(out, 64, format, args);
    return out;
}

std::wstring TwoDigits(int v)
{
    return {static_cast<wchar_t>(L'0' + v / 10 % 10), static_cast<wchar_t>(L'0' + v % 10)};
}

const wchar_t* LightWord(SampleLight light)
{
    switch (light) {
    case SampleLight::Lit: return LocalizedText(TXT_SUN_LIT);
    case SampleLight::Shadow: return LocalizedText(TXT_SUN_SHADOW);
    case SampleLight::Night: break;
    }
    return LocalizedText(TXT_SUN_NIGHT);
}

}  // namespace

std::wstring MomentText(UtcSeconds moment)
{
    const CivilTime c = CivilFromMoment(moment);
    std::wstring text = TwoDigits(c.year / 100) + TwoDigits(c.year % 100);
    text += L'-';
    text += TwoDigits(c.month);
    text += L'-';
    text += TwoDigits(c.day);
    text += L' ';
    text += TwoDigits(c.hour);
    text += L':';
    text += TwoDigits(c.minute);
    return text;
}

std::wstring ColongitudeText(double colongitude)
{
    const std::wstring text = Number(L"%.1f", colongitude);
    return text == L"360.0" || text == L"-0.0" ? std::wstring(L"0.0") : text;
}

std::wstring LightHelpText(UtcSeconds moment, const SunPosition& sun)
{
    const std::wstring pieces[] = {MomentText(moment), ColongitudeText(sun.colongitude),
                                   LatLonText({sun.subsolar_lon, sun.subsolar_lat}, 1)};
    return FillTemplate(LocalizedText(TXT_LIGHT_HELP), pieces);
}

std::wstring SunAtSampleText(const SampleSun& light, SignStyle style)
{
    std::wstring elevation;
    if (style == SignStyle::Always) {
        elevation = Number(L"%+.1f", light.elevation_deg);
    } else {
        elevation = Number(L"%.1f", std::fabs(light.elevation_deg));
        if (light.elevation_deg < 0.0 && elevation != L"0.0")
            elevation = L"\u2212" + elevation;
    }
    const std::wstring pieces[] = {elevation, LightWord(light.light)};
    return FillTemplate(LocalizedText(TXT_SUN_AT_SAMPLE), pieces);
}

std::wstring SunMomentText(UtcSeconds moment, const SunPosition& sun)
{
    const std::wstring pieces[] = {MomentText(moment), ColongitudeText(sun.colongitude),
                                   PositionText({sun.subsolar_lon, sun.subsolar_lat})};
    return FillTemplate(LocalizedText(TXT_ACC_SUN_MOMENT), pieces);
}
