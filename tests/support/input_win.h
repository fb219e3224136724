// The real pointer and the packed client points of posted mouse messages.
#pragma once

#include <windows.h>

// (x, y) as the low and high words of a mouse message's lParam.
LPARAM ClientPoint(int x, int y);

// Moves the real pointer to a client point of window (a screen point when window is null).
void PointerTo(HWND window, int x, int y);

// The pointer to the screen's top-right corner, away from every window of the tests.
void PointerAway();
