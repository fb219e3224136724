// The copy keys: the profile as a table of text on the clipboard, read back by the driver
// through the platform's clipboard like any other program would.
#include "tests/e2e/cases.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "tests/e2e/driver_common.h"

namespace {

constexpr wchar_t DRIVER_TEXT[] = L"the driver's own text";
constexpr wchar_t TABLE_HEADER[] = L"distance_km\tlongitude_deg\tlatitude_deg\televation_m\tslope_deg\r\n";

// A hidden window of the driver's own: only an owner window can put data on the clipboard.
HWND ClipboardWindow()
{
    static const HWND window =
        CreateWindowExW(0, L"STATIC", L"clipboard owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    return window;
}

// The program, or the platform's bridge to the X selection, may have the clipboard open
// for a moment.
bool OpenClipboardSoon(HWND owner)
{
    return WaitUntil([&] { return OpenClipboard(owner) != FALSE; }, EFFECT_MS);
}

bool PutClipboardText(const std::wstring& text)
{
    if (!OpenClipboardSoon(ClipboardWindow()))
        return false;
    bool put = false;
    if (EmptyClipboard()) {
        const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
        const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
        void* data = block != nullptr ? GlobalLock(block) : nullptr;
        if (data != nullptr) {
            std::memcpy(data, text.c_str(), bytes);
            GlobalUnlock(block);
            put = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        }
        if (block != nullptr && !put)
            GlobalFree(block);
    }
    CloseClipboard();
    return put;
}

std::wstring ClipboardText()
{
    if (!OpenClipboardSoon(nullptr))
        return L"(the clipboard stays held)";
    std::wstring text;
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data != nullptr) {
        const auto* chars = static_cast<const wchar_t*>(GlobalLock(data));
        if (chars != nullptr)
            text.assign(chars, wcsnlen(chars, GlobalSize(data) / sizeof(wchar_t)));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// Waits until the clipboard holds something else than the driver's text.
std::wstring AwaitCopy()
{
    std::wstring text = DRIVER_TEXT;
    WaitUntil([&] { return (text = ClipboardText()) != DRIVER_TEXT; }, EFFECT_MS);
    return text;
}

// A key with Ctrl held down, as real input, so that the program's keyboard state has Ctrl.
void TypeWithControl(WORD key)
{
    const WORD keys[4] = {VK_CONTROL, key, key, VK_CONTROL};
    INPUT in[4] = {};
    for (int i = 0; i < 4; ++i) {
        in[i].type = INPUT_KEYBOARD;
        in[i].ki.wVk = keys[i];
        in[i].ki.wScan = static_cast<WORD>(MapVirtualKeyW(keys[i], MAPVK_VK_TO_VSC));
        in[i].ki.dwFlags = (i >= 2 ? KEYEVENTF_KEYUP : 0u) | (keys[i] == VK_INSERT ? KEYEVENTF_EXTENDEDKEY : 0u);
    }
    SendInput(4, in, sizeof(INPUT));
}

// Real keys are handled in order: once a later key's effect is on the screen, the keys
// before it have been handled too. An arrow key steps the view and so changes the frame.
bool KeysHandled(HWND w, DWORD timeout_ms)
{
    const Image before = SettledClient(w);
    TypeKey(VK_RIGHT);
    return WaitUntil([&] { return CaptureClient(w).px != before.px; }, timeout_ms);
}

std::wstring Decimals(double v, int decimals)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%.*f", decimals, v);
    return text;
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

std::vector<std::vector<std::wstring>> SplitTable(const std::wstring& text)
{
    std::vector<std::vector<std::wstring>> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find(L"\r\n", at);
        if (end == std::wstring::npos)
            end = text.size();
        std::vector<std::wstring> fields(1);
        for (std::size_t i = at; i < end; ++i) {
            if (text[i] == L'\t')
                fields.emplace_back();
            else
                fields.back().push_back(text[i]);
        }
        lines.push_back(std::move(fields));
        at = end + 2;
    }
    return lines;
}

// The copied table against the profile that the driver computes itself from the test
// pattern: the lines and their ends, the ends A and B, every sample's coordinates and
// elevation, the distances, the slopes, and the summary line's lowest and highest values.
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
        bool ok = f.size() == 5;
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
            if (i == 0) {
                ok = ok && f[4].empty();
            } else {
                const double rise_m = s.elevation_m - profile.samples[i - 1].elevation_m;
                const double slope_deg = std::atan2(rise_m, step_km * 1000.0) * (180.0 / 3.14159265358979323846);
                ok = ok && std::fabs(Parsed(f[4], ok) - slope_deg) <= 0.005 + 1e-6;
            }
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
    CHECK(first.size() == 5 && first[0] == L"0.000" && first[1] == L"-18.000000" && first[2] == L"7.000000",
          "%s: the first line is not A at (-18, 7)", what);
    CHECK(last.size() == 5 && last[0] == Decimals(profile.length_km, 3) && last[1] == L"9.000000" &&
              last[2] == L"4.000000",
          "%s: the last line is not B at (9, 4), %.3f km from A", what, profile.length_km);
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
    if (!StartShown(s.p))
        return;
    const HWND w = s.p.window;
    PointerAway();
    SetForegroundWindow(w);
    CHECK(WaitUntil([&] { return FocusOf(s.p) == w; }, EFFECT_MS), "the main window does not start with the focus");
    UseStartView();
    LoadPatternTerrain();
    ElevationProfile start;
    SampleTransect(start, DEFAULT_POINT_A, DEFAULT_POINT_B, Terrain);
    CHECK(start.samples.size() == 867, "the driver's start profile has %zu samples, not 867", start.samples.size());

    // Ctrl+C with the window focused; the frame stays as it was.
    CHECK(PutClipboardText(DRIVER_TEXT), "the driver cannot put its own text on the clipboard");
    const Image before = SettledClient(w);
    TypeWithControl('C');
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
        TypeWithControl(c.key);
        const std::wstring text = AwaitCopy();
        CHECK(text == copied, "%s: %zu characters on the clipboard, not the %zu of Ctrl+C", c.what, text.size(),
              copied.size());
        CHECK(SettledClient(w).px == frame.px, "%s: the copy changed the frame", c.what);
    }

