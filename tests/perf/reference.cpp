// The bare Win32 program that Marovik.exe is measured against: the least a program can do
// to show an 800 x 582 client area, so what it costs is the platform's share.
//
//   perf_reference              opens the window and paints one fill
//   perf_reference --buttons    the same, with three push buttons in the font and the
//                               places of the program's (built with the program's
//                               manifest, perf_reference_controls, they are the themed
//                               common controls the program shows)
//   perf_reference --buttons --icon
//                               the same, and a notification icon added during creation
//                               as the program adds its own: the program's icon at the
//                               small size, the same flags, removed when the window goes
//                               (only perf_reference_icon, built with the program's
//                               resources and shell32, has it: importing shell32 is part
//                               of what the icon costs, so the other two do without)
//   perf_reference --frames     the same first frame, then repaints on every mouse move
//                               by copying one of two prepared frame-sized bitmaps,
//                               chosen by the pointer's place (the floor of a repaint)
//   perf_reference --parts      the same first frame, then repaints on every mouse move that
//                               reaches another pair of pixel columns by the program's own
//                               per-frame calls, with prepared geometry in place of the
//                               program's: a new off-screen bitmap, the two fills, the six
//                               frame texts and the two marker labels each with a font of
//                               its own made, selected, used, selected out and deleted, a
//                               prepared map raster copied in, the path of 867 points and
//                               the cross's two arms with a pen each, the two marker discs,
//                               the chart's polygon of 869 points and its hover line with a
//                               pen each, the hover squares, and one copy to the window
//                               (the floor of a repaint that keeps the frame's rules);
//                               it holds the font the program's buttons hold
//   perf_reference --parts --long
//                               the same calls with the vertex counts of the longest
//                               profile, half the globe from 0° 0° to 180° 0°: a path
//                               of 5761 points (here along the equator; the program's
//                               goes over the pole, as it takes antipodal ends) and the
//                               chart's polygon of 5763 over the made-up curve
//   perf_reference --parts --profile
//                               the same calls with the program's own geometry: the
//                               profile's table on the clipboard when it starts (as the
//                               program copies it) gives the samples, their path's pixels
//                               in the full map, the chart's vertices and the status
//                               line's values, computed as the program computes them
//                               (exit code 4 when the clipboard holds no such table)
//   perf_reference --loop <n>   copies the prepared bitmaps to the window n times in a
//                               row; the exit code is the frames per second
//   perf_reference --copy       takes the clipboard's text when it starts, and puts it back
//                               on Ctrl+C through the calls the program's copy of its
//                               table makes (the floor of a copy of that table)
//
// A WM_CLOSE ends it in every mode. Exit code 3: --icon was given and no icon was added
// (the notification area refused it, or this build has none), so there is no window and
// no first frame to time: a floor without its icon would be too low.
#include <windows.h>
#ifdef REFERENCE_NOTIFICATION_ICON
#include <shellapi.h>

#include "resources/resource_ids.h"
#endif

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

constexpr wchar_t CLASS_NAME[] = L"Marovik.PerfReference";
constexpr int CLIENT_WIDTH = 800;
constexpr int CLIENT_HEIGHT = 582;
constexpr COLORREF FILL = RGB(20, 57, 60);
constexpr int EXIT_NO_ICON = 3;
constexpr int EXIT_NO_TABLE = 4;

bool RepaintOnMove = false;
bool PartsFrames = false;
bool WithButtons = false;
bool WithIcon = false;
bool IconMissing = false;
HFONT ButtonFont = nullptr;
HICON SmallIcon = nullptr;
HDC FrameDc[2] = {nullptr, nullptr};
HBITMAP FrameBitmap[2] = {nullptr, nullptr};
HGDIOBJ KeptBitmap[2] = {nullptr, nullptr};
int ShownFrame = 0;
bool FirstFramePainted = false;
bool CopyOnKey = false;
std::wstring CopiedText;

