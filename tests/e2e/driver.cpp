// Drives the real Marovik.exe in a real window: starts it, posts and injects input,
// reads the window's pixels, texts and the process's exit code. One case per run:
//
//   e2e_driver <case> <programs folder> <screenshots folder> [argument]
//   e2e_driver capture <bmp file>      (saves the window of a running instance)
//
// Every failed check prints "FAIL <case>: ..." and the first one saves a screenshot of
// the whole screen as <screenshots folder>\<case>.bmp. The exit code is the number of
// failed checks (capped), 0 when the case passed.
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "terrain/datasets.h"
#include "terrain/map_view.h"
#include "terrain/transect.h"
#include "terrain/transect_edit.h"
#include "terrain/window_state.h"
#include "tools/data/test_pattern.h"
#include "tests/support/window_search_win.h"

namespace {

// ---------------------------------------------------------------------------------------
// Reporting

std::wstring ProgramsFolder;
std::wstring ShotsFolder;
std::string CaseName;
int Failures = 0;

void SaveScreenshot(const std::wstring& path);

void Fail(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::printf("FAIL %s: %s\n", CaseName.c_str(), text);
    std::fflush(stdout);
    if (Failures++ == 0)
        SaveScreenshot(ShotsFolder + L"\\" + std::wstring(CaseName.begin(), CaseName.end()) + L".bmp");
}

#define CHECK(cond, ...)       \
    do {                       \
        if (!(cond))           \
            Fail(__VA_ARGS__); \
    } while (0)

std::string Narrow(const std::wstring& w)
{
    std::string s;
    for (wchar_t c : w)
        s.push_back(c < 128 ? static_cast<char>(c) : '?');
    return s;
}

// ---------------------------------------------------------------------------------------
// Waiting: the driver's own window (the stand-in notification area) needs its messages
// handled while the driver waits.

void Pump(DWORD ms)
{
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
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    }
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeout_ms)
{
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
// Pixels, as 0x00RRGGBB

constexpr std::uint32_t Rgb(int r, int g, int b)
{
    return static_cast<std::uint32_t>(r << 16 | g << 8 | b);
}

constexpr std::uint32_t WINDOW_BACKGROUND = Rgb(242, 246, 237);
constexpr std::uint32_t HEADER_BAND = Rgb(20, 57, 60);
constexpr std::uint32_t CREAM = Rgb(246, 244, 219);
constexpr std::uint32_t AMBER = Rgb(255, 225, 130);
constexpr std::uint32_t MINT = Rgb(113, 242, 212);
constexpr std::uint32_t CHART_BACKGROUND = Rgb(225, 237, 224);
constexpr std::uint32_t CHART_FILL = Rgb(85, 145, 129);
constexpr std::uint32_t MAP_BACKGROUND = 0x153E41;

struct Image {
    int w = 0;
    int h = 0;
    std::vector<std::uint32_t> px;
    std::uint32_t At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return 0xFFFFFFFFu;
        return px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
    }
};

Image Capture(HDC source, int x, int y, int w, int h)
{
    Image image;
    if (w <= 0 || h <= 0)
        return image;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC memory = CreateCompatibleDC(source);
    HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, source, x, y, SRCCOPY);
    GdiFlush();
    image.w = w;
    image.h = h;
    const auto* p = static_cast<const std::uint32_t*>(bits);
    image.px.assign(p, p + static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (std::uint32_t& v : image.px)
        v &= 0xFFFFFFu;
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    return image;
}

Image CaptureClient(HWND window)
{
    RECT rect;
    GetClientRect(window, &rect);
    HDC dc = GetDC(window);
    Image image = Capture(dc, 0, 0, rect.right, rect.bottom);
    ReleaseDC(window, dc);
    return image;
}

Image CaptureScreen(int x, int y, int w, int h)
{
    HDC dc = GetDC(nullptr);
    Image image = Capture(dc, x, y, w, h);
    ReleaseDC(nullptr, dc);
    return image;
}

void SaveBmp(const std::wstring& path, const Image& image)
{
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (file == nullptr)
        return;
    const DWORD pixel_bytes = static_cast<DWORD>(image.px.size() * 4);
    BITMAPFILEHEADER file_header = {};
    file_header.bfType = 0x4D42;
    file_header.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file_header.bfSize = file_header.bfOffBits + pixel_bytes;
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = image.w;
    header.biHeight = -image.h;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    std::fwrite(&file_header, sizeof file_header, 1, file);
    std::fwrite(&header, sizeof header, 1, file);
    std::fwrite(image.px.data(), 4, image.px.size(), file);
    std::fclose(file);
}

void SaveScreenshot(const std::wstring& path)
{
    SaveBmp(path, CaptureScreen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)));
}

// Two captures in a row that agree: the frame has settled.
Image SettledClient(HWND window)
{
    Image last = CaptureClient(window);
    for (int i = 0; i < 60; ++i) {
        Pump(40);
        Image next = CaptureClient(window);
        if (next.px == last.px && next.w == last.w)
            return next;
        last = std::move(next);
    }
    return last;
}

// ---------------------------------------------------------------------------------------
// The test pattern: every map pixel names the texel it shows.

struct Texel {
    bool valid;
    int col;
    int row;
};

Texel TexelAt(const Image& image, int x, int y)
{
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

// The same texel or a neighbour (a pixel on the edge between two texels may round either
// way after a view change); columns wrap around the globe, rows are known in pairs.
bool NearTexel(Texel a, Texel b)
{
    if (!a.valid || !b.valid)
        return false;
    int dc = std::abs(a.col - b.col);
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

// The elevation grid of the test pattern, for computing the profile the program should show.
std::vector<std::uint8_t> PatternElevation;
std::vector<std::uint8_t> PatternRelief;

void LoadPatternTerrain()
{
    if (!PatternElevation.empty())
        return;
    PatternElevation.resize(ELEVATION_GRID_BYTES);
    for (std::int32_t row = 0; row < ELEVATION_ROWS; ++row) {
        for (std::int32_t col = 0; col < ELEVATION_COLUMNS; ++col) {
            const std::uint16_t v = TestPatternElevationValue(col, row);
            const std::size_t i = (static_cast<std::size_t>(row) * ELEVATION_COLUMNS + static_cast<std::size_t>(col)) * 2;
            PatternElevation[i] = static_cast<std::uint8_t>(v & 0xFF);
            PatternElevation[i + 1] = static_cast<std::uint8_t>(v >> 8);
        }
    }
    Terrain.elevation = ByteSpan(PatternElevation.data(), PatternElevation.size());
}

// ---------------------------------------------------------------------------------------
// The program under test

constexpr wchar_t WINDOW_CLASS[] = L"Marovik.Profile.1";

struct Program {
    PROCESS_INFORMATION pi = {};
    HWND window = nullptr;
};

std::wstring ProgramPath(const wchar_t* variant)
{
    return ProgramsFolder + L"\\" + variant + L"\\Marovik.exe";
}

bool Running(const Program& p)
{
    return p.pi.hProcess != nullptr && WaitForSingleObject(p.pi.hProcess, 0) == WAIT_TIMEOUT;
}

// Starts a variant with the given text after the quoted program name (the argument text
// starts after the blanks that follow the name).
void PointerAway();

bool Launch(Program& p, const wchar_t* variant, const std::wstring& after_name)
{
    // A pointer resting over the chart would hover a sample from the first frame on.
    PointerAway();
    const std::wstring path = ProgramPath(variant);
    std::wstring command = L"\"" + path + L"\"" + after_name;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &p.pi)) {
        Fail("cannot start %s (error %lu)", Narrow(path).c_str(), GetLastError());
        return false;
    }
    return true;
}

// Starts the program and waits until its window exists (shown or not).
bool Start(Program& p, const wchar_t* variant = L"pattern", const std::wstring& after_name = L"")
{
    if (!Launch(p, variant, after_name))
        return false;
    const bool found = WaitUntil([&] { return (p.window = TopWindowOf(p.pi.dwProcessId, WINDOW_CLASS)) != nullptr || !Running(p); }, 15000);
    if (!found || p.window == nullptr) {
        Fail("no main window from %s", Narrow(variant).c_str());
        return false;
    }
    return true;
}

// Waits until the first frame is on the screen: the header band and the map.
bool WaitPainted(const Program& p)
{
    const bool painted = WaitUntil([&] {
        const Image image = CaptureClient(p.window);
        return image.At(2, 2) == HEADER_BAND && image.At(25, 200) == MAP_BACKGROUND;
    }, 10000);
    if (!painted)
        Fail("the first frame did not appear");
    return painted;
}

bool StartShown(Program& p, const wchar_t* variant = L"pattern")
{
    return Start(p, variant) && WaitPainted(p);
}

bool WaitExit(Program& p, DWORD timeout_ms, DWORD* code)
{
    const bool ended = WaitUntil([&] { return !Running(p); }, timeout_ms);
    if (ended)
        GetExitCodeProcess(p.pi.hProcess, code);
    return ended;
}

// Ends what the case started, if it still runs.
void Stop(Program& p)
{
    if (p.pi.hProcess == nullptr)
        return;
    if (Running(p)) {
        TerminateProcess(p.pi.hProcess, 99);
        WaitForSingleObject(p.pi.hProcess, 5000);
    }
    CloseHandle(p.pi.hProcess);
    CloseHandle(p.pi.hThread);
    p.pi = {};
    p.window = nullptr;
}

struct Scoped {
    Program p;
    ~Scoped() { Stop(p); }
};

std::wstring WindowText(HWND window)
{
    wchar_t text[256] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
    return text;
}

RECT ChildRect(HWND parent, int id)
{
    RECT r = {};
    HWND child = GetDlgItem(parent, id);
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// ---------------------------------------------------------------------------------------
// Input. Mouse presses, moves and keys for the window procedure are posted (client
// coordinates); hovering moves the real pointer, since leaving is tracked by the platform;
// keys that the message loop or the focus must see are real input.

LPARAM ClientPoint(int x, int y)
{
    return static_cast<LPARAM>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)) |
                               static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16);
}

void PostMouse(HWND window, UINT message, int x, int y)
{
    const WPARAM buttons = message == WM_LBUTTONUP ? 0 : (message == WM_MOUSEMOVE ? 0 : MK_LBUTTON);
    PostMessageW(window, message, buttons, ClientPoint(x, y));
}

void PostDragMove(HWND window, int x, int y)
{
    PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(x, y));
}

void Click(HWND window, int x, int y)
{
    PostMouse(window, WM_LBUTTONDOWN, x, y);
    PostMouse(window, WM_LBUTTONUP, x, y);
}

void PostWheel(HWND window, int x, int y, int delta)
{
    POINT p = {x, y};
    ClientToScreen(window, &p);
    const WPARAM w = static_cast<WPARAM>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(delta)) << 16);
    PostMessageW(window, WM_MOUSEWHEEL, w, ClientPoint(p.x, p.y));
}

void PostKey(HWND window, WPARAM key)
{
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
}

void PointerTo(HWND window, int x, int y)
{
    POINT p = {x, y};
    if (window != nullptr)
        ClientToScreen(window, &p);
    SetCursorPos(p.x, p.y);
}

void PointerAway()
{
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 2, 2);
}

void TypeKey(WORD key, bool shift = false)
{
    INPUT in[4] = {};
    int n = 0;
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
    SendInput(static_cast<UINT>(n), in, sizeof(INPUT));
}

HWND FocusOf(const Program& p)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(p.pi.dwThreadId, &info);
    return info.hwndFocus;
}

// ---------------------------------------------------------------------------------------
// Geometry of the first frame at 96 DPI (800 x 582 client)

constexpr PixelRect MAP = {20, 114, 780, 406};
constexpr PixelRect CHART = {20, 449, 780, 544};

// The view the program starts with, for the core's projection in the driver.
void UseStartView()
{
    MapRect = MAP;
    ProfileRect = CHART;
    View = MapView{};
}

// The chart's vertex of sample i.
PixelPoint ChartVertex(const ElevationProfile& profile, int i)
{
    const int n = static_cast<int>(profile.samples.size());
    const std::int64_t w1 = CHART.right - CHART.left - 1;
    const int h = CHART.bottom - CHART.top;
    const double range = 1.0 > profile.max_m - profile.min_m ? 1.0 : profile.max_m - profile.min_m;
    const double e = profile.samples[static_cast<std::size_t>(i)].elevation_m;
    return {CHART.left + static_cast<int>(w1 * i / (n - 1)),
            CHART.bottom - static_cast<int>((h - 16) * (e - profile.min_m) / range) - 8};
}

