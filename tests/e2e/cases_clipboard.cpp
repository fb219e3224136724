// The copy and paste keys: the profile as a table of text on the clipboard, read back by
// the driver through the platform's clipboard like any other program would, and transects
// the driver puts there.
#include "tests/e2e/cases.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "tests/e2e/driver_common.h"

namespace {

constexpr wchar_t TABLE_HEADER[] =
    L"distance_km\tlongitude_deg\tlatitude_deg\televation_m\tslope_deg\tterrain_slope_deg\r\n";
constexpr double PI = 3.14159265358979323846;

// Waits until the clipboard holds something else than the driver's text.
std::wstring AwaitCopy()
{
    std::wstring text = DRIVER_TEXT;
    WaitUntil([&] { return (text = ClipboardText()) != DRIVER_TEXT; }, EFFECT_MS);
    return text;
}

// Real keys are handled in order: once a later key's effect is on the screen, the keys
// before it have been handled too. An arrow key steps the view and so changes the frame.
bool KeysHandled(HWND w, DWORD timeout_ms)
{
    const Image before = SettledClient(w);
    TypeKey(VK_RIGHT);
    return WaitUntil([&] { return CaptureClient(w).px != before.px; }, timeout_ms);
}

// A number in C syntax that fills the whole field; ok turns false otherwise.
double Parsed(const std::wstring& field, bool& ok)
{
    wchar_t* end = nullptr;
    const double v = std::wcstod(field.c_str(), &end);
    if (field.empty() || end != field.c_str() + field.size())
        ok = false;
    return v;
}

// The driver's own reading of the slopes: Horn's 3 x 3 gradient of the sample's cell on the
// lunar sphere, columns wrapping, beyond a pole the polar row half the globe away (where
// east and west swap), and the path's direction toward B from the great circle's azimuth.
struct ExpectedSlopes {
    bool along_defined;
    double along_deg;
    double steepest_deg;
};

// The cell dc columns east and dr rows south of (c, r).
double GridMetres(int c, int r, int dc, int dr)
{
    int col = c + dc, row = r + dr;
    if (row < 0 || row > 2879) {
        row = r;
        col = c - dc + 2880;
    }
    col = (col + 2 * 5760) % 5760;
    const std::size_t at = (static_cast<std::size_t>(row) * 5760 + static_cast<std::size_t>(col)) * 2;
    return (Terrain.elevation[at] | Terrain.elevation[at + 1] << 8) * 0.5 - 10000.0;
}

double AzimuthRadians(const ProfileSample& p, const ProfileSample& q)
{
    const double f1 = p.lat * PI / 180.0, f2 = q.lat * PI / 180.0, dl = (q.lon - p.lon) * PI / 180.0;
    return std::atan2(std::sin(dl) * std::cos(f2),
                      std::cos(f1) * std::sin(f2) - std::sin(f1) * std::cos(f2) * std::cos(dl));
}

bool SamePlace(const ProfileSample& p, const ProfileSample& q)
{
    const double f1 = p.lat * PI / 180.0, f2 = q.lat * PI / 180.0, dl = (q.lon - p.lon) * PI / 180.0;
    const double h = std::sin((f2 - f1) / 2) * std::sin((f2 - f1) / 2) +
                     std::cos(f1) * std::cos(f2) * std::sin(dl / 2) * std::sin(dl / 2);
    return 2.0 * std::asin(std::sqrt(std::min(1.0, h))) < 1e-12;
}

ExpectedSlopes SlopesAt(const ElevationProfile& profile, std::size_t i)
{
    const ProfileSample& s = profile.samples[i];
    const double w = s.lon - std::floor((s.lon + 180.0) / 360.0) * 360.0;
    const int c = std::clamp(static_cast<int>((w + 180.0) * 5760.0 / 360.0), 0, 5759);
    const int r = std::clamp(static_cast<int>((90.0 - s.lat) * 2880.0 / 180.0), 0, 2879);
    const double phi = (90.0 - (r + 0.5) / 16.0) * PI / 180.0;
    const double dx = 2.0 * PI * 1737400.0 * std::cos(phi) / 5760.0, dy = PI * 1737400.0 / 2880.0;
    const auto z = [&](int dc, int dr) { return GridMetres(c, r, dc, dr); };
    const double east = ((z(1, -1) + 2 * z(1, 0) + z(1, 1)) - (z(-1, -1) + 2 * z(-1, 0) + z(-1, 1))) / (8 * dx);
    const double north = ((z(-1, -1) + 2 * z(0, -1) + z(1, -1)) - (z(-1, 1) + 2 * z(0, 1) + z(1, 1))) / (8 * dy);
    ExpectedSlopes e{false, 0.0, std::atan(std::hypot(east, north)) * 180.0 / PI};
    const std::size_t last = profile.samples.size() - 1;
    const ProfileSample& other = i < last ? profile.samples[i + 1] : profile.samples[i - 1];
    if (std::fabs(s.lat) < 90.0 && !SamePlace(s, other)) {
        const double theta = i < last ? AzimuthRadians(s, other) : AzimuthRadians(s, other) + PI;
        e.along_defined = true;
        e.along_deg = std::atan(east * std::sin(theta) + north * std::cos(theta)) * 180.0 / PI;
    }
    return e;
}

// The copied table against the profile that the driver computes itself from the test
// pattern: the lines and their ends, the ends A and B, every sample's coordinates and
// elevation, the distances (the last one the length itself), both slopes, and the summary
// line's lowest and highest values.
void CheckProfileTable(const std::wstring& text, const ElevationProfile& profile, const char* what)
{
    const std::size_t n = profile.samples.size();
    CHECK(text.size() >= 2 && text.compare(text.size() - 2, 2, L"\r\n") == 0, "%s: the last line has no CR LF", what);
    CHECK(text.compare(0, std::wcslen(TABLE_HEADER), TABLE_HEADER) == 0, "%s: the header reads \"%s\"", what,
          Narrow(text.substr(0, text.find(L"\r\n"))).c_str());
    const std::vector<std::vector<std::wstring>> lines = SplitTable(text);
    std::size_t stray = 0;
    for (const std::vector<std::wstring>& line : lines)
        for (const std::wstring& field : line)
            stray += field.find_first_of(L"\r\n") != std::wstring::npos ? 1u : 0u;
    CHECK(stray == 0, "%s: %zu lines hold a CR or LF that is not a line end", what, stray);
    CHECK(lines.size() == n + 1, "%s: %zu lines, not a header and %zu samples", what, lines.size(), n);
    if (lines.size() != n + 1 || n < 2)
        return;

    int bad_lines = 0;
    double lowest = 1e300;
    double highest = -1e300;
    const double step_km = profile.length_km / static_cast<double>(n - 1);
    for (std::size_t i = 0; i < n; ++i) {
        const std::vector<std::wstring>& f = lines[i + 1];
        const ProfileSample& s = profile.samples[i];
        bool ok = f.size() == 6;
        if (ok) {
            const double distance_km = Parsed(f[0], ok);
            const double lon = Parsed(f[1], ok);
            const double lat = Parsed(f[2], ok);
            const double elevation_m = Parsed(f[3], ok);
            lowest = std::min(lowest, elevation_m);
            highest = std::max(highest, elevation_m);
            ok = ok && std::fabs(distance_km - step_km * static_cast<double>(i)) <= 0.0005 + 1e-9;
            ok = ok && std::fabs(lon - s.lon) <= 0.5e-6 + 1e-9 && std::fabs(lat - s.lat) <= 0.5e-6 + 1e-9;
            // The test pattern's elevations are whole metres: the text is exact.
            ok = ok && f[3] == Decimals(s.elevation_m, 1);
            const ExpectedSlopes e = SlopesAt(profile, i);
            if (e.along_defined)
                ok = ok && std::fabs(Parsed(f[4], ok) - e.along_deg) <= 0.005 + 1e-6;
            else
                ok = ok && f[4].empty();
            ok = ok && std::fabs(Parsed(f[5], ok) - e.steepest_deg) <= 0.005 + 1e-6;
        }
        if (!ok && bad_lines++ < 3) {
            std::wstring line;
            for (const std::wstring& field : f)
                line += (line.empty() ? L"" : L" | ") + field;
            Fail("%s: line %zu reads \"%s\" for the sample at (%.6f, %.6f), %.1f m", what, i + 2, Narrow(line).c_str(),
                 s.lon, s.lat, s.elevation_m);
        }
    }
    CHECK(bad_lines == 0, "%s: %d of %zu sample lines are wrong", what, bad_lines, n);
    const std::vector<std::wstring>& first = lines[1];
    const std::vector<std::wstring>& last = lines[n];
    const ProfileSample& a = profile.samples.front();
    const ProfileSample& b = profile.samples.back();
    CHECK(first.size() == 6 && first[0] == L"0.000" && first[1] == Decimals(a.lon, 6) && first[2] == Decimals(a.lat, 6),
          "%s: the first line is not A at (%.6f, %.6f)", what, a.lon, a.lat);
    CHECK(last.size() == 6 && last[0] == Decimals(profile.length_km, 3) && last[1] == Decimals(b.lon, 6) &&
              last[2] == Decimals(b.lat, 6),
          "%s: the last line is not B at (%.6f, %.6f), %.3f km from A", what, b.lon, b.lat, profile.length_km);
    // The summary line shows them without decimals.
    CHECK(Decimals(lowest, 0) == Decimals(profile.min_m, 0) && Decimals(highest, 0) == Decimals(profile.max_m, 0),
          "%s: elevations from %.1f to %.1f m, the summary has %.0f to %.0f m", what, lowest, highest, profile.min_m,
          profile.max_m);
}

double AnonymousMib(unsigned pid)
{
    return static_cast<double>(StatusKib(ReadWholeFile(ProcEntry(pid, L"status")), "RssAnon:")) / 1024.0;
}

}  // namespace

