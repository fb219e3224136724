// Transects pasted by feature name: the real keys, the table read back through the
// clipboard like any other program would, and the warning beep counted by the fault
// injector (with faults off), since the driver cannot hear it. The programs carry the real
// gazetteer; the "no-names" one is built without resource 103.
#include "tests/e2e/cases.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "tests/e2e/driver_common.h"
#include "tests/e2e/fault_plan.h"
#include "tests/e2e/faulted_program.h"

namespace {

// The centres of the IAU's export that the names stand for.
constexpr GeoPoint COPERNICUS = {-20.08, 9.62};
constexpr GeoPoint TYCHO = {-11.22, -43.3};
constexpr GeoPoint ABUL_WAFA = {116.63, 0.96};
constexpr GeoPoint MARE_IMBRIUM = {-14.91, 34.72};

// The copied table holds this profile: one line per sample after the header, with the
// sample's distance, longitude, latitude and elevation (the copy and paste cases check the
// rest of the table's form).
void CheckTable(const std::wstring& text, const ElevationProfile& profile, const char* what)
{
    const std::vector<std::vector<std::wstring>> lines = SplitTable(text);
    const std::size_t n = profile.samples.size();
    CHECK(lines.size() == n + 1, "%s: %zu lines copied, not a header and %zu samples", what, lines.size(), n);
    if (lines.size() != n + 1 || n < 2)
        return;
    int bad = 0;
    const double step_km = profile.length_km / static_cast<double>(n - 1);
    for (std::size_t i = 0; i < n; ++i) {
        const std::vector<std::wstring>& f = lines[i + 1];
        const ProfileSample& s = profile.samples[i];
        const bool ok =
            f.size() == 6 &&
            std::fabs(std::wcstod(f[0].c_str(), nullptr) - step_km * static_cast<double>(i)) <= 0.0005 + 1e-9 &&
            f[1] == Decimals(s.lon, 6) && f[2] == Decimals(s.lat, 6) && f[3] == Decimals(s.elevation_m, 1);
        if (!ok && bad++ < 2)
            Fail("%s: line %zu is not the sample at (%.6f, %.6f), %.1f m", what, i + 2, s.lon, s.lat, s.elevation_m);
    }
    CHECK(bad == 0, "%s: %d of %zu sample lines differ from the sampler's profile", what, bad, n);
}

// The text on the clipboard, Ctrl+V, then Ctrl+C: keys are handled in order, so the copy
// shows the profile that the paste left, and the paste's beep, if any, has been counted.
std::wstring PasteThenCopy(HWND w, const std::wstring& text)
{
    if (!PutClipboardText(text))
        return L"(the driver cannot put its text on the clipboard)";
    TypeChord(VK_CONTROL, 'V');
    TypeChord(VK_CONTROL, 'C');
    return AwaitCopyBy(w);
}

std::string Shown(const std::wstring& text)
{
    std::string out = "\"";
    for (const wchar_t c : text)
        out += c == L'\n' ? std::string("\\n") : c == L'\r' ? std::string("\\r") : Narrow(std::wstring(1, c));
    return out + "\"";
}

// The variant started with the injector, faults off, shown with the focus on its window.
bool StartCounted(FaultedProgram& f, const wchar_t* variant)
{
    if (!LaunchFaulted(f, FAULTS_OFF, -1, 0, nullptr, variant))
        return false;
    if (!WaitUntil([&] { return (f.p.window = TopWindowOf(f.p.pi.dwProcessId, WINDOW_CLASS)) != nullptr; },
                   EFFECT_MS)) {
        Fail("the %s program opens no window", Narrow(variant).c_str());
        return false;
    }
    if (!WaitPainted(f.p)) {
        Fail("the %s program paints no frame", Narrow(variant).c_str());
        return false;
    }
    f.p.quit_message = WM_COMMAND;
    f.p.quit_wparam = 101;
    PointerAway();
    SetForegroundWindow(f.p.window);
    CHECK(WaitUntil([&] { return FocusOf(f.p) == f.p.window; }, EFFECT_MS),
          "the main window does not start with the focus");
    UseStartView();
    LoadPatternTerrain();
    return true;
}

LONG Count(const FaultedProgram& f, const char* call)
{
    return f.block->calls[FaultCallIndex(call)];
}

void CheckQuits(FaultedProgram& f)
{
    PostMessageW(f.p.window, WM_COMMAND, 101, 0);
    DWORD code = 99;
    const bool ended = WaitExit(f.p, EFFECT_MS, &code);
    CHECK(ended && code == 0, "Quit: %s, exit code %#lx", ended ? "ended" : "still runs", code);
}

}  // namespace

