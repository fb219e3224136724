#include "shell/clipboard_win.h"

#include <cstring>
#include <string>

#include "exchange/name_paste.h"
#include "exchange/profile_table.h"
#include "exchange/transect_paste.h"
#include "shell/app_state.h"
#include "shell/gazetteer_win.h"
#include "terrain/transect_edit.h"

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

bool IsPasteKey(WPARAM key)
{
    // The key first, as for the copy keys: every other key passes without a look at the
    // keyboard state.
    if (key == 'V')
        return GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0;
    if (key == VK_INSERT)
        return GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
    return false;
}

void CopyProfileToClipboard()
{
    if (Profile.samples.empty())
        return;
    const std::wstring text = ProfileTableText(Profile, Terrain.elevation);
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

namespace {

// The clipboard's text, at most one character more than a paste looks at (so that a longer
// one is seen to be longer), up to its terminating NUL. Copied out at once, so that the
// clipboard is held only for that; empty when there is none or it cannot be read.
std::wstring ClipboardTextForPaste()
{
    std::wstring text;
    if (!OpenClipboardPatiently(MainWindow))
        return text;
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (data != nullptr) {
        const SIZE_T available = GlobalSize(data) / sizeof(wchar_t);
        const auto* chars = static_cast<const wchar_t*>(GlobalLock(data));
        if (chars != nullptr) {
            const SIZE_T limit = available < PASTE_TEXT_LIMIT + 1 ? available : PASTE_TEXT_LIMIT + 1;
            SIZE_T length = 0;
            while (length < limit && chars[length] != L'\0')
                ++length;
            text.assign(chars, length);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

}  // namespace

void PasteTransectFromClipboard()
{
    const std::wstring text = ClipboardTextForPaste();
    PastedTransect pasted = ParseTransectText(text.c_str(), text.size());
    if (!pasted.valid)
        pasted = ParseNamedTransect(text.c_str(), text.size(), LookUpPlaceName, nullptr);
    if (!pasted.valid) {
        MessageBeep(MB_ICONWARNING);
        return;
    }
    PlaceTransect(pasted.a, pasted.b);
}
