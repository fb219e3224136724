/*
 * Drives a separately started program from the outside: launches it, posts or types input,
 * captures its pixels and compares them with values computed in this process. A test sets the
 * folder and case globals, starts a variant, waits for the first frame, acts, and then checks a
 * settled capture. Waits go through WaitUntil, which polls a condition while Pump keeps this
 * thread's own messages moving. Map checks read texel coordinates back out of the test pattern's
 * colours, and chart checks recompute the profile from the same pattern's elevations. Failures are
 * counted and printed and the run goes on, so one case can report several.
 */
#include "tests/e2e/driver_common.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include "resources/resource_ids.h"
#include "tools/data/test_pattern.h"

// Set this and ShotsFolder before the first launch or failure, without a trailing backslash, as
// the code that builds paths adds its own.
std::wstring ProgramsFolder;
std::wstring ShotsFolder;
// Also names the screenshot of the first failure. Fail widens it char by char, so it has to be
// plain ASCII that is valid in a file name.
std::string CaseName;
int Failures = 0;

namespace {

// The elevation grid of the test pattern, made once.
std::vector<std::uint8_t> PatternElevation;

// Probe points of the map, away from the markers, the cross and the path.
constexpr PixelPoint PROBES[] = {{300, 210}, {500, 210}, {300, 300}, {500, 300}, {250, 170}, {560, 350}};

}  // namespace

// ---------------------------------------------------------------------------------------
// Reporting

void Fail(const char* format, ...)
{
    // Longer messages are cut to 1023 characters plus the terminator; vsnprintf does not write
    // past the buffer.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::printf("FAIL %s: %s\n", CaseName.c_str(), text);
    // Flushed at once so that the line is not lost in the buffer if the run dies or is stopped
    // afterwards.
    std::fflush(stdout);
    // Only the failure that moves the count from 0 to 1 takes a picture. It shows the screen
    // closest to the cause, and later failures do not overwrite it with a consequence.
    if (Failures++ == 0)
        SaveScreenshot(ShotsFolder + L"\\" + std::wstring(CaseName.begin(), CaseName.end()) + L".bmp");
}

void Figure(const char* name, const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::printf("FIGURE %s %s\n", name, text);
    std::fflush(stdout);
}

// ---------------------------------------------------------------------------------------
// Waiting

void Pump(DWORD ms)
{
    // Handles this thread's messages for about ms milliseconds instead of sleeping, so windows
    // owned by the driver keep answering. The queue is emptied before the clock is read, so even
    // Pump(0) drains it once.
    const ULONGLONG end = GetTickCount64() + ms;
    for (;;) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        const ULONGLONG now = GetTickCount64();
        if (now >= end)
            return;
        // Wakes early when a message arrives. The loop then drains the queue and waits again for
        // the time that is left, which is above zero here because now < end.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    }
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeout_ms)
{
    // The condition is tested before the clock, so it runs at least once with a timeout of 0 and
    // once more after the last pause. A slow condition can stretch the wait beyond timeout_ms, as
    // the clock is not read while it runs.
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    for (;;) {
        if (condition())
            return true;
        if (GetTickCount64() >= end)
            return false;
        Pump(25);
    }
}

// ---------------------------------------------------------------------------------------
// Pixels