// Ctrl+C and Ctrl+Insert from the window and from its buttons; nothing while B is awaited;
// a clipboard that another program holds neither stalls the window nor costs memory.
void CaseCopy()
{
    ScopedProgram s;
    if (!StartFocused(s.p))
        return;
    const HWND w = s.p.window;
    UseStartView();
    LoadPatternTerrain();
    ElevationProfile start;
    SampleTransect(start, DEFAULT_POINT_A, DEFAULT_POINT_B, Terrain);
    CHECK(start.samples.size() == 867, "the driver's start profile has %zu samples, not 867", start.samples.size());

    // Ctrl+C with the window focused; the frame stays as it was.
    CHECK(PutClipboardText(DRIVER_TEXT), "the driver cannot put its own text on the clipboard");
    const Image before = SettledClient(w);
    TypeChord(VK_CONTROL, 'C');
    const std::wstring copied = AwaitCopy();
    CheckProfileTable(copied, start, "Ctrl+C");
    CHECK(SettledClient(w).px == before.px, "the copy changed the frame");

    // The other key, and both keys on a focused button, whose key messages go to it.
    const HWND out = GetDlgItem(w, 102);
    const HWND full = GetDlgItem(w, 104);
    const struct {
        int tabs;
        HWND focus;
        WORD key;
        const char* what;
    } copies[] = {
        {0, w, VK_INSERT, "Ctrl+Insert"},
        {1, out, 'C', "Ctrl+C on the - button"},
        {2, full, VK_INSERT, "Ctrl+Insert on the Full map button"},
        {1, w, 'C', "Ctrl+C after Tab back to the window"},
    };
    for (const auto& c : copies) {
        for (int i = 0; i < c.tabs; ++i)
            TypeKey(VK_TAB);
        if (!WaitUntil([&] { return FocusOf(s.p) == c.focus; }, EFFECT_MS)) {
            Fail("%s: the focus is elsewhere", c.what);
            continue;
        }
        CHECK(PutClipboardText(DRIVER_TEXT), "%s: the driver cannot put its own text on the clipboard", c.what);
        const Image frame = SettledClient(w);
        TypeChord(VK_CONTROL, c.key);
        const std::wstring text = AwaitCopy();
        CHECK(text == copied, "%s: %zu characters on the clipboard, not the %zu of Ctrl+C", c.what, text.size(),
              copied.size());
        CHECK(SettledClient(w).px == frame.px, "%s: the copy changed the frame", c.what);
    }

    // Held by the driver: the copy is given up after a short while, and the window goes on
    // answering. A message is sent again and again from the key press on until the arrow
    // key typed after the copy key has stepped the view, so one of them waits while the
    // copy runs: each must be answered within a second (the copy gives up after about a
    // tenth of one). The copy was dropped, so the driver's text is still there afterwards.
    CHECK(PutClipboardText(DRIVER_TEXT), "the driver cannot put its own text on the clipboard");
    if (OpenClipboardSoon(ClipboardWindow())) {
        const Image frame = SettledClient(w);
        TypeChord(VK_CONTROL, 'C');
        TypeKey(VK_RIGHT);
        const ULONGLONG pressed_at = GetTickCount64();
        DWORD slowest_ms = 0;
        bool stepped = false;
        while (!stepped && GetTickCount64() - pressed_at < EFFECT_MS) {
            const ULONGLONG sent_at = GetTickCount64();
            DWORD_PTR result = 0;
            const bool answered = SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &result) != 0;
            slowest_ms = std::max(slowest_ms, static_cast<DWORD>(GetTickCount64() - sent_at));
            if (!answered)
                break;
            stepped = CaptureClient(w).px != frame.px;
        }
        CloseClipboard();
        CHECK(slowest_ms < 1000, "with the clipboard held a sent message waited %lu ms for an answer", slowest_ms);
        CHECK(stepped, "the key after the copy key was not handled while the clipboard was held");
        const std::wstring text = ClipboardText();
        CHECK(text == DRIVER_TEXT, "after the clipboard was held, it has %zu characters, not the driver's text",
              text.size());
    } else {
        Fail("the driver cannot open the clipboard");
    }

    // Every copy that finds the clipboard held frees its text: 80 of them would leak some
    // 5 MiB (a table of 868 lines is about 66 KiB), and the memory stays flat.
    const unsigned pid = LinuxPidOf(ProgramPath(L"pattern"));
    CHECK(pid != 0, "the program's Linux process is not found");
    if (pid != 0 && OpenClipboardSoon(ClipboardWindow())) {
        for (int i = 0; i < 10; ++i)
            TypeChord(VK_CONTROL, 'C');
        // About a tenth of a second each.
        CHECK(KeysHandled(w, EFFECT_MS), "10 copies to a held clipboard were not done");
        const double settled_mib = AnonymousMib(pid);
        for (int i = 0; i < 80; ++i)
            TypeChord(VK_CONTROL, i % 2 == 0 ? 'C' : VK_INSERT);
        CHECK(KeysHandled(w, EFFECT_MS + 8000), "80 copies to a held clipboard were not done");
        const double grown_mib = AnonymousMib(pid) - settled_mib;
        CloseClipboard();
        CHECK(grown_mib < 3.0, "80 copies to a held clipboard took %.1f MiB", grown_mib);
    }

    // The program kept its state: the next copy is the same table.
    CHECK(PutClipboardText(DRIVER_TEXT), "the driver cannot put its own text on the clipboard");
    TypeChord(VK_CONTROL, 'C');
    CHECK(AwaitCopy() == copied, "after the held clipboard the copy is not the profile's table");

    // A placed, B awaited: no profile, and the clipboard keeps the driver's text.
    Click(w, 400, 260);
    CHECK(WaitUntil([&] { return ChartIsEmpty(CaptureClient(w)); }, EFFECT_MS), "the click placed no A");
    CHECK(PutClipboardText(DRIVER_TEXT), "the driver cannot put its own text on the clipboard");
    TypeChord(VK_CONTROL, 'C');
    TypeChord(VK_CONTROL, VK_INSERT);
    CHECK(KeysHandled(w, EFFECT_MS), "the keys after the copy keys were not handled");
    const std::wstring kept = ClipboardText();
    CHECK(kept == DRIVER_TEXT, "with B awaited the copy keys put %zu characters on the clipboard", kept.size());
}

