// Measures the real Marovik.exe from outside, beside the bare reference program, in the
// same Wine prefix and on the same display. <controls> is the reference built with the
// program's manifest, started with its three buttons; <icon> the one built with the
// program's resources, started with the buttons and its notification icon. Prints one
// result per line for run.sh:
//
//   perf_probe startup <program> <reference> <controls> <icon> <rounds>
//       startup <ours|reference|controls|icon> <ms from CreateProcess to the first frame> window=<ms> visible=<ms>
//   perf_probe memory <program> <reference> <controls> <icon>
//       memory <ours|reference|controls> <stage> vmrss=<KiB> anon=<KiB> file=<KiB> image=<KiB> working_set=<KiB>
//       pan frames=<n> missed=<n> seconds=<s>
//   perf_probe fps <program> <reference> <controls> <icon> <rounds>
//       fps <hover|drag> <ours|floor> frames=<n> missed=<n> seconds=<s>
//       fps loop floor fps=<n>
//   perf_probe copy <program> <reference> <controls> <icon> <rounds>
//       copy frame ms=<ms per hover frame of the longest profile>
//       copy <ours|table> ms=<ms from the Ctrl+C key to the clipboard filled and closed> formats=<n>
//
// A frame is counted when the watched part of the window, read back from the screen,
// differs from the last reading; every input waits for its frame before the next one,
// so nothing is merged and every step costs one full repaint.
#include <windows.h>
#include <psapi.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "tests/support/capture_win.h"
#include "tests/support/input_win.h"
#include "tests/support/linux_proc_win.h"
#include "tests/support/program_win.h"
#include "tests/support/window_search_win.h"

