// The light over time in the real window, in one start: Ctrl+. and Ctrl+, to the next and the
// previous change of light of A and of a hovered sample, to the minute the core computes,
// and a beep where it finds none; N to the present; the hovered sample's help line; the
// Earth's mark on the map and its two columns in the copied table; a pasted span whose
// three columns are the core's own statistics, with the sunlit line over the chart and the
// span's help line; a long span's progress in the help line while a hover frame still
// arrives, and Escape dropping it; and refused spans, each with its reason and one beep.
#include "tests/e2e/cases.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>
#include <vector>

#include "numbers/number_format.h"
#include "render/light_text.h"
#include "shell/texts.h"
#include "terrain/civil_time.h"
#include "terrain/earth.h"
#include "terrain/light_over_time.h"
#include "terrain/map_view.h"
#include "terrain/sun.h"
#include "terrain/sunlight.h"
#include "terrain/window_state.h"
#include "tests/e2e/driver_common.h"
#include "tests/e2e/fault_plan.h"
#include "tests/e2e/faulted_program.h"
#include "tests/support/input_win.h"
#include "tests/support/linux_proc_win.h"

namespace {

constexpr UtcSeconds NOON = 1797595200;  // 2026-12-18 12:00 UTC
constexpr std::int64_t HOUR = 3600;

// The help line's place below the chart in an 800 x 582 client at 96 DPI.
constexpr PixelRect HELP = {20, 544, 780, 582};

constexpr std::uint32_t EARTH_MARK = Rgb(90, 150, 230);
constexpr std::uint32_t SUNLIT_LINE = Rgb(255, 214, 10);

// A transect off the map's centre (where the Earth stands, near 0°, 0°) and short enough
// that every sample has a column of its own.
constexpr wchar_t TRANSECT[] = L"30 30 40 20";

struct Run {
    FaultedProgram f;
    HWND w = nullptr;
    ElevationProfile profile;
    ElevationMaxima maxima;
    double highest_m = 0.0;
};

LONG Beeps(const Run& r)
{
    return r.f.block->calls[FaultCallIndex("MessageBeep")];
}

std::wstring Copy(const Run& r)
{
    if (!PutClipboardText(DRIVER_TEXT))
        return L"(the driver cannot put its text on the clipboard)";
    TypeChord(VK_CONTROL, 'C');
    return AwaitCopyBy(r.w);
}

std::wstring PasteThenCopy(const Run& r, const std::wstring& text)
{
    if (!PutClipboardText(text))
        return L"(the driver cannot put its text on the clipboard)";
    TypeChord(VK_CONTROL, 'V');
    TypeChord(VK_CONTROL, 'C');
    return AwaitCopyBy(r.w);
}

std::wstring ChordThenCopy(const Run& r, WORD modifier, WORD key)
{
    if (!PutClipboardText(DRIVER_TEXT))
        return L"(the driver cannot put its text on the clipboard)";
    if (modifier != 0)
        TypeChord(modifier, key);
    else
        TypeKey(key);
    TypeChord(VK_CONTROL, 'C');
    return AwaitCopyBy(r.w);
}

// As the table writes numbers: a value that rounds to zero without its minus.
std::wstring TableNumber(double v, int decimals)
{
    std::wstring text = Decimals(v, decimals);
    if (!text.empty() && text[0] == L'-' && text.find_first_not_of(L"0.", 1) == std::wstring::npos)
        text.erase(0, 1);
    return text;
}

// The light's and the Earth's columns of the copied table are the core's at the moment.
bool TableAtMoment(const Run& r, const std::wstring& text, UtcSeconds moment, std::string* why = nullptr)
{
    const std::vector<std::vector<std::wstring>> lines = SplitTable(text);
    if (lines.size() != r.profile.samples.size() + 1 || lines[0].size() < 10 || lines[0][8] != L"earth_elevation_deg" ||
        lines[0][9] != L"earth_in_view") {
        if (why != nullptr)
            *why = "not the table of the light with the Earth's columns: " + Narrow(text.substr(0, 200));
        return false;
    }
    const std::vector<SampleSun> light = LightOf(r.profile, moment);
    std::vector<SampleEarth> earth;
    ComputeProfileEarth(r.profile, EarthAt(moment), r.maxima, r.highest_m, earth);
    for (std::size_t i = 0; i < light.size(); ++i) {
        const std::vector<std::wstring>& l = lines[i + 1];
        const std::wstring want[] = {
            TableNumber(light[i].elevation_deg, 2), light[i].light == SampleLight::Lit ? L"1" : L"0",
            TableNumber(earth[i].elevation_deg, 2), earth[i].view == EarthView::InView ? L"1" : L"0"};
        for (int k = 0; k < 4; ++k) {
            if (l.size() < 10 || l[6 + static_cast<std::size_t>(k)] != want[k]) {
                if (why != nullptr)
                    *why = "line " + std::to_string(i + 2) + " field " + std::to_string(7 + k) + " is " +
                           (l.size() < 10 ? std::string("missing") : Narrow(l[6 + static_cast<std::size_t>(k)])) +
                           ", not " + Narrow(want[k]);
                return false;
            }
        }
    }
    return true;
}

void CheckTableAt(const Run& r, const std::wstring& text, UtcSeconds moment, const char* what)
{
    std::string why;
    CHECK(TableAtMoment(r, text, moment, &why), "%s: %s", what, why.c_str());
}

Image Crop(const Image& frame, PixelRect rect)
{
    Image out;
    out.w = rect.right - rect.left;
    out.h = rect.bottom - rect.top;
    for (int y = rect.top; y < rect.bottom; ++y)
        for (int x = rect.left; x < rect.right; ++x)
            out.px.push_back(frame.At(x, y));
    return out;
}

// The help line as the program paints it: Segoe UI 14 in the muted colour, left, centred
// up and down.
Image PaintedHelp(const std::wstring& text)
{
    return PaintedLine(text, HELP, 14, RGB(64, 99, 91), DT_LEFT);
}

std::wstring MomentOf(UtcSeconds moment)
{
    return MomentText(moment);
}

// "8,760": the English UI's grouping.
std::wstring Grouped(std::int64_t n)
{
    const std::wstring digits = std::to_wstring(n);
    std::wstring out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += L',';
        out += digits[i];
    }
    return out;
}