// The chart shows this profile: the fill starts just below the outline of every column and
// the panel's background just above it.
void CheckChartShows(const Image& image, const ElevationProfile& profile, const char* what)
{
    const int n = static_cast<int>(profile.samples.size());
    if (n < 2) {
        Fail("%s: no profile to compare", what);
        return;
    }
    std::vector<int> top(static_cast<std::size_t>(CHART.right), 1 << 30);
    std::vector<int> bottom(static_cast<std::size_t>(CHART.right), -1);
    for (int i = 0; i < n; ++i) {
        const PixelPoint v = ChartVertex(profile, i);
        top[static_cast<std::size_t>(v.x)] = std::min(top[static_cast<std::size_t>(v.x)], v.y);
        bottom[static_cast<std::size_t>(v.x)] = std::max(bottom[static_cast<std::size_t>(v.x)], v.y);
    }
    int bad = 0;
    for (int x = CHART.left + 3; x < CHART.right - 3; x += 5) {
        int lo = 1 << 30;
        int hi = -1;
        for (int k = x - 1; k <= x + 1; ++k) {
            if (bottom[static_cast<std::size_t>(k)] < 0)
                continue;
            lo = std::min(lo, top[static_cast<std::size_t>(k)]);
            hi = std::max(hi, bottom[static_cast<std::size_t>(k)]);
        }
        if (hi < 0)
            continue;
        if (lo - 2 > CHART.top && image.At(x, lo - 2) != CHART_BACKGROUND)
            ++bad;
        if (hi + 2 < CHART.bottom - 1 && image.At(x, hi + 2) != CHART_FILL)
            ++bad;
    }
    CHECK(bad == 0, "%s: %d chart pixels do not follow the profile of %d samples", what, bad, n);
}

bool ChartIsEmpty(const Image& image)
{
    // The prompt sits in the middle; the corners of the panel are plain background.
    return image.At(CHART.left + 3, CHART.bottom - 3) == CHART_BACKGROUND &&
           image.At(CHART.right - 4, CHART.bottom - 3) == CHART_BACKGROUND &&
           image.At(CHART.left + 3, CHART.top + 3) == CHART_BACKGROUND;
}

// ---------------------------------------------------------------------------------------
// Cases

// 1. Title, size, buttons, header, map pixels of the worked examples, path, markers, cross, chart.
void CaseStart()
{
    Scoped s;
    if (!StartShown(s.p))
        return;
    const HWND w = s.p.window;
    CHECK(WindowText(w) == L"Marovik", "title is \"%s\"", Narrow(WindowText(w)).c_str());
    RECT client;
    GetClientRect(w, &client);
    CHECK(client.right == 800 && client.bottom == 582, "client %ldx%ld, not 800x582", client.right, client.bottom);

    const struct {
        int id;
        RECT rect;
        const wchar_t* caption;
    } buttons[] = {
        {102, {606, 73, 643, 103}, L"\u2212"},
        {103, {647, 73, 684, 103}, L"+"},
        {104, {690, 73, 780, 103}, L"Full map"},
    };
    for (const auto& b : buttons) {
        const RECT r = ChildRect(w, b.id);
        CHECK(std::memcmp(&r, &b.rect, sizeof r) == 0, "button %d at (%ld, %ld, %ld, %ld)", b.id, r.left, r.top,
              r.right, r.bottom);
        const std::wstring caption = WindowText(GetDlgItem(w, b.id));
        CHECK(caption == b.caption, "button %d reads \"%s\"", b.id, Narrow(caption).c_str());
    }

    const Image image = SettledClient(w);
    const struct {
        int x;
        int y;
        std::uint32_t colour;
        const char* what;
    } pixels[] = {
        {1, 1, HEADER_BAND, "header band"},
        {799, 63, HEADER_BAND, "header band's last row"},
        {400, 64, WINDOW_BACKGROUND, "background below the header"},
        {10, 300, WINDOW_BACKGROUND, "left margin"},
        {790, 300, WINDOW_BACKGROUND, "right margin"},
        {20, 200, MAP_BACKGROUND, "map column 0"},
        {107, 200, MAP_BACKGROUND, "map column 87"},
        {693, 300, MAP_BACKGROUND, "map column 673"},
        {779, 405, MAP_BACKGROUND, "map's last pixel"},
        {394, 260, CREAM, "cross, left end"},
        {406, 260, CREAM, "cross, right end"},
        {400, 266, CREAM, "cross, bottom end"},
        {364, 249, AMBER, "marker A"},
        {371, 242, AMBER, "marker A, top"},
        {421, 254, CREAM, "marker B"},
        {415, 262, CREAM, "marker B, bottom"},
        {25, 540, CHART_FILL, "chart fill"},
    };
    for (const auto& px : pixels)
        CHECK(image.At(px.x, px.y) == px.colour, "%s at (%d, %d) is %06X, not %06X", px.what, px.x, px.y,
              image.At(px.x, px.y), px.colour);
    // Outside the globe but inside the map, and just inside it.
    CHECK(image.At(407, 260) != CREAM, "the cross's right arm reaches past 6 pixels");

    const struct {
        int x;
        int y;
        int col;
        int row;
    } texels[] = {
        {108, 114, 0, 0}, {692, 114, 0, 0}, {400, 114, 4096, 0}, {109, 300, 14, -1},
        {691, 300, 8177, -1}, {108, 260, 0, 2048}, {692, 405, 0, 4081}, {400, 405, 4096, 4081},
    };
    for (const auto& t : texels) {
        const Texel got = TexelAt(image, t.x, t.y);
        // The pattern tells rows apart in pairs only.
        CHECK(got.valid && got.col == t.col && (t.row < 0 || got.row == (t.row & ~1)), "pixel (%d, %d) shows %s, not (%d, %d)",
              t.x, t.y, Describe(got).c_str(), t.col, t.row);
    }

    // The path between the markers.
    int path = 0;
    for (int y = 244; y <= 258; ++y)
        path += image.At(390, y) == AMBER ? 1 : 0;
    CHECK(path >= 2 && path <= 4, "%d path pixels in column 390", path);

    LoadPatternTerrain();
    ElevationProfile first;
    SampleTransect(first, DEFAULT_POINT_A, DEFAULT_POINT_B, Terrain);
    CheckChartShows(image, first, "first profile");
}

// 1b. At 144 DPI the client area and the layout are scaled.
void CaseDpi()
{
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    DWORD dpi = 144;
    RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    {
        Scoped s;
        if (Start(s.p)) {
            WaitUntil([&] { return IsWindowVisible(s.p.window) != FALSE; }, 5000);
            RECT client;
            GetClientRect(s.p.window, &client);
            CHECK(client.right == 1200 && client.bottom == 873, "client %ldx%ld at 144 DPI, not 1200x873", client.right,
                  client.bottom);
            const RECT r = ChildRect(s.p.window, 104);
            CHECK(r.left == 1200 - 135 - 30 && r.top == 110 && r.right - r.left == 135 && r.bottom - r.top == 45,
                  "full-map button at (%ld, %ld, %ld, %ld) at 144 DPI", r.left, r.top, r.right, r.bottom);
            const Image image = SettledClient(s.p.window);
            CHECK(image.At(600, 95) == HEADER_BAND && image.At(600, 97) == WINDOW_BACKGROUND,
                  "header band does not end at row 96 at 144 DPI");
        }
    }
    dpi = 96;
    RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    RegCloseKey(key);
}

// 2. A click places A, a second B; hovering the chart marks the sample on the map.
void CasePicks()
{
    Scoped s;
    if (!StartShown(s.p))
        return;
    const HWND w = s.p.window;
    PointerAway();
    UseStartView();
    LoadPatternTerrain();

    const PixelPoint a_pixel = {250, 180};
    const PixelPoint b_pixel = {560, 330};
    Click(w, a_pixel.x, a_pixel.y);
    CHECK(WaitUntil([&] { return ChartIsEmpty(CaptureClient(w)); }, 3000), "the first click did not empty the chart");
    Image image = SettledClient(w);
    CHECK(image.At(a_pixel.x - 6, a_pixel.y) == AMBER, "no A marker at the click");
    CHECK(image.At(421, 254) != CREAM && image.At(415, 262) != CREAM, "the B marker is still drawn");
    CHECK(image.At(390, 251) != AMBER && image.At(390, 252) != AMBER, "the old path is still drawn");

    Click(w, b_pixel.x, b_pixel.y);
    CHECK(WaitUntil([&] { return !ChartIsEmpty(CaptureClient(w)); }, 3000), "the second click drew no chart");
    image = SettledClient(w);
    CHECK(image.At(b_pixel.x + 6, b_pixel.y) == CREAM, "no B marker at the second click");
    const GeoHit a = ScreenToGeo(a_pixel);
    const GeoHit b = ScreenToGeo(b_pixel);
    ElevationProfile profile;
    SampleTransect(profile, a.point, b.point, Terrain);
    CheckChartShows(image, profile, "profile of the two clicks");

    // Hover the sample at offset 300 of the chart.
    const int n = static_cast<int>(profile.samples.size());
    const int offset = 300;
    const int index = MulDivRounded(offset, n - 1, CHART.right - CHART.left - 1);
    const ProfileSample& sample = profile.samples[static_cast<std::size_t>(index)];
    const PixelPoint on_map = GeoToScreen({sample.lon, sample.lat});
    PointerTo(w, CHART.left + offset, CHART.top + 10);
    const bool marked = WaitUntil([&] { return CaptureClient(w).At(on_map.x, on_map.y) == MINT; }, 3000);
    CHECK(marked, "no hover square at (%d, %d) for sample %d", on_map.x, on_map.y, index);
    image = SettledClient(w);
    CHECK(image.At(on_map.x - 3, on_map.y - 3) == MINT && image.At(on_map.x + 3, on_map.y + 3) == MINT &&
              image.At(on_map.x + 4, on_map.y) != MINT,
          "the hover square on the map is not 7 x 7 at (%d, %d)", on_map.x, on_map.y);
    const PixelPoint vertex = ChartVertex(profile, index);
    CHECK(image.At(vertex.x, CHART.top + 1) == HEADER_BAND, "no hover line in chart column %d", vertex.x);
    CHECK(image.At(vertex.x - 3, vertex.y - 3) == AMBER && image.At(vertex.x + 3, vertex.y + 3) == AMBER,
          "no hover square on the chart at (%d, %d)", vertex.x, vertex.y);

    // Leaving the chart for the window's margin, then leaving the window.
    PointerTo(w, 400, 570);
    CHECK(WaitUntil([&] { return CaptureClient(w).At(on_map.x, on_map.y) != MINT; }, 3000),
          "the hover square stays after leaving the chart");
    PointerTo(w, CHART.left + offset + 40, CHART.top + 10);
    CHECK(WaitUntil([&] { return CaptureClient(w).At(CHART.left + offset + 40, CHART.top + 1) == HEADER_BAND; }, 3000),
          "hovering again shows no line");
    PointerAway();
    CHECK(WaitUntil([&] { return CaptureClient(w).At(CHART.left + offset + 40, CHART.top + 1) == CHART_BACKGROUND; }, 3000),
          "the hover line stays after the pointer left the window");
}

// Probe points of the map, away from the markers, the cross and the path.
constexpr PixelPoint PROBES[] = {{300, 210}, {500, 210}, {300, 300}, {500, 300}, {250, 170}, {560, 350}};

// Every probe of `before`, moved by (dx, dy), shows the same texel in `after`.
void CheckShifted(const Image& before, const Image& after, int dx, int dy, const char* what)
{
    for (const PixelPoint p : PROBES) {
        const Texel was = TexelAt(before, p.x, p.y);
        const Texel is = TexelAt(after, p.x + dx, p.y + dy);
        CHECK(NearTexel(was, is), "%s: (%d, %d) showed %s, (%d, %d) shows %s", what, p.x, p.y, Describe(was).c_str(),
              p.x + dx, p.y + dy, Describe(is).c_str());
    }
}

// A zoom by `factor` about anchor: the probe at anchor + d before is at anchor + d * factor after.
void CheckZoomed(const Image& before, const Image& after, PixelPoint anchor, double factor, const char* what)
{
    for (const PixelPoint p : PROBES) {
        const int dx = (p.x - anchor.x) / 2;
        const int dy = (p.y - anchor.y) / 2;
        const PixelPoint from = factor > 1 ? PixelPoint{anchor.x + dx, anchor.y + dy} : PixelPoint{anchor.x + 2 * dx, anchor.y + 2 * dy};
        const PixelPoint to = factor > 1 ? PixelPoint{anchor.x + 2 * dx, anchor.y + 2 * dy} : PixelPoint{anchor.x + dx, anchor.y + dy};
        const Texel was = TexelAt(before, from.x, from.y);
        const Texel is = TexelAt(after, to.x, to.y);
        CHECK(NearTexel(was, is), "%s: (%d, %d) showed %s, (%d, %d) shows %s", what, from.x, from.y,
              Describe(was).c_str(), to.x, to.y, Describe(is).c_str());
    }
}

bool FrameChanges(HWND w, const Image& before)
{
    return WaitUntil([&] { return CaptureClient(w).px != before.px; }, 3000);
}

