// Loaded into Marovik.exe through the end-to-end driver's hook on the program's thread. One
// process cannot read another one's menu (under Wine the menu calls answer nothing for a
// foreign menu handle), so the items of the open popup menu are read here, inside the
// program, and handed to the driver.
//
// The driver sends the registered message "Marovik.E2E.ReadMenu" to the open menu's window,
// with its own receiving window as wParam. The hook sees the message before that window
// does and answers with WM_COPYDATA to the receiver: dwData is the number of items, the data
// one line per item in the menu's order, "<id>\t<type flags>\t<state flags>\t<text>\n".
#include <windows.h>

#include <cstddef>
#include <cwchar>

namespace {

constexpr UINT MN_GETHMENU_MESSAGE = 0x01E1;
constexpr std::size_t LINES_SIZE = 2048;

void SendItems(HWND menu_window, HWND receiver)
{
    const HMENU menu = reinterpret_cast<HMENU>(SendMessageW(menu_window, MN_GETHMENU_MESSAGE, 0, 0));
    const int count = GetMenuItemCount(menu);
    wchar_t lines[LINES_SIZE] = {};
    std::size_t used = 0;
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW item = {};
        item.cbSize = sizeof item;
        item.fMask = MIIM_ID | MIIM_FTYPE | MIIM_STATE | MIIM_STRING;
        item.dwTypeData = text;
        item.cch = 256;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &item))
            text[0] = L'\0';
        const int written = std::swprintf(lines + used, LINES_SIZE - used, L"%u\t%u\t%u\t%ls\n", item.wID, item.fType,
                                          item.fState, text);
        if (written < 0)
            break;
        used += static_cast<std::size_t>(written);
    }
    COPYDATASTRUCT data = {};
    data.dwData = static_cast<ULONG_PTR>(count < 0 ? 0 : count);
    data.cbData = static_cast<DWORD>((used + 1) * sizeof(wchar_t));
    data.lpData = lines;
    // As long as the driver waits for its own request (EFFECT_MS): the driver is inside that
    // send meanwhile, and a loaded machine may make it look hung to the platform.
    SendMessageTimeoutW(receiver, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_NORMAL, 15000, nullptr);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK ReadMenuHook(int code, WPARAM wParam, LPARAM lParam)
{
    static const UINT read_menu = RegisterWindowMessageW(L"Marovik.E2E.ReadMenu");
    if (code == HC_ACTION) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (sent->message == read_menu)
            SendItems(sent->hwnd, reinterpret_cast<HWND>(sent->wParam));
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