std::wstring Signed1(double v)
{
    std::wstring text = Decimals(v, 1);
    if (text == L"-0.0")
        text = L"0.0";
    return text[0] == L'-' ? text : L"+" + text;
}

bool Start(Run& r)
{
    if (!StartCounted(r.f))
        return false;
    r.w = r.f.p.window;
    BuildElevationMaxima(Terrain.elevation, r.maxima);
    r.highest_m = GridMaxElevation(Terrain.elevation);
    return true;
}

// Hovers sample i by the pointer over the chart and waits for its frame.
void HoverSample(const Run& r, int i)
{
    const Image before = SettledClient(r.w);
    const PixelPoint v = ChartVertex(r.profile, i);
    PostMouse(r.w, WM_MOUSEMOVE, v.x, CHART.top + 10);
    CHECK(FrameChanges(r.w, before), "hovering sample %d shows no new frame", i);
}

void CheckKeys(Run& r)
{
    // From A (nothing hovered): forward, back, and back again, each to the core's minute.
    UtcSeconds moment = NOON;
    CheckTableAt(r, PasteThenCopy(r, L"2026-12-18 12:00Z"), moment, "the pasted moment");
    const LONG beeps = Beeps(r);
    const struct {
        WORD key;
        int direction;
        const char* what;
    } steps[] = {{VK_OEM_PERIOD, 1, "Ctrl+."}, {VK_OEM_COMMA, -1, "Ctrl+,"}, {VK_OEM_COMMA, -1, "Ctrl+, again"}};
    for (const auto& s : steps) {
        UtcSeconds next = 0;
        bool lit = false;
        if (!NextLightChange(r.profile.samples.front(), moment, s.direction, r.maxima, r.highest_m, next, lit)) {
            Fail("%s: the core finds no change of light at A from %lld", s.what, static_cast<long long>(moment));
            return;
        }
        CHECK(next % 60 == 0 && next != moment, "%s: the core's change is no whole minute", s.what);
        CheckTableAt(r, ChordThenCopy(r, VK_CONTROL, s.key), next, s.what);
        moment = next;
    }
    CHECK(Beeps(r) == beeps, "%ld beeps for changes that were found", Beeps(r) - beeps);

    // From a focused button, as from the window.
    const HWND out = GetDlgItem(r.w, 102);
    TypeKey(VK_TAB);
    if (WaitUntil([&] { return FocusOf(r.f.p) == out; }, EFFECT_MS)) {
        UtcSeconds next = 0;
        bool lit = false;
        if (NextLightChange(r.profile.samples.front(), moment, 1, r.maxima, r.highest_m, next, lit)) {
            CheckTableAt(r, ChordThenCopy(r, VK_CONTROL, VK_OEM_PERIOD), next, "Ctrl+. on the - button");
            moment = next;
        }
        for (int i = 0; i < 3; ++i)
            TypeKey(VK_TAB);
        CHECK(WaitUntil([&] { return FocusOf(r.f.p) == r.w; }, EFFECT_MS), "Tab does not bring the focus back");
    } else {
        Fail("the - button does not take the focus");
    }

    // A hovered sample's change, and the help line that names it and the Earth there.
    const int hovered = static_cast<int>(r.profile.samples.size() / 2);
    HoverSample(r, hovered);
    UtcSeconds next = 0;
    bool lit = false;
    if (NextLightChange(r.profile.samples[static_cast<std::size_t>(hovered)], moment, 1, r.maxima, r.highest_m, next,
                        lit)) {
        std::vector<SampleEarth> earth;
        ComputeProfileEarth(r.profile, EarthAt(moment), r.maxima, r.highest_m, earth);
        const SampleEarth& e = earth[static_cast<std::size_t>(hovered)];
        const wchar_t* view = e.view == EarthView::InView            ? L"in view"
                              : e.view == EarthView::HiddenByTerrain ? L"hidden"
                                                                     : L"below the horizon";
        const std::wstring help = L"Earth " + Signed1(e.elevation_deg) + L"\u00b0, " + view + L" \u00b7 " +
                                  (lit ? L"sunrise " : L"sunset ") + MomentOf(next) +
                                  L" UTC \u00b7 Ctrl+. Ctrl+, next / previous change of light";
        const Image want = PaintedHelp(help);
        CHECK(WaitUntil([&] { return Crop(CaptureClient(r.w), HELP).px == want.px; }, EFFECT_MS),
              "the hovered sample's help line does not read \"%s\"", Narrow(help).c_str());
        CheckTableAt(r, ChordThenCopy(r, VK_CONTROL, VK_OEM_PERIOD), next, "Ctrl+. on the hovered sample");
    } else {
        Fail("the core finds no change of light at sample %d", hovered);
    }
    PointerAway();
    PostMessageW(r.w, WM_MOUSELEAVE, 0, 0);  // nothing hovered

    // At the range's end the core finds none: a beep, and the table stays.
    const UtcSeconds end_moment = MOMENT_LAST - 59;
    const std::wstring at_end = PasteThenCopy(r, L"2100-12-31 23:59Z");
    CheckTableAt(r, at_end, end_moment, "the range's last minute");
    CHECK(!NextLightChange(r.profile.samples.front(), end_moment, 1, r.maxima, r.highest_m, next, lit),
          "the core finds a change after the range's last minute");
    const LONG before = Beeps(r);
    CHECK(ChordThenCopy(r, VK_CONTROL, VK_OEM_PERIOD) == at_end, "Ctrl+. without a change changed the table");
    CHECK(Beeps(r) == before + 1, "Ctrl+. without a change: %ld beeps, not one", Beeps(r) - before);

    // N: the present, as the driver's clock reads it around the key.
    const UtcSeconds now_before = static_cast<UtcSeconds>(std::time(nullptr));
    const std::wstring now_table = ChordThenCopy(r, 0, 'N');
    const UtcSeconds now_after = static_cast<UtcSeconds>(std::time(nullptr));
    bool matched = false;
    for (UtcSeconds t = now_before - 1; t <= now_after + 1 && !matched; ++t)
        matched = TableAtMoment(r, now_table, t);
    CHECK(matched, "N: the table is not the light of any moment from %lld to %lld", static_cast<long long>(now_before),
          static_cast<long long>(now_after));
}