void SaveScreenshot(const std::wstring& path)
{
    SaveBmp(path, CaptureScreen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
}

Image SettledClient(HWND window)
{
    // Several posted messages can each bring a frame, and a loaded machine may pause the
    // program between them for longer than one capture interval.
    constexpr int SAME_IN_A_ROW = 4;
    // The first capture counts as one, so three further equal captures settle the frame. With 150
    // rounds of 40 ms the pauses add up to at most about 6 seconds; after that the latest capture
    // is returned although it may still be changing.
    Image last = CaptureClient(window);
    int same = 1;
    for (int i = 0; i < 150 && same < SAME_IN_A_ROW; ++i) {
        Pump(40);
        Image next = CaptureClient(window);
        // Equal pixel data and equal width also mean equal height. One different capture starts
        // the count again at 1.
        same = next.px == last.px && next.w == last.w ? same + 1 : 1;
        last = std::move(next);
    }
    return last;
}

// ---------------------------------------------------------------------------------------
// The test pattern

Texel TexelAt(const Image& image, int x, int y)
{
    // An image colour that is no pattern colour, such as a marker or the path, leaves valid false
    // and both coordinates at -1.
    Texel t = {false, -1, -1};
    std::int32_t col = 0;
    std::int32_t row = 0;
    if (TestPatternTexelOf(image.At(x, y), &col, &row)) {
        t.valid = true;
        t.col = col;
        t.row = row;
    }
    return t;
}

bool NearTexel(Texel a, Texel b)
{
    // Two invalid texels do not count as near, so a check cannot pass because both points missed
    // the pattern.
    if (!a.valid || !b.valid)
        return false;
    int dc = std::abs(a.col - b.col);
    // Columns run around the globe, so the shorter way counts: column 0 and column RELIEF_COLUMNS
    // - 1 differ by RELIEF_COLUMNS - 1, which becomes 1 here. Rows end at the poles and do not
    // wrap.
    if (dc > RELIEF_COLUMNS / 2)
        dc = RELIEF_COLUMNS - dc;
    return dc <= 1 && std::abs(a.row - b.row) <= 2;
}

std::string Describe(Texel t)
{
    char text[64];
    if (t.valid)
        std::snprintf(text, sizeof text, "texel (%d, %d)", t.col, t.row);
    else
        std::snprintf(text, sizeof text, "no texel");
    return text;
}

void LoadPatternTerrain()
{
    // A later call returns here and leaves Terrain as it is, so it does not undo a change made to
    // Terrain.elevation in between.
    if (!PatternElevation.empty())
        return;
    PatternElevation.resize(ELEVATION_GRID_BYTES);
    for (std::int32_t row = 0; row < ELEVATION_ROWS; ++row) {
        for (std::int32_t col = 0; col < ELEVATION_COLUMNS; ++col) {
            const std::uint16_t v = TestPatternElevationValue(col, row);
            // Rows lie one after another with two bytes per value, low byte first: the value
            // 0x1234 is stored as 0x34, 0x12. The casts to size_t come before the multiplication
            // so that it is not done in 32-bit int.
            const std::size_t i =
                (static_cast<std::size_t>(row) * ELEVATION_COLUMNS + static_cast<std::size_t>(col)) * 2;
            PatternElevation[i] = static_cast<std::uint8_t>(v & 0xFF);
            PatternElevation[i + 1] = static_cast<std::uint8_t>(v >> 8);
        }
    }
    // Taken only after the vector has its final size, because a resize could move the storage and
    // leave the pointer dangling.
    Terrain.elevation = ByteSpan(PatternElevation.data(), PatternElevation.size());
}

// ---------------------------------------------------------------------------------------
// The program under test

std::wstring ProgramPath(const wchar_t* variant)
{
    return ProgramsFolder + L"\\" + variant + L"\\Marovik.exe";
}

const Gazetteer& PatternProgramNames()
{
    // The block is static like the names, since the gazetteer is opened on a pointer into it and
    // both must last as long as callers hold the returned reference.
    static std::vector<std::uint8_t> block;
    static Gazetteer names;
    static bool read = false;
    if (read)
        return names;
    // Set before the attempt, so a missing program is reported once and later calls return the
    // names as that attempt left them.
    read = true;
    const std::wstring path = ProgramPath(L"pattern");
    // Mapped as data, the executable's resources can be read without running any of its code.
    const HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) {
        Fail("cannot read %s as data (error %lu)", Narrow(path).c_str(), GetLastError());
        return names;
    }
    const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(IDR_GAZETTEER), MAKEINTRESOURCEW(10));  // RT_RCDATA
    const HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
    const void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (data != nullptr) {
        // The resource memory belongs to the mapped module and goes away with FreeLibrary, so the
        // bytes are copied out first.
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        block.assign(bytes, bytes + SizeofResource(module, found));
    }
    FreeLibrary(module);
    CHECK(OpenGazetteer({block.data(), block.size()}, names), "the pattern program carries no readable names");
    return names;
}

bool Launch(Program& p, const wchar_t* variant, const std::wstring& after_name)
{
    // A pointer resting over the chart would hover a sample from the first frame on.
    PointerAway();
    const std::wstring path = ProgramPath(variant);
    DWORD error = 0;
    if (!LaunchProgram(p, path, after_name, &error)) {
        Fail("cannot start %s (error %lu)", Narrow(path).c_str(), error);
        return false;
    }
    return true;
}