    // Held for a second by the driver: the copy is given up after a short while, and the
    // window answers the pointer in the meantime.
    CHECK(PutClipboardText(DRIVER_TEXT), "the driver cannot put its own text on the clipboard");
    if (OpenClipboardSoon(ClipboardWindow())) {
        const ULONGLONG held_at = GetTickCount64();
        TypeWithControl('C');
        CheckHoverMarks(s.p, start, 400, "hovering while the clipboard is held");
        Pump(static_cast<DWORD>(std::max<LONGLONG>(0, 1000 - static_cast<LONGLONG>(GetTickCount64() - held_at))));
        CloseClipboard();
        CHECK(KeysHandled(w, EFFECT_MS), "the window does not take keys after the clipboard was held");
        const std::wstring text = ClipboardText();
        CHECK(text == DRIVER_TEXT || text == copied,
              "after the clipboard was held, it has %zu characters, neither the driver's text nor the profile",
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
            TypeWithControl('C');
        CHECK(KeysHandled(w, 60000), "10 copies to a held clipboard were not done within a minute");
        const double settled_mib = AnonymousMib(pid);
        for (int i = 0; i < 80; ++i)
            TypeWithControl(i % 2 == 0 ? 'C' : VK_INSERT);
        CHECK(KeysHandled(w, 120000), "80 copies to a held clipboard were not done within two minutes");
        const double grown_mib = AnonymousMib(pid) - settled_mib;
        CloseClipboard();
        CHECK(grown_mib < 3.0, "80 copies to a held clipboard took %.1f MiB", grown_mib);
    }

    // The program kept its state: the next copy is the same table.
    CHECK(PutClipboardText(DRIVER_TEXT), "the driver cannot put its own text on the clipboard");
    TypeWithControl('C');
    CHECK(AwaitCopy() == copied, "after the held clipboard the copy is not the profile's table");

    // A placed, B awaited: no profile, and the clipboard keeps the driver's text.
    Click(w, 400, 260);
    CHECK(WaitUntil([&] { return ChartIsEmpty(CaptureClient(w)); }, EFFECT_MS), "the click placed no A");
    CHECK(PutClipboardText(DRIVER_TEXT), "the driver cannot put its own text on the clipboard");
    TypeWithControl('C');
    TypeWithControl(VK_INSERT);
    CHECK(KeysHandled(w, EFFECT_MS), "the keys after the copy keys were not handled");
    const std::wstring kept = ClipboardText();
    CHECK(kept == DRIVER_TEXT, "with B awaited the copy keys put %zu characters on the clipboard", kept.size());
}
