/*
 * Chooses the text of the two lines around the chart from the shared profile, hover and light
 * state. Both functions return either a text kept elsewhere or the caller's buffer, so callers
 * must use the returned pointer and not read the buffer directly. The light's text is built as a
 * string and then cut to the room left.
 */
#include "render/status_line.h"

#include <string>

#include "numbers/number_format.h"
#include "render/accessible_text.h"
#include "render/light_text.h"
#include "render/status_message.h"
#include "shell/texts.h"
#include "terrain/light_state.h"
#include "terrain/transect.h"
#include "terrain/transect_edit.h"

namespace {

// Shorter than the sample's light as a screen reader hears it (SunAtSampleText): the
// widest hover (5458.9 km, +10780 m, 89.99° S 179.99° W) leaves it about 150 pixels of the
// status line at the default window size.
std::wstring StatusLightText(const SampleSun& light)
{
    // Any value other than Lit and Shadow gets the night text.
    const TextKey key = light.light == SampleLight::Lit      ? TXT_STATUS_SUN_LIT
                        : light.light == SampleLight::Shadow ? TXT_STATUS_SUN_SHADOW
                                                             : TXT_STATUS_SUN_NIGHT;
    const std::wstring elevation[] = {SignedNumberText(light.elevation_deg, 1)};
    return FillTemplate(LocalizedText(key), elevation);
}

}  // namespace

const wchar_t* StatusLineText(wchar_t (&buffer)[STATUS_CAPACITY])
{
    // A message goes before everything else, and the buffer is then left untouched.
    if (const wchar_t* message = ShownStatusMessageText())
        return message;
    const ElevationProfile& profile = Profile;
    if (profile.samples.empty())
        return LocalizedText(TXT_CHOOSE_B);
    for (wchar_t& c : buffer)
        c = 0;
    if (HoverIndex < 0) {
        const double args[] = {profile.length_km, profile.min_m, profile.max_m};
        FormatNumbers(buffer, STATUS_CAPACITY, FMT_SUMMARY, args);
    } else {
        // HoverIndex is taken as a valid index into the samples here; only negative values are
        // handled above.
        const ProfileSample& s = profile.samples[static_cast<std::size_t>(HoverIndex)];
        const double last = static_cast<double>(profile.samples.size() - 1);
        // Latitude goes before longitude, the order in which FMT_HOVER takes them. With 101
        // samples over 200 km, index 25 gives 200 * 25 / 100 = 50 km.
        const double args[] = {profile.length_km * HoverIndex / last, s.elevation_m, s.lat, s.lon};
        const std::size_t length = FormatNumbers(buffer, STATUS_CAPACITY, FMT_HOVER, args);
        // Equal sizes are required because ProfileSun is read with the profile's index.
        if (LightOn && ProfileSun.size() == profile.samples.size()) {
            const std::wstring light = L"  |  " + StatusLightText(ProfileSun[static_cast<std::size_t>(HoverIndex)]);
            // Cut to the buffer: the zeros written above end it.
            for (std::size_t i = 0; i < light.size() && length + i + 1 < STATUS_CAPACITY; ++i)
                buffer[length + i] = light[i];
        }
    }
    return buffer;
}

const wchar_t* HelpLineText(wchar_t (&buffer)[HELP_CAPACITY])
{
    if (!LightOn)
        return LocalizedText(TXT_HELP);
    const std::wstring text = LightHelpText(LightMoment, Sun);
    // At most 255 characters are taken, which leaves the last place for the zero written below.
    const std::size_t length = text.size() < HELP_CAPACITY - 1 ? text.size() : HELP_CAPACITY - 1;
    text.copy(buffer, length);
    buffer[length] = L'\0';
    return buffer;
}
