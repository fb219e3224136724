#include "shell/app_state.h"
#include "shell/shell_win.h"

#include <shellapi.h>

namespace {

NOTIFYICONDATAW IconIdentity()
{
    NOTIFYICONDATAW data = {};
    data.cbSize = sizeof(NOTIFYICONDATAW);
    data.hWnd = MainWindow;
    data.uID = 1;
    return data;
}

void OpenTrayMenu()
{
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, CMD_OPEN, LocalizedText(TXT_OPEN));
    AppendMenuW(menu, MF_STRING, CMD_QUIT, LocalizedText(TXT_QUIT));
    POINT p = {0, 0};
    GetCursorPos(&p);
    // Without the foreground the menu would not close when the user clicks elsewhere.
    SetForegroundWindow(MainWindow);
    const int id =
        static_cast<int>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, p.x, p.y, 0, MainWindow, nullptr));
    // A message of its own after the menu, so that the platform's switch of the foreground is
    // complete: otherwise the next menu of the icon can close as soon as it opens. WM_NULL
    // goes to DefWindowProcW and does nothing.
    PostMessageW(MainWindow, WM_NULL, 0, 0);
    DestroyMenu(menu);
    // Only after the menu is gone: Quit destroys the window it belongs to.
    if (id != 0)
        HandleCommand(id);
}

}  // namespace

void AddTrayIcon()
{
    NOTIFYICONDATAW data = IconIdentity();
    data.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data.uCallbackMessage = WM_TRAYICON;
    data.hIcon = SmallIcon;
    lstrcpynW(data.szTip, TXT_PROGRAM_NAME, 128);
    const bool ok = Shell_NotifyIconW(NIM_ADD, &data) != FALSE;
    TrayIconAdded = ok;
    if (ok)
        KillTimer(MainWindow, TIMER_TRAY_RETRY);
    else
        SetTimer(MainWindow, TIMER_TRAY_RETRY, 3000, nullptr);
}

void RemoveTrayIcon()
{
    NOTIFYICONDATAW data = IconIdentity();
    Shell_NotifyIconW(NIM_DELETE, &data);
    KillTimer(MainWindow, TIMER_TRAY_RETRY);
}

void HandleTrayNotification(LPARAM code)
{
    switch (code) {
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU: OpenTrayMenu(); break;
    case WM_LBUTTONUP:
    case NIN_KEYSELECT: BringWindowBack(); break;
    default: break;
    }
}
