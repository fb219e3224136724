// Transects pasted by feature name: the real keys, the table read back through the
// clipboard like any other program would, and the warning beep counted by the fault
// injector (with faults off), since the driver cannot hear it. The programs carry the real
// gazetteer; the "no-names" one is built without resource 103. Then what a refused paste
// says (the status line's pixels, its accessible name and events), and the way back from a
// change of the transect: Escape, Ctrl+Z and Ctrl+Y.
#include "tests/e2e/cases.h"

#include <ole2.h>
#include <oleacc.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <functional>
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
    // The last refusal's message stands in the status line for a while; a key that changes
    // nothing else (Escape without a hover) ends it.
    PostKey(w, VK_ESCAPE);
    WorkedThroughPosted(w, EFFECT_MS);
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

// ---------------------------------------------------------------------------------------
// A refused paste's message

namespace {

constexpr LONG STATUS_CHILD = 3;
constexpr DWORD LIVE_REGION_CHANGED = 0x8019;
// The band that a message takes whole: the status line's own texts are compared there too,
// so that the chart's title is seen to come back.
constexpr PixelRect STATUS_LINE = MESSAGE_BAND;

// The status line as a screen reader reads it: the name of the client object's child 3 and
// its name and live-region events, received out of context while the driver pumps.
HWND StatusWindow = nullptr;
int NameChanges = 0;
int LiveChanges = 0;

void CALLBACK OnStatusEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD)
{
    if (window != StatusWindow || object != OBJID_CLIENT || child != STATUS_CHILD)
        return;
    NameChanges += event == EVENT_OBJECT_NAMECHANGE ? 1 : 0;
    LiveChanges += event == LIVE_REGION_CHANGED ? 1 : 0;
}

struct StatusReader {
    bool com = false;
    IAccessible* acc = nullptr;
    HWINEVENTHOOK hook = nullptr;
    StatusReader(HWND w, DWORD process)
    {
        com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        StatusWindow = w;
        hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, LIVE_REGION_CHANGED, nullptr, OnStatusEvent, process, 0,
                               WINEVENT_OUTOFCONTEXT);
        AccessibleObjectFromWindow(w, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                   reinterpret_cast<void**>(&acc));
        CHECK(com && hook != nullptr && acc != nullptr, "no accessibility client for the status line");
    }
    ~StatusReader()
    {
        if (acc != nullptr)
            acc->Release();
        if (hook != nullptr)
            UnhookWinEvent(hook);
        if (com)
            CoUninitialize();
    }
    StatusReader(const StatusReader&) = delete;
    StatusReader& operator=(const StatusReader&) = delete;
    std::wstring Name() const
    {
        if (acc == nullptr)
            return L"(no client)";
        VARIANT child;
        VariantInit(&child);
        child.vt = VT_I4;
        child.lVal = STATUS_CHILD;
        BSTR text = nullptr;
        const HRESULT hr = acc->get_accName(child, &text);
        std::wstring name = SUCCEEDED(hr) && text != nullptr ? std::wstring(text, SysStringLen(text)) : L"(none)";
        SysFreeString(text);
        return name;
    }
    // The status line's place in client coordinates, as the client object gives it.
    PixelRect Place(HWND w) const
    {
        if (acc == nullptr)
            return {0, 0, 0, 0};
        VARIANT child;
        VariantInit(&child);
        child.vt = VT_I4;
        child.lVal = STATUS_CHILD;
        long left = 0, top = 0, width = 0, height = 0;
        if (FAILED(acc->accLocation(&left, &top, &width, &height, child)))
            return {0, 0, 0, 0};
        POINT p = {left, top};
        ScreenToClient(w, &p);
        return {p.x, p.y, p.x + width, p.y + height};
    }
};

bool SamePlace(const PixelRect& a, const PixelRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The status line's band of a frame.
Image StatusBand(const Image& frame)
{
    Image band;
    band.w = STATUS_LINE.right - STATUS_LINE.left;
    band.h = STATUS_LINE.bottom - STATUS_LINE.top;
    for (int y = 0; y < band.h; ++y)
        for (int x = 0; x < band.w; ++x)
            band.px.push_back(frame.At(STATUS_LINE.left + x, STATUS_LINE.top + y));
    return band;
}

// The status line shows `band` and is called `name`, within the common wait.
bool StatusIs(HWND w, const StatusReader& reader, const Image& band, const std::wstring& name)
{
    return WaitUntil([&] { return StatusBand(CaptureClient(w)).px == band.px && reader.Name() == name; }, EFFECT_MS);
}

}  // namespace