void CheckEarthMark(const Run& r)
{
    // The mark at the sub-Earth point, inside the disc but off the centre cross's lines.
    const EarthPosition earth = EarthAt(NOON);
    const SunPosition sun = SunAt(NOON);
    const PixelPoint p = GeoToScreen({earth.sub_lon, earth.sub_lat});
    const PixelPoint s = GeoToScreen({sun.subsolar_lon, sun.subsolar_lat});
    const int dx[] = {3, -3, 3, -3}, dy[] = {3, 3, -3, -3};
    const Image frame = SettledClient(r.w);
    int earth_pixels = 0;
    for (int k = 0; k < 4; ++k)
        earth_pixels += frame.At(p.x + dx[k], p.y + dy[k]) == EARTH_MARK ? 1 : 0;
    const bool sun_over = std::abs(p.x - s.x) <= 13 && std::abs(p.y - s.y) <= 13;
    CHECK(sun_over || earth_pixels == 4, "the Earth's mark at (%d, %d): %d of 4 pixels in its colour", p.x, p.y,
          earth_pixels);
    // Its outline, the sun mark's: the outline's colour on the disc's rim, away from the
    // centre cross's lines through the map's middle.
    int rim = 0;
    for (int y = -7; y <= 7; ++y)
        for (int x = -7; x <= 7; ++x) {
            const int d2 = x * x + y * y;
            if (d2 >= 25 && d2 <= 49 && std::abs(x) >= 2 && std::abs(y) >= 2)
                rim += frame.At(p.x + x, p.y + y) == HEADER_BAND ? 1 : 0;
        }
    CHECK(sun_over || rim >= 12, "the Earth's mark has %d pixels of outline", rim);
}

