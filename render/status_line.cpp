#include "render/status_line.h"

#include "render/number_format.h"
#include "render/status_message.h"
#include "shell/texts.h"
#include "terrain/transect.h"
#include "terrain/transect_edit.h"

const wchar_t* StatusLineText(wchar_t (&buffer)[STATUS_CAPACITY])
{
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
        const ProfileSample& s = profile.samples[static_cast<std::size_t>(HoverIndex)];
        const double last = static_cast<double>(profile.samples.size() - 1);
        const double args[] = {profile.length_km * HoverIndex / last, s.elevation_m, s.lat, s.lon};
        FormatNumbers(buffer, STATUS_CAPACITY, FMT_HOVER, args);
    }
    return buffer;
}
