// The first frame, its scaling at another display resolution, the view's mouse, wheel,
// key and button controls, and the window's own rules (sizes, minimize, close).
#include "tests/e2e/cases.h"

#include <cstdint>
#include <cstring>

#include "tests/e2e/driver_common.h"

// Title, size, buttons, header, map pixels of the worked examples, path, markers, cross, chart.
void CaseStart()
{
    ScopedProgram s;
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
        {108, 114, 0, 0},     {692, 114, 0, 0},    {400, 114, 4096, 0}, {109, 300, 14, -1},
        {691, 300, 8177, -1}, {108, 260, 0, 2048}, {692, 405, 0, 4081}, {400, 405, 4096, 4081},
    };
    for (const auto& t : texels) {
        const Texel got = TexelAt(image, t.x, t.y);
        // The pattern tells rows apart in pairs only.
        CHECK(got.valid && got.col == t.col && (t.row < 0 || got.row == (t.row & ~1)),
              "pixel (%d, %d) shows %s, not (%d, %d)", t.x, t.y, Describe(got).c_str(), t.col, t.row);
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

// At 144 DPI the client area and the layout are scaled.
void CaseDpi()
{
    SetLogPixels(144);
    {
        ScopedProgram s;
        if (Start(s.p)) {
            WaitUntil([&] { return IsWindowVisible(s.p.window) != FALSE; }, EFFECT_MS);
            RECT client;
            GetClientRect(s.p.window, &client);
            CHECK(client.right == 1200 && client.bottom == 873, "client %ldx%ld at 144 DPI, not 1200x873", client.right,
                  client.bottom);
            const RECT r = ChildRect(s.p.window, 104);
            CHECK(r.left == 1200 - 135 - 30 && r.top == 110 && r.right - r.left == 135 && r.bottom - r.top == 45,
                  "full-map button at (%ld, %ld, %ld, %ld) at 144 DPI", r.left, r.top, r.right, r.bottom);
            // Shown is not yet painted; the frame reaches the screen in one copy.
            WaitUntil([&] { return CaptureClient(s.p.window).At(2, 2) == HEADER_BAND; }, EFFECT_MS);
            const Image image = SettledClient(s.p.window);
            CHECK(image.At(600, 95) == HEADER_BAND && image.At(600, 97) == WINDOW_BACKGROUND,
                  "header band does not end at row 96 at 144 DPI");
        }
    }
    SetLogPixels(96);
}

// Drag, a sub-threshold click, the wheel, the keys and the buttons.
void CaseView()
{
    ScopedProgram s;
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
    CHECK(WaitUntil([&] { return ChartIsEmpty(CaptureClient(w)); }, EFFECT_MS),
          "a click with a small move placed no A");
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
        {VK_ADD, 0, 2.0, "keypad +"},
        {VK_SUBTRACT, 0, 0.5, "keypad -"},
        {VK_OEM_PLUS, 0, 2.0, "main-keyboard +"},
        {VK_OEM_MINUS, 0, 0.5, "main-keyboard -"},
        {0, 103, 2.0, "button +"},
        {0, 102, 0.5, "button -"},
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

// Minimum tracking size, minimize and restore, close hides while the icon exists.
void CaseWindowRules()
{
    ScopedProgram s;
    if (!StartShown(s.p))
        return;
    const HWND w = s.p.window;
    ShowWindow(w, SW_MINIMIZE);
    CHECK(WaitUntil([&] { return IsIconic(w) != FALSE; }, EFFECT_MS), "not minimized");
    Pump(200);
    ShowWindow(w, SW_RESTORE);
    CHECK(WaitUntil([&] { return !IsIconic(w) && IsWindowVisible(w); }, EFFECT_MS), "not restored");
    RECT client;
    GetClientRect(w, &client);
    CHECK(client.right == 800 && client.bottom == 582, "restored client %ldx%ld", client.right, client.bottom);
    CHECK(WaitUntil(
              [&] {
                  const Image image = CaptureClient(w);
                  return image.At(107, 200) == MAP_BACKGROUND && TexelAt(image, 108, 114).valid &&
                         image.At(25, 540) == CHART_FILL;
              },
              EFFECT_MS),
          "the restored window is not painted with its layout");
    const RECT button = ChildRect(w, 104);
    CHECK(button.left == 690 && button.top == 73, "restored full-map button at (%ld, %ld)", button.left, button.top);

    // Sizing below the minimum stops at ScaleToDpi(620) x ScaleToDpi(470) outer pixels.
    RECT was;
    GetWindowRect(w, &was);
    SetWindowPos(w, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    RECT outer = was;
    WaitUntil(
        [&] {
            GetWindowRect(w, &outer);
            return outer.right - outer.left != was.right - was.left || outer.bottom - outer.top != was.bottom - was.top;
        },
        EFFECT_MS);
    CHECK(outer.right - outer.left == 620 && outer.bottom - outer.top == 470, "smallest window %ldx%ld, not 620x470",
          outer.right - outer.left, outer.bottom - outer.top);
    SetWindowPos(w, nullptr, 0, 0, 1000, 700, SWP_NOMOVE | SWP_NOZORDER);
    CHECK(WaitUntil(
              [&] {
                  RECT r;
                  GetClientRect(w, &r);
                  return ChildRect(w, 104).left == r.right - 110;
              },
              EFFECT_MS),
          "the buttons do not follow a larger window");

    PostMessageW(w, WM_CLOSE, 0, 0);
    CHECK(WaitUntil([&] { return !IsWindowVisible(w); }, EFFECT_MS), "closing does not hide");
    Pump(300);
    CHECK(Running(s.p), "closing with the icon ended the program");
    PostMessageW(w, WM_COMMAND, 101, 0);
    DWORD code = 99;
    const bool ended = WaitExit(s.p, EFFECT_MS, &code);
    CHECK(ended && code == 0, "Quit: %s, exit code %lu", ended ? "ended" : "still runs", code);
}