// Pixels of the sunlit line's colour in the figure that the last copy put on the clipboard
// as a bitmap; -1 without one.
int SunlitPixelsInFigure()
{
    std::vector<BYTE> dib;
    if (OpenClipboardSoon(ClipboardWindow())) {
        const HANDLE bits = GetClipboardData(CF_DIB);
        const void* data = bits != nullptr ? GlobalLock(bits) : nullptr;
        if (data != nullptr) {
            dib.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + GlobalSize(bits));
            GlobalUnlock(bits);
        }
        CloseClipboard();
    }
    if (dib.size() < sizeof(BITMAPINFOHEADER))
        return -1;
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib.data(), sizeof header);
    const std::size_t stride = (static_cast<std::size_t>(header.biWidth) * 3 + 3) & ~std::size_t{3};
    if (header.biBitCount != 24 || dib.size() < sizeof header + stride * static_cast<std::size_t>(header.biHeight))
        return -1;
    int count = 0;
    for (int y = 0; y < header.biHeight; ++y)
        for (int x = 0; x < header.biWidth; ++x) {
            const BYTE* p =
                dib.data() + sizeof header + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
            count += p[0] == 10 && p[1] == 214 && p[2] == 255 ? 1 : 0;
        }
    return count;
}

// Shift+G: the globe centred on the sub-Earth point, the Earth's mark in the map panel's
// middle; G back to the map, as it was. With light off it beeps and nothing changes.
void CheckEarthGlobe(const Run& r)
{
    const Image map_frame = SettledClient(r.w);
    TypeChord(VK_SHIFT, 'G');
    CHECK(FrameChanges(r.w, map_frame), "Shift+G changed nothing");
    const Image globe = SettledClient(r.w);
    int earth_pixels = 0;
    for (int y = 260 - 8; y <= 260 + 8; ++y)
        for (int x = 400 - 8; x <= 400 + 8; ++x)
            earth_pixels += globe.At(x, y) == EARTH_MARK ? 1 : 0;
    CHECK(earth_pixels >= 40, "after Shift+G the map panel's middle holds %d pixels of the Earth's mark", earth_pixels);
    // 200 pixels left of the middle lies off the globe (its radius is 146 at zoom 1): the
    // panel's background there, where the map view shows relief.
    CHECK(globe.At(200, 262) != map_frame.At(200, 262) && globe.At(200, 262) == globe.At(MAP.left + 2, MAP.top + 2),
          "after Shift+G the pixel off the globe is %06x, the map view's %06x", globe.At(200, 262),
          map_frame.At(200, 262));
    TypeKey('G');
    CHECK(FrameChanges(r.w, globe), "G after Shift+G changed nothing");
}