namespace {

constexpr wchar_t PROGRAM_CLASS[] = L"Marovik.Profile.1";
constexpr wchar_t REFERENCE_CLASS[] = L"Marovik.PerfReference";
constexpr int CMD_QUIT = 101;
constexpr int CMD_ZOOM_IN = 103;

// The first frame at 96 DPI in an 800 x 582 client area.
constexpr RECT MAP = {20, 114, 780, 406};
constexpr RECT CHART = {20, 449, 780, 544};
// Both programs paint these two pixels in their first frame.
constexpr POINT HEADER_PIXEL = {2, 2};
constexpr POINT PANEL_PIXEL = {25, 200};
constexpr COLORREF PROGRAM_HEADER = RGB(20, 57, 60);
constexpr COLORREF PROGRAM_MAP_BACKGROUND = RGB(21, 62, 65);
constexpr COLORREF REFERENCE_FILL = RGB(20, 57, 60);
// The reference's exit code when it was asked for a notification icon and none was added.
constexpr DWORD REFERENCE_NO_ICON = 3;

double Seconds()
{
    static LARGE_INTEGER frequency = {};
    if (frequency.QuadPart == 0)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// ---------------------------------------------------------------------------------------
// Programs

// When the window of a started program was first found, and first seen visible.
struct FirstFrameTimes {
    double window_at = 0;
    double visible_at = 0;
};

// Ours ends by its Quit command, the reference by closing its window, so that a
// notification icon goes too.
bool Launch(Program& p, const std::wstring& path, const std::wstring& arguments, bool ours)
{
    p.quit_message = ours ? WM_COMMAND : WM_CLOSE;
    p.quit_wparam = ours ? CMD_QUIT : 0;
    DWORD error = 0;
    if (!LaunchProgram(p, path, arguments, &error)) {
        std::printf("error cannot start %ls (error %lu)\n", path.c_str(), error);
        return false;
    }
    return true;
}

COLORREF PixelOf(HWND window, POINT p)
{
    const HDC dc = GetDC(window);
    const COLORREF colour = GetPixel(dc, p.x, p.y);
    ReleaseDC(window, dc);
    return colour;
}

// Polls every millisecond, so that the wait adds at most that to the time it measures.
bool WaitFirstFrame(Program& p, bool ours, DWORD timeout_ms, FirstFrameTimes* times = nullptr)
{
    const wchar_t* cls = ours ? PROGRAM_CLASS : REFERENCE_CLASS;
    const COLORREF header = ours ? PROGRAM_HEADER : REFERENCE_FILL;
    const COLORREF panel = ours ? PROGRAM_MAP_BACKGROUND : REFERENCE_FILL;
    FirstFrameTimes seen;
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    while (GetTickCount64() < end && Running(p)) {
        if (p.window == nullptr && (p.window = TopWindowOf(p.pi.dwProcessId, cls)) != nullptr)
            seen.window_at = Seconds();
        if (p.window == nullptr || !IsWindowVisible(p.window)) {
            Sleep(1);
            continue;
        }
        if (seen.visible_at == 0)
            seen.visible_at = Seconds();
        if (PixelOf(p.window, HEADER_PIXEL) == header && PixelOf(p.window, PANEL_PIXEL) == panel) {
            if (times != nullptr)
                *times = seen;
            return true;
        }
        Sleep(1);
    }
    DWORD code = STILL_ACTIVE;
    if (!Running(p))
        GetExitCodeProcess(p.pi.hProcess, &code);
    if (code == STILL_ACTIVE)
        std::printf("error no first frame within %lu ms\n", timeout_ms);
    else if (!ours && code == REFERENCE_NO_ICON)
        std::printf("error the bare program ended before its first frame: no notification icon was added\n");
    else
        std::printf("error the program ended with exit code %lu before its first frame\n", code);
    return false;
}

// ---------------------------------------------------------------------------------------
// Reading back a part of a window from the screen

struct Grabber {
    Surface surface;
    std::vector<std::uint32_t> last;
};

void OpenGrabber(Grabber& g, int w, int h)
{
    OpenSurface(g.surface, w, h);
    g.last.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
}

void CloseGrabber(Grabber& g)
{
    CloseSurface(g.surface);
    g = Grabber{};
}

// True when the rectangle of the window differs from the last reading (which it becomes).
bool Changed(Grabber& g, HWND window, const RECT& r)
{
    const HDC dc = GetDC(window);
    CopyToSurface(g.surface, dc, r.left, r.top);
    ReleaseDC(window, dc);
    const std::size_t bytes = g.last.size() * sizeof(std::uint32_t);
    if (std::memcmp(g.surface.bits, g.last.data(), bytes) == 0)
        return false;
    std::memcpy(g.last.data(), g.surface.bits, bytes);
    return true;
}

bool WaitChange(Grabber& g, HWND window, const RECT& r, DWORD timeout_ms)
{
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    for (;;) {
        if (Changed(g, window, r))
            return true;
        if (GetTickCount64() >= end)
            return false;
        Sleep(1);
    }
}

// Waits until two readings a little apart agree.
void WaitSettled(Grabber& g, HWND window, const RECT& r)
{
    Changed(g, window, r);
    for (int i = 0; i < 50; ++i) {
        Sleep(60);
        if (!Changed(g, window, r))
            return;
    }
}

// Steps that showed no frame within the wait are counted as missed and their time is
// left out: the platform now and then drops a pointer move, and one such wait would
// otherwise outweigh hundreds of frames.
struct FrameCount {
    int frames = 0;
    int missed = 0;
    double seconds = 0;  // the time of the steps that showed their frame
};

constexpr DWORD FRAME_WAIT_MS = 500;

// Gives one input and waits for its frame.
template <typename Input>
void Step(FrameCount& count, Grabber& g, HWND window, const RECT& watched, Input input)
{
    const double start = Seconds();
    input();
    if (WaitChange(g, window, watched, FRAME_WAIT_MS)) {
        ++count.frames;
        count.seconds += Seconds() - start;
    } else {
        ++count.missed;
    }
}

// ---------------------------------------------------------------------------------------
// Input

// A press, one move and a release: with the move past the drag threshold it pans by it.
void PostDrag(HWND window, int x0, int y0, int x1, int y1)
{
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(x0, y0));
    PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(x1, y1));
    PostMessageW(window, WM_LBUTTONUP, 0, ClientPoint(x1, y1));
}

// ---------------------------------------------------------------------------------------
// Start-up

