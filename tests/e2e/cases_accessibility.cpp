// What a screen reader sees of the window, read as one does, from another process through
// the platform's accessibility interface (MSAA): the client object and its children, their
// texts, places, hit tests and focus, the events they send, the sample-stepping keys (also
// from a focused button), calls by name, the annotations the program makes (through the
// fault injector's stand-in for the annotation service), a non-English display language, a
// client that outlives the program, and random calls.
#include "tests/e2e/cases.h"

#include <ole2.h>
#include <oleacc.h>

#include <cstdio>
#include <cwchar>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "numbers/number_format.h"
#include "terrain/sun.h"
#include "terrain/sunlight.h"
#include "tests/e2e/driver_common.h"
#include "tests/e2e/faulted_program.h"

namespace {

// The client object's children, as the program numbers them.
constexpr LONG MAP_CHILD = 1;
constexpr LONG CHART_CHILD = 2;
constexpr LONG STATUS_CHILD = 3;
constexpr DWORD LIVE_REGION_CHANGED = 0x8019;

// The status line's place in an 800 x 582 client at 96 DPI.
constexpr PixelRect STATUS = STATUS_BAND;

// ---------------------------------------------------------------------------------------
// Events, received out of context on this thread while it pumps messages

struct Event {
    DWORD event;
    LONG child;
};

HWND EventWindow = nullptr;
std::vector<Event> Events;

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD, DWORD)
{
    if (window == EventWindow && object == OBJID_CLIENT)
        Events.push_back({event, child});
}

int CountOf(DWORD event, LONG child)
{
    int n = 0;
    for (const Event& e : Events)
        n += e.event == event && e.child == child ? 1 : 0;
    return n;
}

bool WaitForEvent(DWORD event, LONG child, int count)
{
    return WaitUntil([&] { return CountOf(event, child) >= count; }, EFFECT_MS);
}

struct EventHook {
    HWINEVENTHOOK hook = nullptr;
    EventHook(HWND window, DWORD process)
    {
        EventWindow = window;
        Events.clear();
        hook = SetWinEventHook(EVENT_OBJECT_FOCUS, LIVE_REGION_CHANGED, nullptr, OnWinEvent, process, 0,
                               WINEVENT_OUTOFCONTEXT);
    }
    ~EventHook()
    {
        if (hook != nullptr)
            UnhookWinEvent(hook);
    }
    EventHook(const EventHook&) = delete;
    EventHook& operator=(const EventHook&) = delete;
};

// ---------------------------------------------------------------------------------------
// The client's calls

VARIANT Child(LONG id)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

std::wstring TakeText(HRESULT hr, BSTR text)
{
    std::wstring out = SUCCEEDED(hr) && text != nullptr ? std::wstring(text, SysStringLen(text)) : L"(none)";
    if (FAILED(hr)) {
        wchar_t error[32];
        std::swprintf(error, 32, L"(error %08lX)", static_cast<unsigned long>(hr));
        out = error;
    }
    SysFreeString(text);
    return out;
}

std::wstring NameOf(IAccessible* acc, LONG child)
{
    BSTR text = nullptr;
    const HRESULT hr = acc->get_accName(Child(child), &text);
    return TakeText(hr, text);
}

std::wstring ValueOf(IAccessible* acc, LONG child)
{
    BSTR text = nullptr;
    const HRESULT hr = acc->get_accValue(Child(child), &text);
    return TakeText(hr, text);
}

LONG RoleOf(IAccessible* acc, LONG child)
{
    VARIANT role;
    VariantInit(&role);
    const HRESULT hr = acc->get_accRole(Child(child), &role);
    const LONG value = SUCCEEDED(hr) && role.vt == VT_I4 ? role.lVal : -1;
    VariantClear(&role);
    return value;
}

LONG StateOf(IAccessible* acc, LONG child)
{
    VARIANT state;
    VariantInit(&state);
    const HRESULT hr = acc->get_accState(Child(child), &state);
    const LONG value = SUCCEEDED(hr) && state.vt == VT_I4 ? state.lVal : -1;
    VariantClear(&state);
    return value;
}

// The object of a VARIANT that holds one, as IAccessible; null for anything else.
IAccessible* ObjectIn(const VARIANT& v)
{
    IAccessible* acc = nullptr;
    if (v.vt == VT_DISPATCH && v.pdispVal != nullptr)
        v.pdispVal->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&acc));
    return acc;
}

// A button is handed out as its window object, as AccessibleObjectFromWindow(button,
// OBJID_WINDOW) gives it: the window it names is the button, and it is not the button's
// client object (a client, or on Windows a push button). Under this Wine a window object
// answers no question of its own (E_NOTIMPL), so the button's name is read from its client
// object. "(not an object)" for anything else.
std::wstring ObjectName(const VARIANT& v)
{
    IAccessible* acc = ObjectIn(v);
    if (acc == nullptr)
        return L"(not an object)";
    HWND window = nullptr;
    const HRESULT named = WindowFromAccessibleObject(acc, &window);
    VARIANT role;
    VariantInit(&role);
    const HRESULT asked = acc->get_accRole(Child(CHILDID_SELF), &role);
    acc->Release();
    if (FAILED(named) || window == nullptr)
        return L"(an object of no window)";
    if (SUCCEEDED(asked) && role.vt == VT_I4 && role.lVal != ROLE_SYSTEM_WINDOW)
        return L"(not a window object)";
    IAccessible* client = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&client))) ||
        client == nullptr)
        return L"(a window without a client object)";
    const std::wstring name = NameOf(client, CHILDID_SELF);
    client->Release();
    return name;
}

std::string Say(const std::wstring& text)
{
    return Narrow(text);
}

IAccessible* ClientObjectOf(HWND window)
{
    IAccessible* acc = nullptr;
    const HRESULT hr = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                  reinterpret_cast<void**>(&acc));
    CHECK(SUCCEEDED(hr) && acc != nullptr, "AccessibleObjectFromWindow failed: %08lX", static_cast<unsigned long>(hr));
    return SUCCEEDED(hr) ? acc : nullptr;
}

// ---------------------------------------------------------------------------------------
// The texts the driver expects, written again here