// Waits for the copied table to carry a span's columns; the table, or nothing.
std::wstring AwaitSpanTable(const Run& r, DWORD ms)
{
    std::wstring text;
    WaitUntil(
        [&] {
            text = Copy(r);
            return text.find(L"\tearth_in_view_percent\r\n") != std::wstring::npos;
        },
        ms);
    return text;
}

void CheckSpan(Run& r)
{
    // A short span: the three columns as the core computes them, the moment its start.
    // Five days over the sunset of the transect's samples.
    const UtcSeconds start = NOON + 156 * HOUR, end = start + 120 * HOUR;
    // The paste is handled before the copy that follows it, and the driver's text goes on
    // the clipboard only then.
    std::wstring table = PasteThenCopy(r, L"2026-12-25 00:00 UTC \u2013 2026-12-30T00:00Z");
    if (table.find(L"\tearth_in_view_percent\r\n") == std::wstring::npos)
        table = AwaitSpanTable(r, EFFECT_MS);
    CheckTableAt(r, table, start, "the span's table");
    // The figure beside it draws the line across its plot.
    const int figure_line = SunlitPixelsInFigure();
    CHECK(figure_line >= 1000, "the copied figure has %d pixels of the sunlit line", figure_line);
    std::vector<SampleSpanStats> stats(r.profile.samples.size());
    std::atomic<bool> cancel{false};
    std::atomic<std::int64_t> done{0};
    ComputeSpanStats(r.profile, start, 120, 0, stats.size(), r.maxima, r.highest_m, cancel, done, stats.data());
    const std::vector<std::vector<std::wstring>> lines = SplitTable(table);
    int bad = 0;
    double lowest = 100.0, highest = 0.0;
    for (std::size_t i = 0; i < stats.size() && i + 1 < lines.size(); ++i) {
        const std::vector<std::wstring>& l = lines[i + 1];
        const std::wstring want[] = {TableNumber(stats[i].sunlit_percent, 1), std::to_wstring(stats[i].longest_dark_h),
                                     TableNumber(stats[i].earth_in_view_percent, 1)};
        lowest = stats[i].sunlit_percent < lowest ? stats[i].sunlit_percent : lowest;
        highest = stats[i].sunlit_percent > highest ? stats[i].sunlit_percent : highest;
        if ((l.size() != 13 || l[10] != want[0] || l[11] != want[1] || l[12] != want[2]) && bad++ < 2)
            Fail("the span's line %zu ends %s %s %s, not %s %s %s", i + 2, l.size() == 13 ? Narrow(l[10]).c_str() : "?",
                 l.size() == 13 ? Narrow(l[11]).c_str() : "?", l.size() == 13 ? Narrow(l[12]).c_str() : "?",
                 Narrow(want[0]).c_str(), Narrow(want[1]).c_str(), Narrow(want[2]).c_str());
    }
    CHECK(lines.size() == stats.size() + 1 && bad == 0, "%d of %zu lines differ from the core's statistics", bad,
          stats.size());
    std::printf("span of 120 h: sunlit %.1f ... %.1f %%\n", lowest, highest);

    // The chart's line: in its colour at each sample's column and height (a sample of them).
    const Image frame = SettledClient(r.w);
    int on_line = 0, looked = 0;
    for (std::size_t i = 0; i < stats.size(); i += 7) {
        const int x = ChartVertex(r.profile, static_cast<int>(i)).x;
        const int y = static_cast<int>(
            std::lround(CHART.top + (1.0 - stats[i].sunlit_percent / 100.0) * (CHART.bottom - 1 - CHART.top)));
        ++looked;
        bool found = false;
        for (int d = -1; d <= 1 && !found; ++d)
            found = frame.At(x, y + d) == SUNLIT_LINE;
        on_line += found ? 1 : 0;
    }
    CHECK(on_line == looked, "the sunlit line passes %d of %d samples' points", on_line, looked);
    const std::wstring help = L"Sunlight " + MomentOf(start) + L" \u2013 " + MomentOf(end) + L" UTC, 120 h: sunlit " +
                              Decimals(lowest, 1) + L" \u2026 " + Decimals(highest, 1) + L" % \u00b7 Esc drops";
    CHECK(Crop(frame, HELP).px == PaintedHelp(help).px, "the span's help line does not read \"%s\"",
          Narrow(help).c_str());

    // A hovered sample's status line: its light, then its three values.
    const int sample = 5;
    const ProfileSample& h = r.profile.samples[static_cast<std::size_t>(sample)];
    const double hover_args[] = {r.profile.length_km * sample / static_cast<double>(r.profile.samples.size() - 1),
                                 h.elevation_m, h.lat, h.lon};
    wchar_t hover_text[128] = {};
    FormatNumbers(hover_text, 128, FMT_HOVER, hover_args);
    const SampleSpanStats& hs = stats[static_cast<std::size_t>(sample)];
    const SampleSun& hl = LightOf(r.profile, start)[static_cast<std::size_t>(sample)];
    const wchar_t* light_word = hl.light == SampleLight::Lit      ? L"sunlit "
                                : hl.light == SampleLight::Shadow ? L"shadow "
                                                                  : L"night ";
    const std::wstring status = std::wstring(hover_text) + L"  |  " + light_word + Signed1(hl.elevation_deg) +
                                L"\u00b0  \u00b7  lit " + Decimals(hs.sunlit_percent, 1) + L" %, longest dark " +
                                std::to_wstring(hs.longest_dark_h) + L" h, Earth " +
                                Decimals(hs.earth_in_view_percent, 1) + L" %";
    PostMouse(r.w, WM_MOUSEMOVE, ChartVertex(r.profile, sample).x, CHART.top + 10);
    const Image status_band = PaintedStatus(status);
    CHECK(WaitUntil([&] { return Crop(CaptureClient(r.w), STATUS_BAND).px == status_band.px; }, EFFECT_MS),
          "the hovered sample's status line does not read \"%s\"", Narrow(status).c_str());
    PostMessageW(r.w, WM_MOUSELEAVE, 0, 0);

    // Escape drops them: the table of the light alone again, the line gone.
    const std::wstring after_escape = ChordThenCopy(r, 0, VK_ESCAPE);
    CHECK(after_escape.find(L"sunlit_percent") == std::wstring::npos, "after Escape the table keeps the span");
    CHECK(SunlitPixelsInFigure() == 0, "after Escape the figure still has the sunlit line");
    CheckTableAt(r, after_escape, start, "after Escape");

    // A long span over the longest profile (5761 samples), so that it runs for a while: its
    // progress in the help line, and a hover frame that shows while the progress does; then
    // Escape drops it and nothing of it comes later.
    PasteThenCopy(r, L"0 0 180 0");
    CHECK(PutClipboardText(L"2027-01-01T00:00Z/2045-12-31T00:00Z"), "the driver cannot put its text");
    TypeChord(VK_CONTROL, 'V');
    const std::int64_t hours = (DaysFromCivil(2045, 12, 31) - DaysFromCivil(2027, 1, 1)) * 24;
    std::vector<Image> progress;
    for (int percent = 0; percent < 100; ++percent)
        progress.push_back(
            PaintedHelp(L"Sunlight over " + Grouped(hours) + L" h: " + std::to_wstring(percent) + L" %"));
    const auto percent_in = [&](const Image& shot) {
        const Image band = Crop(shot, HELP);
        for (int k = 0; k < 100; ++k)
            if (band.px == progress[static_cast<std::size_t>(k)].px)
                return k;
        return -1;
    };
    const auto shown_percent = [&]() { return percent_in(CaptureClient(r.w)); };
    int first = -1;
    CHECK(WaitUntil([&] { return (first = shown_percent()) >= 0; }, EFFECT_MS),
          "the help line shows no progress of %lld h", static_cast<long long>(hours));
    PostMouse(r.w, WM_MOUSEMOVE, 400, CHART.top + 10);
    int during = -1;
    CHECK(WaitUntil(
              [&] {
                  const Image shot = CaptureClient(r.w);
                  return ShowsHoverLine(shot) && (during = percent_in(shot)) >= 0;
              },
              EFFECT_MS),
          "no hover frame while the span's progress shows");
    std::printf("span of %lld h over 5761 samples: progress %d %%, a hover frame at %d %%\n",
                static_cast<long long>(hours), first, during);
    const std::wstring dropped = ChordThenCopy(r, 0, VK_ESCAPE);
    CHECK(dropped.find(L"sunlit_percent") == std::wstring::npos, "Escape during the span: the table has its columns");
    CHECK(WaitUntil([&] { return shown_percent() < 0; }, EFFECT_MS),
          "after Escape the help line still shows the progress");
    PostMessageW(r.w, WM_MOUSELEAVE, 0, 0);
}