struct StartupTimes {
    double window_ms = -1;   // to the window's creation
    double visible_ms = -1;  // to the window being shown
    double frame_ms = -1;    // to the first frame on the screen
};

// A program the probe starts: ours, or the bare reference in one of its forms.
struct Subject {
    const char* name;
    std::wstring path;
    std::wstring arguments;
    bool ours;
};

StartupTimes StartupMs(const Subject& who)
{
    PointerAway();
    ScopedProgram s;
    StartupTimes t;
    const double start = Seconds();
    FirstFrameTimes seen;
    if (!Launch(s.p, who.path, who.arguments, who.ours) || !WaitFirstFrame(s.p, who.ours, 30000, &seen)) {
        std::printf("error no start-up time of %s\n", who.name);
        return t;
    }
    t.frame_ms = (Seconds() - start) * 1000.0;
    t.window_ms = (seen.window_at - start) * 1000.0;
    t.visible_ms = (seen.visible_at - start) * 1000.0;
    return t;
}

void PrintStartup(const char* who, const StartupTimes& t)
{
    std::printf("startup %s %.1f window=%.1f visible=%.1f\n", who, t.frame_ms, t.window_ms, t.visible_ms);
}

template <std::size_t N>
int Startup(const Subject (&subjects)[N], int rounds)
{
    // One unmeasured start each brings the executables and Wine's libraries into the page cache.
    for (const Subject& who : subjects)
        if (StartupMs(who).frame_ms < 0)
            return 1;
    // In turn, so that a slow phase of a shared machine falls on all alike. The order of a
    // round changes from round to round so that, over every N rounds, each program follows
    // each of the others once within a round (the rows of a balanced Latin square: 0, 1,
    // N-1, 2, N-2, ... shifted by the round): a start that leaves work behind for the
    // platform (an icon to remove, a taskbar to redraw) weighs on all of them alike.
    static_assert(N % 2 == 0, "the balanced order is made for an even number of programs");
    std::size_t order[N] = {};
    for (std::size_t i = 1; i < N; ++i)
        order[i] = i % 2 == 1 ? (i + 1) / 2 : N - i / 2;
    for (std::size_t round = 0; round < static_cast<std::size_t>(rounds); ++round)
        for (std::size_t i = 0; i < N; ++i) {
            const Subject& who = subjects[(order[i] + round) % N];
            const StartupTimes t = StartupMs(who);
            if (t.frame_ms < 0)
                return 1;
            PrintStartup(who.name, t);
            std::fflush(stdout);
        }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Memory. A Wine process is a Linux process: its resident memory is in /proc/<pid>/status,
// reached through the Z: drive.

bool ReportMemory(const Program& p, const std::wstring& path, const char* who, const char* stage)
{
    const unsigned pid = LinuxPidOf(path);
    if (pid == 0) {
        std::printf("error no single Linux process of %s found\n", ExecutableName(path).c_str());
        return false;
    }
    const std::string status = ReadWholeFile(ProcEntry(pid, L"status"));
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(p.pi.hProcess, &counters, sizeof counters);
    std::printf("memory %s %s vmrss=%ld anon=%ld file=%ld image=%ld working_set=%llu\n", who, stage,
                StatusKib(status, "VmRSS:"), StatusKib(status, "RssAnon:"), StatusKib(status, "RssFile:"),
                MappedResidentKib(pid, path), static_cast<unsigned long long>(counters.WorkingSetSize / 1024));
    std::fflush(stdout);
    return true;
}

// Pans over the whole globe at zoom 64: from the north limit down to the south one in
// bands of `step_y` pixels, each band a full turn east in steps of `step_x` pixels. Every
// step waits for its frame, so that each view is rasterised. after_band runs after each
// band with its number.
template <typename AfterBand>
FrameCount PanEverywhere(HWND window, Grabber& g, AfterBand after_band)
{
    const int step_x = 740;
    const int step_y = 280;
    const int x_right = MAP.right - 10;
    const int y_top = MAP.top + 6;
    const int x_mid = (MAP.left + MAP.right) / 2;
    // The globe at zoom 64: 360 x 180 degrees of height / 180 * 64 pixels each.
    const double ppd = (MAP.bottom - MAP.top) / 180.0 * 64.0;
    const int turns_x = static_cast<int>(360.0 * ppd / step_x) + 1;
    const int bands = static_cast<int>(180.0 * ppd / step_y) + 2;
    FrameCount count;
    const double start = Seconds();
    auto step = [&](int x0, int y0, int x1, int y1) {
        PostDrag(window, x0, y0, x1, y1);
        if (WaitChange(g, window, MAP, 3000))
            ++count.frames;
        else
            ++count.missed;
    };
    // North until the view stops at the pole (not counted: the last steps change nothing).
    for (int i = 0; i < bands / 2 + 1; ++i) {
        PostDrag(window, x_mid, y_top, x_mid, y_top + step_y);
        WaitChange(g, window, MAP, 1000);
    }
    for (int band = 0; band < bands; ++band) {
        for (int i = 0; i < turns_x; ++i)
            step(x_right, y_top + 100, x_right - step_x, y_top + 100);
        step(x_mid, y_top + step_y, x_mid, y_top);
        after_band(band);
    }
    count.seconds = Seconds() - start;
    return count;
}

// Both forms of the reference, then ours: after the first frame and the second, at zoom
// 64 before the pan, after every band of the pan (a leak shows as a slope there, a step
// of the heap as one jump) and after it.
int Memory(const Subject& program, const Subject (&references)[2])
{
    for (const Subject& who : references) {
        PointerAway();
        ScopedProgram s;
        if (!Launch(s.p, who.path, who.arguments, false) || !WaitFirstFrame(s.p, false, 30000))
            return 1;
        Sleep(1000);
        if (!ReportMemory(s.p, who.path, who.name, "first_frame"))
            return 1;
    }
    PointerAway();
    ScopedProgram s;
    if (!Launch(s.p, program.path, program.arguments, true) || !WaitFirstFrame(s.p, true, 30000))
        return 1;
    const HWND w = s.p.window;
    Grabber g;
    OpenGrabber(g, MAP.right - MAP.left, MAP.bottom - MAP.top);
    WaitSettled(g, w, MAP);
    Sleep(1000);
    if (!ReportMemory(s.p, program.path, "ours", "first_frame"))
        return 1;
    // The same frame once more, with no rebuild: what a frame costs beyond the first.
    InvalidateRect(w, nullptr, FALSE);
    Sleep(1000);
    if (!ReportMemory(s.p, program.path, "ours", "second_frame"))
        return 1;
    for (int i = 0; i < 6; ++i) {
        PostMessageW(GetDlgItem(w, CMD_ZOOM_IN), BM_CLICK, 0, 0);
        WaitChange(g, w, MAP, 3000);
    }
    WaitSettled(g, w, MAP);
    Sleep(1000);
    if (!ReportMemory(s.p, program.path, "ours", "zoomed"))
        return 1;
    bool ok = true;
    const FrameCount pan = PanEverywhere(w, g, [&](int band) {
        const std::string stage = "band" + std::to_string(band);
        ok = ReportMemory(s.p, program.path, "ours", stage.c_str()) && ok;
    });
    std::printf("pan frames=%d missed=%d seconds=%.2f\n", pan.frames, pan.missed, pan.seconds);
    WaitSettled(g, w, MAP);
    Sleep(1000);
    ok = ReportMemory(s.p, program.path, "ours", "panned") && ok;
    CloseGrabber(g);
    return ok ? 0 : 1;
}

// ---------------------------------------------------------------------------------------
// Frames per second

// The real pointer sweeps the chart, 2 pixels a step (each step shows another sample of
// the start profile), there and back, `sweeps` times.
FrameCount HoverSweep(HWND window, int sweeps)
{
    Grabber g;
    OpenGrabber(g, CHART.right - CHART.left, CHART.bottom - CHART.top);
    const int y = CHART.top + 20;
    PointerTo(window, CHART.left + 2, y);
    WaitChange(g, window, CHART, 3000);
    WaitSettled(g, window, CHART);
    FrameCount count;
    for (int sweep = 0; sweep < sweeps; ++sweep) {
        for (int i = 1; i < 2 * 376; ++i) {
            const int offset = i < 376 ? 2 + 2 * i : 2 + 2 * (2 * 376 - i);
            Step(count, g, window, CHART, [&] { PointerTo(window, CHART.left + offset, y); });
        }
    }
    PointerAway();
    CloseGrabber(g);
    return count;
}

// A drag in the map, 6 pixels a move, swinging 300 pixels either way about the middle.
FrameCount DragPan(HWND window, int moves)
{
    Grabber g;
    OpenGrabber(g, MAP.right - MAP.left, MAP.bottom - MAP.top);
    PointerAway();
    WaitSettled(g, window, MAP);
    const int x0 = (MAP.left + MAP.right) / 2;
    const int y0 = (MAP.top + MAP.bottom) / 2;
    PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(x0, y0));
    FrameCount count;
    int x = x0;
    int direction = 6;
    for (int i = 0; i < moves; ++i) {
        if (std::abs(x + direction - x0) > 300)
            direction = -direction;
        x += direction;
        Step(count, g, window, MAP, [&] { PostMessageW(window, WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(x, y0)); });
    }
    PostMessageW(window, WM_LBUTTONUP, 0, ClientPoint(x, y0));
    CloseGrabber(g);
    return count;
}