void TakeClipboardText()
{
    if (!OpenClipboard(nullptr))
        return;
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const auto* chars = data != nullptr ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
    if (chars != nullptr) {
        CopiedText = chars;
        GlobalUnlock(data);
    }
    CloseClipboard();
}

// As the program copies its table: the block filled first, then one opening of the clipboard.
void CopyText(HWND window)
{
    const SIZE_T bytes = (CopiedText.size() + 1) * sizeof(wchar_t);
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (block == nullptr)
        return;
    std::memcpy(GlobalLock(block), CopiedText.c_str(), bytes);
    GlobalUnlock(block);
    bool taken = false;
    if (OpenClipboard(window)) {
        if (EmptyClipboard())
            taken = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        CloseClipboard();
    }
    if (!taken)
        GlobalFree(block);
}

// Two frames that differ everywhere, so that every copy changes what is on the screen.
void PrepareFrames(HWND window)
{
    const HDC window_dc = GetDC(window);
    for (int i = 0; i < 2; ++i) {
        FrameDc[i] = CreateCompatibleDC(window_dc);
        FrameBitmap[i] = CreateCompatibleBitmap(window_dc, CLIENT_WIDTH, CLIENT_HEIGHT);
        KeptBitmap[i] = SelectObject(FrameDc[i], FrameBitmap[i]);
        for (int band = 0; band < CLIENT_HEIGHT; band += 2) {
            const int shade = (band * 255 / CLIENT_HEIGHT + i * 128) % 256;
            const RECT rect = {0, band, CLIENT_WIDTH, band + 2};
            SetDCBrushColor(FrameDc[i], RGB(shade, 255 - shade, (shade * 3) % 256));
            FillRect(FrameDc[i], &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
        }
    }
    ReleaseDC(window, window_dc);
}

void ReleaseFrames()
{
    for (int i = 0; i < 2; ++i) {
        if (FrameDc[i] == nullptr)
            continue;
        SelectObject(FrameDc[i], KeptBitmap[i]);
        DeleteObject(FrameBitmap[i]);
        DeleteDC(FrameDc[i]);
        FrameDc[i] = nullptr;
    }
}

void CopyFrame(HDC dc)
{
    BitBlt(dc, 0, 0, CLIENT_WIDTH, CLIENT_HEIGHT, FrameDc[ShownFrame], 0, 0, SRCCOPY);
}

// Where the program puts its three buttons in an 800-pixel-wide client area at 96 DPI.
void CreateButtons(HWND window)
{
    ButtonFont = CreateFontW(-15, 0, 0, 0, 400, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, 0, L"Segoe UI");
    const struct {
        int id;
        const wchar_t* caption;
        int x;
        int width;
    } buttons[] = {{102, L"\u2212", 606, 37}, {103, L"+", 647, 37}, {104, L"Full map", 690, 90}};
    for (const auto& b : buttons) {
        const HWND button =
            CreateWindowExW(0, L"BUTTON", b.caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP, b.x, 73, b.width, 30, window,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(b.id)), nullptr, nullptr);
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(ButtonFont), 0);
    }
}

// ---------------------------------------------------------------------------------------
// The frame of the program's own calls (--parts), at 96 DPI in the 800 x 582 client area.

constexpr RECT MAP_PANEL = {20, 114, 780, 406};
constexpr RECT CHART_PANEL = {20, 449, 780, 544};
constexpr int MAP_WIDTH = MAP_PANEL.right - MAP_PANEL.left;
constexpr int MAP_HEIGHT = MAP_PANEL.bottom - MAP_PANEL.top;
// The samples of the program's start profile, and of the longest one (--long).
constexpr int START_SAMPLES = 867;
constexpr int LONGEST_SAMPLES = 5761;
int Samples = START_SAMPLES;
constexpr UINT TEXT_LEFT = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
constexpr UINT TEXT_RIGHT = TEXT_LEFT | DT_RIGHT;
constexpr UINT TEXT_CENTRED = TEXT_LEFT | DT_CENTER;
constexpr COLORREF WINDOW_BACKGROUND = RGB(242, 246, 237);
constexpr COLORREF DARK_TEAL = RGB(20, 57, 60);
constexpr COLORREF CREAM = RGB(246, 244, 219);
constexpr COLORREF CREDIT = RGB(182, 211, 192);
constexpr COLORREF AMBER = RGB(255, 225, 130);
constexpr COLORREF MINT = RGB(113, 242, 212);
constexpr COLORREF CHART_BACKGROUND = RGB(225, 237, 224);
constexpr COLORREF CHART_FILL = RGB(85, 145, 129);
constexpr COLORREF MUTED_TEXT = RGB(64, 99, 91);