// Each reason of a refused paste: the beep once, its message whole, over the band's whole
// width in place of the chart's title, in the pixels and the accessible name with a name and
// a live-region event, then the status line's own text and the title again at the next key
// or click (a hover by key, Escape, a click that places A, a key and a click that do
// nothing else); once, the 8 s run out.
void CasePasteRefusals()
{
    FaultedProgram f;
    if (!StartCounted(f, L"pattern"))
        return;
    const HWND w = f.p.window;
    StatusReader reader(w, f.p.pi.dwProcessId);
    // The status line's own texts, as the program shows them: the summary and the first
    // sample hovered.
    const Image summary_band = StatusBand(SettledClient(w));
    const std::wstring summary = reader.Name();
    TypeKey(VK_NEXT);
    CHECK(WaitUntil([&] { return reader.Name() != summary; }, EFFECT_MS), "PageDown hovers no sample");
    const std::wstring hovered = reader.Name();
    const Image hovered_band = StatusBand(SettledClient(w));
    TypeKey(VK_ESCAPE);
    CHECK(StatusIs(w, reader, summary_band, summary), "Escape does not bring the summary back");

    const auto put = [](const std::wstring& text) {
        return [text] { CHECK(PutClipboardText(text), "the driver cannot put its text on the clipboard"); };
    };
    // The platform's next conversion of a local time fails (the plan's mode last, so that
    // the library never sees half of it).
    const auto conversion_fails = [&] {
        FaultBlock* b = f.block;
        b->mode = FAULTS_OFF;
        MemoryBarrier();
        for (int i = 0; i < FAULT_CALL_COUNT; ++i)
            b->since_plan[i] = 0;
        b->target = FaultCallIndex("TzSpecificLocalTimeToSystemTime");
        b->ordinal = 1;
        MemoryBarrier();
        b->mode = FAULTS_AT_ORDINAL;
    };
    HWND holder = ClipboardWindow();
    const struct {
        const char* what;
        std::function<void()> before;  // puts what the clipboard holds
        const wchar_t* message;
    } reasons[] = {
        {"an empty clipboard",
         [&] {
             if (OpenClipboardSoon(holder)) {
                 EmptyClipboard();
                 CloseClipboard();
             }
         },
         L"Nothing pasted: the clipboard holds no text"},
        {"a clipboard held by another program",
         [&] { CHECK(OpenClipboardSoon(holder), "the driver cannot hold the clipboard"); },
         L"Nothing pasted: another program is using the clipboard"},
        {"a text too long", put(std::wstring(1048577, L'1')),
         L"Nothing pasted: the text is longer than 1048576 characters"},
        {"three numbers", put(L"1 2 3"), L"Nothing pasted: the text is not two points, two feature names or a moment"},
        {"a latitude beyond the pole", put(L"18\u00b0W 97\u00b0N, 9\u00b0E 4\u00b0N"),
         L"Nothing pasted: a latitude lies outside \u221290\u00b0 \u2026 90\u00b0"},
        {"a name with words of others", put(L"Hadley Rille"),
         L"Unknown name \u201cHadley Rille\u201d. Did you mean Rima Hadley, Mons Hadley, Mons Hadley Delta?"},
        {"a name one letter off", put(L"Copernicuss \u2013 Tycho"),
         L"Unknown name \u201cCopernicuss\u201d. Did you mean Copernicus, Copernicus B, Copernicus N?"},
        {"a name a letter short", put(L"Mons Hadly, Tycho"),
         L"Unknown name \u201cMons Hadly\u201d. Did you mean Mons Hadley?"},
        {"a name like none", put(L"Tycho, Atlantis"), L"Unknown name \u201cAtlantis\u201d"},
        {"a word too short for suggestions", put(L"now"), L"Unknown name \u201cnow\u201d"},
        {"a date and time in words", put(L"Dec 18 2026 12:00 UTC"),
         L"Nothing pasted: write the moment as 2026-12-18 12:00 UTC"},
        {"a date and time with dots", put(L"18.12.2026 12:00"),
         L"Nothing pasted: write the moment as 2026-12-18 12:00 UTC"},
        {"a date that does not exist", put(L"2026-02-30 12:00"),
         L"Nothing pasted: the date or time does not exist or lies outside 1900\u20132100"},
        {"a moment after 2100", put(L"2101-01-01 00:00Z"),
         L"Nothing pasted: the date or time does not exist or lies outside 1900\u20132100"},
        {"a local time the platform cannot convert",
         [&] {
             put(L"2026-12-18 12:00")();
             conversion_fails();
         },
         L"Nothing pasted: the local time could not be converted; add Z or an offset"},
    };
    // The next change of the status line's own text ends the message: a key that hovers a
    // sample, Escape that ends the hover, a click that places A (undone by Escape after).
    // They are posted, so that once the program has worked through them the name it gives
    // is the one of that moment: still the message, if only its timer would end it (a
    // loaded machine can only let the timer come first, and so pass).
    Click(w, 250, 180);
    CHECK(WaitUntil([&] { return reader.Name() == L"Choose endpoint B"; }, EFFECT_MS), "a click places no A");
    const Image choose_b_band = StatusBand(SettledClient(w));
    PostKey(w, VK_ESCAPE);
    CHECK(StatusIs(w, reader, summary_band, summary), "Escape after the click does not bring the summary back");
    // What the status line showed before the paste, for the key and the click that change
    // nothing else: F5 means nothing to the window, and the click lands on the header.
    const Image* before_band = &summary_band;
    std::wstring before = summary;
    const struct {
        const char* what;
        std::function<void()> act;
        const Image* band;  // nullptr: the one before the paste
        std::wstring name;
    } returns[] = {
        {"PageDown", [&] { PostKey(w, VK_NEXT); }, &hovered_band, hovered},
        {"Escape", [&] { PostKey(w, VK_ESCAPE); }, &summary_band, summary},
        {"a click", [&] { Click(w, 250, 180); }, &choose_b_band, L"Choose endpoint B"},
        {"a key the window does not act on", [&] { PostKey(w, VK_F5); }, nullptr, L""},
        {"a click on the header", [&] { Click(w, 300, 30); }, nullptr, L""},
    };
    constexpr int RETURNS = static_cast<int>(sizeof returns / sizeof returns[0]);
    const LONG room = MESSAGE_BAND.right - MESSAGE_BAND.left;
    int turn = 0;
    for (const auto& reason : reasons) {
        reason.before();
        const LONG beeps = Count(f, "MessageBeep");
        const int names = NameChanges;
        const int lives = LiveChanges;
        TypeChord(VK_CONTROL, 'V');
        CHECK(WaitUntil([&] { return Count(f, "MessageBeep") > beeps; }, EFFECT_MS), "%s: no beep", reason.what);
        if (std::strcmp(reason.what, "a clipboard held by another program") == 0)
            CloseClipboard();
        CHECK(StatusTextWidth(reason.message) <= room, "%s: the message is %ld pixels wide, its band %ld", reason.what,
              StatusTextWidth(reason.message), room);
        CHECK(StatusIs(w, reader, PaintedStatus(reason.message, MESSAGE_BAND), reason.message),
              "%s: the status line is called \"%s\" and does not show \"%s\"", reason.what,
              Narrow(reader.Name()).c_str(), Narrow(reason.message).c_str());
        const PixelRect place = reader.Place(w);
        CHECK(SamePlace(place, MESSAGE_BAND), "%s: the status line lies at (%d, %d)-(%d, %d) while the message shows",
              reason.what, place.left, place.top, place.right, place.bottom);
        CHECK(WaitUntil([&] { return NameChanges > names && LiveChanges > lives; }, EFFECT_MS),
              "%s: %d name and %d live-region events", reason.what, NameChanges - names, LiveChanges - lives);
        CHECK(Count(f, "MessageBeep") == beeps + 1, "%s: %ld beeps, not one", reason.what,
              Count(f, "MessageBeep") - beeps);
        const auto& back = returns[turn++ % RETURNS];
        const Image& back_band = back.band != nullptr ? *back.band : *before_band;
        const std::wstring back_name = back.band != nullptr ? back.name : before;
        back.act();
        CHECK(WorkedThroughPosted(w, EFFECT_MS) && reader.Name() == back_name,
              "%s: after %s the status line is called \"%s\"", reason.what, back.what, Narrow(reader.Name()).c_str());
        CHECK(StatusIs(w, reader, back_band, back_name), "%s: after %s the band shows another text", reason.what,
              back.what);
        before_band = &back_band;
        before = back_name;
        if (&back_band == &choose_b_band) {
            PostKey(w, VK_ESCAPE);
            CHECK(StatusIs(w, reader, summary_band, summary), "%s: Escape after the click leaves \"%s\"", reason.what,
                  Narrow(reader.Name()).c_str());
            before_band = &summary_band;
            before = summary;
        }
    }
    CHECK(f.block->failed[FaultCallIndex("TzSpecificLocalTimeToSystemTime")] == 1,
          "the local time's conversion was failed %ld times, not once",
          f.block->failed[FaultCallIndex("TzSpecificLocalTimeToSystemTime")]);
    f.block->mode = FAULTS_OFF;
    PostKey(w, VK_ESCAPE);
    CHECK(StatusIs(w, reader, summary_band, summary), "Escape does not bring the summary back");
    const PixelRect own = reader.Place(w);
    CHECK(SamePlace(own, STATUS_BAND), "without a message the status line lies at (%d, %d)-(%d, %d)", own.left, own.top,
          own.right, own.bottom);

    // Left alone, the message goes after its 8 s, and a client is told of the name.
    put(L"Atlantis")();
    const ULONGLONG pressed = GetTickCount64();
    TypeChord(VK_CONTROL, 'V');
    const std::wstring alone = L"Unknown name \u201cAtlantis\u201d";
    CHECK(StatusIs(w, reader, PaintedStatus(alone, MESSAGE_BAND), alone), "the last refusal shows no message");
    const int names = NameChanges;
    CHECK(WaitUntil([&] { return StatusBand(CaptureClient(w)).px == summary_band.px && reader.Name() == summary; },
                    8000 + EFFECT_MS),
          "the message stays");
    const ULONGLONG shown_ms = GetTickCount64() - pressed;
    Figure("refusals.message_ms", "%llu", static_cast<unsigned long long>(shown_ms));
    CHECK(shown_ms >= 7900, "the message went after %llu ms, not 8 s", static_cast<unsigned long long>(shown_ms));
    CHECK(WaitUntil([&] { return NameChanges > names; }, EFFECT_MS), "no name event when the message went");
    CheckQuits(f);
}

