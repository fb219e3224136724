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

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

constexpr wchar_t CLASS_NAME[] = L"Marovik.PerfReference";
constexpr int CLIENT_WIDTH = 800;
constexpr int CLIENT_HEIGHT = 582;
constexpr COLORREF FILL = RGB(20, 57, 60);
constexpr int EXIT_NO_ICON = 3;

bool RepaintOnMove = false;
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
        if (FrameDc[0] != nullptr && FirstFramePainted) {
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
        const int frame = (static_cast<short>(LOWORD(lParam)) / 2) & 1;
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
    WithButtons = std::wcsstr(command_line, L"--buttons") != nullptr;
    WithIcon = std::wcsstr(command_line, L"--icon") != nullptr;
    CopyOnKey = std::wcsstr(command_line, L"--copy") != nullptr;
    if (CopyOnKey)
        TakeClipboardText();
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