// Two prepared map rasters (chosen by the pointer's column pair, so that a drag shows a
// new map each time), the path from A to B of the start view (or of the longest profile),
// and the chart's vertices of a made-up elevation curve with its two closing corners.
std::vector<std::uint32_t> MapRaster[2];
std::vector<POINT> PathPoints;
std::vector<POINT> ChartPoints;
int HoverColumn = -1;  // the pointer's x over the chart, -1 before the first move
int ShownPair = -1;

// A line of the program's copied table: distance, longitude, latitude, elevation.
struct TableSample {
    double km;
    double lon;
    double lat;
    double elevation_m;
};
std::vector<TableSample> TableProfile;

// The data lines of the table in CopiedText (the header line and any line without four
// numbers left out).
void ReadTable()
{
    std::size_t at = CopiedText.find(L'\n');
    while (at != std::wstring::npos && at + 1 < CopiedText.size()) {
        const std::size_t next = CopiedText.find(L'\n', at + 1);
        // Each line on its own: the C library's wcstod under Wine measures the whole rest
        // of the text at every call.
        const std::wstring line = CopiedText.substr(at + 1, next == std::wstring::npos ? next : next - at - 1);
        double values[4] = {};
        wchar_t* end = const_cast<wchar_t*>(line.c_str());
        bool complete = true;
        for (double& v : values) {
            const wchar_t* from = end;
            v = std::wcstod(from, &end);
            complete = complete && end != from;
        }
        if (complete)
            TableProfile.push_back({values[0], values[1], values[2], values[3]});
        at = next;
    }
}

// As the program draws the profile of the table in the full map and the chart panel: the
// path's pixels by its projection, the chart's vertices by its scale.
void PrepareTableGeometry()
{
    const double per_degree = MAP_HEIGHT / 180.0;
    double low = TableProfile.front().elevation_m;
    double high = low;
    for (const TableSample& t : TableProfile) {
        const double wrapped = t.lon - 360.0 * std::floor((t.lon + 180.0) / 360.0);
        PathPoints.push_back({static_cast<LONG>(std::lround(wrapped * per_degree + 400.0)),
                              static_cast<LONG>(std::lround(-t.lat * per_degree + 260.0))});
        low = t.elevation_m < low ? t.elevation_m : low;
        high = t.elevation_m > high ? t.elevation_m : high;
    }
    const std::int64_t last_column = CHART_PANEL.right - CHART_PANEL.left - 1;
    const auto last_sample = static_cast<std::int64_t>(TableProfile.size()) - 1;
    const double drawable = CHART_PANEL.bottom - CHART_PANEL.top - 16;
    const double range = high - low > 1.0 ? high - low : 1.0;
    for (std::size_t i = 0; i < TableProfile.size(); ++i) {
        const double rise = drawable * (TableProfile[i].elevation_m - low) / range;
        ChartPoints.push_back({static_cast<LONG>(CHART_PANEL.left + last_column * static_cast<std::int64_t>(i) /
                                                                        (last_sample > 0 ? last_sample : 1)),
                               CHART_PANEL.bottom - static_cast<LONG>(rise) - 8});
    }
    ChartPoints.push_back({CHART_PANEL.right - 1, CHART_PANEL.bottom - 1});
    ChartPoints.push_back({CHART_PANEL.left, CHART_PANEL.bottom - 1});
}

