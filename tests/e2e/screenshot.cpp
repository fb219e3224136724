// Pictures of the program for the scripts: the screenshot that tests/e2e/run.sh makes, and
// the capture of an instance already running that scripts/run.sh asks for.
#include "tests/e2e/cases.h"

#include <cstdio>

#include "tests/e2e/driver_common.h"

// Starts the given program, waits for its first frame and saves the window as it is on
// the screen.
void Screenshot(const std::wstring& variant, const std::wstring& out)
{
    ScopedProgram s;
    if (!StartShown(s.p, variant.c_str()))
        return;
    PointerAway();
    Pump(500);
    SettledClient(s.p.window);
    RECT r;
    GetWindowRect(s.p.window, &r);
    SaveBmp(out, CaptureScreen(r.left, r.top, r.right - r.left, r.bottom - r.top));
}

// Saves the window of an instance that is already running, once it is painted.
int CaptureRunning(const std::wstring& out)
{
    PointerAway();  // no hovered sample in the picture
    HWND window = nullptr;
    const bool shown = WaitUntil(
        [&] {
            window = FindWindowW(WINDOW_CLASS, nullptr);
            return window != nullptr && IsWindowVisible(window) && CaptureClient(window).At(2, 2) == HEADER_BAND;
        },
        60000);
    if (!shown) {
        std::printf("no Marovik window appeared\n");
        return 1;
    }
    // The pointer may have rested over the chart before the desktop took the move away: a
    // move over the help line ends that hover, and the move away keeps it ended.
    PointerTo(window, 400, 570);
    Pump(100);
    PointerAway();
    WaitUntil([&] { return !ShowsHoverLine(CaptureClient(window)); }, EFFECT_MS);
    SettledClient(window);
    RECT r;
    GetWindowRect(window, &r);
    SaveBmp(out, CaptureScreen(r.left, r.top, r.right - r.left, r.bottom - r.top));
    return 0;
}