bool Start(Program& p, const wchar_t* variant, const std::wstring& after_name)
{
    if (!Launch(p, variant, after_name))
        return false;
    // The condition also stores the window it finds in p.window. It ends as well when the program
    // has exited, so a crash at start does not cost the full timeout.
    const bool found = WaitUntil(
        [&] { return (p.window = TopWindowOf(p.pi.dwProcessId, WINDOW_CLASS)) != nullptr || !Running(p); }, EFFECT_MS);
    // A program that ended early makes found true with no window, hence the second test.
    if (!found || p.window == nullptr) {
        Fail("no main window from %s", Narrow(variant).c_str());
        return false;
    }
    return true;
}

bool WaitPainted(const Program& p)
{
    const bool painted = WaitUntil(
        [&] {
            // One pixel in the header and one in the map's background must both have their
            // colours, so a window that exists but is still blank, or only partly drawn, does not
            // pass.
            const Image image = CaptureClient(p.window);
            return image.At(2, 2) == HEADER_BAND && image.At(25, 200) == MAP_BACKGROUND;
        },
        EFFECT_MS);
    if (!painted)
        Fail("the first frame did not appear");
    return painted;
}

bool StartShown(Program& p, const wchar_t* variant)
{
    return Start(p, variant) && WaitPainted(p);
}

bool WaitExit(Program& p, DWORD timeout_ms, DWORD* code)
{
    // On a timeout the program is left running and *code is not written, so a caller must look at
    // the return value before using the code.
    const bool ended = WaitUntil([&] { return !Running(p); }, timeout_ms);
    if (ended)
        GetExitCodeProcess(p.pi.hProcess, code);
    return ended;
}

std::wstring WindowText(HWND window)
{
    // Holds up to 255 characters and the terminator. The zeroed buffer makes the result an empty
    // string when the window does not answer in time.
    wchar_t text[256] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, EFFECT_MS, nullptr);
    return text;
}

RECT ChildRect(HWND parent, int id)
{
    RECT r = {};
    HWND child = GetDlgItem(parent, id);
    GetWindowRect(child, &r);
    // The four numbers of a RECT are passed as two POINTs, the corners, and turned from screen
    // coordinates into the parent's client coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

bool SendTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // What the window returned is dropped; the caller learns only whether it answered within
    // EFFECT_MS.
    DWORD_PTR result = 0;
    // Not SMTO_ABORTIFHUNG: the platform calls a window hung after a few seconds without
    // reading its queue, which a loaded machine can cause without any fault.
    return SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, EFFECT_MS, &result) != 0;
}

bool WorkedThroughPosted(HWND window, DWORD timeout_ms)
{
    // Tells whether the program has got through the messages posted to it before this call. Posted
    // messages are taken in order, while sent ones overtake them, so the polled button state
    // changes only when the program reaches the posted BM_SETSTATE. The second round releases the
    // button, which leaves it unpushed.
    const HWND button = GetDlgItem(window, 104);
    for (const bool push : {true, false}) {
        if (!PostMessageW(button, BM_SETSTATE, push ? TRUE : FALSE, 0))
            return false;
        const bool seen = WaitUntil(
            [&] {
                DWORD_PTR state = 0;
                return SendMessageTimeoutW(button, BM_GETSTATE, 0, 0, SMTO_NORMAL, EFFECT_MS, &state) != 0 &&
                       ((state & BST_PUSHED) != 0) == push;
            },
            timeout_ms);
        if (!seen)
            return false;
    }
    return true;
}

void SetLogPixels(DWORD dpi)
{
    HKEY key = nullptr;
    // The value goes into the current user's registry and outlives this process, so a test that
    // changes it has to write the earlier value back itself.
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    RegCloseKey(key);
}

// ---------------------------------------------------------------------------------------
// Input

void PostMouse(HWND window, UINT message, int x, int y)
{
    // A move carries no button here and is therefore a plain hover; PostDragMove is the one that
    // reports the left button as held. A release carries none, since the button is already up by
    // then.
    const WPARAM buttons = message == WM_LBUTTONUP ? 0 : (message == WM_MOUSEMOVE ? 0 : MK_LBUTTON);
    PostMessageW(window, message, buttons, ClientPoint(x, y));
}

void PostDragMove(HWND window, int x, int y)
{
    PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(x, y));
}