// ---------------------------------------------------------------------------------------
// Escape, Ctrl+Z and Ctrl+Y

namespace {

// Points of the map panel that no transect here draws on: what they show tells the view.
constexpr PixelPoint VIEW_PROBES[] = {{25, 120}, {775, 120}, {25, 400}, {775, 400}, {60, 260}, {740, 260}};

bool SameView(const Image& frame, const Image& reference)
{
    for (const PixelPoint p : VIEW_PROBES)
        if (frame.At(p.x, p.y) != reference.At(p.x, p.y))
            return false;
    return true;
}

// Ctrl and Shift held with a key, as real input.
void TypeControlShift(WORD key)
{
    const WORD keys[6] = {VK_CONTROL, VK_SHIFT, key, key, VK_SHIFT, VK_CONTROL};
    INPUT in[6] = {};
    for (int i = 0; i < 6; ++i) {
        in[i].type = INPUT_KEYBOARD;
        in[i].ki.wVk = keys[i];
        in[i].ki.wScan = static_cast<WORD>(MapVirtualKeyW(keys[i], MAPVK_VK_TO_VSC));
        in[i].ki.dwFlags = i >= 3 ? KEYEVENTF_KEYUP : 0u;
    }
    SendInput(6, in, sizeof(INPUT));
}

// The copy after `keys` (real input, handled in order before the copy's).
std::wstring CopyAfter(HWND w, const std::function<void()>& keys)
{
    if (!PutClipboardText(DRIVER_TEXT))
        return L"(the driver cannot put its text on the clipboard)";
    keys();
    TypeChord(VK_CONTROL, 'C');
    return AwaitCopyBy(w);
}

// Presses + about the map's middle and waits for the zoomed frame, which it returns.
Image ZoomedIn(HWND w)
{
    const Image before = SettledClient(w);
    TypeKey(VK_ADD);
    CHECK(FrameChanges(w, before), "+ does not zoom");
    return SettledClient(w);
}

}  // namespace