// 3. Drag, a sub-threshold click, the wheel, the keys and the buttons.
void CaseView()
{
    Scoped s;
    if (!StartShown(s.p))
        return;
    const HWND w = s.p.window;
    PointerAway();
    const Image start = SettledClient(w);

    // A drag of (60, 30), in steps, the first of them below the threshold.
    PostMouse(w, WM_LBUTTONDOWN, 300, 300);
    PostDragMove(w, 302, 301);
    PostDragMove(w, 330, 310);
    PostDragMove(w, 360, 330);
    PostMouse(w, WM_LBUTTONUP, 360, 330);
    CHECK(FrameChanges(w, start), "a drag changed nothing");
    Image before = SettledClient(w);
    CheckShifted(start, before, 60, 30, "drag by (60, 30)");
    CHECK(!ChartIsEmpty(before), "the drag placed a point");

    // A move below the drag threshold (SM_CXDRAG, SM_CYDRAG) still clicks at the release point.
    PostMouse(w, WM_LBUTTONDOWN, 320, 190);
    PostDragMove(w, 323, 192);
    PostMouse(w, WM_LBUTTONUP, 322, 191);
    CHECK(WaitUntil([&] { return ChartIsEmpty(CaptureClient(w)); }, 3000), "a click with a small move placed no A");
    Image after = SettledClient(w);
    CHECK(after.At(316, 191) == AMBER, "A is not at the release point");
    CheckShifted(before, after, 0, 0, "a click with a small move");

    // A move of exactly the horizontal threshold is a drag: it pans and places nothing.
    const int threshold = GetSystemMetrics(SM_CXDRAG);
    before = after;
    PostMouse(w, WM_LBUTTONDOWN, 300, 300);
    PostDragMove(w, 300 + threshold, 300);
    PostMouse(w, WM_LBUTTONUP, 300 + threshold, 300);
    CHECK(FrameChanges(w, before), "a move of exactly the drag threshold changed nothing");
    after = SettledClient(w);
    CheckShifted(before, after, threshold, 0, "a drag of exactly the threshold");
    CHECK(ChartIsEmpty(after), "a drag of exactly the threshold placed B");

    // The wheel zooms about the pointer; one notch back undoes it.
    before = after;
    const PixelPoint anchor = {520, 250};
    PostWheel(w, anchor.x, anchor.y, 120);
    CHECK(FrameChanges(w, before), "the wheel changed nothing");
    after = SettledClient(w);
    CheckZoomed(before, after, anchor, 2.0, "wheel forward");
    before = after;
    PostWheel(w, anchor.x, anchor.y, -120);
    CHECK(FrameChanges(w, before), "the wheel back changed nothing");
    after = SettledClient(w);
    CheckZoomed(before, after, anchor, 0.5, "wheel back");
    // Over the chart the wheel does nothing.
    before = after;
    PostWheel(w, 400, 500, 120);
    Pump(300);
    after = SettledClient(w);
    CHECK(after.px == before.px, "the wheel over the chart changed the frame");

    // Home returns to the full map.
    PostKey(w, VK_HOME);
    CHECK(FrameChanges(w, after), "Home changed nothing");
    after = SettledClient(w);
    CheckShifted(start, after, 0, 0, "Home");

    // Arrow keys step 24 pixels: the terrain slides the other way.
    const struct {
        WPARAM key;
        int dx;
        int dy;
        const char* what;
    } arrows[] = {
        {VK_LEFT, 24, 0, "Left"}, {VK_RIGHT, -24, 0, "Right"}, {VK_UP, 0, 24, "Up"}, {VK_DOWN, 0, -24, "Down"}};
    for (const auto& a : arrows) {
        before = after;
        PostKey(w, a.key);
        CHECK(FrameChanges(w, before), "%s changed nothing", a.what);
        after = SettledClient(w);
        CheckShifted(before, after, a.dx, a.dy, a.what);
    }

    // Zoom keys and buttons act about the middle of the map.
    const PixelPoint centre = {400, 260};
    const struct {
        WPARAM key;
        int button;
        double factor;
        const char* what;
    } zooms[] = {
        {VK_ADD, 0, 2.0, "keypad +"},           {VK_SUBTRACT, 0, 0.5, "keypad -"},
        {VK_OEM_PLUS, 0, 2.0, "main-keyboard +"}, {VK_OEM_MINUS, 0, 0.5, "main-keyboard -"},
        {0, 103, 2.0, "button +"},              {0, 102, 0.5, "button -"},
    };
    for (const auto& z : zooms) {
        before = after;
        if (z.key != 0)
            PostKey(w, z.key);
        else
            PostMessageW(GetDlgItem(w, z.button), BM_CLICK, 0, 0);
        CHECK(FrameChanges(w, before), "%s changed nothing", z.what);
        after = SettledClient(w);
        CheckZoomed(before, after, centre, z.factor, z.what);
    }

    // Full map: back to the start view from anywhere.
    PostKey(w, VK_ADD);
    PostKey(w, VK_LEFT);
    before = SettledClient(w);
    PostMessageW(GetDlgItem(w, 104), BM_CLICK, 0, 0);
    CHECK(FrameChanges(w, before), "Full map changed nothing");
    after = SettledClient(w);
    CheckShifted(start, after, 0, 0, "Full map");
    CHECK(after.At(60, 300) == MAP_BACKGROUND, "Full map shows no background beside the globe");
}

// 4. Tab and Shift+Tab cycle the focus; Enter clicks a focused button or picks the centre.
void CaseKeyboard()
{
    Scoped s;
    if (!StartShown(s.p))
        return;
    const HWND w = s.p.window;
    PointerAway();
    SetForegroundWindow(w);
    const HWND out = GetDlgItem(w, 102);
    const HWND in = GetDlgItem(w, 103);
    const HWND full = GetDlgItem(w, 104);
    CHECK(WaitUntil([&] { return FocusOf(s.p) == w; }, 3000), "the main window does not start with the focus");

    const struct {
        bool shift;
        HWND expected;
        const char* name;
    } steps[] = {
        {false, out, "Tab to -"},        {false, in, "Tab to +"},           {false, full, "Tab to Full map"},
        {false, w, "Tab to the window"}, {true, full, "Shift+Tab to Full map"}, {true, in, "Shift+Tab to +"},
        {true, out, "Shift+Tab to -"},   {true, w, "Shift+Tab to the window"}, {true, full, "Shift+Tab again"},
        {false, w, "Tab from Full map"},
    };
    for (const auto& step : steps) {
        TypeKey(VK_TAB, step.shift);
        CHECK(WaitUntil([&] { return FocusOf(s.p) == step.expected; }, 2000), "%s: the focus is elsewhere", step.name);
    }

    // Enter on the focused "+" zooms in about the middle of the map.
    TypeKey(VK_TAB);
    TypeKey(VK_TAB);
    CHECK(WaitUntil([&] { return FocusOf(s.p) == in; }, 2000), "no focus on +");
    Image before = SettledClient(w);
    TypeKey(VK_RETURN);
    CHECK(FrameChanges(w, before), "Enter on + changed nothing");
    Image after = SettledClient(w);
    CheckZoomed(before, after, {400, 260}, 2.0, "Enter on +");
    CHECK(!ChartIsEmpty(after), "Enter on + placed a point");

    // Enter with the main window focused places A under the centre cross.
    TypeKey(VK_TAB);
    TypeKey(VK_TAB);
    CHECK(WaitUntil([&] { return FocusOf(s.p) == w; }, 2000), "no focus on the main window");
    TypeKey(VK_RETURN);
    CHECK(WaitUntil([&] { return ChartIsEmpty(CaptureClient(w)); }, 3000), "Enter on the main window placed no A");
    after = SettledClient(w);
    CHECK(after.At(393, 260) == AMBER && after.At(407, 260) == AMBER, "A is not under the centre cross");
}

// 5. A second start shows, restores and activates the first window, also when hidden.
void CaseSingleInstance()
{
    Scoped first;
    if (!StartShown(first.p))
        return;
    const HWND w = first.p.window;
    const struct {
        const char* what;
        int show;
    } states[] = {{"minimized", SW_MINIMIZE}, {"hidden", -1}, {"maximized", SW_MAXIMIZE}};
    for (const auto& state : states) {
        if (state.show >= 0)
            ShowWindow(w, state.show);
        else
            PostMessageW(w, WM_CLOSE, 0, 0);  // closing hides it behind the icon
        WaitUntil([&] { return state.show < 0 ? !IsWindowVisible(w) : (state.show == SW_MINIMIZE ? IsIconic(w) != FALSE : IsZoomed(w) != FALSE); }, 3000);
        Program second;
        if (!Launch(second, L"pattern", L""))
            return;
        DWORD code = 99;
        const bool ended = WaitExit(second, 10000, &code);
        CHECK(ended && code == 0, "second start while %s: %s, exit code %lu", state.what, ended ? "ended" : "still runs",
              code);
        Stop(second);
        CHECK(WaitUntil([&] { return IsWindowVisible(w) && !IsIconic(w) && !IsZoomed(w); }, 3000),
              "the first window is not shown and restored after a second start while %s", state.what);
        CHECK(WaitUntil([&] { return GetForegroundWindow() == w; }, 3000), "the first window is not in front after a second start while %s",
              state.what);
        CHECK(Running(first.p), "the first instance ended");
    }
}

// 6. "--tray" exactly, after any number of blanks, starts hidden; anything else shows the window.
void CaseTrayStart()
{
    const struct {
        const wchar_t* after_name;
        bool hidden;
        const char* what;
    } starts[] = {
        {L" --tray", true, "--tray"},         {L"     --tray", true, "blanks before --tray"},
        {L" --tray ", false, "--tray blank"}, {L" --TRAY", false, "--TRAY"},
        {L" -tray", false, "-tray"},          {L"", false, "no argument"},
    };
    for (const auto& start : starts) {
        Scoped s;
        if (!Start(s.p, L"pattern", start.after_name))
            continue;
        if (start.hidden) {
            WaitForInputIdle(s.p.pi.hProcess, 5000);
            Pump(800);
            CHECK(!IsWindowVisible(s.p.window), "%s: the window is shown", start.what);
            CHECK(Running(s.p), "%s: the program ended", start.what);
        } else {
            CHECK(WaitUntil([&] { return IsWindowVisible(s.p.window) != FALSE; }, 5000), "%s: the window stays hidden",
                  start.what);
        }
    }
}

// A stand-in for the notification area: a "Shell_TrayWnd" window of the driver that the
// platform's Shell_NotifyIconW finds first and that refuses or accepts the icon.
bool TrayAccepts = false;
int TrayAdds = 0;
int TrayDeletes = 0;

LRESULT CALLBACK FakeTrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (data->dwData == NIM_ADD && TrayAccepts)
            ++TrayAdds;
        if (data->dwData == NIM_DELETE)
            ++TrayDeletes;
        return TrayAccepts ? TRUE : FALSE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateFakeTray()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = FakeTrayProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Shell_TrayWnd";
    RegisterClassW(&wc);
    return CreateWindowExW(WS_EX_TOPMOST, L"Shell_TrayWnd", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
}

constexpr UINT WM_TRAYICON = WM_APP + 3;

// 7. A refused icon: closing ends the program; after a retry succeeds closing hides it; the
// icon's click restores; "TaskbarCreated" re-adds; menu Quit ends with 0.
void CaseTrayRefused()
{
    HWND tray = CreateFakeTray();
    TrayAccepts = false;
    {
        Scoped s;
        if (!StartShown(s.p))
            return;
        PostMessageW(s.p.window, WM_CLOSE, 0, 0);
        DWORD code = 99;
        const bool ended = WaitExit(s.p, 5000, &code);
        CHECK(ended && code == 0, "closing without an icon: %s, exit code %lu", ended ? "ended" : "still runs", code);
    }
    {
        Scoped s;
        if (!Start(s.p, L"pattern", L" --tray"))
            return;
        CHECK(WaitUntil([&] { return IsWindowVisible(s.p.window) != FALSE; }, 5000),
              "--tray with the icon refused: the window stays hidden");
        WaitPainted(s.p);
        TrayAccepts = true;
        CHECK(WaitUntil([&] { return TrayAdds > 0; }, 5000), "no retry within 3 s of the refusal");
        ShowWindow(s.p.window, SW_MINIMIZE);
        PostMessageW(s.p.window, WM_CLOSE, 0, 0);
        CHECK(WaitUntil([&] { return !IsWindowVisible(s.p.window); }, 3000), "closing with the icon does not hide");
        Pump(300);
        CHECK(Running(s.p), "closing with the icon ended the program");

        PostMessageW(s.p.window, WM_TRAYICON, 1, WM_LBUTTONUP);
        CHECK(WaitUntil([&] { return IsWindowVisible(s.p.window) && !IsIconic(s.p.window); }, 3000),
              "the icon's click does not show and restore the window");
        PostMessageW(s.p.window, WM_TRAYICON, 1, WM_LBUTTONDBLCLK);
        Pump(200);

        const int adds = TrayAdds;
        const UINT taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
        PostMessageW(s.p.window, taskbar_created, 0, 0);
        CHECK(WaitUntil([&] { return TrayAdds > adds; }, 3000), "\"TaskbarCreated\" does not add the icon again");
        CHECK(IsWindowVisible(s.p.window), "\"TaskbarCreated\" changed the window's visibility");

        // The menu at the pointer; its second item quits.
        const int deletes = TrayDeletes;
        SetForegroundWindow(s.p.window);
        PostMessageW(s.p.window, WM_TRAYICON, 1, WM_RBUTTONUP);
        HWND menu = nullptr;
        CHECK(WaitUntil([&] { return (menu = TopWindowOf(s.p.pi.dwProcessId, L"#32768")) != nullptr && IsWindowVisible(menu); }, 3000),
              "no menu on the icon's right click");
        if (menu != nullptr) {
            TypeKey(VK_DOWN);
            TypeKey(VK_DOWN);
            TypeKey(VK_RETURN);
        }
        DWORD code = 99;
        const bool ended = WaitExit(s.p, 5000, &code);
        CHECK(ended && code == 0, "menu Quit: %s, exit code %lu", ended ? "ended" : "still runs", code);
        CHECK(TrayDeletes > deletes, "menu Quit did not remove the icon");
    }
    DestroyWindow(tray);
}

