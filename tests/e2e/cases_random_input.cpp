// Random input: a seeded stream of messages posted to the real window; the frame's
// view invariants at checkpoints; afterwards the window answers, paints correctly and
// Quit ends it with 0. Replay a run with its seed (MAROVIK_E2E_SEED).
#include "tests/e2e/cases.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/driver_common.h"

namespace {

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

// The zoom that the frame shows on row y, from the column step between the two texels
// furthest apart (but at most 400 pixels, less than a globe's width at zoom 1). 0 when the
// row has no two texels at least 100 pixels apart.
double ShownZoomOnRow(const Image& image, int y)
{
    std::vector<std::pair<int, int>> texels;  // x, column
    for (int x = MAP.left + 1; x < MAP.right - 1; ++x) {
        const Trusted t = TrustedTexel(image, x, y);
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

// The zoom that the frame shows. The centre row always shows relief, since the centre
// latitude lies within the poles, but the path can cover it from edge to edge (two points
// placed with Enter on the equator, zoomed in); a few rows away, on the side that shows
// relief when the centre is at a pole, the overlay no longer hides it. 0 when none of
// these rows shows relief.
double ShownZoom(const Image& image)
{
    for (const int dy : {0, 9, -9, 17, -17}) {
        const double zoom = ShownZoomOnRow(image, CENTRE_ROW + dy);
        if (zoom != 0.0)
            return zoom;
    }
    return 0.0;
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
    // A square cut by the panel's edge may belong to a sample beyond it, where the path
    // is clipped away too: only a whole square must touch the path.
    const bool whole = x1 - x0 == 6 && y1 - y0 == 6;
    CHECK(!whole || ring == 0 || touching > 0, "%s: the hover square at (%d, %d) is off the path", what, x0 + 3,
          y0 + 3);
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
    CHECK(zoom >= 1.0 / 1.03 && zoom <= 64.0 * 1.03,
          "%s: the map shows zoom %.3f (no relief on the rows about the centre when 0)", what, zoom);
    if (zoom > 0.0 && zoom < 1e8)
        for (const int x : {150, 250, 330, 470, 550, 650})
            if (!CheckPoleColumn(image, x, zoom, what))
                break;
    CheckHoverOnPath(image, what);
    return zoom;
}

struct RandomStream {
    std::mt19937_64 engine;
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine); }
    bool Chance(int per_mille) { return Int(0, 999) < per_mille; }
};

enum class Kind {
    Move,
    DragMove,
    LeftDown,
    LeftUp,
    OtherButton,
    Wheel,
    TableKey,
    OtherKey,
    Char,
    Resize,
    ShowState,
    Settings,
    Tray,
    Command,
    ButtonClick,
    Timer,
    TaskbarCreated,
    CaptureChanged,
    MouseLeave,
    TrayMenu,
    Count
};

const char* const KIND_NAMES[] = {"moves",
                                  "drag moves",
                                  "left presses",
                                  "left releases",
                                  "other buttons",
                                  "wheel",
                                  "table keys",
                                  "other keys",
                                  "characters",
                                  "resizes",
                                  "minimise/maximise/restore",
                                  "settings changes",
                                  "tray callbacks",
                                  "commands",
                                  "button clicks",
                                  "timers",
                                  "TaskbarCreated",
                                  "capture changes",
                                  "mouse leaves",
                                  "tray menus"};

// Weights per thousand; the tray menu, a modal loop, is opened separately and rarely.
constexpr int KIND_WEIGHTS[] = {300, 120, 60, 60, 20, 130, 138, 50, 10, 15, 12, 6, 30, 20, 6, 6, 2, 5, 10, 0};
constexpr int WeightSum(int k)
{
    return k == static_cast<int>(Kind::Count) ? 0 : KIND_WEIGHTS[k] + WeightSum(k + 1);
}
static_assert(WeightSum(0) == 1000, "weights per thousand");
static_assert(sizeof KIND_WEIGHTS / sizeof KIND_WEIGHTS[0] == static_cast<int>(Kind::Count), "one weight per kind");

constexpr WPARAM TABLE_KEYS[] = {VK_RETURN, VK_HOME, VK_LEFT,     VK_UP,       VK_RIGHT,
                                 VK_DOWN,   VK_ADD,  VK_SUBTRACT, VK_OEM_PLUS, VK_OEM_MINUS};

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
    // L toggles the light mode, which halves the night side's pixels and changes the help
    // line: the run follows it, so that each checkpoint looks at the map with the light off.
    bool light_on = false;
    // G switches to the globe, which the checkpoints leave before they look.
    bool globe_on = false;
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
        return {run.random.Int(20, std::max(20, W - 21)),
                run.random.Int(std::max(0, H - 133), std::max(0, H - 39))};  // chart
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

// Waits until the program has worked through what was posted; last, the frame those
// messages asked for is painted, which happens only when no posted message waits.
bool Settle(RandomRun& run)
{
    // A backlog of posted messages takes seconds on an idle machine; this only tells a
    // program that stopped working through them.
    if (!WorkedThroughPosted(run.window, 4 * EFFECT_MS)) {
        Fail("the program did not work through its messages within %lu s (seed %llu, message %d)", 4 * EFFECT_MS / 1000,
             static_cast<unsigned long long>(run.seed), run.posted);
        return false;
    }
    if (IsWindowVisible(run.window) && !IsIconic(run.window))
        WaitUntil([&] { return GetUpdateRect(run.window, nullptr, FALSE) == FALSE; }, EFFECT_MS);
    return true;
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
    if (!WaitUntil([&] { return (menu = OpenMenuOf(p)) != nullptr; }, EFFECT_MS)) {
        GUITHREADINFO info = {};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(p.pi.dwThreadId, &info);
        Fail("the icon's menu did not open (seed %llu, message %d; menu mode %d, minimised %d, visible %d, capture %d, "
             "flags %lx)",
             static_cast<unsigned long long>(run.seed), run.posted, InMenuMode(p), IsIconic(run.window) != FALSE,
             IsWindowVisible(run.window) != FALSE, info.hwndCapture == run.window, info.flags);
        return;
    }
    ++run.menus;
    TypeKey(VK_ESCAPE);
    if (!WaitUntil([&] { return OpenMenuOf(p) == nullptr; }, 2000)) {
        TypeKey(VK_ESCAPE);
        CHECK(WaitUntil([&] { return OpenMenuOf(p) == nullptr; }, EFFECT_MS),
              "Escape did not close the icon's menu (seed %llu)", static_cast<unsigned long long>(run.seed));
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
        const UINT buttons[] = {WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, WM_MBUTTONDOWN,
                                WM_MBUTTONUP,   WM_LBUTTONDBLCLK, WM_XBUTTONDOWN};
        Post(run, w, buttons[r.Int(0, 5)], 0, Packed(RandomPoint(run)));
        break;
    }
    case Kind::Wheel: {
        POINT pt = RandomPoint(run);
        if (r.Chance(900))
            ClientToScreen(w, &pt);
        const WPARAM delta =
            static_cast<WPARAM>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(RandomWheelDelta(r))) << 16);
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
        // G often enough that the globe is on for a good part of the run.
        if (r.Chance(60))
            key = 'G';
        const UINT message = r.Chance(700) ? WM_KEYDOWN : WM_KEYUP;
        Post(run, w, message, key, 1);
        if (message == WM_KEYDOWN && key == 'L')
            run.light_on = !run.light_on;
        if (message == WM_KEYDOWN && key == 'G')
            run.globe_on = !run.globe_on;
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
            SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(area), SMTO_ABORTIFHUNG,
                                3000, &result);
        else
            SendMessageTimeoutW(w, WM_SETTINGCHANGE, static_cast<WPARAM>(r.Int(0, 100)), reinterpret_cast<LPARAM>(area),
                                SMTO_ABORTIFHUNG, 3000, &result);
        ++run.posted;
        break;
    }
    case Kind::Tray: {
        // Every notification but the two that open the menu.
        const LPARAM codes[] = {WM_MOUSEMOVE,   WM_LBUTTONDOWN,   WM_LBUTTONUP,  WM_LBUTTONDBLCLK,
                                WM_RBUTTONDOWN, WM_RBUTTONDBLCLK, WM_MBUTTONUP,  NIN_KEYSELECT,
                                NIN_SELECT,     NIN_BALLOONSHOW,  NIN_POPUPOPEN, 0};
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
    const bool ok = WaitUntil(
        [&] {
            RECT client;
            GetClientRect(w, &client);
            return client.right == 800 && client.bottom == 582 && IsWindowVisible(w) && !IsIconic(w);
        },
        EFFECT_MS);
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
    std::snprintf(what, sizeof what, "after %d messages (seed %llu)", run.posted,
                  static_cast<unsigned long long>(run.seed));
    ++run.checkpoints;
    CHECK(OpenMenuOf(p) == nullptr, "%s: a menu is open", what);
    if (!RestoreGeometry(run, start))
        return;
    if (run.light_on) {
        PressKeys(run, 'L', 1);
        run.light_on = false;
    }
    if (run.globe_on) {
        PressKeys(run, 'G', 1);
        run.globe_on = false;
    }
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
        if (WaitUntil([&] { return hover_line(CaptureClient(run.window)); }, EFFECT_MS)) {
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

}  // namespace

void CaseRandomInput(std::uint64_t seed, int count)
{
    ScopedProgram s;
    if (!StartShown(s.p))
        return;
    std::printf("random input: seed %llu, %d messages (MAROVIK_E2E_SEED=%llu replays this run)\n",
                static_cast<unsigned long long>(seed), count, static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    RandomRun run{s.p.window,        RandomStream{std::mt19937_64(seed)}, seed, 0, 0, {}, 0, 0, 0, false, false, {0, 0},
                  {1 << 30, 1 << 30}};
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
    const bool ended = WaitExit(s.p, EFFECT_MS, &code);
    CHECK(ended && code == 0, "Quit after the random input: %s, exit code %lu", ended ? "ended" : "still runs", code);
    if (Failures > 0)
        std::printf("replay with MAROVIK_E2E_SEED=%llu\n", static_cast<unsigned long long>(seed));
}