namespace {

enum class PasteKey { ControlV, ShiftInsert };

// The driver's text on the clipboard, the paste key, then Ctrl+C: keys are handled in
// order, so the copy shows the profile that the paste left.
std::wstring PasteThenCopy(HWND w, const std::wstring& text, PasteKey key)
{
    if (!PutClipboardText(text))
        return L"(the driver cannot put its text on the clipboard)";
    if (key == PasteKey::ControlV)
        TypeChord(VK_CONTROL, 'V');
    else
        TypeChord(VK_SHIFT, VK_INSERT);
    TypeChord(VK_CONTROL, 'C');
    return AwaitCopyBy(w);
}

// A probe of the map far from the transects below: which texel the view puts there.
Texel MapProbe(HWND w)
{
    return TexelAt(SettledClient(w), MAP.left + 6, MAP.top + 6);
}

}  // namespace

// Ctrl+V and Shift+Insert from the window and its buttons: the program's own table, the
// four-number forms, a path across the date line, a paste while B is awaited, the view
// kept or returned to the full map; every refused text leaves the profile as it was and
// the window answering.
void CasePaste()
{
    ScopedProgram s;
    if (!StartFocused(s.p))
        return;
    const HWND w = s.p.window;
    UseStartView();
    LoadPatternTerrain();
    ElevationProfile start;
    SampleTransect(start, DEFAULT_POINT_A, DEFAULT_POINT_B, Terrain);
    const Image start_frame = SettledStartFrame(w);
    CheckStartFrame(start_frame, "before any paste");

    CHECK(PutClipboardText(DRIVER_TEXT), "the driver cannot put its own text on the clipboard");
    TypeChord(VK_CONTROL, 'C');
    const std::wstring copied = AwaitCopyBy(w);
    CheckProfileTable(copied, start, "the start profile");

    // The same transect twice: the same table and the same frame.
    const struct {
        const char* what;
        std::wstring text;
        PasteKey key;
    } same[] = {
        {"the copied table pasted", copied, PasteKey::ControlV},
        {"the copied table with LF line ends",
         [&] {
             std::wstring t;
             for (const wchar_t c : copied)
                 if (c != L'\r')
                     t.push_back(c);
             return t;
         }(),
         PasteKey::ShiftInsert},
        {"18°W 7°N, 9°E 4°N", L"18°W 7°N, 9°E 4°N", PasteKey::ControlV},
        {"latitudes first", L"7°N 18°W\r\n4°N 9°E\r\n", PasteKey::ShiftInsert},
    };
    for (const auto& c : same) {
        const std::wstring text = PasteThenCopy(w, c.text, c.key);
        CHECK(text == copied, "%s: %zu characters copied afterwards, not the start profile's %zu", c.what, text.size(),
              copied.size());
        CHECK(SettledClient(w).px == start_frame.px, "%s: the frame is not the start frame", c.what);
    }

    // Typed transects: the table and the chart of the driver's own profile of them.
    const struct {
        const char* what;
        std::wstring text;
        GeoPoint a, b;
        PasteKey key;
    } typed[] = {
        {"a typed transect", L"12.5 -30.25, 40.75 -10.5", {12.5, -30.25}, {40.75, -10.5}, PasteKey::ControlV},
        {"across the date line", L"170°E 10°S; 170°W 5°N", {170.0, -10.0}, {-170.0, 5.0}, PasteKey::ControlV},
        {"Shift+Insert", L"-40\t20\n-10\t35", {-40.0, 20.0}, {-10.0, 35.0}, PasteKey::ShiftInsert},
        // Degrees, minutes and seconds: the points are the doubles nearest to them.
        {"Apollo 11 to Apollo 17",
         L"0°40′27″N 23°28′23″E, 20°11′27″N 30°46′18″E",
         {(23 * 3600 + 28 * 60 + 23) / 3600.0, (40 * 60 + 27) / 3600.0},
         {(30 * 3600 + 46 * 60 + 18) / 3600.0, (20 * 3600 + 11 * 60 + 27) / 3600.0},
         PasteKey::ControlV},
    };
    for (const auto& c : typed) {
        ElevationProfile expected;
        SampleTransect(expected, c.a, c.b, Terrain);
        CheckProfileTable(PasteThenCopy(w, c.text, c.key), expected, c.what);
        CheckChartShows(SettledClient(w), expected, c.what);
    }

    // Samples in the polar row, whose slopes look beyond the pole: the table alone, as the
    // chart is any profile's chart, checked above.
    {
        ElevationProfile expected;
        SampleTransect(expected, {-100.0, 89.5}, {80.0, 89.5}, Terrain);
        CheckProfileTable(PasteThenCopy(w, L"-100 89.5 80 89.5", PasteKey::ControlV), expected, "over the north pole");
    }

    // From the focused buttons, whose key messages go to them.
    const HWND out = GetDlgItem(w, 102);
    const HWND full = GetDlgItem(w, 104);
    TypeKey(VK_TAB);
    if (WaitUntil([&] { return FocusOf(s.p) == out; }, EFFECT_MS)) {
        ElevationProfile expected;
        SampleTransect(expected, {5.0, 5.0}, {15.0, -5.0}, Terrain);
        CheckProfileTable(PasteThenCopy(w, L"5 5 15 -5", PasteKey::ControlV), expected, "Ctrl+V on the - button");
    } else {
        Fail("the - button does not take the focus");
    }
    TypeKey(VK_TAB);
    TypeKey(VK_TAB);
    if (WaitUntil([&] { return FocusOf(s.p) == full; }, EFFECT_MS)) {
        CHECK(PasteThenCopy(w, L"-18 7 9 4", PasteKey::ShiftInsert) == copied,
              "Shift+Insert on the Full map button: not the start profile");
    } else {
        Fail("the Full map button does not take the focus");
    }
    TypeKey(VK_TAB);
    CHECK(WaitUntil([&] { return FocusOf(s.p) == w; }, EFFECT_MS), "Tab does not return the focus to the window");

    // A placed and B awaited: the paste places both.
    Click(w, 400, 260);
    CHECK(WaitUntil([&] { return ChartIsEmpty(CaptureClient(w)); }, EFFECT_MS), "the click placed no A");
    CHECK(PasteThenCopy(w, L"-18 7 9 4", PasteKey::ControlV) == copied, "with B awaited: not the start profile");
    CHECK(SettledClient(w).px == start_frame.px, "with B awaited: the frame is not the start frame");

    // Zoomed in once (the map shows about 117 degrees of longitude and 45 of latitude
    // either side of the centre): a transect in sight keeps the view, one beyond it brings
    // the full map back.
    TypeKey(VK_ADD);
    CHECK(WaitUntil([&] { return CaptureClient(w).px != start_frame.px; }, EFFECT_MS), "+ does not zoom in");
    const Texel zoomed = MapProbe(w);
    {
        ElevationProfile expected;
        SampleTransect(expected, {-30.0, 20.0}, {30.0, -20.0}, Terrain);
        CheckProfileTable(PasteThenCopy(w, L"-30 20 30 -20", PasteKey::ControlV), expected, "zoomed, in sight");
        const Texel kept = MapProbe(w);
        CHECK(kept.valid && kept.col == zoomed.col && kept.row == zoomed.row,
              "zoomed, in sight: the view moved (%s, before %s)", Describe(kept).c_str(), Describe(zoomed).c_str());
    }
    {
        ElevationProfile expected;
        SampleTransect(expected, {-30.0, 20.0}, {30.0, 60.0}, Terrain);
        CheckProfileTable(PasteThenCopy(w, L"-30 20 30 60", PasteKey::ControlV), expected, "zoomed, out of sight");
        const Texel top = TexelAt(SettledClient(w), 400, MAP.top);
        CHECK(top.valid && top.col == 4096 && top.row == 0, "zoomed, out of sight: not the full map (%s at the top)",
              Describe(top).c_str());
    }
    CHECK(PasteThenCopy(w, L"-18 7 9 4", PasteKey::ControlV) == copied, "back to the start: not the start profile");
    CHECK(SettledClient(w).px == start_frame.px, "back to the start: the frame is not the start frame");

    // Refused: nothing changes, and the window answers. Each text, taken, would give another
    // transect than the start one shown.
    std::wstring surrogate = L"1 2 3 4";
    surrogate.push_back(static_cast<wchar_t>(0xD800));
    const std::wstring refused[] = {
        L"",
        L"  \r\n",
        L"1 2 3",
        L"1 2 3 4 5",
        L"1 95 2 3",
        L"from 1 2 3 4",
        L"1e3 2 3 4",
        L"12W5N 30E 2N",
        L"inf 1 2 3",
        L"7N 4N 18W 9E",
        surrogate,
        std::wstring(TABLE_HEADER) + L"0.000\t1.0\t2.0\t3.0\r\n",
        L"0°60′N 23°28′23″E 20°11′27″N 30°46′18″E",
        L"-40 20 -10 35" + std::wstring(1100000, L' '),
    };
    for (const std::wstring& text : refused) {
        std::string what = "\"";
        what += Narrow(text.substr(0, 24));
        what += text.size() > 24 ? "\"..." : "\"";
        const std::wstring after = PasteThenCopy(w, text, PasteKey::ControlV);
        CHECK(after == copied, "%s: the profile changed (%zu characters copied afterwards)", what.c_str(),
              after.size());
        CHECK(SendTo(w, WM_NULL, 0, 0), "%s: the window does not answer", what.c_str());
    }
    // The last refusal's message stands in the status line for a while; a key that changes
    // nothing else (Escape without a hover) ends it.
    PostKey(w, VK_ESCAPE);
    WorkedThroughPosted(w, EFFECT_MS);
    CHECK(SettledClient(w).px == start_frame.px, "after the refused texts the frame is not the start frame");

    // No text at all on the clipboard, and a clipboard held by the driver (with a text it
    // would take): nothing changes either.
    if (OpenClipboardSoon(ClipboardWindow())) {
        EmptyClipboard();
        CloseClipboard();
        TypeChord(VK_CONTROL, 'V');
        TypeChord(VK_CONTROL, 'C');
        CHECK(AwaitCopyBy(w) == copied, "no text on the clipboard: the profile changed");
    }
    CHECK(PutClipboardText(L"1 2 3 4"), "the driver cannot put its own text on the clipboard");
    if (OpenClipboardSoon(ClipboardWindow())) {
        TypeChord(VK_CONTROL, 'V');
        CHECK(KeysHandled(w, EFFECT_MS), "the keys after a paste from a held clipboard were not handled");
        CloseClipboard();
        TypeKey(VK_LEFT);
        TypeChord(VK_CONTROL, 'C');
        CHECK(AwaitCopyBy(w) == copied, "a held clipboard: the profile changed");
    } else {
        Fail("the driver cannot open the clipboard");
    }
}