// A short history: a paste, two clicks at one point (a double-click), undone and redone
// with the copied table each time; the view kept where both ends are in sight, else the
// full map; nothing more to undo or redo beeps; Escape takes back a half-placed A; the keys
// act from a focused button too.
void CaseTransectUndo()
{
    FaultedProgram f;
    if (!StartCounted(f, L"pattern"))
        return;
    const HWND w = f.p.window;
    const Image full_map = SettledClient(w);
    ElevationProfile t0, t1, t2, t3;
    SampleTransect(t0, DEFAULT_POINT_A, DEFAULT_POINT_B, Terrain);
    SampleTransect(t1, {12.5, -30.25}, {40.75, -10.5}, Terrain);
    SampleTransect(t3, {150.0, 60.0}, {160.0, 70.0}, Terrain);

    CheckTable(PasteThenCopy(w, L"12.5 -30.25, 40.75 -10.5"), t1, "the paste");
    const Image zoomed = ZoomedIn(w);
    UseStartView();
    ZoomAt(2.0, MapCenterPoint());
    const GeoHit clicked = ScreenToGeo({300, 200});
    CHECK(clicked.valid, "the driver's click is off the globe");
    SampleTransect(t2, clicked.point, clicked.point, Terrain);
    Click(w, 300, 200);
    Click(w, 300, 200);
    CheckTable(CopyAfter(w, [] {}), t2, "the double-click");

    const LONG beeps = Count(f, "MessageBeep");
    const struct {
        const char* what;
        std::function<void()> keys;
        const ElevationProfile* shown;
        const Image* view;
        LONG beeps;  // since the first step
    } steps[] = {
        {"Ctrl+Z after the double-click", [] { TypeChord(VK_CONTROL, 'Z'); }, &t1, &zoomed, 0},
        {"Ctrl+Z after the paste", [] { TypeChord(VK_CONTROL, 'Z'); }, &t0, &zoomed, 0},
        {"Ctrl+Z with nothing to undo", [] { TypeChord(VK_CONTROL, 'Z'); }, &t0, &zoomed, 1},
        {"Ctrl+Y", [] { TypeChord(VK_CONTROL, 'Y'); }, &t1, &zoomed, 1},
        {"Ctrl+Shift+Z", [] { TypeControlShift('Z'); }, &t2, &zoomed, 1},
        {"Ctrl+Y with nothing to redo", [] { TypeChord(VK_CONTROL, 'Y'); }, &t2, &zoomed, 2},
    };
    for (const auto& step : steps) {
        CheckTable(CopyAfter(w, step.keys), *step.shown, step.what);
        CHECK(Count(f, "MessageBeep") == beeps + step.beeps, "%s: %ld beeps, not %ld", step.what,
              Count(f, "MessageBeep") - beeps, step.beeps);
        CHECK(SameView(SettledClient(w), *step.view), "%s: the view changed", step.what);
    }

    // A transect out of sight of the zoomed view: its paste shows the full map, and so does
    // its redo after an undo from the zoomed view again.
    CheckTable(PasteThenCopy(w, L"150 60 160 70"), t3, "the paste out of sight");
    CHECK(SameView(SettledClient(w), full_map), "the paste out of sight keeps the zoomed view");
    CHECK(SameView(ZoomedIn(w), zoomed), "+ does not zoom as before");
    CheckTable(CopyAfter(w, [] { TypeChord(VK_CONTROL, 'Z'); }), t2, "Ctrl+Z to the double-click");
    CHECK(SameView(SettledClient(w), zoomed), "Ctrl+Z to a transect in sight changed the view");
    CheckTable(CopyAfter(w, [] { TypeChord(VK_CONTROL, 'Y'); }), t3, "Ctrl+Y to the transect out of sight");
    CHECK(SameView(SettledClient(w), full_map), "Ctrl+Y to a transect out of sight keeps the zoomed view");

    // Escape while B is awaited: the transect from before the click, in the view of then.
    Click(w, 250, 180);
    CHECK(WaitUntil([&] { return ChartIsEmpty(CaptureClient(w)); }, EFFECT_MS), "the click placed no A");
    CheckTable(CopyAfter(w, [] { TypeKey(VK_ESCAPE); }), t3, "Escape after a click");
    UseStartView();
    CheckChartShows(SettledClient(w), t3, "Escape after a click");

    // From a focused button.
    TypeKey(VK_TAB);
    CHECK(WaitUntil([&] { return FocusOf(f.p) == GetDlgItem(w, 102); }, EFFECT_MS), "Tab does not focus the button");
    CheckTable(CopyAfter(w, [] { TypeChord(VK_CONTROL, 'Z'); }), t2, "Ctrl+Z from a button");
    CheckTable(CopyAfter(w, [] { TypeChord(VK_CONTROL, 'Y'); }), t3, "Ctrl+Y from a button");
    CHECK(Count(f, "MessageBeep") == beeps + 2, "the history's last steps beeped");
    CheckQuits(f);
}