void Click(HWND window, int x, int y)
{
    // Both messages are only posted, so the call returns before the program has handled them; a
    // caller has to wait for the effect.
    PostMouse(window, WM_LBUTTONDOWN, x, y);
    PostMouse(window, WM_LBUTTONUP, x, y);
}

void PostWheel(HWND window, int x, int y, int delta)
{
    // Wheel messages carry screen coordinates, unlike the other mouse messages, so the client
    // point is converted first.
    POINT p = {x, y};
    ClientToScreen(window, &p);
    // The delta sits in the high word as a signed 16-bit number: -120 becomes 0xFF88 and then
    // 0xFF880000. The zero low word means that no key or button is held.
    const WPARAM w = static_cast<WPARAM>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(delta)) << 16);
    PostMessageW(window, WM_MOUSEWHEEL, w, ClientPoint(p.x, p.y));
}

void PostKey(HWND window, WPARAM key)
{
    // Goes to the given window whatever has the focus, and does not change the keyboard state, so
    // modifiers cannot be expressed this way; TypeKey and TypeChord do that. The 1 is the repeat
    // count, and the top two bits of the second value mark a key that was down and is being
    // released.
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

void TypeKey(WORD key, bool shift)
{
    INPUT in[4] = {};
    int n = 0;
    // Appends one event. With shift there are four, shift down, key down, key up, shift up;
    // without it there are two. The shift must enclose the key and be released, or it would stay
    // down for later input.
    auto add = [&](WORD vk, DWORD flags) {
        in[n].type = INPUT_KEYBOARD;
        in[n].ki.wVk = vk;
        in[n].ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
        in[n].ki.dwFlags = flags;
        ++n;
    };
    if (shift)
        add(VK_SHIFT, 0);
    add(key, 0);
    add(key, KEYEVENTF_KEYUP);
    if (shift)
        add(VK_SHIFT, KEYEVENTF_KEYUP);
    // Real input goes to whatever window has the focus, so the program must be in front. One call
    // for the whole sequence keeps other input from slipping in between the events.
    SendInput(static_cast<UINT>(n), in, sizeof(INPUT));
}

void TypeChord(WORD modifier, WORD key)
{
    // Pressed in this order and released in reverse: entries 0 and 1 are key presses, entries 2
    // and 3 are releases.
    const WORD keys[4] = {modifier, key, key, modifier};
    INPUT in[4] = {};
    for (int i = 0; i < 4; ++i) {
        in[i].type = INPUT_KEYBOARD;
        in[i].ki.wVk = keys[i];
        in[i].ki.wScan = static_cast<WORD>(MapVirtualKeyW(keys[i], MAPVK_VK_TO_VSC));
        // Insert is on the extended part of the keyboard, apart from the number pad's 0.
        in[i].ki.dwFlags = (i >= 2 ? KEYEVENTF_KEYUP : 0u) | (keys[i] == VK_INSERT ? KEYEVENTF_EXTENDEDKEY : 0u);
    }
    SendInput(4, in, sizeof(INPUT));
}

HWND FocusOf(const Program& p)
{
    // GetFocus sees only the calling thread's queue, so the focus of another process is asked for
    // by thread id. The result stays null if the query fails or nothing in that thread has the
    // focus.
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(p.pi.dwThreadId, &info);
    return info.hwndFocus;
}

bool StartFocused(Program& p, const wchar_t* variant)
{
    if (!StartShown(p, variant))
        return false;
    const HWND w = p.window;
    PointerAway();
    SetForegroundWindow(w);
    // A missing focus is reported, but the function still returns true, because the window is up
    // and the test can go on.
    CHECK(WaitUntil([&] { return FocusOf(p) == w; }, EFFECT_MS), "the main window does not start with the focus");
    return true;
}

// ---------------------------------------------------------------------------------------
// The frame's expected contents

void UseStartView()
{
    // These are this process's own copies, not the launched program's. Resetting them makes
    // positions computed here agree with a freshly started program.
    MapRect = MAP;
    ProfileRect = CHART;
    View = MapView{};
}

PixelPoint ChartVertex(const ElevationProfile& profile, int i)
{
    const int n = static_cast<int>(profile.samples.size());
    // Sample 0 falls on CHART.left and sample n - 1 on CHART.right - 1, the last column inside.
    // The 64-bit type keeps w1 * i from overflowing. There must be at least two samples, or the
    // division by n - 1 fails.
    const std::int64_t w1 = CHART.right - CHART.left - 1;
    const int h = CHART.bottom - CHART.top;
    // At least one metre, so a flat profile does not divide by zero. Height is scaled to h - 16
    // with 8 pixels kept free at both ends: with h = 100 the lowest sample lies at bottom - 8 and
    // the highest at bottom - 84 - 8, which is top + 8.
    const double range = 1.0 > profile.max_m - profile.min_m ? 1.0 : profile.max_m - profile.min_m;
    const double e = profile.samples[static_cast<std::size_t>(i)].elevation_m;
    return {CHART.left + static_cast<int>(w1 * i / (n - 1)),
            CHART.bottom - static_cast<int>((h - 16) * (e - profile.min_m) / range) - 8};
}

void CheckChartShows(const Image& image, const ElevationProfile& profile, const char* what)
{
    const int n = static_cast<int>(profile.samples.size());
    if (n < 2) {
        Fail("%s: no profile to compare", what);
        return;
    }
    // For each column, the highest and lowest vertex that falls in it, indexed directly by x. The
    // start values 1 << 30 and -1 mark a column without a vertex.
    std::vector<int> top(static_cast<std::size_t>(CHART.right), 1 << 30);
    std::vector<int> bottom(static_cast<std::size_t>(CHART.right), -1);
    for (int i = 0; i < n; ++i) {
        const PixelPoint v = ChartVertex(profile, i);
        top[static_cast<std::size_t>(v.x)] = std::min(top[static_cast<std::size_t>(v.x)], v.y);
        bottom[static_cast<std::size_t>(v.x)] = std::max(bottom[static_cast<std::size_t>(v.x)], v.y);
    }
    int bad = 0;
    for (int x = CHART.left + 3; x < CHART.right - 3; x += 5) {
        // y grows downwards, so lo is the upper end of the line near x and hi the lower end. The
        // neighbouring columns are included because a steep segment reaches into them.
        int lo = 1 << 30;
        int hi = -1;
        for (int k = x - 1; k <= x + 1; ++k) {
            if (bottom[static_cast<std::size_t>(k)] < 0)
                continue;
            lo = std::min(lo, top[static_cast<std::size_t>(k)]);
            hi = std::max(hi, bottom[static_cast<std::size_t>(k)]);
        }
        // With few samples the vertices lie far apart; columns with none nearby are skipped rather
        // than interpolated.
        if (hi < 0)
            continue;
        // Two pixels of slack allow for the line's own thickness. If the vertices near x span y =
        // 470 to 474, pixel 468 must be background and pixel 476 must be fill.
        if (lo - 2 > CHART.top && image.At(x, lo - 2) != CHART_BACKGROUND)
            ++bad;
        if (hi + 2 < CHART.bottom - 1 && image.At(x, hi + 2) != CHART_FILL)
            ++bad;
    }
    CHECK(bad == 0, "%s: %d chart pixels do not follow the profile of %d samples", what, bad, n);
}

// ChartVertex keeps vertices at least 8 pixels above the bottom, so with any profile drawn the two
// bottom corners would show fill.
bool ChartIsEmpty(const Image& image)
{
    // The prompt sits in the middle; the corners of the panel are plain background.
    return image.At(CHART.left + 3, CHART.bottom - 3) == CHART_BACKGROUND &&
           image.At(CHART.right - 4, CHART.bottom - 3) == CHART_BACKGROUND &&
           image.At(CHART.left + 3, CHART.top + 3) == CHART_BACKGROUND;
}

bool ShowsHoverLine(const Image& image)
{
    // The profile stays 8 pixels below the panel's top, so the row just under the edge is clear of
    // it and the header colour found there belongs to the hover line.
    for (int x = CHART.left; x < CHART.right; ++x)
        if (image.At(x, CHART.top + 1) == HEADER_BAND)
            return true;
    return false;
}

void CheckShifted(const Image& before, const Image& after, int dx, int dy, const char* what)
{
    // What was at a probe must now be at the probe plus the shift: with dx = 40, the texel at
    // (300, 210) is looked for at (340, 210). The shift must be small enough to keep the moved
    // probes on the map.
    for (const PixelPoint p : PROBES) {
        const Texel was = TexelAt(before, p.x, p.y);
        const Texel is = TexelAt(after, p.x + dx, p.y + dy);
        CHECK(NearTexel(was, is), "%s: (%d, %d) showed %s, (%d, %d) shows %s", what, p.x, p.y, Describe(was).c_str(),
              p.x + dx, p.y + dy, Describe(is).c_str());
    }
}

void CheckZoomed(const Image& before, const Image& after, PixelPoint anchor, double factor, const char* what)
{
    for (const PixelPoint p : PROBES) {
        // The zoom is taken as a factor of two; factor only tells in from out. With the anchor at
        // (400, 260), probe (500, 300) gives dx = 50 and dy = 20, so zooming in moves (450, 280)
        // to (500, 300) and zooming out does the reverse. Halving first and doubling afterwards
        // keeps the ratio exact for odd distances.
        const int dx = (p.x - anchor.x) / 2;
        const int dy = (p.y - anchor.y) / 2;
        const PixelPoint from =
            factor > 1 ? PixelPoint{anchor.x + dx, anchor.y + dy} : PixelPoint{anchor.x + 2 * dx, anchor.y + 2 * dy};
        const PixelPoint to =
            factor > 1 ? PixelPoint{anchor.x + 2 * dx, anchor.y + 2 * dy} : PixelPoint{anchor.x + dx, anchor.y + dy};
        const Texel was = TexelAt(before, from.x, from.y);
        const Texel is = TexelAt(after, to.x, to.y);
        CHECK(NearTexel(was, is), "%s: (%d, %d) showed %s, (%d, %d) shows %s", what, from.x, from.y,
              Describe(was).c_str(), to.x, to.y, Describe(is).c_str());
    }
}

bool FrameChanges(HWND w, const Image& before)
{
    // Any differing pixel counts, so before should be a settled capture; otherwise a late frame
    // passes for the expected effect.
    return WaitUntil([&] { return CaptureClient(w).px != before.px; }, EFFECT_MS);
}

Image SettledStartFrame(HWND window)
{
    // The outcome of the wait is ignored on purpose of the return value: the settled capture comes
    // back either way, and the caller's own checks show what is wrong with it.
    WaitUntil(
        [&] {
            const Image image = CaptureClient(window);
            const Texel top = TexelAt(image, 400, 114);
            return top.valid && top.col == 4096 && top.row == 0 && !ShowsHoverLine(image);
        },
        EFFECT_MS);
    return SettledClient(window);
}

int InkIn(const Image& image, PixelRect r, std::uint32_t fill)
{
    int ink = 0;
    // The right and bottom edges are outside the area. Pixels blended by font smoothing count as
    // ink too, since they differ from the fill.
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            ink += image.At(x, y) != fill ? 1 : 0;
    return ink;
}

void CheckTexts(const Image& image, const char* what)
{
    const struct {
        PixelRect rect;
        std::uint32_t fill;
        const char* name;
    } texts[] = {
        {{20, 4, 200, 55}, HEADER_BAND, "program title"},
        {{630, 10, 780, 54}, HEADER_BAND, "data credit"},
        {{20, 68, 300, 111}, WINDOW_BACKGROUND, "map title"},
        {{20, 406, 200, 449}, WINDOW_BACKGROUND, "chart title"},
        {{205, 406, 780, 449}, WINDOW_BACKGROUND, "status line"},
        {{20, 544, 780, 582}, WINDOW_BACKGROUND, "help line"},
    };
    for (const auto& t : texts) {
        // A low bar that shows something was drawn in each place; it does not check the wording.
        const int ink = InkIn(image, t.rect, t.fill);
        CHECK(ink >= 40, "%s: the %s has %d pixels of ink", what, t.name, ink);
    }
}

void CheckStartFrame(const Image& image, const char* what)
{
    const struct {
        int x;
        int y;
        std::uint32_t colour;
    } pixels[] = {
        {1, 1, HEADER_BAND},        {400, 64, WINDOW_BACKGROUND},
        {107, 200, MAP_BACKGROUND}, {693, 300, MAP_BACKGROUND},
        {394, 260, CREAM},          {406, 260, CREAM},
        {364, 249, AMBER},          {421, 254, CREAM},
        {25, 540, CHART_FILL},
    };
    for (const auto& px : pixels)
        CHECK(image.At(px.x, px.y) == px.colour, "%s: (%d, %d) is %06X, not %06X", what, px.x, px.y,
              image.At(px.x, px.y), px.colour);
    // Compared exactly, unlike the shift and zoom checks. Column 4096 is 292 pixels from the left
    // point, so after 584 pixels the columns have wrapped and x = 692 shows column 0 again, as x =
    // 108 does.
    const struct {
        int x;
        int y;
        int col;
        int row;
    } texels[] = {{108, 114, 0, 0}, {692, 114, 0, 0}, {400, 114, 4096, 0}, {108, 260, 0, 2048}, {400, 405, 4096, 4080}};
    for (const auto& t : texels) {
        const Texel got = TexelAt(image, t.x, t.y);
        CHECK(got.valid && got.col == t.col && got.row == t.row, "%s: (%d, %d) shows %s, not (%d, %d)", what, t.x, t.y,
              Describe(got).c_str(), t.col, t.row);
    }
    // Counts the path's thickness where it crosses one column: none means it was not drawn there,
    // more than four that it is too thick.
    int path = 0;
    for (int y = 244; y <= 258; ++y)
        path += image.At(390, y) == AMBER ? 1 : 0;
    CHECK(path >= 2 && path <= 4, "%s: %d path pixels in column 390", what, path);
    // Must come before SampleTransect, which reads the elevations from Terrain. The chart is then
    // held against a profile computed here, not against a stored picture.
    LoadPatternTerrain();
    ElevationProfile first;
    SampleTransect(first, DEFAULT_POINT_A, DEFAULT_POINT_B, Terrain);
    CheckChartShows(image, first, what);
    CheckTexts(image, what);
}

void CheckHoverMarks(const Program& p, const ElevationProfile& profile, int x, const char* what)
{
    const int n = static_cast<int>(profile.samples.size());
    // The reverse of ChartVertex's x: CHART.left gives sample 0 and CHART.right - 1 gives sample n
    // - 1. The profile passed in must be the one on display, or the square is expected in the
    // wrong place.
    const int index = MulDivRounded(x - CHART.left, n - 1, CHART.right - CHART.left - 1);
    const ProfileSample& sample = profile.samples[static_cast<std::size_t>(index)];
    const PixelPoint on_map = GeoToScreen({sample.lon, sample.lat});
    PointerTo(p.window, x, CHART.top + 10);
    CHECK(WaitUntil(
              [&] {
                  const Image image = CaptureClient(p.window);
                  // Two opposite corners, 3 pixels from the centre, stand for the whole square.
                  return image.At(on_map.x - 3, on_map.y - 3) == MINT && image.At(on_map.x + 3, on_map.y + 3) == MINT;
              },
              EFFECT_MS),
          "%s: no hover square at (%d, %d) for sample %d of %d", what, on_map.x, on_map.y, index, n);
    // Waits until the mark is gone, so that it cannot satisfy or disturb the next check.
    PointerAway();
    WaitUntil([&] { return CaptureClient(p.window).At(on_map.x, on_map.y) != MINT; }, EFFECT_MS);
}

// ---------------------------------------------------------------------------------------
// The clipboard

HWND ClipboardWindow()
{
    // Created on the first call and kept for the whole run. Clipboard data needs an owner window
    // for SetClipboardData to work, and an owner in this process lets AwaitCopyBy notice when the
    // program takes over.
    static const HWND window =
        CreateWindowExW(0, L"STATIC", L"clipboard owner", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    return window;
}

bool OpenClipboardSoon(HWND owner)
{
    // Only one window can have the clipboard open at a time, and other programs open it briefly,
    // so a refusal is retried.
    return WaitUntil([&] { return OpenClipboard(owner) != FALSE; }, EFFECT_MS);
}

bool PutClipboardText(const std::wstring& text)
{
    if (!OpenClipboardSoon(ClipboardWindow()))
        return false;
    bool put = false;
    if (EmptyClipboard()) {
        // One more character than the text, for the terminator that CF_UNICODETEXT requires.
        const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
        const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
        void* data = block != nullptr ? GlobalLock(block) : nullptr;
        if (data != nullptr) {
            std::memcpy(data, text.c_str(), bytes);
            GlobalUnlock(block);
            put = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        }
        // After a successful SetClipboardData the system owns the block and it must not be freed
        // here; in the other cases it is still ours.
        if (block != nullptr && !put)
            GlobalFree(block);
    }
    CloseClipboard();
    return put;
}

std::wstring ClipboardText()
{
    // Reading needs no owner window. The text in brackets stands in for a result, so a failing
    // comparison shows the reason.
    if (!OpenClipboardSoon(nullptr))
        return L"(the clipboard stays held)";
    std::wstring text;
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data != nullptr) {
        // The block belongs to the clipboard: its text is copied before closing and it is not
        // freed. The search for the terminator is limited to the block's size, in case there is
        // none.
        const auto* chars = static_cast<const wchar_t*>(GlobalLock(data));
        if (chars != nullptr)
            text.assign(chars, wcsnlen(chars, GlobalSize(data) / sizeof(wchar_t)));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

std::wstring AwaitCopyBy(HWND program_window)
{
    // A copy is recognised by the change of owner, so something else must own the clipboard
    // beforehand, for instance through PutClipboardText. If the program still owns it from an
    // earlier copy, this returns at once with whatever is there.
    if (!WaitUntil([&] { return GetClipboardOwner() == program_window; }, EFFECT_MS))
        return L"(no copy came)";
    return ClipboardText();
}

std::vector<std::vector<std::wstring>> SplitTable(const std::wstring& text)
{
    std::vector<std::vector<std::wstring>> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find(L"\r\n", at);
        if (end == std::wstring::npos)
            end = text.size();
        // Starts with one empty field, so a blank line gives a single empty string and a trailing
        // tab gives an empty last field.
        std::vector<std::wstring> fields(1);
        for (std::size_t i = at; i < end; ++i) {
            if (text[i] == L'\t')
                fields.emplace_back();
            else
                fields.back().push_back(text[i]);
        }
        lines.push_back(std::move(fields));
        // Steps over the line break. For "a\tb\r\nc\r\n" the result is {a, b} and {c}; the final
        // break adds no further line, and a last line without one ends the loop as well.
        at = end + 2;
    }
    return lines;
}

std::wstring Decimals(double v, int decimals)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%.*f", decimals, v);
    return text;
}

LONG StatusTextWidth(const std::wstring& text)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    // The negative height asks for a character height of 15 without the internal leading. The font
    // must stay the same as the one PaintedStatus draws with, or measured and painted widths drift
    // apart.
    const HFONT font = CreateFontW(-15, 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, 0, L"Segoe UI");
    const HGDIOBJ kept = SelectObject(dc, font);
    SIZE extent = {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    // A font must not be deleted while it is selected into a device context, so the former one
    // goes back first.
    SelectObject(dc, kept);
    DeleteObject(font);
    DeleteDC(dc);
    return extent.cx;
}

Image PaintedLine(const std::wstring& text, const PixelRect& band, int size, COLORREF colour, UINT align)
{
    Image out;
    Surface s;
    const int w = band.right - band.left;
    const int h = band.bottom - band.top;
    // Without a surface the image comes back empty, with no pixels.
    if (!OpenSurface(s, w, h))
        return out;
    RECT r = {0, 0, w, h};
    // The background is painted first because smoothed glyph edges blend with it; another colour
    // here would change the edge pixels as well.
    SetDCBrushColor(s.dc, RGB(242, 246, 237));
    FillRect(s.dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
    const HFONT font = CreateFontW(-size, 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, 0, L"Segoe UI");
    const HGDIOBJ old = SelectObject(s.dc, font);
    SetTextColor(s.dc, colour);
    SetBkMode(s.dc, TRANSPARENT);
    DrawTextW(s.dc, text.c_str(), -1, &r, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    // GDI may hold drawing calls back in a batch. They have to be finished before the surface's
    // bits are read directly below.
    GdiFlush();
    SelectObject(s.dc, old);
    DeleteObject(font);
    out.w = w;
    out.h = h;
    out.px.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    // The top byte of each pixel carries no colour and is masked off, so that images compare by
    // their RGB part alone.
    for (std::size_t i = 0; i < out.px.size(); ++i)
        out.px[i] = s.bits[i] & 0xFFFFFFu;
    CloseSurface(s);
    return out;
}

Image PaintedStatus(const std::wstring& text, const PixelRect& band)
{
    return PaintedLine(text, band, 15, RGB(20, 57, 60), DT_RIGHT);
}

std::vector<SampleSun> LightOf(const ElevationProfile& profile, UtcSeconds moment)
{
    // Works on the elevations in Terrain, so LoadPatternTerrain must have run before.
    std::vector<SampleSun> light;
    ComputeProfileSun(profile, SunAt(moment), Terrain.elevation, GridMaxElevation(Terrain.elevation), light);
    return light;
}