// 8. The language of the display: button 104, also after a settings broadcast.
void CaseLanguage(const std::wstring& language)
{
    const wchar_t* expected = language == L"de" ? L"Vollkarte"
                              : language == L"es" ? L"Mapa total"
                              : language == L"fr" ? L"Vue globale"
                                                  : L"Full map";
    Scoped s;
    if (!StartShown(s.p))
        return;
    const HWND button = GetDlgItem(s.p.window, 104);
    CHECK(WindowText(button) == expected, "button 104 reads \"%s\"", Narrow(WindowText(button)).c_str());
    SendMessageTimeoutW(button, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"?"), SMTO_ABORTIFHUNG, 2000, nullptr);
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"), SMTO_ABORTIFHUNG, 3000,
                        &result);
    CHECK(WaitUntil([&] { return WindowText(button) == expected; }, 3000), "after the broadcast button 104 reads \"%s\"",
          Narrow(WindowText(button)).c_str());
}

// 9. A damaged executable: the error dialog in the start language stays until OK; exit code 1.
void CaseDamaged(const std::wstring& variant, const std::wstring& language)
{
    const wchar_t* expected = language == L"de"   ? L"Die Mondkarte konnte nicht ge\u00f6ffnet werden."
                              : language == L"es" ? L"No se pudo abrir el visor lunar."
                              : language == L"fr" ? L"Impossible d\u2019ouvrir la carte lunaire."
                                                  : L"The lunar terrain viewer could not be opened.";
    Scoped s;
    if (!Launch(s.p, variant.c_str(), L""))
        return;
    HWND dialog = nullptr;
    CHECK(WaitUntil([&] { return (dialog = TopWindowOf(s.p.pi.dwProcessId, L"#32770")) != nullptr && IsWindowVisible(dialog); }, 10000),
          "no error dialog");
    if (dialog == nullptr)
        return;
    CHECK(TopWindowOf(s.p.pi.dwProcessId, WINDOW_CLASS) == nullptr, "a main window exists beside the error dialog");
    CHECK(WindowText(dialog) == L"Marovik", "dialog caption \"%s\"", Narrow(WindowText(dialog)).c_str());
    const std::wstring text = WindowText(GetDlgItem(dialog, 501));
    CHECK(text == expected, "dialog text \"%s\"", Narrow(text).c_str());
    CHECK(WindowText(GetDlgItem(dialog, IDOK)) == L"OK", "no OK button");
    // A second start meanwhile finds the instance but no window: it shows nothing and ends with 0.
    Program second;
    if (Launch(second, L"pattern", L"")) {
        DWORD second_code = 99;
        const bool second_ended = WaitExit(second, 10000, &second_code);
        CHECK(second_ended && second_code == 0, "second start beside the error dialog: %s, exit code %lu",
              second_ended ? "ended" : "still runs", second_code);
        Stop(second);
    }
    Pump(1000);
    CHECK(IsWindow(dialog) && IsWindowVisible(dialog) && Running(s.p), "the dialog did not stay on the screen");
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    DWORD code = 99;
    const bool ended = WaitExit(s.p, 5000, &code);
    CHECK(ended && code == 1, "after OK: %s, exit code %lu", ended ? "ended" : "still runs", code);
}

// 10. Minimum tracking size, minimize and restore, close hides while the icon exists.
void CaseWindowRules()
{
    Scoped s;
    if (!StartShown(s.p))
        return;
    const HWND w = s.p.window;
    ShowWindow(w, SW_MINIMIZE);
    CHECK(WaitUntil([&] { return IsIconic(w) != FALSE; }, 3000), "not minimized");
    Pump(200);
    ShowWindow(w, SW_RESTORE);
    CHECK(WaitUntil([&] { return !IsIconic(w) && IsWindowVisible(w); }, 3000), "not restored");
    RECT client;
    GetClientRect(w, &client);
    CHECK(client.right == 800 && client.bottom == 582, "restored client %ldx%ld", client.right, client.bottom);
    CHECK(WaitUntil([&] {
              const Image image = CaptureClient(w);
              return image.At(107, 200) == MAP_BACKGROUND && TexelAt(image, 108, 114).valid &&
                     image.At(25, 540) == CHART_FILL;
          }, 3000),
          "the restored window is not painted with its layout");
    const RECT button = ChildRect(w, 104);
    CHECK(button.left == 690 && button.top == 73, "restored full-map button at (%ld, %ld)", button.left, button.top);

    // Sizing below the minimum stops at ScaleToDpi(620) x ScaleToDpi(470) outer pixels.
    SetWindowPos(w, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    Pump(200);
    RECT outer;
    GetWindowRect(w, &outer);
    CHECK(outer.right - outer.left == 620 && outer.bottom - outer.top == 470, "smallest window %ldx%ld, not 620x470",
          outer.right - outer.left, outer.bottom - outer.top);
    SetWindowPos(w, nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER);
    CHECK(WaitUntil([&] {
              RECT r;
              GetClientRect(w, &r);
              return ChildRect(w, 104).left == r.right - 110;
          }, 3000),
          "the buttons do not follow a larger window");

    PostMessageW(w, WM_CLOSE, 0, 0);
    CHECK(WaitUntil([&] { return !IsWindowVisible(w); }, 3000), "closing does not hide");
    Pump(300);
    CHECK(Running(s.p), "closing with the icon ended the program");
    PostMessageW(w, WM_COMMAND, 101, 0);
    DWORD code = 99;
    const bool ended = WaitExit(s.p, 5000, &code);
    CHECK(ended && code == 0, "Quit: %s, exit code %lu", ended ? "ended" : "still runs", code);
}

// ---------------------------------------------------------------------------------------
// Reliability: long runs, random input and hostile starts. Figures that the harness puts
// in its report are printed as "FIGURE <name> <value>" lines.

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

// The program is a Linux process too; the prefix's drive Z: shows the Linux root, and so
// its /proc. Its entry is found by the program's path on its command line.
std::string ReadSmallFile(const std::wstring& path)
{
    std::string text;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (file == nullptr)
        return text;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    std::fclose(file);
    return text;
}

std::wstring LinuxProcOf(const std::wstring& program_path)
{
    // Z:\a\b in the Windows form, /a/b in the Linux one.
    std::string windows_form = Narrow(program_path);
    std::string linux_form = windows_form.substr(2);
    std::replace(linux_form.begin(), linux_form.end(), '\\', '/');
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(L"Z:\\proc\\*", &found);
    std::wstring best;
    if (search == INVALID_HANDLE_VALUE)
        return best;
    do {
        const std::wstring name = found.cFileName;
        if (name.empty() || name.find_first_not_of(L"0123456789") != std::wstring::npos)
            continue;
        const std::wstring dir = L"Z:\\proc\\" + name;
        std::string cmdline = ReadSmallFile(dir + L"\\cmdline");
        std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
        if (cmdline.find(windows_form) == 0 || cmdline.find(linux_form) == 0) {
            const std::string status = ReadSmallFile(dir + L"\\status");
            if (status.find("VmRSS:") != std::string::npos)
                best = dir;
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return best;
}

struct Memory {
    double resident_mib;   // VmRSS
    double anonymous_mib;  // RssAnon: the heap and every object made at run time
};

double StatusKib(const std::string& status, const char* key)
{
    const std::size_t at = status.find(key);
    return at == std::string::npos ? -1.0 : std::strtod(status.c_str() + at + std::strlen(key), nullptr);
}

Memory MemoryOf(const std::wstring& proc)
{
    const std::string status = ReadSmallFile(proc + L"\\status");
    return {StatusKib(status, "VmRSS:") / 1024.0, StatusKib(status, "RssAnon:") / 1024.0};
}

// A sent message, so that it has been handled when the call returns; false when the window
// did not answer.
bool SendTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    return SendMessageTimeoutW(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 5000, &result) != 0;
}

// Pixels of a text: anything in its rectangle that is not the plain fill behind it.
int InkIn(const Image& image, PixelRect r, std::uint32_t fill)
{
    int ink = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            ink += image.At(x, y) != fill ? 1 : 0;
    return ink;
}

// Every text of the frame is there (titles, credit, status and help line) in the layout
// of an 800 x 582 client area.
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
        const int ink = InkIn(image, t.rect, t.fill);
        CHECK(ink >= 40, "%s: the %s has %d pixels of ink", what, t.name, ink);
    }
}

// The start frame's pixels: header, layout, the full globe's edges and texels, the cross,
// the markers and the path of the first transect, and a chart that follows its profile.
void CheckStartFrame(const Image& image, const char* what)
{
    const struct {
        int x;
        int y;
        std::uint32_t colour;
    } pixels[] = {
        {1, 1, HEADER_BAND},          {400, 64, WINDOW_BACKGROUND}, {107, 200, MAP_BACKGROUND},
        {693, 300, MAP_BACKGROUND},   {394, 260, CREAM},            {406, 260, CREAM},
        {364, 249, AMBER},            {421, 254, CREAM},            {25, 540, CHART_FILL},
    };
    for (const auto& px : pixels)
        CHECK(image.At(px.x, px.y) == px.colour, "%s: (%d, %d) is %06X, not %06X", what, px.x, px.y,
              image.At(px.x, px.y), px.colour);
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
    int path = 0;
    for (int y = 244; y <= 258; ++y)
        path += image.At(390, y) == AMBER ? 1 : 0;
    CHECK(path >= 2 && path <= 4, "%s: %d path pixels in column 390", what, path);
    LoadPatternTerrain();
    ElevationProfile first;
    SampleTransect(first, DEFAULT_POINT_A, DEFAULT_POINT_B, Terrain);
    CheckChartShows(image, first, what);
    CheckTexts(image, what);
}

// Hovering chart column x marks its sample with the mint square on the map, at the pixel
// where the core's projection puts it.
void CheckHoverMarks(const Program& p, const ElevationProfile& profile, int x, const char* what)
{
    const int n = static_cast<int>(profile.samples.size());
    const int index = MulDivRounded(x - CHART.left, n - 1, CHART.right - CHART.left - 1);
    const ProfileSample& sample = profile.samples[static_cast<std::size_t>(index)];
    const PixelPoint on_map = GeoToScreen({sample.lon, sample.lat});
    PointerTo(p.window, x, CHART.top + 10);
    CHECK(WaitUntil([&] {
              const Image image = CaptureClient(p.window);
              return image.At(on_map.x - 3, on_map.y - 3) == MINT && image.At(on_map.x + 3, on_map.y + 3) == MINT;
          }, 3000),
          "%s: no hover square at (%d, %d) for sample %d of %d", what, on_map.x, on_map.y, index, n);
    PointerAway();
    WaitUntil([&] { return CaptureClient(p.window).At(on_map.x, on_map.y) != MINT; }, 3000);
}