void PrintFrames(const char* what, const char* who, const FrameCount& c)
{
    std::printf("fps %s %s frames=%d missed=%d seconds=%.3f\n", what, who, c.frames, c.missed, c.seconds);
    std::fflush(stdout);
}

int Fps(const std::wstring& program, const std::wstring& reference, int rounds)
{
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            const bool ours = side == 1;
            PointerAway();
            ScopedProgram s;
            if (!Launch(s.p, ours ? program : reference, ours ? L"" : L" --frames", ours) ||
                !WaitFirstFrame(s.p, ours, 30000))
                return 1;
            PrintFrames("hover", ours ? "ours" : "floor", HoverSweep(s.p.window, 1));
            PrintFrames("drag", ours ? "ours" : "floor", DragPan(s.p.window, 600));
        }
    }
    PointerAway();
    ScopedProgram loop;
    if (!Launch(loop.p, reference, L" --loop 3000", false))
        return 1;
    WaitForSingleObject(loop.p.pi.hProcess, 120000);
    DWORD code = 0;
    GetExitCodeProcess(loop.p.pi.hProcess, &code);
    std::printf("fps loop floor fps=%lu\n", code);
    return 0;
}

// ---------------------------------------------------------------------------------------
// The copy of the longest profile: ours puts the table and the figure, the reference the
// same table alone through the same clipboard calls (it takes the text from the clipboard
// when it starts), so that the difference is what the figure and the table's formatting
// cost together.