bool EndsWith(const std::wstring& text, const std::wstring& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::wstring Formatted(const wchar_t* format, std::initializer_list<double> values)
{
    wchar_t out[256] = {};
    const std::vector<double> args(values);
    FormatNumbers(out, 256, format, args);
    return out;
}

std::wstring Metres(double m)
{
    std::wstring digits = Formatted(L"%.0f", {m < 0 ? -m : m});
    return m < 0 && digits != L"0" ? L"\u2212" + digits : digits;
}

std::wstring Position(double lat, double lon, const wchar_t* letters)
{
    auto one = [&](double v, wchar_t plus, wchar_t minus) {
        const std::wstring digits = Formatted(L"%.2f", {v < 0 ? -v : v});
        return digits + L"\u00b0 " + (v < 0 && digits != L"0.00" ? minus : plus);
    };
    return one(lat, letters[0], letters[1]) + L" " + one(lon, letters[2], letters[3]);
}

struct Words {
    const wchar_t* map;
    const wchar_t* chart;
    const wchar_t* full_map;
    const wchar_t* letters;
    const wchar_t* sample;   // number, count, km, elevation, position
    const wchar_t* summary;  // km, lowest, highest
    const wchar_t* view;     // centre, zoom
    const wchar_t* point_a;
    const wchar_t* point_b;
    const wchar_t* in_place;  // the name of the feature that holds a position
    const wchar_t* zoom_out;  // the annotated names of the - and + buttons
    const wchar_t* zoom_in;
};

constexpr Words ENGLISH = {L"Lunar terrain",
                           L"Elevation profile",
                           L"Full map",
                           L"NSEW",
                           L"Sample %ls of %ls: %ls km from A, elevation %ls m, %ls",
                           L"Length %ls km, lowest %ls m, highest %ls m",
                           L"Centre %ls, zoom %ls\u00d7",
                           L"point A %ls",
                           L"point B %ls",
                           L"in %ls",
                           L"Zoom out",
                           L"Zoom in"};
constexpr Words GERMAN = {L"Mondrelief",
                          L"H\u00f6henprofil",
                          L"Vollkarte",
                          L"NSOW",
                          L"Messpunkt %ls von %ls: %ls km ab A, H\u00f6he %ls m, %ls",
                          L"L\u00e4nge %ls km, tiefster Punkt %ls m, h\u00f6chster Punkt %ls m",
                          L"Mitte %ls, Zoom %ls\u00d7",
                          L"Punkt A %ls",
                          L"Punkt B %ls",
                          L"in %ls",
                          L"Verkleinern",
                          L"Vergr\u00f6\u00dfern"};

std::wstring Fill(const wchar_t* format, std::initializer_list<std::wstring> pieces)
{
    std::vector<std::wstring> p(pieces);
    p.resize(5);
    wchar_t out[512] = {};
    std::swprintf(out, 512, format, p[0].c_str(), p[1].c_str(), p[2].c_str(), p[3].c_str(), p[4].c_str());
    return out;
}

// A position and, after a comma, the smallest feature of the program's names that holds it.
std::wstring PlacedPosition(const Words& words, double lat, double lon)
{
    const Gazetteer& g = PatternProgramNames();
    const std::int32_t i = FeatureHolding(g, {lon, lat});
    const std::wstring position = Position(lat, lon, words.letters);
    if (i < 0)
        return position;
    return position + L", " + Fill(words.in_place, {FeatureAt(g, static_cast<std::uint32_t>(i)).name});
}

std::wstring SampleSentence(const Words& words, const ElevationProfile& profile, int i)
{
    const ProfileSample& s = profile.samples[static_cast<std::size_t>(i)];
    const double n = static_cast<double>(profile.samples.size());
    return Fill(words.sample, {std::to_wstring(i + 1), std::to_wstring(profile.samples.size()),
                               Formatted(L"%.1f", {profile.length_km * i / (n - 1)}), Metres(s.elevation_m),
                               PlacedPosition(words, s.lat, s.lon)});
}

// The place phrase of the smallest feature of the program's names that holds a position,
// or nothing.
std::wstring PlaceOf(const Words& words, const ProfileSample& s)
{
    const Gazetteer& g = PatternProgramNames();
    const std::int32_t i = FeatureHolding(g, {s.lon, s.lat});
    return i < 0 ? std::wstring() : Fill(words.in_place, {FeatureAt(g, static_cast<std::uint32_t>(i)).name});
}

// The summary, then the places of A and B that have one.
std::wstring SummarySentence(const Words& words, const ElevationProfile& profile)
{
    std::wstring text =
        Fill(words.summary, {Formatted(L"%.1f", {profile.length_km}), Metres(profile.min_m), Metres(profile.max_m)});
    const std::wstring a = PlaceOf(words, profile.samples.front());
    const std::wstring b = PlaceOf(words, profile.samples.back());
    if (!a.empty())
        text += L"; " + Fill(words.point_a, {a});
    if (!b.empty())
        text += L"; " + Fill(words.point_b, {b});
    return text;
}

std::wstring StartMapValue(const Words& words, const wchar_t* zoom)
{
    return Fill(words.view, {Position(0, 0, words.letters), zoom}) + L"; " +
           Fill(words.point_a, {PlacedPosition(words, 7, -18)}) + L"; " +
           Fill(words.point_b, {PlacedPosition(words, 4, 9)});
}

std::wstring SummaryStatus(const ElevationProfile& profile)
{
    return Formatted(L"A\u2013B   %.1f km     |     %+.0f \u2026 %+.0f m",
                     {profile.length_km, profile.min_m, profile.max_m});
}

std::wstring HoverStatus(const ElevationProfile& profile, int i)
{
    const ProfileSample& s = profile.samples[static_cast<std::size_t>(i)];
    const double n = static_cast<double>(profile.samples.size());
    return Formatted(L"%.1f km   \u00b7   %+.0f m    |    %.2f\u00b0 N,  %.2f\u00b0 E",
                     {profile.length_km * i / (n - 1), s.elevation_m, s.lat, s.lon});
}

// ---------------------------------------------------------------------------------------
// The light mode's texts, for a moment and the light the core computes for it

// The system clock, as the program reads it.
UtcSeconds ClockNow()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<UtcSeconds>(ticks / 10000000ULL) - 11644473600LL;
}

