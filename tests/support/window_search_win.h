// Finding another process's top-level window, for the programs that drive Marovik.exe
// from outside (the end-to-end driver and the performance probe).
#pragma once

#include <windows.h>

#include <cwchar>

namespace window_search {

struct Search {
    DWORD pid;
    const wchar_t* cls;
    HWND found;
};

inline BOOL CALLBACK Visit(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<Search*>(lParam);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t cls[64] = {};
    GetClassNameW(window, cls, 64);
    if (pid == search->pid && std::wcscmp(cls, search->cls) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace window_search

// The first top-level window of class cls that belongs to process pid, or none.
inline HWND TopWindowOf(DWORD pid, const wchar_t* cls)
{
    window_search::Search search = {pid, cls, nullptr};
    EnumWindows(window_search::Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}
