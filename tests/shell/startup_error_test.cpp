#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "resources/resource_ids.h"
#include "shell/shell_win.h"
#include "shell/texts.h"

namespace {

struct Seen {
    bool dialog = false;
    bool visible = false;
    std::wstring text;
};
Seen SeenDialog;

BOOL CALLBACK FindDialog(HWND window, LPARAM)
{
    wchar_t cls[16] = {};
    GetClassNameW(window, cls, 16);
    if (std::wstring(cls) != L"#32770")
        return TRUE;
    SeenDialog.dialog = true;
    SeenDialog.visible = IsWindowVisible(window) != FALSE;
    wchar_t text[256] = {};
    GetDlgItemTextW(window, IDC_ERROR_TEXT, text, 256);
    SeenDialog.text = text;
    PostMessageW(window, WM_COMMAND, IDOK, 0);  // the user dismisses it
    return FALSE;
}

void CALLBACK LookAtTheDialog(HWND, UINT, UINT_PTR id, DWORD)
{
    KillTimer(nullptr, id);
    EnumThreadWindows(GetCurrentThreadId(), FindDialog, 0);
}

// A refused main window has posted the quit request before the dialog exists (its
// WM_DESTROY did); the dialog must still wait for the user.
TEST(StartupError, StaysUntilDismissedDespiteAPendingQuitRequest)
{
    UiLanguage = 2;
    PostQuitMessage(0);
    SetTimer(nullptr, 0, 700, LookAtTheDialog);
    const ULONGLONG start = GetTickCount64();
    ShowStartupError(GetModuleHandleW(nullptr));
    const ULONGLONG shown_ms = GetTickCount64() - start;

    EXPECT_GE(shown_ms, 650u);
    EXPECT_TRUE(SeenDialog.dialog && SeenDialog.visible);
    EXPECT_EQ(SeenDialog.text, L"Impossible d\u2019ouvrir la carte lunaire.");
    UiLanguage = 0;
}

}  // namespace