// The real terrain: the start profile's path slope is rarely exactly level, as it was when
// two samples shared each cell and the slope was taken between them.
void CaseStartSlopes()
{
    ScopedProgram s;
    if (!StartFocused(s.p, L".."))
        return;
    const HWND w = s.p.window;
    CHECK(PutClipboardText(DRIVER_TEXT), "the driver cannot put its own text on the clipboard");
    TypeChord(VK_CONTROL, 'C');
    const std::vector<std::vector<std::wstring>> lines = SplitTable(AwaitCopyBy(w));
    std::size_t rows = 0, zeros = 0;
    double steepest_along = 0.0, steepest = 0.0;
    bool ok = true;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        if (lines[i].size() != 6) {
            ok = false;
            continue;
        }
        ++rows;
        zeros += lines[i][4] == L"0.00" ? 1u : 0u;
        steepest_along = std::max(steepest_along, std::fabs(Parsed(lines[i][4], ok)));
        steepest = std::max(steepest, Parsed(lines[i][5], ok));
    }
    CHECK(ok && rows == 867, "the start profile's table has %zu lines of six numbers, not 867", rows);
    const double share = rows > 0 ? 100.0 * static_cast<double>(zeros) / static_cast<double>(rows) : 100.0;
    std::printf("start profile: largest |slope_deg| %.2f, largest terrain_slope_deg %.2f, slope_deg 0.00 on %zu of "
                "%zu lines (%.1f %%)\n",
                steepest_along, steepest, zeros, rows, share);
    CHECK(share < 5.0, "slope_deg is 0.00 on %.1f %% of the start profile's lines", share);
}