// "; Sun 2026-12-18 12:00 UTC, colongitude 22.1°, subsolar point 1.46° N 67.89° E", the
// date through the platform's own calendar.
std::wstring SunOfMap(UtcSeconds moment)
{
    const ULONGLONG ticks = static_cast<ULONGLONG>(moment + 11644473600LL) * 10000000ULL;
    const FILETIME file = {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
    SYSTEMTIME t = {};
    FileTimeToSystemTime(&file, &t);
    wchar_t date[32];
    std::swprintf(date, 32, L"%04u-%02u-%02u %02u:%02u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute);
    const SunPosition sun = SunAt(moment);
    std::wstring colongitude = Formatted(L"%.1f", {sun.colongitude});
    if (colongitude == L"360.0")
        colongitude = L"0.0";
    return L"; Sun " + std::wstring(date) + L" UTC, colongitude " + colongitude + L"\u00b0, subsolar point " +
           Position(sun.subsolar_lat, sun.subsolar_lon, L"NSEW");
}

SampleSun SunOfSample(const ElevationProfile& profile, int i, UtcSeconds moment)
{
    return LightOf(profile, moment)[static_cast<std::size_t>(i)];
}

const wchar_t* LightWord(SampleLight light)
{
    return light == SampleLight::Lit ? L"lit" : light == SampleLight::Shadow ? L"in shadow" : L"at night";
}

// The sample's sentence goes on with "; Sun −3.5°, at night"; the status line, shorter,
// with "  |  night -3.5°".
std::wstring SunOfSentence(const SampleSun& s)
{
    std::wstring e = Formatted(L"%.1f", {s.elevation_deg < 0 ? -s.elevation_deg : s.elevation_deg});
    if (s.elevation_deg < 0 && e != L"0.0")
        e = L"\u2212" + e;
    return L"; Sun " + e + L"\u00b0, " + LightWord(s.light);
}

std::wstring SunOfStatus(const SampleSun& s)
{
    const wchar_t* word = s.light == SampleLight::Lit      ? L"sunlit "
                          : s.light == SampleLight::Shadow ? L"shadow "
                                                           : L"night ";
    return L"  |  " + std::wstring(word) + Formatted(L"%+.1f", {s.elevation_deg}) + L"\u00b0";
}

bool StatusShows(const Image& frame, const Image& painted)
{
    for (int y = 0; y < painted.h; ++y)
        for (int x = 0; x < painted.w; ++x)
            if (frame.At(STATUS.left + x, STATUS.top + y) != painted.At(x, y))
                return false;
    return painted.w > 0;
}

bool HoverSquareAt(const Image& image, PixelPoint p)
{
    return image.At(p.x - 3, p.y - 3) == MINT && image.At(p.x + 3, p.y + 3) == MINT;
}

RECT ScreenRectOf(HWND window, PixelRect r)
{
    POINT a = {r.left, r.top};
    POINT b = {r.right, r.bottom};
    ClientToScreen(window, &a);
    ClientToScreen(window, &b);
    return {a.x, a.y, b.x, b.y};
}

struct ComSession {
    bool ok;
    ComSession() : ok(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) { }
    ~ComSession()
    {
        if (ok)
            CoUninitialize();
    }
    ComSession(const ComSession&) = delete;
    ComSession& operator=(const ComSession&) = delete;
};

// The program started, shown, focused and with the pointer away, and its client object.
// It runs with the fault injector, faults off, whose stand-in for the annotation service
// writes down the program's calls to it and answers those that `annotations` names as
// Windows does (the others get this Wine's refusal).
struct Session {
    FaultedProgram s;
    IAccessible* acc = nullptr;
    ~Session()
    {
        if (acc != nullptr)
            acc->Release();
    }
};

bool Open(Session& session, LONG annotations = ANNOTATIONS_PASSED_ON)
{
    Program& p = session.s.p;
    if (!LaunchFaulted(session.s, FAULTS_OFF, -1, 0, nullptr, L"pattern", annotations))
        return false;
    if (!WaitUntil([&] { return (p.window = TopWindowOf(p.pi.dwProcessId, WINDOW_CLASS)) != nullptr; }, EFFECT_MS)) {
        Fail("the program opens no window");
        return false;
    }
    if (!WaitPainted(p))
        return false;
    p.quit_message = WM_COMMAND;
    p.quit_wparam = 101;
    PointerAway();
    SetForegroundWindow(session.s.p.window);
    CHECK(WaitUntil([&] { return FocusOf(session.s.p) == session.s.p.window; }, EFFECT_MS),
          "the main window does not have the focus");
    session.acc = ClientObjectOf(session.s.p.window);
    return session.acc != nullptr;
}

void CheckTree(IAccessible* acc, const Words& words, const ElevationProfile& profile)
{
    CHECK(RoleOf(acc, CHILDID_SELF) == ROLE_SYSTEM_CLIENT, "the client object's role is %ld",
          RoleOf(acc, CHILDID_SELF));
    CHECK(NameOf(acc, CHILDID_SELF) == L"Marovik", "the client object is called \"%s\"",
          Say(NameOf(acc, CHILDID_SELF)).c_str());
    long count = 0;
    CHECK(SUCCEEDED(acc->get_accChildCount(&count)) && count == 6, "%ld children, not 6", count);

    VARIANT children[8];
    for (VARIANT& v : children)
        VariantInit(&v);
    long got = 0;
    const HRESULT hr = AccessibleChildren(acc, 0, 8, children, &got);
    CHECK(SUCCEEDED(hr) && got == 6, "AccessibleChildren gives %ld children (%08lX)", got,
          static_cast<unsigned long>(hr));
    for (LONG i = 0; i < 3 && i < got; ++i)
        CHECK(children[i].vt == VT_I4 && children[i].lVal == i + 1, "child %ld is not the element %ld", i + 1, i + 1);
    // The - and + buttons are called by what they do where the platform takes the
    // annotation (Windows); this Wine refuses it and gives the captions.
    const wchar_t* buttons[3] = {L"\u2212", L"+", words.full_map};
    const wchar_t* annotated[3] = {words.zoom_out, words.zoom_in, words.full_map};
    for (LONG i = 3; i < 6 && i < got; ++i) {
        CHECK(children[i].vt == VT_DISPATCH, "child %ld is not an object", i + 1);
        const std::wstring name = ObjectName(children[i]);
        CHECK(name == buttons[i - 3] || name == annotated[i - 3], "child %ld is called \"%s\"", i + 1,
              Say(name).c_str());
        CHECK(NameOf(acc, i + 1) == name, "the client names child %ld \"%s\"", i + 1, Say(NameOf(acc, i + 1)).c_str());
    }
    for (VARIANT& v : children)
        VariantClear(&v);

    // Navigation runs through the same order; the parent is the window's own object.
    const struct {
        LONG start;
        long direction;
        VARTYPE vt;
        LONG child;
        const wchar_t* object;
    } moves[] = {
        {CHILDID_SELF, NAVDIR_FIRSTCHILD, VT_I4, MAP_CHILD, nullptr},
        {CHILDID_SELF, NAVDIR_LASTCHILD, VT_DISPATCH, 0, words.full_map},
        {MAP_CHILD, NAVDIR_NEXT, VT_I4, CHART_CHILD, nullptr},
        {STATUS_CHILD, NAVDIR_NEXT, VT_DISPATCH, 0, L"\u2212"},
        {STATUS_CHILD, NAVDIR_PREVIOUS, VT_I4, CHART_CHILD, nullptr},
        {5, NAVDIR_PREVIOUS, VT_DISPATCH, 0, L"\u2212"},
        {MAP_CHILD, NAVDIR_PREVIOUS, VT_EMPTY, 0, nullptr},
        {6, NAVDIR_NEXT, VT_EMPTY, 0, nullptr},
    };
    for (const auto& m : moves) {
        VARIANT v;
        VariantInit(&v);
        const HRESULT moved = acc->accNavigate(m.direction, Child(m.start), &v);
        bool right = SUCCEEDED(moved) && v.vt == m.vt;
        if (right && m.vt == VT_I4)
            right = v.lVal == m.child;
        if (right && m.object != nullptr)
            right = ObjectName(v) == m.object;
        CHECK(right, "navigating %ld from child %ld gives type %d (%08lX)", m.direction, m.start, v.vt,
              static_cast<unsigned long>(moved));
        VariantClear(&v);
    }
    IDispatch* parent = nullptr;
    CHECK(SUCCEEDED(acc->get_accParent(&parent)) && parent != nullptr, "the client object has no parent");
    if (parent != nullptr)
        parent->Release();

    const struct {
        LONG child;
        LONG role;
        std::wstring name;
        std::wstring value;
    } elements[] = {
        {MAP_CHILD, ROLE_SYSTEM_GRAPHIC, words.map, StartMapValue(words, L"1")},
        {CHART_CHILD, ROLE_SYSTEM_CHART, words.chart, SummarySentence(words, profile)},
        {STATUS_CHILD, ROLE_SYSTEM_STATICTEXT, SummaryStatus(profile), L"(none)"},
    };
    for (const auto& e : elements) {
        CHECK(RoleOf(acc, e.child) == e.role, "child %ld has the role %ld, not %ld", e.child, RoleOf(acc, e.child),
              e.role);
        CHECK(NameOf(acc, e.child) == e.name, "child %ld is called \"%s\", not \"%s\"", e.child,
              Say(NameOf(acc, e.child)).c_str(), Say(e.name).c_str());
        CHECK(ValueOf(acc, e.child) == e.value, "child %ld has the value \"%s\", not \"%s\"", e.child,
              Say(ValueOf(acc, e.child)).c_str(), Say(e.value).c_str());
    }
}

// A late-bound client (a script) reads the tree by name: the member's number from its name,
// then the call by number, across the processes.
void CheckCallByName(IAccessible* acc, const ElevationProfile& profile)
{
    wchar_t member[] = L"accName";
    LPOLESTR names[] = {member};
    DISPID id = 0;
    const HRESULT found = acc->GetIDsOfNames(GUID{}, names, 1, LOCALE_USER_DEFAULT, &id);
    CHECK(found == S_OK && id == DISPID_ACC_NAME, "accName is member %ld (%08lX)", id,
          static_cast<unsigned long>(found));
    VARIANT arg = Child(STATUS_CHILD);
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    const HRESULT called = acc->Invoke(DISPID_ACC_NAME, GUID{}, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &params,
                                       &result, nullptr, nullptr);
    const std::wstring name = called == S_OK && result.vt == VT_BSTR ? std::wstring(result.bstrVal) : L"(none)";
    CHECK(name == SummaryStatus(profile), "accName(3) called by name gives \"%s\" (%08lX)", Say(name).c_str(),
          static_cast<unsigned long>(called));
    VariantClear(&result);

    // The child as scripts hand it on, as the platform's own objects take it: a 2-byte
    // integer, a reference to a VARIANT, and for the object itself nothing or no argument.
    VARIANT i2;
    VariantInit(&i2);
    i2.vt = VT_I2;
    i2.iVal = STATUS_CHILD;
    VARIANT held = Child(STATUS_CHILD);
    VARIANT by_reference;
    VariantInit(&by_reference);
    by_reference.vt = VT_BYREF | VT_VARIANT;
    by_reference.pvarVal = &held;
    VARIANT empty;
    VariantInit(&empty);
    const struct {
        const char* what;
        VARIANT* arg;  // none: the optional argument left out
        std::wstring name;
    } forms[] = {
        {"VT_I2", &i2, SummaryStatus(profile)},
        {"VT_BYREF | VT_VARIANT", &by_reference, SummaryStatus(profile)},
        {"VT_EMPTY", &empty, L"Marovik"},
        {"no argument", nullptr, L"Marovik"},
    };
    for (const auto& f : forms) {
        DISPPARAMS form = {f.arg, nullptr, f.arg != nullptr ? 1u : 0u, 0};
        VariantInit(&result);
        const HRESULT hr = acc->Invoke(DISPID_ACC_NAME, GUID{}, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &form,
                                       &result, nullptr, nullptr);
        const std::wstring got = hr == S_OK && result.vt == VT_BSTR ? std::wstring(result.bstrVal) : L"(none)";
        CHECK(got == f.name, "accName called by name with %s gives \"%s\" (%08lX), not \"%s\"", f.what,
              Say(got).c_str(), static_cast<unsigned long>(hr), Say(f.name).c_str());
        VariantClear(&result);
    }
}

void CheckPlacesAndHits(IAccessible* acc, HWND w)
{
    const struct {
        LONG child;
        PixelRect rect;
    } places[] = {{CHILDID_SELF, {0, 0, 800, 582}}, {MAP_CHILD, MAP}, {CHART_CHILD, CHART}, {STATUS_CHILD, STATUS}};
    for (const auto& p : places) {
        long l = 0, t = 0, width = 0, height = 0;
        const HRESULT hr = acc->accLocation(&l, &t, &width, &height, Child(p.child));
        const RECT want = ScreenRectOf(w, p.rect);
        CHECK(SUCCEEDED(hr) && l == want.left && t == want.top && width == want.right - want.left &&
                  height == want.bottom - want.top,
              "child %ld is at (%ld, %ld) %ld x %ld, not (%ld, %ld) %ld x %ld", p.child, l, t, width, height, want.left,
              want.top, want.right - want.left, want.bottom - want.top);
    }
    const RECT full = ChildRect(w, 104);
    const struct {
        int x, y;
        VARTYPE vt;
        LONG child;
        const wchar_t* object;
    } hits[] = {
        {20, 114, VT_I4, MAP_CHILD, nullptr},
        {779, 405, VT_I4, MAP_CHILD, nullptr},
        {20, 449, VT_I4, CHART_CHILD, nullptr},
        {779, 543, VT_I4, CHART_CHILD, nullptr},
        {205, 420, VT_I4, STATUS_CHILD, nullptr},
        {100, 420, VT_I4, CHILDID_SELF, nullptr},  // the chart title
        {400, 30, VT_I4, CHILDID_SELF, nullptr},
        {400, 570, VT_I4, CHILDID_SELF, nullptr},
        {(full.left + full.right) / 2, (full.top + full.bottom) / 2, VT_DISPATCH, 0, L"Full map"},
        {400, -5, VT_EMPTY, 0, nullptr},  // the title bar: not the client area
    };
    for (const auto& h : hits) {
        POINT p = {h.x, h.y};
        ClientToScreen(w, &p);
        VARIANT v;
        VariantInit(&v);
        const HRESULT hr = acc->accHitTest(p.x, p.y, &v);
        bool right = SUCCEEDED(hr) && v.vt == h.vt;
        if (right && h.vt == VT_I4)
            right = v.lVal == h.child;
        if (right && h.object != nullptr)
            right = ObjectName(v) == h.object;
        CHECK(right, "the hit test at (%d, %d) gives type %d, %ld (%08lX)", h.x, h.y, v.vt, v.vt == VT_I4 ? v.lVal : 0L,
              static_cast<unsigned long>(hr));
        VariantClear(&v);
    }
}

// The clock before and after the run's first L, which starts the light at the clock's
// moment: it keeps that moment for every later L.
UtcSeconds FirstLightClock[2] = {0, 0};

// The window's keys that a focused button hands on, typed while - has the focus: the
// sample steps and Escape as the chart's value shows them, and the light mode's keys as the
// map's value shows the moment.
void CheckKeysFromAButton(IAccessible* acc, const Program& p, const ElevationProfile& profile)
{
    const HWND minus = GetDlgItem(p.window, 102);
    const int n = static_cast<int>(profile.samples.size());
    const int page = (n - 1 + 9) / 10;
    const struct {
        WORD key;
        bool shift;
        int index;  // afterwards; -1 none
        const char* what;
    } steps[] = {
        {VK_NEXT, false, 0, "PageDown"},       {VK_NEXT, true, page, "Shift+PageDown"},
        {VK_PRIOR, false, page - 1, "PageUp"}, {VK_PRIOR, true, 0, "Shift+PageUp"},
        {VK_ESCAPE, false, -1, "Escape"},
    };
    const int told = CountOf(EVENT_OBJECT_VALUECHANGE, CHART_CHILD);
    for (const auto& step : steps) {
        TypeKey(step.key, step.shift);
        const std::wstring value =
            step.index < 0 ? SummarySentence(ENGLISH, profile) : SampleSentence(ENGLISH, profile, step.index);
        CHECK(WaitUntil([&] { return ValueOf(acc, CHART_CHILD) == value; }, EFFECT_MS),
              "%s with - focused: the chart's value is \"%s\", not \"%s\"", step.what,
              Say(ValueOf(acc, CHART_CHILD)).c_str(), Say(value).c_str());
    }
    // Told as from the window, one change each: the steps below count on it.
    const int count = static_cast<int>(sizeof steps / sizeof steps[0]);
    CHECK(WaitForEvent(EVENT_OBJECT_VALUECHANGE, CHART_CHILD, told + count) &&
              WaitForEvent(EVENT_OBJECT_NAMECHANGE, STATUS_CHILD, told + count),
          "the steps with - focused were told %d and %d times, not %d",
          CountOf(EVENT_OBJECT_VALUECHANGE, CHART_CHILD) - told, CountOf(EVENT_OBJECT_NAMECHANGE, STATUS_CHILD) - told,
          count);
    // L brings the Sun into the map's value, period and comma step its moment there and
    // back, and L again takes it away.
    const std::wstring start_map = StartMapValue(ENGLISH, L"1");
    const WORD light_keys[] = {'L', VK_OEM_PERIOD, VK_OEM_COMMA, 'L'};
    std::wstring seen[4];
    FirstLightClock[0] = ClockNow();
    for (int i = 0; i < 4; ++i) {
        const std::wstring before = ValueOf(acc, MAP_CHILD);
        TypeKey(light_keys[i]);
        CHECK(WaitUntil([&] { return ValueOf(acc, MAP_CHILD) != before; }, EFFECT_MS),
              "the key %#x with - focused did not reach the window", light_keys[i]);
        seen[i] = ValueOf(acc, MAP_CHILD);
        if (i == 0)
            FirstLightClock[1] = ClockNow();
    }
    CHECK(seen[0].rfind(start_map + L"; Sun ", 0) == 0 && seen[1] != seen[0] && seen[2] == seen[0] &&
              seen[3] == start_map,
          "the light keys with - focused gave the map's values \"%s\", \"%s\", \"%s\", \"%s\"", Say(seen[0]).c_str(),
          Say(seen[1]).c_str(), Say(seen[2]).c_str(), Say(seen[3]).c_str());
    CHECK(FocusOf(p) == minus, "the keys moved the focus off -");
    CHECK(ValueOf(acc, MAP_CHILD) == StartMapValue(ENGLISH, L"1"), "the keys on - changed the view: \"%s\"",
          Say(ValueOf(acc, MAP_CHILD)).c_str());
}

void CheckFocus(IAccessible* acc, const Program& p, const ElevationProfile& profile)
{
    VARIANT v;
    VariantInit(&v);
    HRESULT hr = acc->get_accFocus(&v);
    CHECK(SUCCEEDED(hr) && v.vt == VT_I4 && v.lVal == CHART_CHILD, "the focus is not the chart (type %d)", v.vt);
    VariantClear(&v);
    CHECK((StateOf(acc, CHART_CHILD) & (STATE_SYSTEM_FOCUSED | STATE_SYSTEM_FOCUSABLE)) ==
              (STATE_SYSTEM_FOCUSED | STATE_SYSTEM_FOCUSABLE),
          "the chart's state %lX is not focused", StateOf(acc, CHART_CHILD));

    TypeKey(VK_TAB);
    CHECK(WaitUntil([&] { return FocusOf(p) == GetDlgItem(p.window, 102); }, EFFECT_MS), "Tab did not reach -");
    hr = acc->get_accFocus(&v);
    CHECK(SUCCEEDED(hr) && ObjectName(v) == L"\u2212", "with - focused the focus is \"%s\"",
          Say(ObjectName(v)).c_str());
    VariantClear(&v);
    CHECK((StateOf(acc, CHART_CHILD) & STATE_SYSTEM_FOCUSED) == 0, "the chart is focused while - is");
    CheckKeysFromAButton(acc, p, profile);

    const int before = CountOf(EVENT_OBJECT_FOCUS, CHART_CHILD);
    TypeKey(VK_TAB, true);
    CHECK(WaitUntil([&] { return FocusOf(p) == p.window; }, EFFECT_MS), "Shift+Tab did not return to the window");
    CHECK(WaitForEvent(EVENT_OBJECT_FOCUS, CHART_CHILD, before + 1), "no focus event for the chart");
}

// The calls the program made to the annotation service, read once it has ended: as the
// window is made, the - and + buttons' client objects named in the language shown and the
// status line (child 3 of the window's client object) a polite live region; as it is
// destroyed, the same cleared while the buttons still exist. `taken` (AnnotationPlan bits)
// are the calls the stand-in answered as Windows does; the others got this Wine's refusal,
// and the rest of the case is what the program does with that.
void CheckAnnotations(const FaultBlock* block, HWND w, HWND minus, HWND plus, const Words& words, LONG taken)
{
    const GUID name = {0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};
    const GUID live = {0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
    const DWORD client = static_cast<DWORD>(OBJID_CLIENT);
    const struct {
        LONG method;
        HWND window;
        DWORD child;
        const GUID* property;
        const wchar_t* text;
        LONG taken_by;  // the plan bit that has the stand-in answer it
    } expected[] = {
        {ANNOTATION_SET_STRING, minus, CHILDID_SELF, &name, words.zoom_out, ANNOTATIONS_NAMES_TAKEN},
        {ANNOTATION_SET_STRING, plus, CHILDID_SELF, &name, words.zoom_in, ANNOTATIONS_NAMES_TAKEN},
        {ANNOTATION_SET_VALUE, w, STATUS_CHILD, &live, nullptr, ANNOTATIONS_LIVE_TAKEN},
        {ANNOTATION_CLEAR, minus, CHILDID_SELF, &name, nullptr, 0},
        {ANNOTATION_CLEAR, plus, CHILDID_SELF, &name, nullptr, 0},
        {ANNOTATION_CLEAR, w, STATUS_CHILD, &live, nullptr, 0},
    };
    constexpr LONG count = sizeof expected / sizeof expected[0];
    CHECK(block->annotation_count == count, "%ld annotation calls, not %ld", block->annotation_count, count);
    for (LONG i = 0; i < count && i < block->annotation_count; ++i) {
        const AnnotationCall& c = block->annotations[i];
        const auto& e = expected[i];
        const bool right = c.method == e.method && c.window == reinterpret_cast<std::intptr_t>(e.window) &&
                           c.object == client && c.child == static_cast<DWORD>(e.child) &&
                           IsEqualGUID(c.property, *e.property) && c.window_exists == 1 &&
                           (e.method != ANNOTATION_CLEAR || c.properties == 1) &&
                           (e.text == nullptr || std::wstring(c.text) == e.text) &&
                           (e.method != ANNOTATION_SET_VALUE || (c.value_type == VT_I4 && c.value == 1));
        CHECK(right,
              "annotation call %ld: method %ld on %#llx (%s), object %#lx, child %lu, \"%s\", value type %ld value "
              "%ld",
              i + 1, c.method, static_cast<unsigned long long>(c.window), c.window_exists ? "there" : "gone",
              static_cast<unsigned long>(c.object), static_cast<unsigned long>(c.child), Say(c.text).c_str(),
              c.value_type, c.value);
        if (e.taken_by != 0)
            CHECK((taken & e.taken_by) != 0 ? c.answer == S_OK : FAILED(c.answer),
                  "annotation call %ld was answered %08lX", i + 1, static_cast<unsigned long>(c.answer));
    }
}

// A screen reader that is already running asks for the object as soon as the window
// exists, while it is still being created and before its first frame; the window must
// still hand out its own object once it is ready. Asks in a tight loop from the start of
// the process until the object it gets is the program's own (six children), and counts
// the answers before that, which were the platform's standard object or none.
void CheckEarlyRequest()
{
    ScopedProgram s;
    if (!Launch(s.p, L"pattern", L""))
        return;
    int early = 0;
    bool asked_before_frame = false;
    bool own = false;
    const ULONGLONG end = GetTickCount64() + EFFECT_MS;
    while (!own && Running(s.p) && GetTickCount64() < end) {
        const HWND window = TopWindowOf(s.p.pi.dwProcessId, WINDOW_CLASS);
        if (window == nullptr) {
            Sleep(1);
            continue;
        }
        // Whether the frame is on the screen yet, read once: a reading per request would
        // space the requests out.
        if (s.p.window == nullptr)
            asked_before_frame = CaptureClient(window).At(2, 2) != HEADER_BAND;
        s.p.window = window;
        IAccessible* acc = nullptr;
        const HRESULT hr = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                      reinterpret_cast<void**>(&acc));
        long children = 0;
        own = SUCCEEDED(hr) && acc != nullptr && SUCCEEDED(acc->get_accChildCount(&children)) && children == 6;
        early += own ? 0 : 1;
        if (acc != nullptr)
            acc->Release();
    }
    Figure("accessibility.early_answers", "%d", early);
    CHECK(own, "asked for from the start, the window never gave its own object (%d answers)", early);
    CHECK(asked_before_frame, "the first request came after the first frame");
    if (s.p.window != nullptr)
        PostMessageW(s.p.window, WM_COMMAND, 101, 0);
    DWORD code = 1;
    CHECK(WaitExit(s.p, EFFECT_MS, &code) && code == 0, "Quit after the early requests ended with %lu", code);
}

}  // namespace

// ---------------------------------------------------------------------------------------

void CaseAccessibility()
{
    ComSession com;
    CHECK(com.ok, "the driver has no COM");
    CheckEarlyRequest();
    // The buttons' names are taken as on Windows, the live region refused as by this Wine.
    Session session;
    if (!Open(session, ANNOTATIONS_NAMES_TAKEN))
        return;
    const Program& p = session.s.p;
    const HWND w = p.window;
    const HWND minus = GetDlgItem(w, 102);
    const HWND plus = GetDlgItem(w, 103);
    IAccessible* acc = session.acc;
    EventHook events(w, p.pi.dwProcessId);
    CHECK(events.hook != nullptr, "SetWinEventHook failed");
    LoadPatternTerrain();
    UseStartView();
    ElevationProfile profile;
    SampleTransect(profile, DEFAULT_POINT_A, DEFAULT_POINT_B, Terrain);
    const int n = static_cast<int>(profile.samples.size());

    CheckTree(acc, ENGLISH, profile);
    CheckPlacesAndHits(acc, w);
    CheckCallByName(acc, profile);
    CheckFocus(acc, p, profile);

    // The keys step through the samples: the chart's value, the status line's name and
    // pixels, the square on the map, and one event of each kind per change.
    const int page = (n - 1 + 9) / 10;
    const struct {
        WORD key;
        bool shift;
        int index;  // afterwards; -1 none
        const char* what;
    } steps[] = {
        {VK_NEXT, false, 0, "PageDown from none"},
        {VK_PRIOR, false, 0, "PageUp at the first"},
        {VK_NEXT, false, 1, "PageDown"},
        {VK_NEXT, true, 1 + page, "Shift+PageDown"},
        {VK_PRIOR, true, 1, "Shift+PageUp"},
        {VK_PRIOR, true, 0, "Shift+PageUp to the first"},
        {VK_ESCAPE, false, -1, "Escape"},
        {VK_ESCAPE, false, -1, "Escape again"},
        {VK_PRIOR, false, n - 1, "PageUp from none"},
        {VK_NEXT, true, n - 1, "Shift+PageDown at the last"},
        {VK_PRIOR, true, n - 1 - page, "Shift+PageUp from the last"},
        {VK_ESCAPE, false, -1, "Escape at the end"},
    };
    // Those of the keys on -: the light's keys told the chart's value but not the status line.
    int changes = CountOf(EVENT_OBJECT_VALUECHANGE, CHART_CHILD);
    int name_changes = CountOf(EVENT_OBJECT_NAMECHANGE, STATUS_CHILD);
    const int map_told = CountOf(EVENT_OBJECT_VALUECHANGE, MAP_CHILD);
    int index = -1;
    for (const auto& step : steps) {
        if (step.index != index) {
            ++changes;
            ++name_changes;
        }
        index = step.index;
        TypeKey(step.key, step.shift);
        const std::wstring value =
            index < 0 ? SummarySentence(ENGLISH, profile) : SampleSentence(ENGLISH, profile, index);
        const std::wstring status = index < 0 ? SummaryStatus(profile) : HoverStatus(profile, index);
        CHECK(WaitUntil([&] { return ValueOf(acc, CHART_CHILD) == value; }, EFFECT_MS),
              "%s: the chart's value is \"%s\", not \"%s\"", step.what, Say(ValueOf(acc, CHART_CHILD)).c_str(),
              Say(value).c_str());
        CHECK(NameOf(acc, STATUS_CHILD) == status, "%s: the status line is called \"%s\", not \"%s\"", step.what,
              Say(NameOf(acc, STATUS_CHILD)).c_str(), Say(status).c_str());
        const Image painted = PaintedStatus(status);
        CHECK(WaitUntil([&] { return StatusShows(CaptureClient(w), painted); }, EFFECT_MS),
              "%s: the status line does not show \"%s\"", step.what, Say(status).c_str());
        if (index >= 0) {
            const ProfileSample& s = profile.samples[static_cast<std::size_t>(index)];
            const PixelPoint on_map = GeoToScreen({s.lon, s.lat});
            CHECK(HoverSquareAt(CaptureClient(w), on_map), "%s: no hover square at (%d, %d)", step.what, on_map.x,
                  on_map.y);
        } else {
            CHECK(!ShowsHoverLine(CaptureClient(w)), "%s: a sample is still marked", step.what);
        }
        CHECK(WaitForEvent(EVENT_OBJECT_VALUECHANGE, CHART_CHILD, changes) &&
                  WaitForEvent(EVENT_OBJECT_NAMECHANGE, STATUS_CHILD, name_changes),
              "%s: %d value and %d name events, not %d and %d", step.what,
              CountOf(EVENT_OBJECT_VALUECHANGE, CHART_CHILD), CountOf(EVENT_OBJECT_NAMECHANGE, STATUS_CHILD), changes,
              name_changes);
    }
    // Nothing more came for the steps that changed nothing, once all is handled.
    WorkedThroughPosted(w, EFFECT_MS);
    Pump(300);
    CHECK(CountOf(EVENT_OBJECT_VALUECHANGE, CHART_CHILD) == changes &&
              CountOf(EVENT_OBJECT_NAMECHANGE, STATUS_CHILD) == name_changes,
          "%d value and %d name events for %d and %d changes", CountOf(EVENT_OBJECT_VALUECHANGE, CHART_CHILD),
          CountOf(EVENT_OBJECT_NAMECHANGE, STATUS_CHILD), changes, name_changes);
    CHECK(CountOf(LIVE_REGION_CHANGED, STATUS_CHILD) == 0 && CountOf(EVENT_OBJECT_VALUECHANGE, MAP_CHILD) == map_told,
          "hovering told of a new transect or view");

    // The pointer takes over from the keys.
    TypeKey(VK_NEXT);
    CHECK(WaitUntil([&] { return ValueOf(acc, CHART_CHILD) == SampleSentence(ENGLISH, profile, 0); }, EFFECT_MS),
          "PageDown again hovers no first sample");
    const int pointed = MulDivRounded(300, n - 1, CHART.right - CHART.left - 1);
    PointerTo(w, CHART.left + 300, CHART.top + 10);
    CHECK(WaitUntil([&] { return ValueOf(acc, CHART_CHILD) == SampleSentence(ENGLISH, profile, pointed); }, EFFECT_MS),
          "the pointer over the chart gives \"%s\"", Say(ValueOf(acc, CHART_CHILD)).c_str());
    PointerAway();
    CHECK(WaitUntil([&] { return ValueOf(acc, CHART_CHILD) == SummarySentence(ENGLISH, profile); }, EFFECT_MS),
          "leaving the window leaves \"%s\"", Say(ValueOf(acc, CHART_CHILD)).c_str());

    // A view change is the map's value.
    int map_events = CountOf(EVENT_OBJECT_VALUECHANGE, MAP_CHILD);
    TypeKey(VK_ADD);
    CHECK(WaitUntil([&] { return ValueOf(acc, MAP_CHILD) == StartMapValue(ENGLISH, L"2"); }, EFFECT_MS),
          "after + the map's value is \"%s\"", Say(ValueOf(acc, MAP_CHILD)).c_str());
    CHECK(WaitForEvent(EVENT_OBJECT_VALUECHANGE, MAP_CHILD, map_events + 1), "no value event for the zoomed map");
    TypeKey(VK_HOME);
    CHECK(WaitUntil([&] { return ValueOf(acc, MAP_CHILD) == StartMapValue(ENGLISH, L"1"); }, EFFECT_MS),
          "after Home the map's value is \"%s\"", Say(ValueOf(acc, MAP_CHILD)).c_str());

    // Enter twice: A, then B at the centre; the second tells of the new transect.
    TypeKey(VK_RETURN);
    CHECK(WaitUntil([&] { return NameOf(acc, STATUS_CHILD) == L"Choose endpoint B"; }, EFFECT_MS),
          "after Enter the status line is called \"%s\"", Say(NameOf(acc, STATUS_CHILD)).c_str());
    CHECK(ValueOf(acc, MAP_CHILD).find(L"point B") == std::wstring::npos, "the map names B while it is awaited");
    TypeKey(VK_RETURN);
    ElevationProfile centre;
    SampleTransect(centre, {0.0, 0.0}, {0.0, 0.0}, Terrain);
    CHECK(WaitForEvent(LIVE_REGION_CHANGED, STATUS_CHILD, 1), "no live-region event after the second Enter");
    CHECK(NameOf(acc, STATUS_CHILD) == SummaryStatus(centre), "after the second Enter the status line is \"%s\"",
          Say(NameOf(acc, STATUS_CHILD)).c_str());

    // Two clicks, then a paste of the start transect.
    Click(w, 250, 180);
    CHECK(WaitUntil([&] { return NameOf(acc, STATUS_CHILD) == L"Choose endpoint B"; }, EFFECT_MS),
          "the first click leaves the status line \"%s\"", Say(NameOf(acc, STATUS_CHILD)).c_str());
    CHECK(CountOf(LIVE_REGION_CHANGED, STATUS_CHILD) == 1, "the first click told of a transect");
    Click(w, 560, 330);
    ElevationProfile clicked;
    SampleTransect(clicked, ScreenToGeo({250, 180}).point, ScreenToGeo({560, 330}).point, Terrain);
    CHECK(WaitForEvent(LIVE_REGION_CHANGED, STATUS_CHILD, 2), "no live-region event after the second click");
    CHECK(NameOf(acc, STATUS_CHILD) == SummaryStatus(clicked), "after the second click the status line is \"%s\"",
          Say(NameOf(acc, STATUS_CHILD)).c_str());
    CHECK(PutClipboardText(L"18\u00b0W 7\u00b0N, 9\u00b0E 4\u00b0N"),
          "the driver cannot put a transect on the clipboard");
    TypeChord(VK_CONTROL, 'V');
    CHECK(WaitForEvent(LIVE_REGION_CHANGED, STATUS_CHILD, 3), "no live-region event after the paste");
    CHECK(NameOf(acc, STATUS_CHILD) == SummaryStatus(profile), "after the paste the status line is \"%s\"",
          Say(NameOf(acc, STATUS_CHILD)).c_str());
    CHECK(ValueOf(acc, CHART_CHILD) == SummarySentence(ENGLISH, profile), "after the paste the chart's value is \"%s\"",
          Say(ValueOf(acc, CHART_CHILD)).c_str());

    // Copernicus to Tycho pasted by name: the map names both ends' places, and a sample
    // inside Copernicus names it.
    CHECK(PutClipboardText(L"Copernicus \u2013 Tycho"), "the driver cannot put the names on the clipboard");
    TypeChord(VK_CONTROL, 'V');
    CHECK(WaitForEvent(LIVE_REGION_CHANGED, STATUS_CHILD, 4), "no live-region event after the paste of names");
    ElevationProfile named;
    SampleTransect(named, {-20.08, 9.62}, {-11.22, -43.3}, Terrain);
    const std::wstring ends =
        L"point A 9.62\u00b0 N 20.08\u00b0 W, in Copernicus; point B 43.30\u00b0 S 11.22\u00b0 W, in "
        L"Tycho";
    CHECK(WaitUntil([&] { return EndsWith(ValueOf(acc, MAP_CHILD), ends); }, EFFECT_MS),
          "after the paste of names the map's value is \"%s\"", Say(ValueOf(acc, MAP_CHILD)).c_str());
    CHECK(EndsWith(SummarySentence(ENGLISH, named), L"; point A in Copernicus; point B in Tycho"),
          "the driver's names put the ends elsewhere: \"%s\"", Say(SummarySentence(ENGLISH, named)).c_str());
    CHECK(ValueOf(acc, CHART_CHILD) == SummarySentence(ENGLISH, named),
          "after the paste of names the chart's value is \"%s\"", Say(ValueOf(acc, CHART_CHILD)).c_str());
    TypeKey(VK_NEXT);
    TypeKey(VK_NEXT);
    TypeKey(VK_NEXT);
    const std::wstring inside = SampleSentence(ENGLISH, named, 2);
    CHECK(EndsWith(inside, L", in Copernicus"), "the driver's names put sample 3 elsewhere: \"%s\"",
          Say(inside).c_str());
    CHECK(WaitUntil([&] { return ValueOf(acc, CHART_CHILD) == inside; }, EFFECT_MS),
          "hovering sample 3 inside Copernicus the chart's value is \"%s\", not \"%s\"",
          Say(ValueOf(acc, CHART_CHILD)).c_str(), Say(inside).c_str());

    // The light: L starts it at the moment the first L took from the clock (with - focused),
    // a paste and a step change the moment; each
    // change tells the map and the chart, whose values and the status line name the Sun; L
    // off brings the values of before back.
    const std::wstring map_before = ValueOf(acc, MAP_CHILD);
    const std::wstring status_before = NameOf(acc, STATUS_CHILD);
    int map_changes = CountOf(EVENT_OBJECT_VALUECHANGE, MAP_CHILD);
    int chart_changes = CountOf(EVENT_OBJECT_VALUECHANGE, CHART_CHILD);
    TypeKey('L');
    CHECK(WaitUntil([&] { return ValueOf(acc, MAP_CHILD) != map_before; }, EFFECT_MS), "L changes no map value");
    bool clock_seen = false;
    for (const UtcSeconds t : FirstLightClock) {
        const SampleSun sun = SunOfSample(named, 2, t);
        clock_seen = clock_seen || (ValueOf(acc, MAP_CHILD) == map_before + SunOfMap(t) &&
                                    ValueOf(acc, CHART_CHILD) == inside + SunOfSentence(sun) &&
                                    NameOf(acc, STATUS_CHILD) == status_before + SunOfStatus(sun));
    }
    CHECK(clock_seen,
          "after the first L the map's value is \"%s\", the chart's \"%s\", not those of the clock's moment",
          Say(ValueOf(acc, MAP_CHILD)).c_str(), Say(ValueOf(acc, CHART_CHILD)).c_str());
    CHECK(WaitForEvent(EVENT_OBJECT_VALUECHANGE, MAP_CHILD, ++map_changes) &&
              WaitForEvent(EVENT_OBJECT_VALUECHANGE, CHART_CHILD, ++chart_changes),
          "L told the map or the chart of nothing");
    const struct {
        const wchar_t* paste;  // or the key
        WORD key;
        UtcSeconds moment;
        const char* what;
    } moments[] = {
        {L"2026-12-18 12:00Z", 0, 1797595200, "a pasted moment"},
        {nullptr, VK_OEM_PERIOD, 1797595200 + 3600, "period"},
    };
    for (const auto& m : moments) {
        if (m.paste != nullptr) {
            CHECK(PutClipboardText(m.paste), "the driver cannot put a moment on the clipboard");
            TypeChord(VK_CONTROL, 'V');
        } else {
            TypeKey(m.key);
        }
        const std::wstring map = map_before + SunOfMap(m.moment);
        const SampleSun sun = SunOfSample(named, 2, m.moment);
        CHECK(WaitUntil([&] { return ValueOf(acc, MAP_CHILD) == map; }, EFFECT_MS),
              "%s: the map's value is \"%s\", not \"%s\"", m.what, Say(ValueOf(acc, MAP_CHILD)).c_str(),
              Say(map).c_str());
        CHECK(ValueOf(acc, CHART_CHILD) == inside + SunOfSentence(sun), "%s: the chart's value is \"%s\"", m.what,
              Say(ValueOf(acc, CHART_CHILD)).c_str());
        CHECK(NameOf(acc, STATUS_CHILD) == status_before + SunOfStatus(sun), "%s: the status line is \"%s\"", m.what,
              Say(NameOf(acc, STATUS_CHILD)).c_str());
        CHECK(WaitForEvent(EVENT_OBJECT_VALUECHANGE, MAP_CHILD, ++map_changes) &&
                  WaitForEvent(EVENT_OBJECT_VALUECHANGE, CHART_CHILD, ++chart_changes),
              "%s: %d map and %d chart value events, not %d and %d", m.what,
              CountOf(EVENT_OBJECT_VALUECHANGE, MAP_CHILD), CountOf(EVENT_OBJECT_VALUECHANGE, CHART_CHILD), map_changes,
              chart_changes);
    }
    // Without a hover the chart's summary names no Sun; a step of the moment still tells it.
    TypeKey(VK_ESCAPE);
    CHECK(WaitUntil([&] { return ValueOf(acc, CHART_CHILD) == SummarySentence(ENGLISH, named); }, EFFECT_MS),
          "after Escape the chart's value is \"%s\"", Say(ValueOf(acc, CHART_CHILD)).c_str());
    CHECK(WaitForEvent(EVENT_OBJECT_VALUECHANGE, CHART_CHILD, ++chart_changes), "Escape told the chart of nothing");
    TypeKey(VK_OEM_COMMA, true);
    CHECK(WaitUntil([&] { return ValueOf(acc, MAP_CHILD) == map_before + SunOfMap(1797595200 + 3600 - 86400); },
                    EFFECT_MS),
          "after Shift+comma the map's value is \"%s\"", Say(ValueOf(acc, MAP_CHILD)).c_str());
    CHECK(WaitForEvent(EVENT_OBJECT_VALUECHANGE, MAP_CHILD, ++map_changes) &&
              WaitForEvent(EVENT_OBJECT_VALUECHANGE, CHART_CHILD, ++chart_changes),
          "Shift+comma without a hover: %d map and %d chart value events, not %d and %d",
          CountOf(EVENT_OBJECT_VALUECHANGE, MAP_CHILD), CountOf(EVENT_OBJECT_VALUECHANGE, CHART_CHILD), map_changes,
          chart_changes);
    TypeKey(VK_NEXT);
    TypeKey(VK_NEXT);
    TypeKey(VK_NEXT);
    CHECK(WaitUntil([&] { return ValueOf(acc, CHART_CHILD).rfind(inside, 0) == 0; }, EFFECT_MS),
          "PageDown three times does not hover sample 3 again");
    CHECK(WaitForEvent(EVENT_OBJECT_VALUECHANGE, CHART_CHILD, chart_changes += 3),
          "the hover told the chart of nothing");
    TypeKey('L');
    CHECK(WaitUntil([&] { return ValueOf(acc, MAP_CHILD) == map_before; }, EFFECT_MS),
          "after L off the map's value is \"%s\"", Say(ValueOf(acc, MAP_CHILD)).c_str());
    CHECK(ValueOf(acc, CHART_CHILD) == inside && NameOf(acc, STATUS_CHILD) == status_before,
          "after L off the chart's value is \"%s\" and the status line \"%s\"", Say(ValueOf(acc, CHART_CHILD)).c_str(),
          Say(NameOf(acc, STATUS_CHILD)).c_str());
    CHECK(WaitForEvent(EVENT_OBJECT_VALUECHANGE, MAP_CHILD, ++map_changes) &&
              WaitForEvent(EVENT_OBJECT_VALUECHANGE, CHART_CHILD, ++chart_changes),
          "L off told the map or the chart of nothing");

    // Quit while this client holds the object: the program ends as always, the object
    // answers with an error.
    PostMessageW(w, WM_COMMAND, 101, 0);
    DWORD code = 1;
    CHECK(WaitExit(session.s.p, EFFECT_MS, &code) && code == 0, "Quit with a client attached ended with %lu", code);
    CheckAnnotations(session.s.block, w, minus, plus, ENGLISH, ANNOTATIONS_NAMES_TAKEN);
    long count = 0;
    const HRESULT after = acc->get_accChildCount(&count);
    CHECK(FAILED(after), "the object of the ended program still answers (%08lX)", static_cast<unsigned long>(after));
    BSTR text = nullptr;
    CHECK(FAILED(acc->get_accName(Child(STATUS_CHILD), &text)), "the ended program still names its status line");
    SysFreeString(text);
}

// The German display language: the names and the words of the values.
void CaseAccessibilityLanguage()
{
    ComSession com;
    // The live region taken as on Windows, the buttons' names refused as by this Wine.
    Session session;
    if (!Open(session, ANNOTATIONS_LIVE_TAKEN))
        return;
    IAccessible* acc = session.acc;
    const HWND w = session.s.p.window;
    const HWND minus = GetDlgItem(w, 102);
    const HWND plus = GetDlgItem(w, 103);
    LoadPatternTerrain();
    ElevationProfile profile;
    SampleTransect(profile, DEFAULT_POINT_A, DEFAULT_POINT_B, Terrain);
    CheckTree(acc, GERMAN, profile);
    TypeKey(VK_PRIOR);
    const std::wstring last = SampleSentence(GERMAN, profile, static_cast<int>(profile.samples.size()) - 1);
    CHECK(WaitUntil([&] { return ValueOf(acc, CHART_CHILD) == last; }, EFFECT_MS), "PageUp gives \"%s\", not \"%s\"",
          Say(ValueOf(acc, CHART_CHILD)).c_str(), Say(last).c_str());
    TypeKey(VK_RETURN);
    CHECK(WaitUntil([&] { return NameOf(acc, STATUS_CHILD) == L"Endpunkt B w\u00e4hlen"; }, EFFECT_MS),
          "awaiting B the status line is called \"%s\"", Say(NameOf(acc, STATUS_CHILD)).c_str());
    CHECK(ValueOf(acc, CHART_CHILD) == L"Klicken Sie f\u00fcr den zweiten Punkt auf die Karte.",
          "awaiting B the chart's value is \"%s\"", Say(ValueOf(acc, CHART_CHILD)).c_str());
    PostMessageW(w, WM_COMMAND, 101, 0);
    DWORD code = 1;
    CHECK(WaitExit(session.s.p, EFFECT_MS, &code) && code == 0, "Quit ended with %lu", code);
    CheckAnnotations(session.s.block, w, minus, plus, GERMAN, ANNOTATIONS_LIVE_TAKEN);
}

// Random calls with random arguments, null pointers and VARIANTs of other types among
// them, interleaved with random input: the program neither crashes nor stops answering.
void CaseAccessibilityRandom(std::uint64_t seed, int count)
{
    std::printf("accessibility-random seed %llu (replay: MAROVIK_E2E_SEED=%llu)\n",
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
    ComSession com;
    Session session;
    if (!Open(session))
        return;
    const HWND w = session.s.p.window;
    IAccessible* acc = session.acc;
    std::mt19937_64 random(seed);
    auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    auto any_variant = [&]() {
        VARIANT v;
        VariantInit(&v);
        switch (pick(0, 5)) {
        case 0: v.vt = VT_EMPTY; break;
        case 1:
            v.vt = VT_I2;
            v.iVal = static_cast<SHORT>(pick(-3, 9));
            break;
        case 2:
            v.vt = VT_R8;
            v.dblVal = pick(0, 7);
            break;
        case 3:
            v.vt = VT_I4;
            v.lVal = pick(-2147483647, 2147483647);
            break;
        default:
            v.vt = VT_I4;
            v.lVal = pick(-2, 8);
            break;
        }
        return v;
    };
    RECT window = {};
    GetWindowRect(w, &window);
    const WORD keys[] = {VK_NEXT, VK_PRIOR, VK_ESCAPE, VK_HOME, VK_LEFT, VK_RIGHT, VK_ADD, VK_SUBTRACT, VK_RETURN};
    int errors = 0;
    for (int i = 0; i < count; ++i) {
        const bool null_out = pick(0, 9) == 0;
        VARIANT v = any_variant();
        VARIANT out;
        VariantInit(&out);
        BSTR text = nullptr;
        long a = 0, b = 0, c = 0, d = 0;
        HRESULT hr = S_OK;
        switch (pick(0, 15)) {
        case 0: hr = acc->get_accName(v, null_out ? nullptr : &text); break;
        case 1: hr = acc->get_accValue(v, null_out ? nullptr : &text); break;
        case 2: hr = acc->get_accRole(v, null_out ? nullptr : &out); break;
        case 3: hr = acc->get_accState(v, null_out ? nullptr : &out); break;
        case 4: hr = acc->accLocation(null_out ? nullptr : &a, &b, &c, &d, v); break;
        case 5: hr = acc->accNavigate(pick(-1, 10), v, null_out ? nullptr : &out); break;
        case 6:
            hr = acc->accHitTest(pick(window.left - 50, window.right + 50), pick(window.top - 50, window.bottom + 50),
                                 null_out ? nullptr : &out);
            break;
        case 7: hr = acc->get_accFocus(null_out ? nullptr : &out); break;
        case 8: {
            IDispatch* child = nullptr;
            hr = acc->get_accChild(v, null_out ? nullptr : &child);
            if (child != nullptr)
                child->Release();
            break;
        }
        case 9: hr = acc->get_accChildCount(null_out ? nullptr : &a); break;
        case 10: {
            IDispatch* parent = nullptr;
            hr = acc->get_accParent(null_out ? nullptr : &parent);
            if (parent != nullptr)
                parent->Release();
            break;
        }
        case 11: hr = acc->get_accDescription(v, null_out ? nullptr : &text); break;
        case 12: hr = acc->accSelect(pick(0, 31), v); break;
        case 13: hr = acc->get_accDefaultAction(v, null_out ? nullptr : &text); break;
        default: {
            // Input between the calls.
            switch (pick(0, 3)) {
            case 0: TypeKey(keys[pick(0, 8)], pick(0, 1) == 1); break;
            case 1: PointerTo(w, pick(0, 799), pick(400, 581)); break;
            case 2: PostMouse(w, WM_MOUSEMOVE, pick(0, 799), pick(0, 581)); break;
            default: PostKey(w, keys[pick(0, 8)]); break;
            }
            break;
        }
        }
        errors += FAILED(hr) ? 1 : 0;
        SysFreeString(text);
        VariantClear(&out);
        if (i % 200 == 0)
            Pump(1);
        if (!Running(session.s.p)) {
            CHECK(false, "the program ended at call %d", i);
            return;
        }
    }
    PointerAway();
    CHECK(WorkedThroughPosted(w, EFFECT_MS), "the window does not answer after the random calls");
    long children = 0;
    CHECK(SUCCEEDED(acc->get_accChildCount(&children)) && children == 6,
          "the object does not answer after the random calls");
    Figure("accessibility.errors", "%d", errors);
    PostMessageW(w, WM_COMMAND, 101, 0);
    DWORD code = 1;
    CHECK(WaitExit(session.s.p, EFFECT_MS, &code) && code == 0, "Quit after the random calls ended with %lu", code);
}
