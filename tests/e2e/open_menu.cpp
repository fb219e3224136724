/*
 * Finds the popup menu a program has open and reads its items from outside the process. A hook
 * puts the reader library on the menu's thread, a registered message asks it for the items, and
 * the answer comes back as WM_COPYDATA to a hidden window of the driver. That answer arrives while
 * the driver is still inside its own send, so ReceiverProc has filled ReceivedLines and Received
 * by the time ReadMenuItems parses them.
 */
#include "tests/e2e/driver_common.h"

#include <cwchar>

namespace {

// What the reader in the program sent back.
std::wstring ReceivedLines;
bool Received = false;

LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        const auto* text = static_cast<const wchar_t*>(data->lpData);
        // The sender's buffer is valid only during this message, so the text is copied; the byte
        // count bounds the search for its terminator.
        ReceivedLines.assign(text, wcsnlen(text, data->cbData / sizeof(wchar_t)));
        Received = true;
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND Receiver()
{
    // Made once, and owned by the thread that first asks for it; message-only, so it never shows.
    static HWND receiver = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = ReceiverProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"Marovik.E2E.MenuItems";
        RegisterClassW(&wc);
        return CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    }();
    return receiver;
}

// The reader library beside the driver's own executable.
HMODULE Reader()
{
    static HMODULE reader = [] {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring folder = path;
        // Keeps the last backslash: "C:\t\driver.exe" becomes "C:\t\".
        folder.resize(folder.find_last_of(L'\\') + 1);
        return LoadLibraryW((folder + L"e2e_menu_reader.dll").c_str());
    }();
    return reader;
}

}  // namespace

HWND OpenMenuOf(const Program& p)
{
    const HWND menu = TopWindowOf(p.pi.dwProcessId, L"#32768");
    return menu != nullptr && IsWindowVisible(menu) ? menu : nullptr;
}

bool ReadMenuItems(HWND menu_window, std::vector<MenuItem>* items)
{
    items->clear();
    const HMODULE reader = Reader();
    const auto hook_proc = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(GetProcAddress(reader, "ReadMenuHook")));
    if (reader == nullptr || hook_proc == nullptr) {
        Fail("the menu reader e2e_menu_reader.dll cannot be loaded beside the driver");
        return false;
    }
    const HHOOK hook =
        SetWindowsHookExW(WH_CALLWNDPROC, hook_proc, reader, GetWindowThreadProcessId(menu_window, nullptr));
    if (hook == nullptr) {
        Fail("no hook on the menu's thread (error %lu)", GetLastError());
        return false;
    }
    // Cleared before each request, or an earlier answer would pass for this one.
    Received = false;
    DWORD_PTR result = 0;
    SendMessageTimeoutW(menu_window, RegisterWindowMessageW(L"Marovik.E2E.ReadMenu"),
                        reinterpret_cast<WPARAM>(Receiver()), 0, SMTO_NORMAL, EFFECT_MS, &result);
    UnhookWindowsHookEx(hook);
    if (!Received)
        return false;
    std::size_t start = 0;
    while (start < ReceivedLines.size()) {
        const std::size_t end = ReceivedLines.find(L'\n', start);
        const std::wstring line = ReceivedLines.substr(start, end - start);
        start = end == std::wstring::npos ? ReceivedLines.size() : end + 1;
        MenuItem item = {};
        wchar_t* rest = nullptr;
        item.id = static_cast<UINT>(std::wcstoul(line.c_str(), &rest, 10));
        // Each number ends at a tab, which the next wcstoul skips as white space: "7\t0\t8\tOpen"
        // gives 7, 0 and 8, leaving rest at the tab before "Open".
        item.type = static_cast<UINT>(std::wcstoul(rest, &rest, 10));
        item.state = static_cast<UINT>(std::wcstoul(rest, &rest, 10));
        if (*rest == L'\t')
            item.text = rest + 1;
        items->push_back(item);
    }
    return true;
}