void CheckRefusals(Run& r)
{
    const std::wstring kept = PasteThenCopy(r, L"2026-12-18 12:00Z");
    const struct {
        const wchar_t* text;
        const wchar_t* message;
    } refused[] = {
        {L"2026-12-21 12:00Z \u2013 2026-12-18 12:00Z", L"Nothing pasted: the span ends before it starts"},
        {L"2026-12-18 12:00Z/2026-12-18 12:59Z", L"Nothing pasted: the span is shorter than 1 hour"},
        {L"2027-01-01T00:00Z/2046-01-02T00:00Z", L"Nothing pasted: the span is longer than 19 years"},
        {L"2026-12-18 12:00Z - 2101-01-01 00:00Z",
         L"Nothing pasted: the date or time does not exist or lies outside 1900\u20132100"},
    };
    for (const auto& c : refused) {
        const LONG beeps = Beeps(r);
        CHECK(PutClipboardText(c.text), "the driver cannot put its text");
        TypeChord(VK_CONTROL, 'V');
        const Image want = PaintedStatus(c.message, MESSAGE_BAND);
        CHECK(WaitUntil([&] { return Crop(CaptureClient(r.w), MESSAGE_BAND).px == want.px; }, EFFECT_MS),
              "%s: the status line does not say \"%s\"", Narrow(c.text).c_str(), Narrow(c.message).c_str());
        CHECK(Copy(r) == kept, "%s: the table changed", Narrow(c.text).c_str());
        CHECK(Beeps(r) == beeps + 1, "%s: %ld beeps, not one", Narrow(c.text).c_str(), Beeps(r) - beeps);
    }
}

}  // namespace