namespace {

// What the driver reads from the copied figure's metafile: the area's polygon, the lines
// drawn from point to point, and every text with where it was written.
struct FigureText {
    std::wstring text;
    RECTL bounds;
    POINTL reference;
};

struct FigureRecords {
    int polygons = 0;
    std::vector<POINT> polygon;
    std::vector<std::pair<POINT, POINT>> lines;
    POINT at = {0, 0};
    std::vector<FigureText> texts;
    int comments = 0;                // where an EMF+ picture would hide
    std::vector<BYTE> font_quality;  // of every font the picture creates
};

int CALLBACK ReadFigureRecord(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data)
{
    auto* f = reinterpret_cast<FigureRecords*>(data);
    switch (record->iType) {
    case EMR_POLYGON16: {
        const auto* p = reinterpret_cast<const EMRPOLYGON16*>(record);
        ++f->polygons;
        f->polygon.clear();
        for (DWORD i = 0; i < p->cpts; ++i)
            f->polygon.push_back({p->apts[i].x, p->apts[i].y});
        break;
    }
    case EMR_POLYGON: {
        const auto* p = reinterpret_cast<const EMRPOLYGON*>(record);
        ++f->polygons;
        f->polygon.clear();
        for (DWORD i = 0; i < p->cptl; ++i)
            f->polygon.push_back({p->aptl[i].x, p->aptl[i].y});
        break;
    }
    case EMR_MOVETOEX: {
        const auto* m = reinterpret_cast<const EMRMOVETOEX*>(record);
        f->at = {m->ptl.x, m->ptl.y};
        break;
    }
    case EMR_LINETO: {
        const auto* l = reinterpret_cast<const EMRLINETO*>(record);
        const POINT to = {l->ptl.x, l->ptl.y};
        f->lines.push_back({f->at, to});
        f->at = to;
        break;
    }
    case EMR_EXTTEXTOUTW: {
        const auto* t = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
        const auto* chars =
            reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(record) + t->emrtext.offString);
        f->texts.push_back({std::wstring(chars, t->emrtext.nChars), t->rclBounds, t->emrtext.ptlReference});
        break;
    }
    case EMR_GDICOMMENT: ++f->comments; break;
    case EMR_EXTCREATEFONTINDIRECTW:
        f->font_quality.push_back(
            reinterpret_cast<const EMREXTCREATEFONTINDIRECTW*>(record)->elfw.elfLogFont.lfQuality);
        break;
    default: break;
    }
    return 1;
}

// A tick label's number (with U+2212 for minus); false for any other text.
bool LabelValue(const std::wstring& text, double* value)
{
    std::wstring plain = text;
    for (wchar_t& c : plain)
        if (c == L'\u2212')
            c = L'-';
    if (plain.empty() || plain.find_first_not_of(L"-0123456789.") != std::wstring::npos)
        return false;
    bool ok = true;
    *value = Parsed(plain, ok);
    return ok;
}

// Tick values that step evenly by 1, 2 or 5 x 10^k, 4 to 10 intervals; the step.
double CheckEvenTicks(std::vector<double> values, const char* axis, const char* what)
{
    std::sort(values.begin(), values.end());
    if (values.size() < 5 || values.size() > 11) {
        Fail("%s: %zu %s labels, not 5 to 11", what, values.size(), axis);
        return 0.0;
    }
    const double step = values[1] - values[0];
    bool even = step > 0;
    for (std::size_t i = 1; i < values.size(); ++i)
        even = even && std::fabs(values[i] - values[i - 1] - step) <= step * 1e-6;
    const double power = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double mantissa = step / power;
    const bool nice =
        std::fabs(mantissa - 1) < 1e-6 || std::fabs(mantissa - 2) < 1e-6 || std::fabs(mantissa - 5) < 1e-6;
    CHECK(even && nice, "%s: the %s labels from %g to %g do not step evenly by 1, 2 or 5 x 10^k (first step %g)", what,
          axis, values.front(), values.back(), step);
    return step;
}

std::wstring Hemisphere(double v, wchar_t positive, wchar_t negative)
{
    const std::wstring size = Decimals(std::fabs(v), 3);
    return size + L"\u00b0 " + (v < 0 && size != L"0.000" ? negative : positive);
}

std::wstring WithMinusSign(std::wstring text)
{
    for (wchar_t& c : text)
        if (c == L'-')
            c = L'\u2212';
    return text;
}

// A ratio of 10 or more with two significant digits, as the C library rounds it: 318.15 is
// "320".
std::wstring TwoSignificantDigits(double ratio)
{
    char e[16];
    std::snprintf(e, sizeof e, "%.1e", ratio);  // "3.2e+02"
    const int exponent = std::atoi(e + 4);
    std::wstring digits = {static_cast<wchar_t>(e[0]), static_cast<wchar_t>(e[2])};
    digits.append(static_cast<std::size_t>(std::max(exponent - 1, 0)), L'0');
    return digits;
}

std::wstring UnixPath(const std::wstring& windows_path)
{
    std::wstring path = windows_path.substr(windows_path.rfind(L':') + 1);
    for (wchar_t& c : path)
        if (c == L'\\')
            c = L'/';
    return path;
}