// 11. Twenty thousand frames of pointer sweeps over the chart and pans over the map. Each
// frame is one handled message and one paint. Wine's handle table holds 16,384 GDI
// objects per process, so a frame that leaked even one object would have run out of
// handles long before the end, and the frame bitmap, fonts and pens made afterwards would
// fail: the pixel checks at the end then fail too. Memory is compared between the first
// 1,000 frames and the last (GetGuiResources gives 0 under Wine).
void CaseLongRun(int frames_wanted)
{
    Scoped s;
    if (!StartShown(s.p))
        return;
    const HWND w = s.p.window;
    SettledClient(w);
    const ULONGLONG start_ms = GetTickCount64();
    Memory at_1000 = {0, 0};
    Memory peak = {0, 0};
    const std::wstring proc = LinuxProcOf(ProgramPath(L"pattern"));
    if (proc.empty()) {
        Fail("the program's Linux process is not found under Z:\\proc");
        return;
    }
    const Memory at_start = MemoryOf(proc);
    int frames = 0;
    int messages = 0;
    int sweeps = 0;
    int pans = 0;
    bool pressed = false;
    int step = 0;
    int block = 0;
    constexpr int BLOCK = 250;  // frames of one kind in a row
    while (frames < frames_wanted && Running(s.p)) {
        const bool sweeping = block % 2 == 0;
        bool sent = true;
        if (sweeping) {
            if (step == 0) {
                // The pointer rests over the chart, so that the hover's leave tracking
                // does not end every hover at once.
                PointerTo(w, CHART.left + 100, CHART.top + 40);
                Pump(50);
                ++sweeps;
            }
            // There and back over the whole chart, one pixel a frame.
            const int width = CHART.right - CHART.left;
            const int t = step % (2 * width - 2);
            const int x = CHART.left + (t < width ? t : 2 * width - 2 - t);
            sent = SendTo(w, WM_MOUSEMOVE, 0, ClientPoint(x, CHART.top + 40));
        } else {
            if (step == 0) {
                PointerAway();
                // The pans alternate between the full map and a view zoomed in 4 and 16 times.
                SendTo(w, WM_KEYDOWN, VK_HOME, 1);
                for (int z = 0; z < (block / 2) % 3 * 2; ++z)
                    SendTo(w, WM_KEYDOWN, VK_ADD, 1);
                sent = SendTo(w, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(400, 260));
                pressed = true;
                ++pans;
                messages += 2 + (block / 2) % 3 * 2;
            }
            // A Lissajous figure about the press point: the drag wraps the longitude and
            // runs into both poles.
            const double a = step * 0.031;
            const int x = 400 + static_cast<int>(std::lround(300 * std::sin(a)));
            const int y = 260 + static_cast<int>(std::lround(120 * std::sin(a * 1.7)));
            sent = sent && SendTo(w, WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(x, y));
        }
        ++messages;
        if (!sent) {
            Fail("the window did not answer after %d frames", frames);
            break;
        }
        // Every step asks for a repaint (a new hovered sample, or a pan), and every step
        // begins with nothing left to repaint: a step that ends with nothing to repaint
        // has had its frame painted, by the program itself or by the sent WM_PAINT.
        UpdateWindow(w);
        if (GetUpdateRect(w, nullptr, FALSE) == FALSE)
            ++frames;
        if (frames == 1000 && at_1000.resident_mib == 0)
            at_1000 = MemoryOf(proc);
        if (frames % 1000 == 0) {
            const Memory m = MemoryOf(proc);
            peak.resident_mib = std::max(peak.resident_mib, m.resident_mib);
            peak.anonymous_mib = std::max(peak.anonymous_mib, m.anonymous_mib);
        }
        if (++step == BLOCK) {
            if (pressed) {
                SendTo(w, WM_LBUTTONUP, 0, ClientPoint(400, 260));
                pressed = false;
                ++messages;
            }
            step = 0;
            ++block;
        }
    }
    if (pressed)
        SendTo(w, WM_LBUTTONUP, 0, ClientPoint(400, 260));
    const double seconds = static_cast<double>(GetTickCount64() - start_ms) / 1000.0;
    const Memory at_end = MemoryOf(proc);
    Figure("long_run.frames", "%d", frames);
    Figure("long_run.messages", "%d", messages);
    Figure("long_run.blocks", "%d chart sweeps, %d pans", sweeps, pans);
    Figure("long_run.seconds", "%.1f", seconds);
    Figure("long_run.resident_mib", "start %.1f, 1000 frames %.1f, %d frames %.1f, highest %.1f", at_start.resident_mib,
           at_1000.resident_mib, frames, at_end.resident_mib, peak.resident_mib);
    Figure("long_run.anonymous_mib", "start %.1f, 1000 frames %.1f, %d frames %.1f, highest %.1f", at_start.anonymous_mib,
           at_1000.anonymous_mib, frames, at_end.anonymous_mib, peak.anonymous_mib);
    CHECK(Running(s.p), "the program ended during the run");
    CHECK(frames >= frames_wanted, "only %d frames were painted", frames);
    if (!Running(s.p))
        return;
    // A leak of a few hundred bytes a frame would add several MiB over 19,000 frames; the
    // heap's own growth after the first thousand frames stays far below one MiB. The
    // resident size is no measure of it: it also counts the pages of the embedded
    // datasets, mapped from the executable, that the pans have read so far.
    CHECK(at_end.anonymous_mib - at_1000.anonymous_mib < 1.0, "anonymous memory grew from %.2f MiB to %.2f MiB",
          at_1000.anonymous_mib, at_end.anonymous_mib);

    // Still drawing correctly: the start view with its texts, path and chart, and a hover.
    // A move over the help line ends the hover of the last sweep.
    PointerTo(w, 400, 570);
    Pump(100);
    PointerAway();
    PostKey(w, VK_HOME);
    Pump(200);
    const Image image = SettledClient(w);
    CheckStartFrame(image, "after the long run");
    UseStartView();
    LoadPatternTerrain();
    ElevationProfile first;
    SampleTransect(first, DEFAULT_POINT_A, DEFAULT_POINT_B, Terrain);
    CheckHoverMarks(s.p, first, 300, "after the long run");
    PostMessageW(w, WM_COMMAND, 101, 0);
    DWORD code = 99;
    const bool ended = WaitExit(s.p, 5000, &code);
    CHECK(ended && code == 0, "Quit after the long run: %s, exit code %lu", ended ? "ended" : "still runs", code);
}

// ---------------------------------------------------------------------------------------
// What the frame shows about the view, read from the test pattern in an 800 x 582 client
// area. Overlay pixels (path, markers, cross, hover square) have colours that no texel
// has; the anti-aliased letters of the marker labels do not, so a texel counts only when
// its row neighbours continue it: same row pair, the same column step on both sides.

struct Trusted {
    bool ok;
    int col;
    int row;
};

int ColumnStep(int from, int to)
{
    return ((to - from) % RELIEF_COLUMNS + RELIEF_COLUMNS) % RELIEF_COLUMNS;
}

Trusted TrustedTexel(const Image& image, int x, int y)
{
    const Texel l = TexelAt(image, x - 1, y);
    const Texel m = TexelAt(image, x, y);
    const Texel r = TexelAt(image, x + 1, y);
    if (!l.valid || !m.valid || !r.valid || l.row != m.row || r.row != m.row)
        return {false, 0, 0};
    const int d1 = ColumnStep(l.col, m.col);
    const int d2 = ColumnStep(m.col, r.col);
    if (d1 > RELIEF_COLUMNS / 2 || d2 > RELIEF_COLUMNS / 2 || std::abs(d1 - d2) > 1)
        return {false, 0, 0};
    return {true, m.col, m.row};
}

// Relief texels per pixel at zoom 1 in the 760 x 292 map: 8192 / 360 texels a degree
// over 292 / 180 pixels a degree.
constexpr double TEXELS_PER_PIXEL_AT_ZOOM_1 = (8192.0 / 360.0) / (292.0 / 180.0);
constexpr int CENTRE_ROW = 260;  // MapCenterPoint().y

// The zoom that the frame shows, from the column step between the two texels furthest
// apart (but at most 400 pixels, less than a globe's width at zoom 1) on the centre row.
// The centre row always shows relief, since the centre latitude lies within the poles.
// 0 when the row has no two texels at least 100 pixels apart.
double ShownZoom(const Image& image)
{
    std::vector<std::pair<int, int>> texels;  // x, column
    for (int x = MAP.left + 1; x < MAP.right - 1; ++x) {
        const Trusted t = TrustedTexel(image, x, CENTRE_ROW);
        if (t.ok)
            texels.push_back({x, t.col});
    }
    int best_dx = 0;
    int best_dcol = 0;
    std::size_t j = 0;
    for (std::size_t i = 0; i < texels.size(); ++i) {
        while (j + 1 < texels.size() && texels[j + 1].first - texels[i].first <= 400)
            ++j;
        if (j > i && texels[j].first - texels[i].first > best_dx) {
            best_dx = texels[j].first - texels[i].first;
            best_dcol = ColumnStep(texels[i].second, texels[j].second);
        }
    }
    if (best_dx < 100)
        return 0.0;
    return best_dcol == 0 ? 1e9 : TEXELS_PER_PIXEL_AT_ZOOM_1 * best_dx / best_dcol;
}

// Along a column, from the centre row toward each pole: the texel rows run toward that
// pole without a step back, and where the background band beyond a pole begins, the
// relief pixel next to it shows a texel row within one pixel's worth of the pole. Any
// relief beyond the band, or a band that starts away from the pole row, means the raster
// shows latitudes outside the poles. Returns false when it found a fault (reported).
bool CheckPoleColumn(const Image& image, int x, double zoom, const char* what)
{
    const Trusted centre = TrustedTexel(image, x, CENTRE_ROW);
    if (!centre.ok)
        return true;  // an overlay covers it, or the column is off the globe
    const double rows_per_pixel = TEXELS_PER_PIXEL_AT_ZOOM_1 / zoom;
    const int pole_slack = static_cast<int>(std::ceil(rows_per_pixel)) + 2;
    for (const int dir : {-1, 1}) {
        int last_row = centre.row;
        int last_y = CENTRE_ROW;
        bool band = false;
        const int end = dir < 0 ? MAP.top - 1 : MAP.bottom;
        for (int y = CENTRE_ROW + dir; y != end; y += dir) {
            const std::uint32_t px = image.At(x, y);
            const Trusted t = TrustedTexel(image, x, y);
            if (t.ok) {
                if (band) {
                    Fail("%s: relief at (%d, %d) beyond the background band of the %s pole", what, x, y,
                         dir < 0 ? "north" : "south");
                    return false;
                }
                if ((t.row - last_row) * dir < 0) {
                    Fail("%s: texel row %d at (%d, %d) after row %d, away from the %s pole", what, t.row, x, y,
                         last_row, dir < 0 ? "north" : "south");
                    return false;
                }
                last_row = t.row;
                last_y = y;
            } else if (px == MAP_BACKGROUND && !band) {
                band = true;
                const int pole_row = dir < 0 ? 0 : RELIEF_ROWS - 2;
                // The last relief pixel lies at most one pixel's worth of rows from the
                // pole, more when overlay pixels hide the ones between.
                const int slack = pole_slack + static_cast<int>(std::ceil(rows_per_pixel * (std::abs(y - last_y) - 1)));
                if (std::abs(y - last_y) <= 3 && std::abs(last_row - pole_row) > slack) {
                    Fail("%s: the band beyond the %s pole starts at (%d, %d) after texel row %d", what,
                         dir < 0 ? "north" : "south", x, y, last_row);
                    return false;
                }
            }
        }
    }
    return true;
}

// A mint square on the map marks the hovered sample: it lies on the path (the path or a
// marker touches the ring around it) and the chart shows the hover line.
int CheckHoverOnPath(const Image& image, const char* what)
{
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    for (int y = MAP.top; y < MAP.bottom; ++y)
        for (int x = MAP.left; x < MAP.right; ++x)
            if (image.At(x, y) == MINT) {
                x0 = std::min(x0, x), y0 = std::min(y0, y);
                x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
    if (x1 < 0)
        return 0;
    CHECK(x1 - x0 < 7 && y1 - y0 < 7, "%s: mint pixels from (%d, %d) to (%d, %d), not one 7 x 7 square", what, x0, y0,
          x1, y1);
    int ring = 0;
    int touching = 0;
    for (int y = y0 - 2; y <= y1 + 2; ++y)
        for (int x = x0 - 2; x <= x1 + 2; ++x) {
            if (x >= x0 && x <= x1 && y >= y0 && y <= y1)
                continue;
            if (x < MAP.left || x >= MAP.right || y < MAP.top || y >= MAP.bottom)
                continue;
            ++ring;
            const std::uint32_t px = image.At(x, y);
            touching += px == AMBER || px == CREAM ? 1 : 0;
        }
    CHECK(ring == 0 || touching > 0, "%s: the hover square at (%d, %d) is off the path", what, x0 + 3, y0 + 3);
    bool line = false;
    for (int x = CHART.left; x < CHART.right && !line; ++x)
        line = image.At(x, CHART.top + 1) == HEADER_BAND;
    CHECK(line, "%s: a hover square on the map but no hover line on the chart", what);
    return 1;
}

// The frame's view invariants; returns the zoom it shows.
double CheckViewShown(const Image& image, const char* what)
{
    const double zoom = ShownZoom(image);
    // The column step is exact to a texel at each end: 2 % at zoom 64 over 400 pixels.
    CHECK(zoom >= 1.0 / 1.03 && zoom <= 64.0 * 1.03, "%s: the map shows zoom %.3f (centre row without relief when 0)",
          what, zoom);
    if (zoom > 0.0 && zoom < 1e8)
        for (const int x : {150, 250, 330, 470, 550, 650})
            if (!CheckPoleColumn(image, x, zoom, what))
                break;
    CheckHoverOnPath(image, what);
    return zoom;
}

// ---------------------------------------------------------------------------------------
// 12. Random input: a seeded stream of messages posted to the real window; the frame's
// view invariants at checkpoints; afterwards the window answers, paints correctly and
// Quit ends it with 0. Replay a run with its seed (MAROVIK_E2E_SEED).

struct RandomStream {
    std::mt19937_64 engine;
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine); }
    bool Chance(int per_mille) { return Int(0, 999) < per_mille; }
};

enum class Kind {
    Move, DragMove, LeftDown, LeftUp, OtherButton, Wheel, TableKey, OtherKey, Char, Resize, ShowState,
    Settings, Tray, Command, ButtonClick, Timer, TaskbarCreated, CaptureChanged, MouseLeave, TrayMenu, Count
};

const char* const KIND_NAMES[] = {"moves", "drag moves", "left presses", "left releases", "other buttons", "wheel",
                                  "table keys", "other keys", "characters", "resizes", "minimise/maximise/restore",
                                  "settings changes", "tray callbacks", "commands", "button clicks", "timers",
                                  "TaskbarCreated", "capture changes", "mouse leaves", "tray menus"};

