#include "shell/clipboard_win.h"

#include <cstring>
#include <string>

#include "render/profile_table.h"
#include "shell/app_state.h"

namespace {

constexpr ULONGLONG CLIPBOARD_PATIENCE_MS = 100;
constexpr DWORD CLIPBOARD_RETRY_MS = 10;

// Another program may have the clipboard open for a moment (clipboard managers read every
// change); a short wait outlasts that without making the window feel stuck.
bool OpenClipboardPatiently(HWND owner)
{
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        if (OpenClipboard(owner))
            return true;
        if (GetTickCount64() - start >= CLIPBOARD_PATIENCE_MS)
            return false;
        Sleep(CLIPBOARD_RETRY_MS);
    }
}

}  // namespace

bool IsCopyKey(WPARAM key)
{
    if (key != 'C' && key != VK_INSERT)
        return false;
    return GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0;
}

void CopyProfileToClipboard()
{
    if (Profile.samples.empty())
        return;
    const std::wstring text = ProfileTableText(Profile);
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);

    // Filled before the clipboard is opened, so that it is held as briefly as possible.
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (block == nullptr)
        return;
    void* data = GlobalLock(block);
    if (data == nullptr) {
        GlobalFree(block);
        return;
    }
    std::memcpy(data, text.c_str(), bytes);
    GlobalUnlock(block);

    if (!OpenClipboardPatiently(MainWindow)) {
        GlobalFree(block);
        return;
    }
    // Once SetClipboardData has taken the block it belongs to the clipboard; on every
    // other path it is still ours to free.
    bool taken = false;
    if (EmptyClipboard())
        taken = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    CloseClipboard();
    if (!taken)
        GlobalFree(block);
}
