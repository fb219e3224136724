/*
 * Both searches hand EnumWindows a record on their own stack through the LPARAM; the callbacks
 * keep only windows of the wanted process and write the result into that record, which the caller
 * reads once the enumeration has returned.
 */
#include "tests/support/window_search_win.h"

#include <cwchar>

namespace {

struct ClassSearch {
    DWORD pid;
    const wchar_t* cls;
    HWND found;
};

BOOL CALLBACK VisitForClass(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<ClassSearch*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    // Room for 63 characters and the terminator: a longer class name arrives cut and can't equal a
    // longer cls.
    wchar_t cls[64] = {};
    GetClassNameW(window, cls, 64);
    if (pid == search->pid && std::wcscmp(cls, search->cls) == 0) {
        search->found = window;
        // FALSE ends the enumeration, so the first match is kept.
        return FALSE;
    }
    return TRUE;
}

struct VisibleSearch {
    DWORD pid;
    int visible;
};

BOOL CALLBACK CountVisible(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<VisibleSearch*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == search->pid && IsWindowVisible(window))
        ++search->visible;
    return TRUE;
}

}  // namespace

HWND TopWindowOf(DWORD pid, const wchar_t* cls)
{
    ClassSearch search = {pid, cls, nullptr};
    EnumWindows(VisitForClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

int VisibleWindowsOf(DWORD pid)
{
    VisibleSearch search = {pid, 0};
    EnumWindows(CountVisible, reinterpret_cast<LPARAM>(&search));
    return search.visible;
}