void PrepareParts()
{
    for (int i = 0; i < 2; ++i) {
        MapRaster[i].resize(static_cast<std::size_t>(MAP_WIDTH) * MAP_HEIGHT);
        for (int y = 0; y < MAP_HEIGHT; ++y)
            for (int x = 0; x < MAP_WIDTH; ++x)
                MapRaster[i][static_cast<std::size_t>(y) * MAP_WIDTH + static_cast<std::size_t>(x)] =
                    static_cast<std::uint32_t>(((x * 7 + y * 3 + i * 90) % 256) * 0x010101);
    }
    if (!TableProfile.empty()) {
        Samples = static_cast<int>(TableProfile.size());
        PrepareTableGeometry();
        return;
    }
    if (Samples == LONGEST_SAMPLES) {
        // The pixels of the equator from 0° to 180° E as the program projects them in the
        // full map (centre (400, 260), 292 / 180 pixels a degree): the last sample, at 180°,
        // lies in the globe's copy west of the centre, and the path moves there without a
        // line.
        const double per_degree = MAP_HEIGHT / 180.0;
        for (int k = 0; k < Samples; ++k) {
            const double lon = 180.0 * k / (Samples - 1);
            const double shown = lon >= 180.0 ? lon - 360.0 : lon;
            PathPoints.push_back({static_cast<LONG>(std::lround(400.0 + shown * per_degree)), 260});
        }
    } else {
        // A at (371, 249) and B at (415, 254) in the program's start view.
        for (int k = 0; k < Samples; ++k)
            PathPoints.push_back({371 + (44 * k + (Samples - 1) / 2) / (Samples - 1),
                                  249 + (5 * k + (Samples - 1) / 2) / (Samples - 1)});
    }
    const int w1 = CHART_PANEL.right - CHART_PANEL.left - 1;
    const int drawable = CHART_PANEL.bottom - CHART_PANEL.top - 16;
    for (int i = 0; i < Samples; ++i) {
        // A terrain-like curve: a few rises and falls over the panel, with small steps,
        // the same over the panel's width whatever the number of samples.
        const double t = static_cast<double>(i) * (START_SAMPLES - 1) / (Samples - 1);
        const double level = 0.5 + 0.3 * std::sin(t * 0.011) + 0.12 * std::sin(t * 0.057) + 0.05 * std::sin(t * 0.31);
        const int rise = static_cast<int>(level * drawable);
        ChartPoints.push_back({CHART_PANEL.left + w1 * i / (Samples - 1), CHART_PANEL.bottom - rise - 8});
    }
    ChartPoints.push_back({CHART_PANEL.right - 1, CHART_PANEL.bottom - 1});
    ChartPoints.push_back({CHART_PANEL.left, CHART_PANEL.bottom - 1});
}

HFONT CreateUiFont(int size, int weight, const wchar_t* face)
{
    return CreateFontW(-size, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, 0, face);
}

