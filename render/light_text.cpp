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
    case SampleLight::Night: break;
    }
    return LocalizedText(TXT_SUN_NIGHT);
}

}  // namespace

std::wstring ColongitudeText(double colongitude)
{
    const std::wstring text = NumberText(colongitude, 1);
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