// Weights per thousand; the tray menu, a modal loop, is opened separately and rarely.
constexpr int KIND_WEIGHTS[] = {300, 120, 60, 60, 20, 130, 138, 50, 10, 15, 12, 6, 30, 20, 6, 6, 2, 5, 10, 0};
constexpr int WeightSum(int k)
{
    return k == static_cast<int>(Kind::Count) ? 0 : KIND_WEIGHTS[k] + WeightSum(k + 1);
}
static_assert(WeightSum(0) == 1000, "weights per thousand");
static_assert(sizeof KIND_WEIGHTS / sizeof KIND_WEIGHTS[0] == static_cast<int>(Kind::Count), "one weight per kind");

constexpr WPARAM TABLE_KEYS[] = {VK_RETURN, VK_HOME, VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN,
                                 VK_ADD,    VK_SUBTRACT, VK_OEM_PLUS, VK_OEM_MINUS};

struct RandomRun {
    HWND window;
    RandomStream random;
    std::uint64_t seed;
    int posted = 0;
    int refused = 0;  // posts the queue did not take at once
    int counts[static_cast<int>(Kind::Count)] = {};
    int menus = 0;
    int checkpoints = 0;
    int hover_squares = 0;
    SIZE largest = {0, 0};  // window sizes seen after the batches
    SIZE smallest = {1 << 30, 1 << 30};
};

// A client point: mostly in the client area or its panels, sometimes anywhere a signed
// 16-bit coordinate reaches.
POINT RandomPoint(RandomRun& run)
{
    RECT client;
    GetClientRect(run.window, &client);
    const int W = std::max(1L, client.right);
    const int H = std::max(1L, client.bottom);
    const int pick = run.random.Int(0, 9);
    if (pick < 5)
        return {run.random.Int(-5, W + 5), run.random.Int(-5, H + 5)};
    if (pick < 7)
        return {run.random.Int(20, std::max(20, W - 21)), run.random.Int(114, std::max(114, H - 177))};  // map
    if (pick < 8)
        return {run.random.Int(20, std::max(20, W - 21)), run.random.Int(std::max(0, H - 133), std::max(0, H - 39))};  // chart
    return {run.random.Int(-32768, 32767), run.random.Int(-32768, 32767)};
}

LPARAM Packed(POINT p)
{
    return ClientPoint(p.x, p.y);
}

bool Post(RandomRun& run, HWND target, UINT message, WPARAM wParam, LPARAM lParam)
{
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (PostMessageW(target, message, wParam, lParam)) {
            ++run.posted;
            return true;
        }
        ++run.refused;
        Pump(10);
    }
    Fail("a message was not taken after 200 attempts (seed %llu)", static_cast<unsigned long long>(run.seed));
    return false;
}

int RandomWheelDelta(RandomStream& r)
{
    switch (r.Int(0, 4)) {
    case 0:
    case 1: return 120 * r.Int(1, 3) * (r.Chance(500) ? 1 : -1);  // notches
    case 2: return r.Int(1, 119) * (r.Chance(500) ? 1 : -1);      // fine deltas
    case 3: return r.Int(-32768, 32767);                          // any size
    default: return r.Chance(500) ? 32767 : -32768;
    }
}

// Waits until the program has worked through what was posted. Posted messages of all the
// program's windows arrive in order, so a pushed state posted to the full-map button
// (only its look changes) shows once everything before it has been handled; it is then
// posted away again. Last, the frame those messages asked for is painted, which happens
// only when no posted message waits.
bool ButtonPushed(HWND button, bool* pushed)
{
    DWORD_PTR state = 0;
    if (!SendMessageTimeoutW(button, BM_GETSTATE, 0, 0, SMTO_ABORTIFHUNG, 5000, &state))
        return false;
    *pushed = (state & BST_PUSHED) != 0;
    return true;
}

bool Settle(RandomRun& run)
{
    const HWND button = GetDlgItem(run.window, 104);
    for (const bool push : {true, false}) {
        if (!PostMessageW(button, BM_SETSTATE, push ? TRUE : FALSE, 0))
            return false;
        bool pushed = !push;
        if (!WaitUntil([&] { return ButtonPushed(button, &pushed) && pushed == push; }, 20000)) {
            Fail("the program did not work through its messages within 20 s (seed %llu, message %d)",
                 static_cast<unsigned long long>(run.seed), run.posted);
            return false;
        }
    }
    if (IsWindowVisible(run.window) && !IsIconic(run.window))
        WaitUntil([&] { return GetUpdateRect(run.window, nullptr, FALSE) == FALSE; }, 5000);
    return true;
}

HWND MenuOf(const Program& p)
{
    const HWND menu = TopWindowOf(p.pi.dwProcessId, L"#32768");
    return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
}

bool InMenuMode(const Program& p)
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(p.pi.dwThreadId, &info);
    return (info.flags & (GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE)) != 0;
}

// The menu of the icon is a modal loop that reads the keyboard: it is opened, seen and
// dismissed with Escape before any other input follows.
void OpenAndDismissMenu(RandomRun& run, const Program& p)
{
    if (!Settle(run))
        return;
    SetForegroundWindow(run.window);
    Post(run, run.window, WM_TRAYICON, 1, run.random.Chance(500) ? WM_RBUTTONUP : WM_CONTEXTMENU);
    HWND menu = nullptr;
    if (!WaitUntil([&] { return (menu = MenuOf(p)) != nullptr; }, 3000)) {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(p.pi.dwThreadId, &info);
        Fail("the icon's menu did not open (seed %llu, message %d; menu mode %d, minimised %d, visible %d, capture %d, flags %lx)",
             static_cast<unsigned long long>(run.seed), run.posted, InMenuMode(p), IsIconic(run.window) != FALSE,
             IsWindowVisible(run.window) != FALSE, info.hwndCapture == run.window, info.flags);
        return;
    }
    ++run.menus;
    TypeKey(VK_ESCAPE);
    if (!WaitUntil([&] { return MenuOf(p) == nullptr; }, 2000)) {
        TypeKey(VK_ESCAPE);
        CHECK(WaitUntil([&] { return MenuOf(p) == nullptr; }, 2000), "Escape did not close the icon's menu (seed %llu)",
              static_cast<unsigned long long>(run.seed));
    }
}

void PostRandomMessage(RandomRun& run, const Program& p)
{
    RandomStream& r = run.random;
    const HWND w = run.window;
    if (r.Chance(1) && r.Chance(250)) {  // about one in four thousand
        ++run.counts[static_cast<int>(Kind::TrayMenu)];
        OpenAndDismissMenu(run, p);
        return;
    }
    int pick = r.Int(0, 999);
    int k = 0;
    while (k + 1 < static_cast<int>(Kind::Count) && pick >= KIND_WEIGHTS[k])
        pick -= KIND_WEIGHTS[k++];
    const Kind kind = static_cast<Kind>(k);
    ++run.counts[k];
    switch (kind) {
    case Kind::Move: Post(run, w, WM_MOUSEMOVE, 0, Packed(RandomPoint(run))); break;
    case Kind::DragMove: Post(run, w, WM_MOUSEMOVE, MK_LBUTTON, Packed(RandomPoint(run))); break;
    case Kind::LeftDown: Post(run, w, WM_LBUTTONDOWN, MK_LBUTTON, Packed(RandomPoint(run))); break;
    case Kind::LeftUp: Post(run, w, WM_LBUTTONUP, 0, Packed(RandomPoint(run))); break;
    case Kind::OtherButton: {
        // Not the right button's release: on the caption the platform answers it with the
        // system menu, whose modal loop would take the following keys as its own.
        const UINT buttons[] = {WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_LBUTTONDBLCLK, WM_XBUTTONDOWN};
        Post(run, w, buttons[r.Int(0, 5)], 0, Packed(RandomPoint(run)));
        break;
    }
    case Kind::Wheel: {
        POINT pt = RandomPoint(run);
        if (r.Chance(900))
            ClientToScreen(w, &pt);
        const WPARAM delta = static_cast<WPARAM>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(RandomWheelDelta(r))) << 16);
        Post(run, w, WM_MOUSEWHEEL, delta, Packed(pt));
        break;
    }
    case Kind::TableKey: {
        const WPARAM key = TABLE_KEYS[r.Int(0, 9)];
        Post(run, w, WM_KEYDOWN, key, r.Chance(200) ? 0x40000001 : 1);  // some auto-repeated
        if (r.Chance(500))
            Post(run, w, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
        break;
    }
    case Kind::OtherKey: {
        WPARAM key = 0;
        do
            key = static_cast<WPARAM>(r.Int(1, 254));
        while (std::find(std::begin(TABLE_KEYS), std::end(TABLE_KEYS), key) != std::end(TABLE_KEYS));
        Post(run, w, r.Chance(700) ? WM_KEYDOWN : WM_KEYUP, key, 1);
        break;
    }
    case Kind::Char: Post(run, w, WM_CHAR, static_cast<WPARAM>(r.Int(1, 0xFFFF)), 1); break;
    case Kind::Resize: {
        // From below the minimum to 3840 x 2160, the ends themselves often.
        int cx = r.Int(1, 3840);
        int cy = r.Int(1, 2160);
        if (r.Chance(300))
            cx = r.Chance(500) ? 620 : 3840, cy = r.Chance(500) ? 470 : 2160;
        SetWindowPos(w, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
        ++run.posted;
        break;
    }
    case Kind::ShowState: {
        const WPARAM commands[] = {SC_MINIMIZE, SC_RESTORE, SC_MAXIMIZE, SC_RESTORE};
        Post(run, w, WM_SYSCOMMAND, commands[r.Int(0, 3)], 0);
        break;
    }
    case Kind::Settings: {
        // A broadcast is sent, not posted: it carries the name of the changed setting.
        const wchar_t* const areas[] = {L"intl", L"Environment", L"WindowMetrics", L"ImmersiveColorSet", nullptr};
        const wchar_t* area = areas[r.Int(0, 4)];
        DWORD_PTR result = 0;
        if (r.Chance(100))
            SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(area), SMTO_ABORTIFHUNG, 3000, &result);
        else
            SendMessageTimeoutW(w, WM_SETTINGCHANGE, static_cast<WPARAM>(r.Int(0, 100)), reinterpret_cast<LPARAM>(area),
                                SMTO_ABORTIFHUNG, 3000, &result);
        ++run.posted;
        break;
    }
    case Kind::Tray: {
        // Every notification but the two that open the menu.
        const LPARAM codes[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_RBUTTONDOWN,
                                WM_RBUTTONDBLCLK, WM_MBUTTONUP, NIN_KEYSELECT, NIN_SELECT, NIN_BALLOONSHOW,
                                NIN_POPUPOPEN, 0};
        LPARAM code = codes[r.Int(0, 11)];
        if (code == 0)
            code = static_cast<LPARAM>(r.Int(0, 0x7FFFFFFF));
        if (code == WM_RBUTTONUP || code == WM_CONTEXTMENU)
            code = WM_MOUSEMOVE;
        Post(run, w, WM_TRAYICON, static_cast<WPARAM>(r.Chance(900) ? 1 : r.Int(0, 9)), code);
        break;
    }
    case Kind::Command: {
        // Quit (101) would end the run.
        const int ids[] = {100, 102, 103, 104, 0};
        int id = ids[r.Int(0, 4)];
        if (id == 0)
            do
                id = r.Int(0, 0xFFFF);
            while (id == 101);
        Post(run, w, WM_COMMAND, MAKEWPARAM(id, r.Int(0, 3)), 0);
        break;
    }
    case Kind::ButtonClick: Post(run, GetDlgItem(w, 102 + r.Int(0, 2)), BM_CLICK, 0, 0); break;
    case Kind::Timer: Post(run, w, WM_TIMER, static_cast<WPARAM>(r.Int(0, 3)), 0); break;
    case Kind::TaskbarCreated: Post(run, w, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0); break;
    case Kind::CaptureChanged: Post(run, w, WM_CAPTURECHANGED, 0, 0); break;
    case Kind::MouseLeave: Post(run, w, WM_MOUSELEAVE, 0, 0); break;
    case Kind::TrayMenu:
    case Kind::Count: break;
    }
}