void Fill(HDC dc, RECT rect, COLORREF colour)
{
    SetDCBrushColor(dc, colour);
    FillRect(dc, &rect, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

void Text(HDC dc, const wchar_t* text, RECT rect, UINT flags, int size, int weight, const wchar_t* face,
          COLORREF colour)
{
    const HFONT font = CreateUiFont(size, weight, face);
    const HGDIOBJ previous = SelectObject(dc, font);
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text, -1, &rect, flags);
    SelectObject(dc, previous);
    DeleteObject(font);
}

void Line(HDC dc, POINT from, POINT to, COLORREF colour)
{
    const HPEN pen = CreatePen(PS_SOLID, 1, colour);
    const HGDIOBJ previous = SelectObject(dc, pen);
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
    SelectObject(dc, previous);
    DeleteObject(pen);
}

RECT SquareAt(POINT p)
{
    return {p.x - 3, p.y - 3, p.x + 4, p.y + 4};
}

void Marker(HDC dc, POINT p, const wchar_t* label, COLORREF colour)
{
    const RECT box = {p.x - 9, p.y - 9, p.x + 10, p.y + 10};
    const HGDIOBJ previous_brush = SelectObject(dc, GetStockObject(DC_BRUSH));
    SetDCBrushColor(dc, colour);
    const HGDIOBJ previous_pen = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    SelectObject(dc, previous_pen);
    SelectObject(dc, previous_brush);
    Text(dc, label, box, TEXT_CENTRED, 12, 700, L"Segoe UI", DARK_TEAL);
}

// The program's frame in its order, with the sample under the pointer's column hovered.
void ComposePartsFrame(HDC window_dc)
{
    const int W = CLIENT_WIDTH;
    const int H = CLIENT_HEIGHT;
    const HDC dc = CreateCompatibleDC(window_dc);
    const HBITMAP frame = CreateCompatibleBitmap(window_dc, W, H);
    const HGDIOBJ kept = SelectObject(dc, frame);
    const int w1 = CHART_PANEL.right - CHART_PANEL.left - 1;
    const int column = HoverColumn < CHART_PANEL.left        ? CHART_PANEL.left
                       : HoverColumn > CHART_PANEL.right - 1 ? CHART_PANEL.right - 1
                                                             : HoverColumn;
    const int hover = (column - CHART_PANEL.left) * (Samples - 1) / w1;

    Fill(dc, {0, 0, W, H}, WINDOW_BACKGROUND);
    Fill(dc, {0, 0, W, 64}, DARK_TEAL);
    Text(dc, L"Marovik", {MAP_PANEL.left, 4, MAP_PANEL.right, 55}, TEXT_LEFT, 30, 400, L"Georgia", CREAM);
    Text(dc, L"NASA  /  LRO", {MAP_PANEL.right - 150, 10, MAP_PANEL.right, 54}, TEXT_RIGHT, 14, 600, L"Segoe UI",
         CREDIT);
    Text(dc, L"Lunar terrain", {MAP_PANEL.left, 68, MAP_PANEL.right - 210, MAP_PANEL.top - 3}, TEXT_LEFT, 21, 600,
         L"Segoe UI", DARK_TEAL);

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = MAP_WIDTH;
    info.bmiHeader.biHeight = -MAP_HEIGHT;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, MAP_PANEL.left, MAP_PANEL.top, MAP_WIDTH, MAP_HEIGHT, 0, 0, 0, MAP_HEIGHT,
                      MapRaster[ShownPair & 1].data(), &info, DIB_RGB_COLORS);
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, MAP_PANEL.left, MAP_PANEL.top, MAP_PANEL.right, MAP_PANEL.bottom);
    const HPEN path_pen = CreatePen(PS_SOLID, 2, AMBER);
    const HGDIOBJ previous_pen = SelectObject(dc, path_pen);
    // As the program's path: a jump of more than half the globe's width is moved over.
    MoveToEx(dc, PathPoints[0].x, PathPoints[0].y, nullptr);
    for (std::size_t k = 1; k < PathPoints.size(); ++k) {
        if (std::abs(PathPoints[k].x - PathPoints[k - 1].x) > MAP_HEIGHT)
            MoveToEx(dc, PathPoints[k].x, PathPoints[k].y, nullptr);
        else
            LineTo(dc, PathPoints[k].x, PathPoints[k].y);
    }
    SelectObject(dc, previous_pen);
    DeleteObject(path_pen);
    Line(dc, {394, 260}, {407, 260}, CREAM);
    Line(dc, {400, 254}, {400, 267}, CREAM);
    Marker(dc, PathPoints.front(), L"A", AMBER);
    Marker(dc, PathPoints.back(), L"B", CREAM);
    Fill(dc, SquareAt(PathPoints[static_cast<std::size_t>(hover)]), MINT);
    RestoreDC(dc, saved);

    Text(dc, L"Elevation profile", {MAP_PANEL.left, MAP_PANEL.bottom, MAP_PANEL.right, CHART_PANEL.top}, TEXT_LEFT, 18,
         600, L"Segoe UI", DARK_TEAL);
    // The hover line of the status line, formatted as the program formats it, with values
    // of the lengths the profile's own have.
    wchar_t status[128] = {};
    const double along = static_cast<double>(hover) / (Samples - 1);
    const TableSample shown = TableProfile.empty()
                                  ? TableSample{(Samples == LONGEST_SAMPLES ? 5458.2 : 819.9) * along,
                                                -18.0 + 27.02 * along, 7.0 - 3.031 * along, -1800.0 + 3204.2 * along}
                                  : TableProfile[static_cast<std::size_t>(hover)];
    std::swprintf(status, 128, L"%.1f km   \u00b7   %+.0f m    |    %.2f\u00b0 N,  %.2f\u00b0 E", shown.km,
                  shown.elevation_m, shown.lat, shown.lon);
    Text(dc, status, {MAP_PANEL.left + 185, MAP_PANEL.bottom, MAP_PANEL.right, CHART_PANEL.top}, TEXT_RIGHT, 15, 400,
         L"Segoe UI", DARK_TEAL);

    Fill(dc, CHART_PANEL, CHART_BACKGROUND);
    const HPEN chart_pen = CreatePen(PS_SOLID, 1, DARK_TEAL);
    const HGDIOBJ previous_chart_pen = SelectObject(dc, chart_pen);
    const HGDIOBJ previous_brush = SelectObject(dc, GetStockObject(DC_BRUSH));
    SetDCBrushColor(dc, CHART_FILL);
    Polygon(dc, ChartPoints.data(), static_cast<int>(ChartPoints.size()));
    SelectObject(dc, previous_brush);
    SelectObject(dc, previous_chart_pen);
    DeleteObject(chart_pen);
    const POINT h = ChartPoints[static_cast<std::size_t>(hover)];
    Line(dc, {h.x, CHART_PANEL.top}, {h.x, CHART_PANEL.bottom}, DARK_TEAL);
    Fill(dc, SquareAt(h), AMBER);
    Text(dc, L"Click A, then B. Drag to pan. Scroll to zoom. Hover over the profile to inspect.",
         {MAP_PANEL.left, CHART_PANEL.bottom, MAP_PANEL.right, H}, TEXT_LEFT, 14, 400, L"Segoe UI", MUTED_TEXT);

    BitBlt(window_dc, 0, 0, W, H, dc, 0, 0, SRCCOPY);
    SelectObject(dc, kept);
    DeleteObject(frame);
    DeleteDC(dc);
}