void CaseLightOverTime()
{
    Run r;
    if (!Start(r))
        return;
    SampleTransect(r.profile, {30.0, 30.0}, {40.0, 20.0}, Terrain);
    const std::wstring plain = PasteThenCopy(r, TRANSECT);
    CHECK(SplitTable(plain).size() == r.profile.samples.size() + 1, "the transect's table has %zu lines, not %zu",
          SplitTable(plain).size(), r.profile.samples.size() + 1);
    // Light off: no Earth on the map.
    const EarthPosition earth = EarthAt(NOON);
    const PixelPoint p = GeoToScreen({earth.sub_lon, earth.sub_lat});
    CHECK(SettledClient(r.w).At(p.x + 3, p.y + 3) != EARTH_MARK, "with light off the Earth's mark is drawn");

    // Shift+G with light off: a beep, nothing else.
    const LONG beeps = Beeps(r);
    const Image off_frame = SettledClient(r.w);
    TypeChord(VK_SHIFT, 'G');
    CHECK(WaitUntil([&] { return Beeps(r) == beeps + 1; }, EFFECT_MS), "Shift+G with light off: %ld beeps, not one",
          Beeps(r) - beeps);
    CHECK(SettledClient(r.w).px == off_frame.px, "Shift+G with light off changed the frame");

    CheckKeys(r);
    PasteThenCopy(r, L"2026-12-18 12:00Z");
    CheckEarthMark(r);
    CheckEarthGlobe(r);
    CheckSpan(r);
    CheckRefusals(r);

    PostMessageW(r.w, WM_COMMAND, 101, 0);
    DWORD code = 99;
    const bool ended = WaitExit(r.f.p, EFFECT_MS, &code);
    CHECK(ended && code == 0, "Quit: %s, exit code %#lx", ended ? "ended" : "still runs", code);
}