// Back to the start's window size, shown and not minimised or maximised, so that the
// frame's layout is the known one.
bool RestoreGeometry(RandomRun& run, const RECT& start)
{
    const HWND w = run.window;
    // A press may still be held (the random stream has no rule that a release follows
    // it): the release a real mouse would send, outside the map so that it places nothing.
    // Without it the next press would be lost, since taking the capture that the window
    // already holds reports a capture change to the window itself.
    Post(run, w, WM_LBUTTONUP, 0, ClientPoint(5, 5));
    if (!Settle(run))
        return false;
    if (IsIconic(w) || IsZoomed(w) || !IsWindowVisible(w))
        ShowWindow(w, SW_RESTORE);
    SetWindowPos(w, nullptr, start.left, start.top, start.right - start.left, start.bottom - start.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    const bool ok = WaitUntil([&] {
        RECT client;
        GetClientRect(w, &client);
        return client.right == 800 && client.bottom == 582 && IsWindowVisible(w) && !IsIconic(w);
    }, 3000);
    RECT client;
    GetClientRect(w, &client);
    CHECK(ok, "the window does not return to its start size: client %ldx%ld (seed %llu)", client.right, client.bottom,
          static_cast<unsigned long long>(run.seed));
    return ok && Settle(run);
}

// Posts n presses of a key and waits for their frames.
void PressKeys(RandomRun& run, WPARAM key, int n)
{
    for (int i = 0; i < n; ++i)
        Post(run, run.window, WM_KEYDOWN, key, 1);
    Settle(run);
}

void Checkpoint(RandomRun& run, const Program& p, const RECT& start)
{
    char what[96];
    std::snprintf(what, sizeof what, "after %d messages (seed %llu)", run.posted, static_cast<unsigned long long>(run.seed));
    ++run.checkpoints;
    CHECK(MenuOf(p) == nullptr, "%s: a menu is open", what);
    if (!RestoreGeometry(run, start))
        return;
    PointerAway();
    Image image = SettledClient(run.window);
    CheckViewShown(image, what);
    run.hover_squares += CheckHoverOnPath(image, what);
    CheckTexts(image, what);
    const RECT button = ChildRect(run.window, 104);
    CHECK(button.left == 690 && button.top == 73, "%s: full-map button at (%ld, %ld)", what, button.left, button.top);

    // Seven zoom steps reach either end from anywhere within 1 to 64: zoomed out, the
    // whole globe is as wide as at the start; zoomed in, the texel spacing is that of
    // zoom 64.
    if (run.checkpoints % 2 == 1) {
        PressKeys(run, VK_SUBTRACT, 7);
        image = SettledClient(run.window);
        const double zoom = CheckViewShown(image, what);
        CHECK(std::fabs(zoom - 1.0) < 0.03, "%s: seven zoom-outs show zoom %.3f, not 1", what, zoom);
        CHECK(image.At(107, CENTRE_ROW) == MAP_BACKGROUND && image.At(693, CENTRE_ROW) == MAP_BACKGROUND &&
                  TexelAt(image, 108, CENTRE_ROW).valid && TexelAt(image, 692, CENTRE_ROW).valid,
              "%s: seven zoom-outs do not show the whole globe from x 108 to 692", what);
    } else {
        PressKeys(run, VK_ADD, 7);
        image = SettledClient(run.window);
        const double zoom = CheckViewShown(image, what);
        CHECK(std::fabs(zoom / 64.0 - 1.0) < 0.03, "%s: seven zoom-ins show zoom %.3f, not 64", what, zoom);
    }
    // Hovering the chart of the full map, if it shows a profile: the whole globe is on the
    // map, so the sample is marked there, and the square lies on the path.
    Post(run, run.window, WM_KEYDOWN, VK_HOME, 1);
    Settle(run);
    image = SettledClient(run.window);
    if (!ChartIsEmpty(image)) {
        const int x = CHART.left + 100 + run.random.Int(0, 500);
        PointerTo(run.window, x, CHART.top + 30);
        // The line stands at the hovered sample's vertex, which is the pointer's column
        // only when the profile has a sample for every column.
        const auto hover_line = [&](const Image& now) {
            for (int c = CHART.left; c < CHART.right; ++c)
                if (now.At(c, CHART.top + 1) == HEADER_BAND)
                    return true;
            return false;
        };
        if (WaitUntil([&] { return hover_line(CaptureClient(run.window)); }, 3000)) {
            image = SettledClient(run.window);
            const int squares = CheckHoverOnPath(image, what);
            CHECK(squares == 1, "%s: hovering chart column %d marks no sample on the full map", what, x);
            run.hover_squares += squares;
        } else {
            Fail("%s: hovering chart column %d shows no hover line", what, x);
        }
        PointerTo(run.window, 400, 570);
        Pump(50);
        PointerAway();
        Settle(run);
    }

}

void CaseRandomInput(std::uint64_t seed, int count)
{
    Scoped s;
    if (!StartShown(s.p))
        return;
    std::printf("random input: seed %llu, %d messages (MAROVIK_E2E_SEED=%llu replays this run)\n",
                static_cast<unsigned long long>(seed), count, static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    RandomRun run{s.p.window, RandomStream{std::mt19937_64(seed)}, seed, 0, 0, {}, 0, 0, 0, {0, 0}, {1 << 30, 1 << 30}};
    RECT start;
    GetWindowRect(run.window, &start);
    PointerAway();
    const ULONGLONG start_ms = GetTickCount64();
    constexpr int BATCH = 200;
    constexpr int CHECK_EVERY = 10000;
    int next_check = CHECK_EVERY;
    while (run.posted < count && Failures == 0) {
        for (int i = 0; i < BATCH && run.posted < count; ++i)
            PostRandomMessage(run, s.p);
        if (!Running(s.p)) {
            Fail("the program ended after %d messages (seed %llu)", run.posted, static_cast<unsigned long long>(seed));
            break;
        }
        if (InMenuMode(s.p)) {
            Fail("a menu opened without the icon's callback after %d messages (seed %llu)", run.posted,
                 static_cast<unsigned long long>(seed));
            break;
        }
        if (!SendTo(run.window, WM_NULL, 0, 0)) {
            Fail("the window stopped answering after %d messages (seed %llu)", run.posted,
                 static_cast<unsigned long long>(seed));
            break;
        }
        RECT outer;
        if (!IsIconic(run.window) && GetWindowRect(run.window, &outer)) {
            run.largest.cx = std::max(run.largest.cx, outer.right - outer.left);
            run.largest.cy = std::max(run.largest.cy, outer.bottom - outer.top);
            run.smallest.cx = std::min(run.smallest.cx, outer.right - outer.left);
            run.smallest.cy = std::min(run.smallest.cy, outer.bottom - outer.top);
        }
        if (run.posted >= next_check || run.posted >= count) {
            Checkpoint(run, s.p, start);
            next_check += CHECK_EVERY;
        }
    }
    const double seconds = static_cast<double>(GetTickCount64() - start_ms) / 1000.0;
    Figure("random.seed", "%llu", static_cast<unsigned long long>(seed));
    Figure("random.messages", "%d (%d not taken at once and posted again)", run.posted, run.refused);
    std::string kinds;
    for (int k = 0; k < static_cast<int>(Kind::Count); ++k) {
        char part[64];
        std::snprintf(part, sizeof part, "%s%s %d", k == 0 ? "" : ", ", KIND_NAMES[k], run.counts[k]);
        kinds += part;
    }
    Figure("random.kinds", "%s", kinds.c_str());
    Figure("random.checkpoints", "%d, with %d hover squares checked on the path", run.checkpoints, run.hover_squares);
    Figure("random.window_sizes", "%ldx%ld to %ldx%ld (outer, seen between batches)", run.smallest.cx, run.smallest.cy,
           run.largest.cx, run.largest.cy);
    Figure("random.seconds", "%.1f", seconds);
    if (!Running(s.p))
        return;

    // It still answers and draws: the full map, two clicks, the chart of their profile.
    RestoreGeometry(run, start);
    PointerAway();
    PostKey(run.window, VK_HOME);
    Settle(run);
    UseStartView();
    LoadPatternTerrain();
    const PixelPoint a_pixel = {250, 180};
    const PixelPoint b_pixel = {560, 330};
    Click(run.window, a_pixel.x, a_pixel.y);
    Settle(run);
    if (!ChartIsEmpty(SettledClient(run.window))) {  // that click placed B; the next one places A
        Click(run.window, a_pixel.x, a_pixel.y);
        Settle(run);
    }
    Click(run.window, b_pixel.x, b_pixel.y);
    Settle(run);
    const Image image = SettledClient(run.window);
    ElevationProfile profile;
    SampleTransect(profile, ScreenToGeo(a_pixel).point, ScreenToGeo(b_pixel).point, Terrain);
    CheckChartShows(image, profile, "after the random input");
    CHECK(image.At(a_pixel.x - 6, a_pixel.y) == AMBER && image.At(b_pixel.x + 6, b_pixel.y) == CREAM,
          "after the random input: no markers at the clicks");
    CheckTexts(image, "after the random input");
    CheckHoverMarks(s.p, profile, 300, "after the random input");
    PostMessageW(run.window, WM_COMMAND, 101, 0);
    DWORD code = 99;
    const bool ended = WaitExit(s.p, 5000, &code);
    CHECK(ended && code == 0, "Quit after the random input: %s, exit code %lu", ended ? "ended" : "still runs", code);
    if (Failures > 0)
        std::printf("replay with MAROVIK_E2E_SEED=%llu\n", static_cast<unsigned long long>(seed));
}



// ---------------------------------------------------------------------------------------
// 13. Hostile starts.

// Every top-level window of a process that is on the screen.
struct VisibleSearch {
    DWORD pid;
    int visible;
};

BOOL CALLBACK CountVisible(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<VisibleSearch*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == search->pid && IsWindowVisible(window))
        ++search->visible;
    return TRUE;
}

int VisibleWindowsOf(DWORD pid)
{
    VisibleSearch search = {pid, 0};
    EnumWindows(CountVisible, reinterpret_cast<LPARAM>(&search));
    return search.visible;
}

// The instance mutex held by another process that has no window of the class: the start
// finds "an instance", shows nothing, adds no icon and ends with 0.
void CaseMutexHeld()
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Marovik.Profile.Instance");
    const bool ours = mutex != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
    CHECK(ours, "the instance mutex could not be taken first (an instance is running?)");
    HWND tray = CreateFakeTray();
    TrayAccepts = true;
    TrayAdds = 0;
    for (const wchar_t* after_name : {L"", L" --tray"}) {
        Program p;
        if (!Launch(p, L"pattern", after_name))
            break;
        int shown = 0;
        WaitUntil([&] {
            shown = std::max(shown, VisibleWindowsOf(p.pi.dwProcessId));
            return !Running(p);
        }, 10000);
        DWORD code = 99;
        const bool ended = WaitExit(p, 100, &code);
        CHECK(ended && code == 0, "start%s beside the held mutex: %s, exit code %lu", Narrow(after_name).c_str(),
              ended ? "ended" : "still runs", code);
        CHECK(shown == 0, "start%s beside the held mutex showed %d windows", Narrow(after_name).c_str(), shown);
        CHECK(TopWindowOf(p.pi.dwProcessId, WINDOW_CLASS) == nullptr, "a main window was made beside the held mutex");
        Stop(p);
    }
    CHECK(TrayAdds == 0, "%d icons were added beside the held mutex", TrayAdds);
    DestroyWindow(tray);
    if (mutex != nullptr)
        CloseHandle(mutex);
}

int TrayRefusals = 0;

LRESULT CALLBACK CountingTrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA && !TrayAccepts &&
        reinterpret_cast<const COPYDATASTRUCT*>(lParam)->dwData == NIM_ADD)
        ++TrayRefusals;
    return FakeTrayProc(window, message, wParam, lParam);
}

// A notification area that refuses the icon for a minute, then takes it. Meanwhile the
// "--tray" start shows the window, which keeps working, and the add is retried every
// 3 s without end; the first accepted add stops the retries and closing then hides.
void CaseTrayMinute(int seconds)
{
    HWND tray = CreateFakeTray();
    SetWindowLongPtrW(tray, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingTrayProc));
    TrayAccepts = false;
    TrayAdds = 0;
    TrayDeletes = 0;
    TrayRefusals = 0;
    {
        Scoped s;
        if (!Start(s.p, L"pattern", L" --tray"))
            return;
        const HWND w = s.p.window;
        CHECK(WaitUntil([&] { return IsWindowVisible(w) != FALSE; }, 5000), "--tray with the icon refused: the window stays hidden");
        WaitPainted(s.p);
        const ULONGLONG start = GetTickCount64();
        int round = 0;
        while (GetTickCount64() - start < static_cast<ULONGLONG>(seconds) * 1000 && Running(s.p)) {
            // The window goes on answering input meanwhile: a step to the east and back.
            const Image before = CaptureClient(w);
            PostKey(w, round % 2 == 0 ? VK_RIGHT : VK_LEFT);
            CHECK(FrameChanges(w, before), "while the icon is refused, an arrow key changes nothing (after %llu s)",
                  (GetTickCount64() - start) / 1000);
            ++round;
            Pump(2000);
        }
        const double refused_for = static_cast<double>(GetTickCount64() - start) / 1000.0;
        const int refusals = TrayRefusals;
        // One add at creation, then one every 3 s.
        const int expected = 1 + static_cast<int>(refused_for / 3.0);
        CHECK(refusals >= expected - 2 && refusals <= expected + 1, "%d refused adds in %.0f s, not about %d", refusals,
              refused_for, expected);
        CHECK(Running(s.p) && IsWindowVisible(w), "the program did not keep its window while the icon was refused");

        TrayAccepts = true;
        const ULONGLONG accepted_at = GetTickCount64();
        CHECK(WaitUntil([&] { return TrayAdds > 0; }, 4000), "no add within 3 s after the notification area accepts");
        const double took = static_cast<double>(GetTickCount64() - accepted_at) / 1000.0;
        PostMessageW(w, WM_CLOSE, 0, 0);
        CHECK(WaitUntil([&] { return !IsWindowVisible(w); }, 3000), "closing with the icon does not hide");
        Pump(7000);  // two more retry periods: none may come
        CHECK(TrayAdds == 1 && TrayRefusals == refusals, "the retries go on after the icon was added (%d adds)", TrayAdds);
        CHECK(Running(s.p), "closing with the icon ended the program");
        PostMessageW(w, WM_TRAYICON, 1, WM_LBUTTONUP);
        CHECK(WaitUntil([&] { return IsWindowVisible(w) != FALSE; }, 3000), "the icon's click does not show the window");
        PointerAway();
        PostKey(w, VK_HOME);
        Pump(200);
        CheckStartFrame(SettledClient(w), "after the icon was accepted");
        Figure("tray_minute", "%d adds refused in %.1f s, added %.1f s after the notification area accepted", refusals,
               refused_for, took);
        PostMessageW(w, WM_COMMAND, 101, 0);
        DWORD code = 99;
        const bool ended = WaitExit(s.p, 5000, &code);
        CHECK(ended && code == 0, "Quit: %s, exit code %lu", ended ? "ended" : "still runs", code);
        CHECK(TrayDeletes > 0, "Quit did not remove the icon");
    }
    DestroyWindow(tray);
}