// The picture as a Linux program reads it from the X clipboard, through Wine's bridge: xclip
// run by the platform as a Unix program (the driver gets no handle of it to wait on, so it
// waits for the file that says it is done).
std::string XClipboardBmp()
{
    const std::wstring out =
        UnixPath(ShotsFolder) + L"/" + std::wstring(CaseName.begin(), CaseName.end()) + L".xclip.bmp";
    const std::wstring done = out + L".done";
    DeleteFileW((L"Z:" + out).c_str());
    DeleteFileW((L"Z:" + done).c_str());
    std::wstring command = L"/bin/sh -c \"xclip -selection clipboard -t image/bmp -o > '" + out + L"'; echo $? > '" +
                           done + L".part'; mv '" + done + L".part' '" + done + L"'\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessW(L"Z:\\bin\\sh", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return "(xclip could not be started)";
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    std::string rc;
    if (!WaitUntil([&] { return !(rc = ReadWholeFile(L"Z:" + done)).empty(); }, EFFECT_MS))
        return "(xclip did not end)";
    if (rc.compare(0, 1, "0") != 0)
        return "(xclip ended with " + rc.substr(0, rc.find('\n')) + ")";
    return ReadWholeFile(L"Z:" + out);
}

// The name of the smallest feature of the program's names whose circle holds p, or none.
std::wstring HoldingName(double lon, double lat)
{
    const Gazetteer& g = PatternProgramNames();
    const std::int32_t i = FeatureHolding(g, {lon, lat});
    return i < 0 ? std::wstring() : FeatureAt(g, static_cast<std::uint32_t>(i)).name;
}

// The figure's title: both ends, each with the name of the place that holds it (its
// position then in brackets), the length and the range.
std::wstring ExpectedTitle(const ElevationProfile& profile)
{
    auto end = [](const ProfileSample& s) {
        const std::wstring position = Hemisphere(s.lat, L'N', L'S') + L" " + Hemisphere(s.lon, L'E', L'W');
        const std::wstring name = HoldingName(s.lon, s.lat);
        return name.empty() ? position : name + L" (" + position + L")";
    };
    return L"A " + end(profile.samples.front()) + L" \u2013 B " + end(profile.samples.back()) + L" \u00b7 " +
           Decimals(profile.length_km, 1) + L" km \u00b7 " +
           WithMinusSign((profile.min_m >= 0 ? L"+" : L"") + Decimals(profile.min_m, 0)) + L" \u2026 " +
           WithMinusSign((profile.max_m >= 0 ? L"+" : L"") + Decimals(profile.max_m, 0)) + L" m";
}

// The width of a text in Segoe UI of the given pixel size, as a memory DC of the screen
// measures it.
LONG TextWidth(const std::wstring& text, int size)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    const HFONT font = CreateFontW(-size, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, L"Segoe UI");
    const HGDIOBJ kept = SelectObject(dc, font);
    SIZE extent = {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, kept);
    DeleteObject(font);
    DeleteDC(dc);
    return extent.cx;
}

// Copernicus to Tycho pasted by name, then copied: the figure's title names both ends, and
// the features that the path crosses (the driver's own crossings, from the names the
// program carries) are labelled above the plot, each centred over a tick on the distance
// axis at its distance through the axes' transform. The labels are those that the rule
// gives with the texts' widths as measured here: largest first, none that would come within
// 6 units of one placed before (or of the elevation axis's title) or leave the plot, at
// most 12.
void CheckFigureNames(HWND w, bool german)
{
    constexpr GeoPoint COPERNICUS = {-20.08, 9.62};
    constexpr GeoPoint TYCHO = {-11.22, -43.3};
    ElevationProfile path;
    SampleTransect(path, COPERNICUS, TYCHO, Terrain);
    CHECK(PutClipboardText(L"Copernicus \u2013 Tycho"), "the driver cannot put the names on the clipboard");
    TypeChord(VK_CONTROL, 'V');
    TypeChord(VK_CONTROL, 'C');
    CheckProfileTable(AwaitCopyBy(w), path, "Copernicus \u2013 Tycho");
    HENHMETAFILE picture = nullptr;
    if (OpenClipboardSoon(ClipboardWindow())) {
        const HANDLE emf = GetClipboardData(CF_ENHMETAFILE);
        if (emf != nullptr)
            picture = CopyEnhMetaFileW(static_cast<HENHMETAFILE>(emf), nullptr);
        CloseClipboard();
    }
    CHECK(picture != nullptr, "Copernicus \u2013 Tycho: no enhanced metafile on the clipboard");
    if (picture == nullptr)
        return;
    FigureRecords records;
    EnumEnhMetaFile(nullptr, picture, ReadFigureRecord, &records, nullptr);
    DeleteEnhMetaFile(picture);
    const std::size_t n = path.samples.size();
    if (records.polygon.size() != n + 2) {
        Fail("Copernicus \u2013 Tycho: the polygon has %zu points, not %zu", records.polygon.size(), n + 2);
        return;
    }
    const LONG left = records.polygon[0].x;
    const LONG right = records.polygon[n - 1].x;
    const LONG bottom = records.polygon[n].y;
    LONG top = bottom;
    for (const auto& [from, to] : records.lines)
        if (from.y == to.y && std::min(from.x, to.x) <= left + 1 && std::max(from.x, to.x) >= right - 1)
            top = std::min(top, from.y);

    const std::wstring title = ExpectedTitle(path);
    CHECK(title.compare(0, 20, L"A Copernicus (9.620\u00b0") == 0 &&
              title.find(L" \u2013 B Tycho (43.300\u00b0 S 11.220\u00b0 W) \u00b7 ") != std::wstring::npos,
          "the names' own title is \"%s\"", Narrow(title).c_str());
    const std::wstring elevation_title = german ? L"H\u00f6he (m)" : L"Elevation (m)";
    std::vector<FigureText> labels;
    bool titled = false;
    for (const FigureText& t : records.texts) {
        if (t.text == title)
            titled = true;
        else if (double v = 0; t.reference.y < top && t.text != elevation_title && !LabelValue(t.text, &v))
            labels.push_back(t);
    }
    CHECK(titled, "Copernicus \u2013 Tycho: no title \"%s\" in the metafile", Narrow(title).c_str());

    // The rule with the widths measured here: a label of width w centred on its tick, 2
    // units of margin each side; the elevation title's text from its rectangle's left, 24.
    const Gazetteer& g = PatternProgramNames();
    std::vector<PathCrossing> crossings;
    FeaturesCrossed(g, COPERNICUS, TYCHO, CROSSING_MIN_DIAMETER_KM, crossings);
    struct Expected {
        std::wstring name;
        LONG x;
        double exact_x;
    };
    std::vector<Expected> expected;
    std::vector<std::pair<LONG, LONG>> taken = {{24, 24 + TextWidth(elevation_title, 15)}};
    for (const PathCrossing& c : crossings) {
        if (expected.size() == 12)
            break;
        const std::wstring name = FeatureAt(g, c.feature).name;
        const double exact = left + static_cast<double>(right - left) * c.distance_km / path.length_km;
        const LONG x = std::lround(exact);
        const LONG width = TextWidth(name, 13);
        const LONG from = x - (width + 1) / 2 - 2;
        const LONG to = from + width + 4;
        if (x <= left || x >= right || from < left || to > right)
            continue;
        if (std::any_of(taken.begin(), taken.end(),
                        [&](const std::pair<LONG, LONG>& t) { return from < t.second + 6 && t.first < to + 6; }))
            continue;
        taken.push_back({from, to});
        expected.push_back({name, x, exact});
    }
    std::string shown;
    for (const FigureText& t : labels)
        shown += " \"" + Narrow(t.text) + "\" at " + std::to_string(t.reference.x);
    std::printf("copy-figure: Copernicus \u2013 Tycho crosses %zu named features; labels:%s\n", crossings.size(),
                shown.c_str());
    CHECK(labels.size() == expected.size() && expected.size() >= 3,
          "Copernicus \u2013 Tycho: %zu labels above the plot (%s), the rule gives %zu", labels.size(), shown.c_str(),
          expected.size());
    for (const Expected& e : expected) {
        const auto label =
            std::find_if(labels.begin(), labels.end(), [&](const FigureText& t) { return t.text == e.name; });
        if (label == labels.end()) {
            Fail("Copernicus \u2013 Tycho: no label \"%s\" (at %.1f km)", Narrow(e.name).c_str(),
                 (e.exact_x - left) * path.length_km / static_cast<double>(right - left));
            continue;
        }
        const bool ticked = std::any_of(records.lines.begin(), records.lines.end(), [&](const auto& line) {
            return line.first.x == line.second.x && std::fabs(line.first.x - e.exact_x) <= 0.5 + 0.01 &&
                   line.first.y == bottom && line.second.y > bottom;
        });
        CHECK(ticked, "Copernicus \u2013 Tycho: no tick on the distance axis at %.2f for \"%s\"", e.exact_x,
              Narrow(e.name).c_str());
        const LONG middle = label->reference.x + TextWidth(e.name, 13) / 2;
        CHECK(std::labs(middle - e.x) <= 2, "Copernicus \u2013 Tycho: \"%s\" is centred at %ld, its tick at %ld",
              Narrow(e.name).c_str(), middle, e.x);
    }
}

}  // namespace

