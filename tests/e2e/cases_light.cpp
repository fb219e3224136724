// The light mode in the real window: moments pasted and stepped with the keys, read back
// through the copied table's two light columns and compared with the core's own light of
// the profile; moments pasted as local time under a time zone east of UTC with daylight
// saving; refused moments and steps beyond the range, each with one warning beep (counted by
// the fault injector with faults off); the keys from a focused button; and the help line,
// which shows the light's moment and goes back to the plain help when light goes off.
#include "tests/e2e/cases.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "terrain/sun.h"
#include "terrain/sunlight.h"
#include "tests/e2e/driver_common.h"
#include "tests/e2e/fault_plan.h"
#include "tests/e2e/faulted_program.h"

namespace {

// The zone the program runs in: an hour east of UTC in winter, two in summer (from the last
// Sunday of March to the last of October).
constexpr wchar_t TIME_ZONE[] = L"Europe/Berlin";

constexpr UtcSeconds NOON = 1797595200;  // 2026-12-18 12:00 UTC
constexpr std::int64_t HOUR = 3600;
constexpr std::int64_t DAY = 86400;

// The help line's place below the chart in an 800 x 582 client at 96 DPI.
constexpr PixelRect HELP = {20, 544, 780, 582};

std::string Shown(const std::wstring& text)
{
    std::string out = "\"";
    for (const wchar_t c : text)
        out += c == L'\n' ? std::string("\\n") : c == L'\r' ? std::string("\\r") : Narrow(std::wstring(1, c));
    return out + "\"";
}

// As the table writes numbers: a value that rounds to zero without its minus.
std::wstring TableNumber(double v, int decimals)
{
    std::wstring text = Decimals(v, decimals);
    if (!text.empty() && text[0] == L'-' && text.find_first_not_of(L"0.", 1) == std::wstring::npos)
        text.erase(0, 1);
    return text;
}

struct LightRun {
    FaultedProgram f;
    HWND w = nullptr;
    ElevationProfile profile;
    std::vector<std::vector<std::wstring>> plain;  // the table copied with light off
    std::wstring plain_text;
    double highest_m = 0.0;
};

LONG Beeps(const LightRun& r)
{
    return r.f.block->calls[FaultCallIndex("MessageBeep")];
}

// The key (none for 0), then Ctrl+C, once the driver holds the clipboard: keys are handled
// in order, so the copy shows what the key left, and the program owns the clipboard again
// only once it has copied.
std::wstring KeyThenCopy(const LightRun& r, WORD key, bool shift = false)
{
    if (!PutClipboardText(DRIVER_TEXT))
        return L"(the driver cannot put its text on the clipboard)";
    if (key != 0)
        TypeKey(key, shift);
    TypeChord(VK_CONTROL, 'C');
    return AwaitCopyBy(r.w);
}

// A character as a keyboard layout types it, posted to `to` with the scan code of `key` (any
// key may type it), then Ctrl+C: the step goes by the character, not by the key.
std::wstring CharThenCopy(const LightRun& r, HWND to, wchar_t typed, WORD key)
{
    if (!PutClipboardText(DRIVER_TEXT))
        return L"(the driver cannot put its text on the clipboard)";
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(to, WM_CHAR, typed, scan | 1);
    TypeChord(VK_CONTROL, 'C');
    return AwaitCopyBy(r.w);
}

// The text on the clipboard, Ctrl+V, then Ctrl+C.
std::wstring PasteThenCopy(const LightRun& r, const std::wstring& text)
{
    if (!PutClipboardText(text))
        return L"(the driver cannot put its text on the clipboard)";
    TypeChord(VK_CONTROL, 'V');
    TypeChord(VK_CONTROL, 'C');
    return AwaitCopyBy(r.w);
}

// The copied table is the light-off table with the two light columns of the moment, as the
// core computes them for the profile, at the end of each line.
void CheckLightTable(const LightRun& r, const std::wstring& text, UtcSeconds moment, const char* what)
{
    const std::vector<std::vector<std::wstring>> lines = SplitTable(text);
    CHECK(lines.size() == r.plain.size(), "%s: %zu lines copied, not %zu", what, lines.size(), r.plain.size());
    if (lines.size() != r.plain.size() || lines.empty())
        return;
    std::vector<std::wstring> header = r.plain[0];
    header.push_back(L"sun_elevation_deg");
    header.push_back(L"sunlit");
    // The Earth's two columns follow the Sun's (their values are the light-over-time case's).
    const auto sun_part = [](std::vector<std::wstring> line) {
        if (line.size() > 8)
            line.resize(8);
        return line;
    };
    CHECK(sun_part(lines[0]) == header && lines[0].size() == 10 && lines[0][8] == L"earth_elevation_deg" &&
              lines[0][9] == L"earth_in_view",
          "%s: the header is not the light's", what);
    std::vector<SampleSun> light;
    ComputeProfileSun(r.profile, SunAt(moment), Terrain.elevation, r.highest_m, light);
    int bad = 0, lit = 0, shadow = 0;
    for (std::size_t i = 1; i < lines.size() && i <= light.size(); ++i) {
        std::vector<std::wstring> expected = r.plain[i];
        const SampleSun& s = light[i - 1];
        expected.push_back(TableNumber(s.elevation_deg, 2));
        expected.push_back(s.light == SampleLight::Lit ? L"1" : L"0");
        lit += s.light == SampleLight::Lit ? 1 : 0;
        shadow += s.light == SampleLight::Shadow ? 1 : 0;
        if (sun_part(lines[i]) != expected && bad++ < 2)
            Fail("%s: line %zu ends with %s %s, not %s %s", what, i + 1,
                 Narrow(lines[i].size() > 7 ? lines[i][6] : L"?").c_str(),
                 Narrow(lines[i].size() > 7 ? lines[i][7] : L"?").c_str(), Narrow(expected[6]).c_str(),
                 Narrow(expected[7]).c_str());
    }
    CHECK(bad == 0, "%s: %d of %zu lines differ from the core's light", what, bad, light.size());
    std::printf("%s: of %zu samples %d lit, %d in shadow\n", what, light.size(), lit, shadow);
}

bool Start(LightRun& r)
{
    // The zone comes with the driver's own environment (run.sh), which the program inherits:
    // Wine reads TZ when a process starts, from the environment it was started with.
    TIME_ZONE_INFORMATION zone = {};
    const DWORD kind = GetTimeZoneInformation(&zone);
    CHECK(kind != TIME_ZONE_ID_INVALID && zone.Bias == -60 && zone.DaylightBias == -60,
          "the driver does not run in the zone of %s (bias %ld, kind %lu): not started with TZ=%s",
          Narrow(TIME_ZONE).c_str(), zone.Bias, kind, Narrow(TIME_ZONE).c_str());
    if (!StartCounted(r.f))
        return false;
    r.w = r.f.p.window;
    r.highest_m = GridMaxElevation(Terrain.elevation);
    return true;
}

Image HelpOf(const Image& frame)
{
    Image help;
    help.w = HELP.right - HELP.left;
    help.h = HELP.bottom - HELP.top;
    for (int y = HELP.top; y < HELP.bottom; ++y)
        for (int x = HELP.left; x < HELP.right; ++x)
            help.px.push_back(frame.px[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.w) +
                                       static_cast<std::size_t>(x)]);
    return help;
}

}  // namespace