// A hidden window of the probe's own, so that it can put a text on the clipboard and take it
// back (an owner window is needed for that).
HWND ClipboardOwner()
{
    static HWND owner = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    return owner;
}

bool OpenClipboardWithin(DWORD timeout_ms)
{
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    while (!OpenClipboard(ClipboardOwner())) {
        if (GetTickCount64() >= end)
            return false;
        Sleep(1);
    }
    return true;
}

bool PutText(const wchar_t* text)
{
    if (!OpenClipboardWithin(5000))
        return false;
    EmptyClipboard();
    const SIZE_T bytes = (std::wcslen(text) + 1) * sizeof(wchar_t);
    const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool put = false;
    if (block != nullptr) {
        std::memcpy(GlobalLock(block), text, bytes);
        GlobalUnlock(block);
        put = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        if (!put)
            GlobalFree(block);
    }
    CloseClipboard();
    return put;
}

void Chord(WORD key)
{
    INPUT in[4] = {};
    for (INPUT& i : in)
        i.type = INPUT_KEYBOARD;
    in[0].ki.wVk = VK_CONTROL;
    in[1].ki.wVk = key;
    in[2].ki.wVk = key;
    in[2].ki.dwFlags = KEYEVENTF_KEYUP;
    in[3].ki.wVk = VK_CONTROL;
    in[3].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(4, in, sizeof(INPUT));
}