// Ctrl+C also puts the profile as a figure: an enhanced metafile and a 24-bit bitmap of
// 1200 x 600 pixels beside the unchanged table. The driver plays the metafile into a bitmap
// of that size and compares it with the bitmap, maps the polygon's vertices back to the
// table's distances and elevations through the axes its labels and frame give, reads the
// texts in the language of the run (en or de), and has a Linux program read the bitmap
// through the X clipboard; then the names that the figure of Copernicus to Tycho carries.
void CaseCopyFigure(const std::wstring& language)
{
    const bool german = language == L"de";
    ScopedProgram s;
    if (!StartFocused(s.p))
        return;
    const HWND w = s.p.window;
    UseStartView();
    LoadPatternTerrain();
    ElevationProfile start;
    SampleTransect(start, DEFAULT_POINT_A, DEFAULT_POINT_B, Terrain);

    CHECK(PutClipboardText(DRIVER_TEXT), "the driver cannot put its own text on the clipboard");
    const Image before = SettledClient(w);
    TypeChord(VK_CONTROL, 'C');
    const std::wstring table = AwaitCopyBy(w);
    CheckProfileTable(table, start, "Ctrl+C with the figure");
    CHECK(SettledClient(w).px == before.px, "the copy changed the frame");

    HENHMETAFILE picture = nullptr;
    std::vector<BYTE> dib;
    if (OpenClipboardSoon(ClipboardWindow())) {
        const HANDLE emf = GetClipboardData(CF_ENHMETAFILE);
        if (emf != nullptr)
            picture = CopyEnhMetaFileW(static_cast<HENHMETAFILE>(emf), nullptr);
        const HANDLE bits = GetClipboardData(CF_DIB);
        const void* data = bits != nullptr ? GlobalLock(bits) : nullptr;
        if (data != nullptr) {
            dib.assign(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + GlobalSize(bits));
            GlobalUnlock(bits);
        }
        CloseClipboard();
    }
    CHECK(picture != nullptr, "no enhanced metafile on the clipboard");
    CHECK(dib.size() >= sizeof(BITMAPINFOHEADER), "no bitmap on the clipboard");
    if (picture == nullptr || dib.size() < sizeof(BITMAPINFOHEADER)) {
        if (picture != nullptr)
            DeleteEnhMetaFile(picture);
        return;
    }
    BITMAPINFOHEADER header;
    std::memcpy(&header, dib.data(), sizeof header);
    const int W = header.biWidth;
    const int H = header.biHeight;
    const std::size_t stride = (static_cast<std::size_t>(W) * 3 + 3) & ~std::size_t{3};
    CHECK(W == 1200 && H == 600 && header.biBitCount == 24 && header.biCompression == BI_RGB &&
              dib.size() >= sizeof header + stride * 600,
          "the bitmap is %ld x %ld at %u bits (%zu bytes), not 1200 x 600 at 24 bits", header.biWidth, header.biHeight,
          header.biBitCount, dib.size());

    FigureRecords records;
    EnumEnhMetaFile(nullptr, picture, ReadFigureRecord, &records, nullptr);
    CHECK(records.comments == 0, "the metafile holds %d comment records (EMF+ or other private data)",
          records.comments);
    // Grey-scale smoothing: ClearType's colour fringes would be baked into the picture.
    const bool grey =
        !records.font_quality.empty() && std::all_of(records.font_quality.begin(), records.font_quality.end(),
                                                     [](BYTE q) { return q == ANTIALIASED_QUALITY; });
    CHECK(grey, "the metafile's %zu fonts are not all of ANTIALIASED_QUALITY (the first: %d)",
          records.font_quality.size(), records.font_quality.empty() ? -1 : records.font_quality[0]);
    const std::size_t n = start.samples.size();
    CHECK(records.polygons == 1 && records.polygon.size() == n + 2,
          "the metafile holds %d polygons, the last of %zu points, not one of %zu", records.polygons,
          records.polygon.size(), n + 2);

    // The played metafile against the bitmap: only glyph edges may differ.
    if (W == 1200 && H == 600 && dib.size() >= sizeof header + stride * 600) {
        BITMAPINFO info = {};
        info.bmiHeader = header;
        void* bits = nullptr;
        const HDC dc = CreateCompatibleDC(nullptr);
        const HBITMAP played = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        const HGDIOBJ kept = SelectObject(dc, played);
        const RECT whole = {0, 0, W, H};
        CHECK(PlayEnhMetaFile(dc, picture, &whole) != FALSE, "the metafile does not play");
        GdiFlush();
        int differ = 0, outside_text = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const std::size_t at = static_cast<std::size_t>(H - 1 - y) * stride + static_cast<std::size_t>(x) * 3;
                if (std::memcmp(static_cast<const BYTE*>(bits) + at, dib.data() + sizeof header + at, 3) == 0)
                    continue;
                ++differ;
                bool in_text = false;
                for (const FigureText& t : records.texts) {
                    const LONG right = t.reference.x + static_cast<LONG>(t.text.size()) * 16;
                    in_text = in_text || (x >= t.reference.x - 3 && x <= right && y >= t.reference.y - 3 &&
                                          y <= t.reference.y + 34);
                }
                outside_text += in_text ? 0 : 1;
            }
        std::printf("copy-figure: played metafile and bitmap differ in %d pixels, %d outside the texts\n", differ,
                    outside_text);
        CHECK(outside_text == 0, "the played metafile differs from the bitmap in %d pixels outside its texts",
              outside_text);
        SelectObject(dc, kept);
        DeleteObject(played);
        DeleteDC(dc);
    }

    // The axes: the frame's top is the highest line across the whole plot, its other edges
    // the polygon's first and last samples and its closing corners.
    const std::vector<std::vector<std::wstring>> lines = SplitTable(table);
    if (records.polygon.size() == n + 2 && lines.size() == n + 1) {
        const LONG left = records.polygon[0].x;
        const LONG right = records.polygon[n - 1].x;
        const LONG bottom = records.polygon[n].y;
        LONG top = bottom;
        for (const auto& [from, to] : records.lines)
            if (from.y == to.y && std::min(from.x, to.x) <= left + 1 && std::max(from.x, to.x) >= right - 1)
                top = std::min(top, from.y);
        CHECK(records.polygon[n + 1].y == bottom && records.polygon[n].x == right && records.polygon[n + 1].x == left &&
                  top < bottom && left < right,
              "the polygon is not closed down to a frame (%ld .. %ld, %ld .. %ld)", left, right, top, bottom);
        std::vector<double> xs, ys;
        std::vector<std::wstring> words;
        for (const FigureText& t : records.texts) {
            double v = 0;
            if (!LabelValue(t.text, &v))
                words.push_back(t.text);
            else if (t.reference.y > bottom)
                xs.push_back(v);
            else
                ys.push_back(v);
        }
        bool ok = true;
        const double length_km = Parsed(lines[n][0], ok);
        const double x_step = CheckEvenTicks(xs, "distance", "the figure");
        const double y_step = CheckEvenTicks(ys, "elevation", "the figure");
        if (x_step > 0 && y_step > 0) {
            CHECK(xs.front() == 0.0 && xs.back() <= length_km && xs.back() + x_step > length_km,
                  "the distance labels from %g to %g do not cover 0 ... %.3f km", xs.front(), xs.back(), length_km);
            CHECK(ys.front() <= start.min_m && ys.back() >= start.max_m,
                  "the elevation labels from %g to %g do not cover %.1f ... %.1f m", ys.front(), ys.back(), start.min_m,
                  start.max_m);
            // Every sample's vertex at the table's distance and elevation, within half a unit.
            const double low = ys.front(), high = ys.back();
            int off = 0;
            double worst = 0;
            for (std::size_t i = 0; i < n && ok; ++i) {
                const double d = Parsed(lines[i + 1][0], ok);
                const double e = Parsed(lines[i + 1][3], ok);
                const double x = left + (right - left) * d / length_km;
                const double y = bottom - (bottom - top) * (e - low) / (high - low);
                const double miss = std::max(std::fabs(records.polygon[i].x - x), std::fabs(records.polygon[i].y - y));
                worst = std::max(worst, miss);
                if (miss > 0.5 + 0.01 && off++ < 3)
                    Fail("the vertex of sample %zu is (%ld, %ld), the axes put %.3f km, %.1f m at (%.2f, %.2f)", i,
                         records.polygon[i].x, records.polygon[i].y, d, e, x, y);
            }
            CHECK(ok, "the table's numbers do not read");
            std::printf("copy-figure: %zu vertices, farthest %.3f units from the axes' transform\n", n, worst);
            // The vertical exaggeration from the same axes: units per metre up over units per
            // metre along the path, stated with two significant digits.
            const double ratio = ((bottom - top) / (high - low)) / ((right - left) / (length_km * 1000.0));
            const std::wstring stated =
                (german ? L"Vertikale \u00dcberh\u00f6hung \u00d7" : L"Vertical exaggeration \u00d7") +
                TwoSignificantDigits(ratio);
            std::printf("copy-figure: vertical exaggeration %.2f, stated as %s\n", ratio, Narrow(stated).c_str());
            const auto text = std::find_if(records.texts.begin(), records.texts.end(),
                                           [&](const FigureText& t) { return t.text == stated; });
            CHECK(text != records.texts.end() && text->reference.x < left && text->reference.y > bottom + 40,
                  "no \"%s\" at the bottom left of the metafile", Narrow(stated).c_str());
        }
        // Title (with the places that hold A and B), axis titles and credit.
        const std::wstring expected[] = {
            ExpectedTitle(start),
            german ? L"Entfernung von A (km)" : L"Distance from A (km)",
            german ? L"H\u00f6he (m)" : L"Elevation (m)",
        };
        for (const std::wstring& e : expected)
            CHECK(std::find(words.begin(), words.end(), e) != words.end(), "no text \"%s\" in the metafile",
                  Narrow(e).c_str());
        CHECK(std::any_of(words.begin(), words.end(),
                          [](const std::wstring& t) { return t.find(L"NASA") != std::wstring::npos; }),
              "no data credit in the metafile");
    }
    DeleteEnhMetaFile(picture);

    // A Linux program reads the same picture through the X clipboard.
    const std::string bmp = XClipboardBmp();
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER x_header = {};
    if (bmp.size() >= sizeof file + sizeof x_header && bmp[0] == 'B' && bmp[1] == 'M') {
        std::memcpy(&file, bmp.data(), sizeof file);
        std::memcpy(&x_header, bmp.data() + sizeof file, sizeof x_header);
        CHECK(x_header.biWidth == W && std::labs(x_header.biHeight) == H,
              "xclip reads a bitmap of %ld x %ld, not the %d x %d of the clipboard's", x_header.biWidth,
              x_header.biHeight, W, H);
        const bool same_bits = x_header.biBitCount == 24 && x_header.biHeight == H &&
                               bmp.size() >= file.bfOffBits + stride * static_cast<std::size_t>(H) &&
                               std::memcmp(bmp.data() + file.bfOffBits, dib.data() + sizeof header,
                                           stride * static_cast<std::size_t>(H)) == 0;
        CHECK(same_bits, "xclip's bitmap (%u bits) does not hold the clipboard bitmap's pixels", x_header.biBitCount);
    } else {
        Fail("xclip -t image/bmp gives no bitmap: %s", bmp.substr(0, 60).c_str());
    }
    CheckFigureNames(w, german);
}
