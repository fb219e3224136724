#include "render/paint_win.h"
#include "resources/resource_ids.h"
#include "shell/accessible_win.h"
#include "shell/app_state.h"
#include "shell/clipboard_win.h"
#include "shell/command_line.h"
#include "shell/history_keys_win.h"
#include "shell/paste_message_win.h"
#include "shell/shell_win.h"

HICON SmallIcon = nullptr;

namespace {

// Handle of the named mutex that marks a running instance; never waited on.
HANDLE InstanceMutex = nullptr;

constexpr wchar_t WINDOW_CLASS[] = L"Marovik.Profile.1";
constexpr wchar_t INSTANCE_MUTEX[] = L"Marovik.Profile.Instance";
constexpr DWORD MAIN_WINDOW_STYLE = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

void RegisterMainWindowClass(HINSTANCE instance)
{
    WNDCLASSW wc = {};
    wc.style = 0;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_MAROVIK));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = nullptr;
    wc.lpszClassName = WINDOW_CLASS;
    RegisterClassW(&wc);
}

HWND CreateMainWindow(HINSTANCE instance)
{
    RECT rect = {0, 0, ScaleToDpi(800), ScaleToDpi(582)};
    AdjustWindowRectEx(&rect, MAIN_WINDOW_STYLE, FALSE, 0);
    return CreateWindowExW(0, WINDOW_CLASS, TXT_PROGRAM_NAME, MAIN_WINDOW_STYLE, CW_USEDEFAULT, CW_USEDEFAULT,
                           rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, instance, nullptr);
}

// The focus ring: the main window, then the three buttons. Focus anywhere else counts as
// being on the last entry, so Tab returns to the main window.
void CycleFocus(HWND main_window)
{
    const HWND ring[4] = {main_window, ZoomOutButton, ZoomInButton, FullMapButton};
    const HWND focus = GetFocus();
    int j = 3;
    for (int i = 0; i < 3; ++i) {
        if (focus == ring[i]) {
            j = i;
            break;
        }
    }
    const int step = GetKeyState(VK_SHIFT) < 0 ? 3 : 1;
    SetFocus(ring[(j + step) % 4]);
}

void RunMessageLoop(HWND main_window)
{
    MSG msg = {};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        EndPasteMessageOnInput(msg, main_window);
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_TAB) {
            CycleFocus(main_window);
            continue;
        }
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && GetParent(msg.hwnd) == main_window) {
            SendMessageW(msg.hwnd, BM_CLICK, 0, 0);
            continue;
        }
        // The same for the window's keys that mean nothing to a button.
        if (msg.message == WM_KEYDOWN && ButtonForwardsKey(msg.wParam) && GetParent(msg.hwnd) == main_window) {
            SendMessageW(main_window, WM_KEYDOWN, msg.wParam, msg.lParam);
            continue;
        }
        // And for the characters of the light's steps, once a key typed them.
        if (msg.message == WM_CHAR && IsMomentChar(msg.wParam) && GetParent(msg.hwnd) == main_window) {
            SendMessageW(main_window, WM_CHAR, msg.wParam, msg.lParam);
            continue;
        }
        // Taken here, like Tab and Enter, because a focused button gets the key message
        // instead of the window.
        if (msg.message == WM_KEYDOWN && IsCopyKey(msg.wParam) &&
            (msg.hwnd == main_window || GetParent(msg.hwnd) == main_window)) {
            CopyProfileToClipboard();
            continue;
        }
        if (msg.message == WM_KEYDOWN && IsPasteKey(msg.wParam) &&
            (msg.hwnd == main_window || GetParent(msg.hwnd) == main_window)) {
            PasteTransectFromClipboard();
            AnnounceChanges();
            continue;
        }
        if (msg.message == WM_KEYDOWN && (IsUndoKey(msg.wParam) || IsRedoKey(msg.wParam)) &&
            (msg.hwnd == main_window || GetParent(msg.hwnd) == main_window)) {
            OnHistoryKey(msg.wParam);
            AnnounceChanges();
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

INT_PTR CALLBACK StartupErrorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG: SetDlgItemTextW(dialog, IDC_ERROR_TEXT, LocalizedText(TXT_OPEN_FAILED)); return TRUE;
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    default: return FALSE;
    }
}

}  // namespace

void ShowStartupError(HINSTANCE instance)
{
    // The refused window has already run its WM_DESTROY, which posted the quit request;
    // a pending quit request ends a modal dialog before anyone could read it. No window
    // exists now, so that request is stale.
    MSG pending;
    while (PeekMessageW(&pending, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_STARTUP_ERROR), nullptr, StartupErrorDialogProc, 0);
}

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    SetProcessDPIAware();
    Dpi = static_cast<int>(GetDpiForSystem());
    SelectUiLanguage();
    InstallMapLightPlatform();
    InstallGlobeRasterPlatform();

    InstanceMutex = CreateMutexW(nullptr, FALSE, INSTANCE_MUTEX);
    if (InstanceMutex == nullptr)
        return 1;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        const HWND running = FindWindowW(WINDOW_CLASS, nullptr);
        if (running != nullptr) {
            // The started process may bring a window to the front and lends that right to the
            // running one, which alone can give its own window the keyboard focus.
            DWORD process = 0;
            GetWindowThreadProcessId(running, &process);
            AllowSetForegroundWindow(process);
            ShowWindow(running, SW_RESTORE);
            SetForegroundWindow(running);
            PostMessageW(running, WM_COMMAND, CMD_OPEN, 0);
        }
        CloseHandle(InstanceMutex);
        return 0;
    }

    SmallIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_MAROVIK), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    RegisterMainWindowClass(instance);
    const HWND main_window = CreateMainWindow(instance);
    if (main_window == nullptr) {
        ShowStartupError(instance);
        CloseHandle(InstanceMutex);
        return 1;
    }

    // The CRT's view of the command line is not the argument text: take it from the
    // process command line itself.
    const bool stay_hidden = IsTrayArgument(ArgumentText(GetCommandLineW())) && TrayIconAdded;
    if (!stay_hidden)
        ShowWindow(main_window, SW_SHOW);

    RunMessageLoop(main_window);
    EndAccessibility();

    DestroyIcon(SmallIcon);
    CloseHandle(InstanceMutex);
    return 0;
}