// One start: the moments a paste and the keys give, the local times, the refusals, the
// range's ends, a focused button, and light off again.
void CaseLight()
{
    LightRun r;
    if (!Start(r))
        return;
    const HWND w = r.w;
    // A transect across the terminator at the first moment below, and one whose every
    // sample is known to the core.
    SampleTransect(r.profile, {-60.0, 10.0}, {60.0, -10.0}, Terrain);
    r.plain_text = PasteThenCopy(r, L"-60 10 60 -10");
    r.plain = SplitTable(r.plain_text);
    CHECK(r.plain.size() == r.profile.samples.size() + 1 && !r.plain.empty() && r.plain[0].size() == 6,
          "the light-off table has %zu lines of %zu fields", r.plain.size(), r.plain.empty() ? 0 : r.plain[0].size());
    const Image off_frame = SettledClient(w);
    const LONG beeps_at_start = Beeps(r);

    // Pasted moments in every zone form, then the keys: an hour, a day with Shift.
    const struct {
        const wchar_t* text;  // pasted, or null for the key
        WORD key;
        bool shift;
        UtcSeconds moment;
        const char* what;
    } steps[] = {
        {L"2026-12-18 12:00Z", 0, false, NOON, "2026-12-18 12:00Z"},
        {nullptr, VK_OEM_PERIOD, false, NOON + HOUR, "period"},
        {nullptr, VK_OEM_PERIOD, true, NOON + HOUR + DAY, "Shift+period"},
        {nullptr, VK_OEM_COMMA, false, NOON + DAY, "comma"},
        {nullptr, VK_OEM_COMMA, true, NOON, "Shift+comma"},
        {L"  2026-06-03T05:30:15-04:00\r\n", 0, false, 1780479015, "an offset west of UTC"},
        {L"2026-06-03 10:30 UTC", 0, false, 1780482600, "UTC spelt out"},
        // Written in a year outside the range, an instant inside it.
        {L"1899-12-31T23:30-01:00", 0, false, MOMENT_FIRST + 1800, "1899-12-31T23:30-01:00"},
        {L"2101-01-01T00:30+01:00", 0, false, MOMENT_LAST + 1 - 1800, "2101-01-01T00:30+01:00"},
        {L"2101-01-01 00:30", 0, false, MOMENT_LAST + 1 - 1800, "2101-01-01 00:30 in Berlin"},
    };
    for (const auto& s : steps) {
        std::wstring text;
        if (s.text != nullptr) {
            text = PasteThenCopy(r, s.text);
        } else {
            text = KeyThenCopy(r, s.key, s.shift);
        }
        CheckLightTable(r, text, s.moment, s.what);
    }
    CHECK(Beeps(r) == beeps_at_start, "%ld beeps for moments that were all accepted", Beeps(r) - beeps_at_start);

    // The characters decide, whichever key typed them (on a French layout `.` is Shift and
    // another key than a US layout's): each posted with another key's scan code.
    CheckLightTable(r, PasteThenCopy(r, L"2026-12-18 12:00Z"), NOON, "before the characters");
    const struct {
        wchar_t typed;
        WORD key;
        UtcSeconds moment;
        const char* what;
    } chars[] = {
        {L'.', VK_OEM_COMMA, NOON + HOUR, "'.' typed by the comma key"},
        {L'>', 'M', NOON + HOUR + DAY, "'>' typed by another key"},
        {L',', VK_OEM_PERIOD, NOON + DAY, "',' typed by the period key"},
        {L'<', VK_OEM_102, NOON, "'<' typed by the key beside Shift"},
    };
    for (const auto& c : chars)
        CheckLightTable(r, CharThenCopy(r, w, c.typed, c.key), c.moment, c.what);
    // The period and comma keys whose press types no character (sent past the message
    // loop's translation, as on a layout where they type other characters) step nothing.
    for (const WORD key : {static_cast<WORD>(VK_OEM_PERIOD), static_cast<WORD>(VK_OEM_COMMA)}) {
        const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
        SendMessageW(w, WM_KEYDOWN, key, scan | 1);
        SendMessageW(w, WM_KEYUP, key, scan | static_cast<LPARAM>(0xC0000001u));
    }
    CheckLightTable(r, KeyThenCopy(r, 0), NOON, "the period and comma keys without their characters");
    CHECK(Beeps(r) == beeps_at_start, "%ld beeps for the characters' steps", Beeps(r) - beeps_at_start);
    const Image on_frame = SettledClient(w);
    CHECK(HelpOf(on_frame).px != HelpOf(off_frame).px, "with light on the help line shows what it showed without");

    // Local time in the program's zone: the same instant as the UTC moment, in winter and in
    // summer time, and on either side of both changes (summer time begins at 02:00 on
    // 2026-03-29 and ends at 03:00 on 2026-10-25).
    const struct {
        const wchar_t* local;
        const wchar_t* utc;
        UtcSeconds moment;
    } locals[] = {
        {L"2026-01-15 13:00", L"2026-01-15 12:00Z", 1768478400},
        {L"2026-07-01T14:00:00", L"2026-07-01T12:00:00 UTC", 1782907200},
        {L"2026-03-29 01:59", L"2026-03-29 00:59Z", 1774745940},
        {L"2026-03-29 03:00", L"2026-03-29 01:00Z", 1774746000},
        {L"2026-10-25 01:59", L"2026-10-24 23:59Z", 1792886340},
        {L"2026-10-25 03:00", L"2026-10-25 02:00Z", 1792893600},
        // The hour the clock repeats in autumn is taken the first time, in summer time.
        {L"2026-10-25 02:30", L"2026-10-25 00:30Z", 1792888200},
        {L"2026-10-25 02:00", L"2026-10-25 00:00Z", 1792886400},
    };
    for (const auto& l : locals) {
        const std::wstring as_local = PasteThenCopy(r, l.local);
        const std::wstring as_utc = PasteThenCopy(r, l.utc);
        CHECK(as_local == as_utc, "%s local time and %s give different tables", Narrow(l.local).c_str(),
              Narrow(l.utc).c_str());
        CheckLightTable(r, as_local, l.moment, Narrow(l.local).c_str());
    }

    // Refused: nothing changes, one beep each; the transect and the moment stay.
    const std::wstring kept = PasteThenCopy(r, L"2026-12-18 12:00Z");
    const std::wstring refused[] = {
        L"2026-02-30 12:00",
        L"2026-12-18 24:01",
        L"2026-12-18 10:60",
        L"1899-12-31 23:59Z",
        L"2101-01-01 01:00",
        L"2026-12-18 12:00 GMT",
        L"2026-12-18 12:00+24:00",
        L"1900-01-01 00:30+01:00",
        // Local times of the hour the clock skips in spring, and one of 1899 in UTC.
        L"2026-03-29 02:00",
        L"2026-03-29 02:30",
        L"2026-03-29 02:59:59",
        L"1900-01-01 00:59",
    };
    for (const std::wstring& text : refused) {
        const LONG beeps = Beeps(r);
        CHECK(PasteThenCopy(r, text) == kept, "%s: the table changed", Shown(text).c_str());
        CHECK(Beeps(r) == beeps + 1, "%s: %ld beeps, not one", Shown(text).c_str(), Beeps(r) - beeps);
    }

    // The range's ends: the step that would leave it beeps and changes nothing.
    const struct {
        const wchar_t* text;
        WORD key;
        bool shift;
        UtcSeconds moment;
    } ends[] = {
        {L"2100-12-31 22:59:59Z", VK_OEM_PERIOD, true, 4133977199},
        {L"1900-01-01 00:59:59Z", VK_OEM_COMMA, false, -2208985201},
    };
    for (const auto& e : ends) {
        const std::wstring at_end = PasteThenCopy(r, e.text);
        CheckLightTable(r, at_end, e.moment, Narrow(e.text).c_str());
        const LONG beeps = Beeps(r);
        CHECK(KeyThenCopy(r, e.key, e.shift) == at_end, "%s: the step beyond the range changed the table",
              Narrow(e.text).c_str());
        CHECK(Beeps(r) == beeps + 1, "%s: %ld beeps for the step beyond the range, not one", Narrow(e.text).c_str(),
              Beeps(r) - beeps);
    }

    // From a focused button: L off and on again (the moment kept), a step.
    CheckLightTable(r, PasteThenCopy(r, L"2026-12-18 12:00Z"), NOON, "before the button");
    const HWND out = GetDlgItem(w, 102);
    TypeKey(VK_TAB);
    if (WaitUntil([&] { return FocusOf(r.f.p) == out; }, EFFECT_MS)) {
        CHECK(KeyThenCopy(r, 'L') == r.plain_text, "L on the - button: the table is not the light-off one");
        TypeKey('L');
        CheckLightTable(r, KeyThenCopy(r, VK_OEM_PERIOD), NOON + HOUR, "L and period on the - button");
        CheckLightTable(r, CharThenCopy(r, out, L'>', VK_OEM_PERIOD), NOON + HOUR + DAY, "'>' on the - button");
        CheckLightTable(r, CharThenCopy(r, out, L'<', VK_OEM_COMMA), NOON + HOUR, "'<' on the - button");
        TypeKey(VK_TAB);
        TypeKey(VK_TAB);
        TypeKey(VK_TAB);
        CHECK(WaitUntil([&] { return FocusOf(r.f.p) == w; }, EFFECT_MS), "Tab does not bring the focus back");
    } else {
        Fail("the - button does not take the focus");
    }

    // Light off: the table and every pixel of the window as before it; with light off the
    // steps do nothing, not even beep.
    CHECK(KeyThenCopy(r, 'L') == r.plain_text, "after L the table is not the light-off one");
    const LONG beeps = Beeps(r);
    TypeKey(VK_OEM_PERIOD);
    CHECK(KeyThenCopy(r, VK_OEM_COMMA, true) == r.plain_text, "steps with light off changed the table");
    CHECK(Beeps(r) == beeps, "steps with light off beeped");
    CHECK(HelpOf(SettledClient(w)).px == HelpOf(off_frame).px, "after L the help line differs from the one before");
    // And on again at the moment it had.
    CheckLightTable(r, KeyThenCopy(r, 'L'), NOON + HOUR, "L again");

    PostMessageW(w, WM_COMMAND, 101, 0);
    DWORD code = 99;
    const bool ended = WaitExit(r.f.p, EFFECT_MS, &code);
    CHECK(ended && code == 0, "Quit: %s, exit code %#lx", ended ? "ended" : "still runs", code);
}