// Two names give the sampler's profile between the features' centres; a name that matches
// nothing, one name and three names change nothing and beep. The names are read from the
// resource at the first need (a copy's figure names places), not at start-up nor at a
// paste of coordinates.
void CasePasteNames()
{
    FaultedProgram f;
    if (!StartCounted(f, L"pattern"))
        return;
    const HWND w = f.p.window;
    const LONG finds_at_start = Count(f, "FindResourceW");

    ElevationProfile expected;
    SampleTransect(expected, {12.5, -30.25}, {40.75, -10.5}, Terrain);
    CheckTable(PasteThenCopy(w, L"12.5 -30.25, 40.75 -10.5"), expected, "coordinates before any name");
    // The copy's figure names places: the names are read there, once, and neither at the
    // start nor for the paste of coordinates.
    CHECK(Count(f, "FindResourceW") == finds_at_start + 1,
          "the start, a paste of coordinates and the first copy made %ld resource look-ups after the start's, not "
          "the copy's one",
          Count(f, "FindResourceW") - finds_at_start);
    CHECK(Count(f, "MessageBeep") == 0, "%ld beeps before any refused paste", Count(f, "MessageBeep"));

    const struct {
        const wchar_t* text;
        GeoPoint a, b;
    } accepted[] = {
        {L"Copernicus \u2013 Tycho", COPERNICUS, TYCHO},
        {L"abul wafa\r\nMare Imbrium", ABUL_WAFA, MARE_IMBRIUM},
        {L"Tycho to COPERNICUS", TYCHO, COPERNICUS},
        {L"Copernicus; Tycho\r\n", COPERNICUS, TYCHO},
    };
    std::wstring table;
    for (const auto& c : accepted) {
        const std::string what = Shown(c.text);
        SampleTransect(expected, c.a, c.b, Terrain);
        const LONG beeps = Count(f, "MessageBeep");
        table = PasteThenCopy(w, c.text);
        CheckTable(table, expected, what.c_str());
        CheckChartShows(SettledClient(w), expected, what.c_str());
        CHECK(Count(f, "MessageBeep") == beeps, "%s: the paste beeped", what.c_str());
    }
    CHECK(Count(f, "FindResourceW") == finds_at_start + 1, "%ld resource look-ups for the names, not one",
          Count(f, "FindResourceW") - finds_at_start);

    // The last profile (Copernicus to Tycho) stays through every refusal.
    const Image frame = SettledClient(w);
    const std::wstring refused[] = {
        L"Atlantis \u2013 Tycho",           L"Copernicus",
        L"Copernicus; Tycho; Mare Imbrium", L"Copernicus\nTycho\nMare Imbrium",
        L"Copernicus; 9.62 -20.08",         L"Copernicus\u2013Tycho",
    };
    for (const std::wstring& text : refused) {
        const std::string what = Shown(text);
        const LONG beeps = Count(f, "MessageBeep");
        const std::wstring after = PasteThenCopy(w, text);
        CHECK(after == table, "%s: the profile changed (%zu characters copied afterwards)", what.c_str(), after.size());
        CHECK(Count(f, "MessageBeep") == beeps + 1, "%s: %ld beeps, not one", what.c_str(),
              Count(f, "MessageBeep") - beeps);
    }
    CHECK(SettledClient(w).px == frame.px, "after the refused names the frame changed");
    CheckQuits(f);
}

// Without resource 103 the program starts as always; a paste by name beeps and changes
// nothing, a paste of coordinates still works.
void CaseNoNames()
{
    FaultedProgram f;
    if (!StartCounted(f, L"no-names"))
        return;
    const HWND w = f.p.window;
    CheckStartFrame(SettledStartFrame(w), "without the names");

    ElevationProfile start;
    SampleTransect(start, DEFAULT_POINT_A, DEFAULT_POINT_B, Terrain);
    CHECK(PutClipboardText(DRIVER_TEXT), "the driver cannot put its own text on the clipboard");
    TypeChord(VK_CONTROL, 'C');
    const std::wstring copied = AwaitCopyBy(w);
    CheckTable(copied, start, "the start profile");

    for (const wchar_t* text : {L"Copernicus \u2013 Tycho", L"abul wafa\nMare Imbrium"}) {
        const std::string what = Shown(text);
        const LONG beeps = Count(f, "MessageBeep");
        CHECK(PasteThenCopy(w, text) == copied, "%s without the names: the profile changed", what.c_str());
        CHECK(Count(f, "MessageBeep") == beeps + 1, "%s without the names: %ld beeps, not one", what.c_str(),
              Count(f, "MessageBeep") - beeps);
    }
    ElevationProfile expected;
    SampleTransect(expected, COPERNICUS, TYCHO, Terrain);
    const LONG beeps = Count(f, "MessageBeep");
    CheckTable(PasteThenCopy(w, L"20.08\u00b0W 9.62\u00b0N, 11.22\u00b0W 43.3\u00b0S"), expected,
               "coordinates without the names");
    CheckChartShows(SettledClient(w), expected, "coordinates without the names");
    CHECK(Count(f, "MessageBeep") == beeps, "coordinates without the names: the paste beeped");
    CheckQuits(f);
}