// Twenty arguments of junk: quotes that do not pair, escapes, switches of other programs,
// "--tray" among others, characters beyond ASCII and a surrogate pair, control characters
// and one argument of 4,000 characters. The window shows as after a plain start.
std::wstring JunkArguments(bool tray_first)
{
    const std::wstring junk[] = {
        L"\"unbalanced",    L"\\\"",          L"--tray",        L"%PATH%",         L"-tray",
        L"/?",              L"--TRAY",        L"\"\"",          L"^&|<>",          L"\u00e9\u00df\u00f8",
        L"\u65e5\u672c",    L"\U0001F315",    L"a\tb",          L"--tray=1",       L"'single'",
        L"\\\\?\\C:\\",     L"-- --",         L"\x7f\x01",      L"\u2212\u2013",   std::wstring(4000, L'x'),
    };
    std::wstring text = tray_first ? L" --tray" : L"";
    for (std::size_t i = tray_first ? 1 : 0; i < sizeof junk / sizeof junk[0]; ++i)
        text += L" " + junk[i];
    return text;
}

void CaseJunkArguments()
{
    for (const bool tray_first : {false, true}) {
        const char* what = tray_first ? "--tray and 19 arguments of junk" : "20 arguments of junk";
        Scoped s;
        if (!Start(s.p, L"pattern", JunkArguments(tray_first)))
            continue;
        CHECK(WaitUntil([&] { return IsWindowVisible(s.p.window) != FALSE; }, 5000), "%s: the window stays hidden", what);
        if (!WaitPainted(s.p))
            continue;
        PointerAway();
        CheckStartFrame(SettledClient(s.p.window), what);
        PostMessageW(s.p.window, WM_COMMAND, 101, 0);
        DWORD code = 99;
        const bool ended = WaitExit(s.p, 5000, &code);
        CHECK(ended && code == 0, "%s: Quit: %s, exit code %lu", what, ended ? "ended" : "still runs", code);
    }
}

// A prefix at 144 or 192 DPI: the window, its layout, the globe and the markers scale.
void SetLogPixels(DWORD dpi)
{
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr);
    RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    RegCloseKey(key);
}

void CaseHostileDpi(int dpi)
{
    SetLogPixels(static_cast<DWORD>(dpi));
    Dpi = dpi;
    {
        Scoped s;
        if (Start(s.p) && WaitUntil([&] { return IsWindowVisible(s.p.window) != FALSE; }, 5000)) {
            const HWND w = s.p.window;
            const int W = ScaleToDpi(800);
            const int H = ScaleToDpi(582);
            RECT client;
            GetClientRect(w, &client);
            CHECK(client.right == W && client.bottom == H, "client %ldx%ld at %d DPI, not %dx%d", client.right,
                  client.bottom, dpi, W, H);
            const int m = ScaleToDpi(20);
            const RECT b = ChildRect(w, 104);
            CHECK(b.left == W - m - ScaleToDpi(90) && b.top == ScaleToDpi(73) && b.right == W - m &&
                      b.bottom == ScaleToDpi(73) + ScaleToDpi(30),
                  "full-map button at (%ld, %ld, %ld, %ld) at %d DPI", b.left, b.top, b.right, b.bottom, dpi);
            MapRect = {m, ScaleToDpi(114), W - m, H - ScaleToDpi(176)};
            ProfileRect = {m, MapRect.bottom + ScaleToDpi(43), W - m, H - ScaleToDpi(38)};
            View = MapView{};
            WaitUntil([&] { return CaptureClient(w).At(2, 2) == HEADER_BAND; }, 5000);
            PointerAway();
            const Image image = SettledClient(w);
            const int band = ScaleToDpi(64);
            CHECK(image.At(W / 2, band - 1) == HEADER_BAND && image.At(W / 2, band) == WINDOW_BACKGROUND,
                  "the header band does not end at row %d", band);
            // The globe's left edge: background, then the texel of the column's longitude.
            // Its first column lies half a globe left of the centre; whether that column
            // itself passes the globe test depends on the last bit of 180 times the pixels
            // per degree, so the edge may come one pixel later.
            const int y = MapRect.top + 5;
            const int globe_left = static_cast<int>(std::lround((MapRect.left + MapRect.right) * 0.5 - 180.0 * PixelsPerDegree()));
            const int x0 = TexelAt(image, globe_left, y).valid ? globe_left : globe_left + 1;
            const Texel edge = TexelAt(image, x0, y);
            const int expected_col = GridColumn(ScreenToGeo({x0, y}).point.lon, RELIEF_COLUMNS);
            CHECK(image.At(globe_left - 1, y) == MAP_BACKGROUND && edge.valid && edge.col == expected_col,
                  "the globe does not start at x %d with column %d (%s)", globe_left, expected_col, Describe(edge).c_str());
            const PixelPoint a = GeoToScreen(DEFAULT_POINT_A);
            const PixelPoint bp = GeoToScreen(DEFAULT_POINT_B);
            CHECK(image.At(a.x - ScaleToDpi(6), a.y) == AMBER && image.At(bp.x + ScaleToDpi(6), bp.y) == CREAM,
                  "the markers are not at A (%d, %d) and B (%d, %d)", a.x, a.y, bp.x, bp.y);
            CHECK(image.At(ProfileRect.left + ScaleToDpi(5), ProfileRect.bottom - ScaleToDpi(3)) == CHART_FILL &&
                      image.At(ProfileRect.left + ScaleToDpi(3), ProfileRect.top + ScaleToDpi(3)) == CHART_BACKGROUND,
                  "the chart is not filled below its outline");
            const int title_ink = InkIn(image, {m, ScaleToDpi(4), m + ScaleToDpi(180), ScaleToDpi(55)}, HEADER_BAND);
            const int help_ink = InkIn(image, {m, ProfileRect.bottom, W - m, H}, WINDOW_BACKGROUND);
            CHECK(title_ink >= 40 * dpi * dpi / (96 * 96) && help_ink >= 100, "too little text: title %d, help %d pixels",
                  title_ink, help_ink);
            Figure(dpi == 144 ? "dpi_144" : "dpi_192", "client %ldx%ld, title %d and help line %d pixels of ink",
                   client.right, client.bottom, title_ink, help_ink);
            PostMessageW(w, WM_COMMAND, 101, 0);
            DWORD code = 99;
            const bool ended = WaitExit(s.p, 5000, &code);
            CHECK(ended && code == 0, "Quit at %d DPI: %s, exit code %lu", dpi, ended ? "ended" : "still runs", code);
        } else {
            Fail("no window shown at %d DPI", dpi);
        }
    }
    SetLogPixels(96);
    Dpi = 96;
}


// 14. "TaskbarCreated" while the icon is still there (a notification area that kept its
// icons when it announced itself again): the notification area refuses a second add of
// the same icon, so the icon is deleted before it is added again. Afterwards the program
// knows that it has its icon: closing hides the window, and no retry runs.
void CaseTaskbarCreatedAgain()
{
    Scoped s;
    if (!StartShown(s.p))
        return;
    const HWND w = s.p.window;
    const UINT taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
    for (int round = 1; round <= 2; ++round) {
        PostMessageW(w, taskbar_created, 0, 0);
        Pump(500);
        PostMessageW(w, WM_CLOSE, 0, 0);
        CHECK(WaitUntil([&] { return !IsWindowVisible(w) || !Running(s.p); }, 3000), "closing does nothing");
        Pump(300);
        CHECK(Running(s.p), "after \"TaskbarCreated\" %d, closing ended the program: it had lost track of its icon",
              round);
        if (!Running(s.p))
            return;
        PostMessageW(w, WM_TRAYICON, 1, WM_LBUTTONUP);
        CHECK(WaitUntil([&] { return IsWindowVisible(w) != FALSE; }, 3000), "the icon's click does not show the window");
    }
    PostMessageW(w, WM_COMMAND, 101, 0);
    DWORD code = 99;
    const bool ended = WaitExit(s.p, 5000, &code);
    CHECK(ended && code == 0, "Quit: %s, exit code %lu", ended ? "ended" : "still runs", code);
}

// Starts the given program, waits for its first frame and saves the window as it is on
// the screen.
void Screenshot(const std::wstring& variant, const std::wstring& out)
{
    Scoped s;
    if (!StartShown(s.p, variant.c_str()))
        return;
    PointerAway();
    Pump(500);
    SettledClient(s.p.window);
    RECT r;
    GetWindowRect(s.p.window, &r);
    SaveBmp(out, CaptureScreen(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

// Saves the window of an instance that is already running, once it is painted.
int CaptureRunning(const std::wstring& out)
{
    PointerAway();  // no hovered sample in the picture
    HWND window = nullptr;
    const bool shown = WaitUntil([&] {
        window = FindWindowW(WINDOW_CLASS, nullptr);
        return window != nullptr && IsWindowVisible(window) && CaptureClient(window).At(2, 2) == HEADER_BAND;
    }, 60000);
    if (!shown) {
        std::printf("no Marovik window appeared\n");
        return 1;
    }
    SettledClient(window);
    RECT r;
    GetWindowRect(window, &r);
    SaveBmp(out, CaptureScreen(r.left, r.top, r.right - r.left, r.bottom - r.top));
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && std::wstring(argv[1]) == L"capture")
        return CaptureRunning(argv[2]);
    if (argc < 4) {
        std::printf("usage: e2e_driver <case> <programs folder> <screenshots folder> [argument...]\n");
        return 2;
    }
    const std::wstring name = argv[1];
    ProgramsFolder = argv[2];
    ShotsFolder = argv[3];
    const std::wstring arg1 = argc > 4 ? argv[4] : L"";
    const std::wstring arg2 = argc > 5 ? argv[5] : L"";
    CaseName = Narrow(name);
    if (!arg1.empty() && name != L"screenshot")
        CaseName += '-', CaseName += Narrow(arg1);
    if (!arg2.empty())
        CaseName += '-', CaseName += Narrow(arg2);
    // The harness names its cases itself, and the screenshot after them.
    wchar_t given[128] = {};
    if (GetEnvironmentVariableW(L"MAROVIK_E2E_NAME", given, 128) > 0 && given[0] != L'\0')
        CaseName = Narrow(given);

    if (name == L"start")
        CaseStart();
    else if (name == L"dpi")
        CaseDpi();
    else if (name == L"picks")
        CasePicks();
    else if (name == L"view")
        CaseView();
    else if (name == L"keyboard")
        CaseKeyboard();
    else if (name == L"single-instance")
        CaseSingleInstance();
    else if (name == L"tray-start")
        CaseTrayStart();
    else if (name == L"tray-refused")
        CaseTrayRefused();
    else if (name == L"language")
        CaseLanguage(arg1);
    else if (name == L"damaged")
        CaseDamaged(arg1, arg2);
    else if (name == L"window")
        CaseWindowRules();
    else if (name == L"long-run")
        CaseLongRun(arg1.empty() ? 20000 : std::stoi(arg1));
    else if (name == L"random-input")
        CaseRandomInput(std::stoull(arg1), arg2.empty() ? 100000 : std::stoi(arg2));
    else if (name == L"mutex-held")
        CaseMutexHeld();
    else if (name == L"tray-minute")
        CaseTrayMinute(arg1.empty() ? 60 : std::stoi(arg1));
    else if (name == L"junk-arguments")
        CaseJunkArguments();
    else if (name == L"hostile-dpi")
        CaseHostileDpi(std::stoi(arg1));
    else if (name == L"taskbar-created-again")
        CaseTaskbarCreatedAgain();
    else if (name == L"screenshot")
        Screenshot(arg1, arg2);
    else {
        std::printf("unknown case %s\n", CaseName.c_str());
        return 2;
    }
    return Failures > 100 ? 100 : Failures;
}