bool InFront(HWND window)
{
    SetForegroundWindow(window);
    const ULONGLONG end = GetTickCount64() + 5000;
    while (GetForegroundWindow() != window) {
        if (GetTickCount64() >= end)
            return false;
        Sleep(1);
    }
    return true;
}

// One Ctrl+C into window, timed from the key to the clipboard owned by it and closed again.
// The probe takes the clipboard first, so that the change of owner tells the copy.
double CopyMs(HWND window, int* formats)
{
    if (!InFront(window) || !OpenClipboardWithin(5000))
        return -1;
    EmptyClipboard();
    CloseClipboard();
    const double start = Seconds();
    Chord('C');
    const ULONGLONG end = GetTickCount64() + 10000;
    while (GetClipboardOwner() != window || !OpenClipboard(ClipboardOwner())) {
        if (GetTickCount64() >= end)
            return -1;
        Sleep(0);
    }
    const double ms = (Seconds() - start) * 1000.0;
    *formats = CountClipboardFormats();
    CloseClipboard();
    return ms;
}

int Copy(const Subject& program, const std::wstring& reference, int rounds)
{
    PointerAway();
    ScopedProgram ours;
    if (!Launch(ours.p, program.path, L"", true) || !WaitFirstFrame(ours.p, true, 30000))
        return 1;
    // The longest profile: half the globe along the equator, 5761 samples.
    Grabber g;
    OpenGrabber(g, CHART.right - CHART.left, CHART.bottom - CHART.top);
    WaitSettled(g, ours.p.window, CHART);
    if (!PutText(L"0 0 180 0") || !InFront(ours.p.window))
        return 1;
    Chord('V');
    if (!WaitChange(g, ours.p.window, CHART, 10000)) {
        std::printf("error the paste of the longest profile showed nothing\n");
        return 1;
    }
    CloseGrabber(g);
    const FrameCount hover = HoverSweep(ours.p.window, 1);
    std::printf("copy frame ms=%.2f frames=%d\n", hover.frames > 0 ? hover.seconds * 1000.0 / hover.frames : -1.0,
                hover.frames);
    // The table on the clipboard for the reference to take.
    int formats = 0;
    if (CopyMs(ours.p.window, &formats) < 0)
        return 1;
    ScopedProgram table;
    if (!Launch(table.p, reference, L" --copy", false) || !WaitFirstFrame(table.p, false, 30000))
        return 1;
    for (int round = 0; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            const HWND w = side == 0 ? ours.p.window : table.p.window;
            const double ms = CopyMs(w, &formats);
            if (ms < 0) {
                std::printf("error a copy did not come\n");
                return 1;
            }
            std::printf("copy %s ms=%.2f formats=%d\n", side == 0 ? "ours" : "table", ms, formats);
            std::fflush(stdout);
        }
    }
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 6) {
        std::printf("usage: perf_probe <startup|memory|fps|copy> <program> <reference> <controls> <icon> [rounds]\n");
        return 2;
    }
    const std::wstring mode = argv[1];
    const Subject ours = {"ours", argv[2], L"", true};
    const Subject reference = {"reference", argv[3], L"", false};
    const Subject controls = {"controls", argv[4], L" --buttons", false};
    const Subject icon = {"icon", argv[5], L" --buttons --icon", false};
    const int count = argc > 6 ? static_cast<int>(std::wcstol(argv[6], nullptr, 10)) : 0;
    if (mode == L"startup")
        return Startup({reference, controls, icon, ours}, count > 0 ? count : 9);
    if (mode == L"memory")
        return Memory(ours, {reference, controls});
    if (mode == L"fps")
        return Fps(ours.path, reference.path, count > 0 ? count : 2);
    if (mode == L"copy")
        return Copy(ours, reference.path, count > 0 ? count : 20);
    std::printf("unknown mode\n");
    return 2;
}
