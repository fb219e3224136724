/*
 * Packs client points into an lParam and moves the real pointer in screen coordinates.
 */
#include "tests/support/input_win.h"

#include <cstdint>

LPARAM ClientPoint(int x, int y)
{
    // The 16-bit casts keep a negative x out of the high word: -1 becomes 0xFFFF.
    return static_cast<LPARAM>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(x)) |
                               static_cast<std::uint32_t>(static_cast<std::uint16_t>(y)) << 16);
}

void PointerTo(HWND window, int x, int y)
{
    POINT p = {x, y};
    if (window != nullptr)
        ClientToScreen(window, &p);
    SetCursorPos(p.x, p.y);
}

void PointerAway()
{
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 2, 2);
}
