// Finding another process's top-level windows, for the programs that drive Marovik.exe
// from outside (the end-to-end driver and the performance probe).
#pragma once

#include <windows.h>

// The first top-level window of class cls that belongs to process pid, or none.
HWND TopWindowOf(DWORD pid, const wchar_t* cls);

// How many top-level windows of process pid are on the screen.
int VisibleWindowsOf(DWORD pid);