#ifdef REFERENCE_NOTIFICATION_ICON
NOTIFYICONDATAW IconIdentity(HWND window)
{
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof(NOTIFYICONDATAW);
    data.hWnd = window;
    data.uID = 1;
    return data;
}

// The program's add: the same flags and callback message; the tip's text is this
// program's title. True when the notification area took the icon.
bool AddIcon(HWND window)
{
    NOTIFYICONDATAW data = IconIdentity(window);
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = WM_APP + 3;
    data.hIcon = SmallIcon;
    lstrcpynW(data.szTip, L"Reference", 128);
    return Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
}

void RemoveIcon(HWND window)
{
    NOTIFYICONDATAW data = IconIdentity(window);
    Shell_NotifyIconW(NIM_DELETE, &data);
}
#else
bool AddIcon(HWND)
{
    return false;
}

void RemoveIcon(HWND) { }
#endif

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // Where the program makes its buttons and adds its icon, in the same order.
        if (WithButtons)
            CreateButtons(window);
        if (WithIcon && !AddIcon(window)) {
            IconMissing = true;
            return -1;
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        // The first frame is always the fill, which the probe waits for.
        if (PartsFrames && FirstFramePainted) {
            ComposePartsFrame(dc);
        } else if (FrameDc[0] != nullptr && FirstFramePainted) {
            CopyFrame(dc);
        } else {
            RECT client;
            GetClientRect(window, &client);
            SetDCBrushColor(dc, FILL);
            FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
            FirstFramePainted = true;
        }
        EndPaint(window, &paint);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_KEYDOWN:
        if (CopyOnKey && wParam == 'C' && GetKeyState(VK_CONTROL) < 0)
            CopyText(window);
        return 0;
    case WM_MOUSEMOVE: {
        // Which frame shows follows the pointer's place (it flips with every other pixel
        // column), as the program's hover follows it: a place reported twice, or late,
        // changes nothing.
        const int x = static_cast<short>(LOWORD(lParam));
        if (PartsFrames && x / 2 != ShownPair) {
            ShownPair = x / 2;
            HoverColumn = x;
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        }
        const int frame = (x / 2) & 1;
        if (RepaintOnMove && frame != ShownFrame) {
            ShownFrame = frame;
            InvalidateRect(window, nullptr, FALSE);
        }
        return 0;
    }
    case WM_DESTROY:
        if (WithIcon)
            RemoveIcon(window);
        PostQuitMessage(0);
        return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

bool PumpUntilQuit(bool wait)
{
    MSG msg;
    while (wait ? GetMessageW(&msg, nullptr, 0, 0) > 0 : PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) != FALSE) {
        if (msg.message == WM_QUIT)
            return true;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return wait;
}

// Frames per second of n copies in a row, each followed by the pending messages.
int RunLoop(HWND window, int n)
{
    LARGE_INTEGER frequency;
    LARGE_INTEGER start;
    LARGE_INTEGER end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    for (int i = 0; i < n; ++i) {
        const HDC dc = GetDC(window);
        ShownFrame ^= 1;
        CopyFrame(dc);
        GdiFlush();
        ReleaseDC(window, dc);
        if (PumpUntilQuit(false))
            return 0;
    }
    QueryPerformanceCounter(&end);
    const double seconds = static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
    return seconds > 0 ? static_cast<int>(n / seconds + 0.5) : 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR command_line, int)
{
    SetProcessDPIAware();
    int loop_frames = 0;
    if (std::wcsstr(command_line, L"--frames") != nullptr)
        RepaintOnMove = true;
    PartsFrames = std::wcsstr(command_line, L"--parts") != nullptr;
    if (std::wcsstr(command_line, L"--long") != nullptr)
        Samples = LONGEST_SAMPLES;
    WithButtons = std::wcsstr(command_line, L"--buttons") != nullptr;
    WithIcon = std::wcsstr(command_line, L"--icon") != nullptr;
    CopyOnKey = std::wcsstr(command_line, L"--copy") != nullptr;
    if (CopyOnKey)
        TakeClipboardText();
    // The program holds its buttons' font, which is the status line's face, size and
    // weight, for as long as it runs; a floor of its frame holds it too.
    if (PartsFrames && !WithButtons)
        ButtonFont = CreateUiFont(15, 400, L"Segoe UI");
    if (PartsFrames && std::wcsstr(command_line, L"--profile") != nullptr) {
        TakeClipboardText();
        ReadTable();
        if (TableProfile.size() < 2)
            return EXIT_NO_TABLE;
    }
    if (const wchar_t* loop = std::wcsstr(command_line, L"--loop"))
        loop_frames = static_cast<int>(std::wcstol(loop + 6, nullptr, 10));

#ifdef REFERENCE_NOTIFICATION_ICON
    // Loaded where the program loads its own, before the class is registered.
    if (WithIcon)
        SmallIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_MAROVIK), IMAGE_ICON,
                                                  GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
#endif
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = CLASS_NAME;
    RegisterClassW(&wc);
    RECT rect = {0, 0, CLIENT_WIDTH, CLIENT_HEIGHT};
    AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
    const HWND window =
        CreateWindowExW(0, CLASS_NAME, L"Reference", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                        rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
    if (window == nullptr)
        return IconMissing ? EXIT_NO_ICON : 1;
    if (RepaintOnMove || loop_frames > 0)
        PrepareFrames(window);
    if (PartsFrames)
        PrepareParts();
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);

    int code = 0;
    if (loop_frames > 0) {
        code = RunLoop(window, loop_frames);
        DestroyWindow(window);
    }
    PumpUntilQuit(true);
    ReleaseFrames();
    if (ButtonFont != nullptr)
        DeleteObject(ButtonFont);
    if (SmallIcon != nullptr)
        DestroyIcon(SmallIcon);
    return code;
}
