// Measures the real Marovik.exe from outside, beside the bare reference program, in the
// same Wine prefix and on the same display. <controls> is the reference built with the
// program's manifest, started with its three buttons; <icon> the one built with the
// program's resources, started with the buttons and its notification icon. Prints one
// result per line for run.sh:
//
//   perf_probe startup <program> <reference> <controls> <icon> <rounds>
//       startup <who> <ms from CreateProcess to the first frame> window=<ms> visible=<ms>
//           [attached=<ms> events=<n> object_events=<n> reads=<n> refused=<n>]
//       with <who> one of ours, reference, controls, icon, each also with _client: started
//       with an accessibility client attached (below), which adds the bracketed fields
//   perf_probe memory <program> <reference> <controls> <icon>
//       memory <ours|reference|controls> <stage> vmrss=<KiB> anon=<KiB> file=<KiB> image=<KiB> working_set=<KiB>
//       pan frames=<n> missed=<n> seconds=<s>
//       light_pan frames=<n> missed=<n> seconds=<s>: the same pan with light on, then the
//       stage light_panned
//   perf_probe fps <program> <reference> <controls> <icon> <rounds>
//       fps <hover|drag> <ours|ours_client|floor|parts> frames=<n> missed=<n> seconds=<s>
//           [events=<n> object_events=<n> reads=<n> refused=<n>]
//       fps loop floor fps=<n>
//       floor is the reference copying a prepared bitmap per frame, parts the reference
//       making the program's own per-frame calls (its --parts)
//   perf_probe long <program> <reference> <controls> <icon> <rounds>
//       long <who> frames=<n> missed=<n> seconds=<s> cpu=<s> load=<1-minute load average>
//       a hover sweep over the chart of the longest profile (ours_long: ours pasted to it)
//       and of the start profile (ours), each beside the reference making the frame's own
//       calls with that profile's vertex counts over its made-up curve (parts_long, parts:
//       its --parts --long and --parts) and with the program's own geometry, from the
//       profile's table that ours copied (geometry_long, geometry: its --parts --profile);
//       cpu= is the processor time its Linux process took over the sweep
//   perf_probe light <program> <reference> <controls> <icon> <rounds>
//       light hover <off|on> frames=<n> missed=<n> seconds=<s>
//       parts of the hover sweep with light off and with light on taking turns in one start
//   span hover <idle|running> frames=<n> missed=<n> seconds=<s>
//       the same with light on, without and with a span's statistics computing
//       of the program (off, on, on, off, ..., then on, off, off, on, ... in the next round;
//       light turned on by a pasted moment whose terminator crosses the start transect)
//       light drag <off|on> frames=<n> missed=<n> seconds=<s>
//       parts of a drag of the map taking turns the same way
//       light step zoom=<1|4|64> <on|off> frames=<n> missed=<n> seconds=<s>
//       a step of the moment with light on (the period key) and a view step with light off
//       (the right arrow), each from the key to the map's new frame
//   perf_probe globe <program> <reference> <controls> <icon> <rounds>
//       globe drag <map|globe> frames=<n> missed=<n> seconds=<s>
//       parts of the drag in the map view and in the globe view taking turns in one start of
//       the program (map, globe, globe, map, ..., then globe, map, map, globe, ... in the next
//       round; G switches)
//   perf_probe copy <program> <reference> <controls> <icon> <rounds>
//       copy frame ms=<ms per hover frame of the longest profile>
//       copy <ours|table> ms=<ms from the Ctrl+C key to the clipboard filled and closed> formats=<n>
//
// The accessibility client is what a screen reader does, in a thread of the probe: before
// the program is started it hooks every WinEvent of the other processes (out of context),
// and on the first event of the started program's window it takes that window's client
// object (AccessibleObjectFromWindow, OBJID_CLIENT), retrying every 2 ms until it is given
// one, for the program its window's own (refused= counts the refusals and the platform's
// standard objects given while the window is still being created), and holds it. Every event of the
// program's windows is counted; on those of the client object's children (OBJID_CLIENT
// and a child id) it reads that child's name and value back, as a screen reader reads out
// what changed. It pumps its messages the whole time and lets go of the object and the
// hook before the program is ended. attached= is when it held the object, in ms from
// CreateProcess, or -1 when the window has no object of its own.
//
// A frame is counted when the watched part of the window, read back from the screen,
// differs from the last reading; every input waits for its frame before the next one,
// so nothing is merged and every step costs one full repaint.
#include <windows.h>
#include <oleacc.h>
#include <psapi.h>

#include <atomic>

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
// The accessibility client

constexpr UINT CLIENT_ATTACH = WM_APP + 1;  // install the hook, watch for the program's window
constexpr UINT CLIENT_DETACH = WM_APP + 2;  // let go of the object and the hook
constexpr UINT CLIENT_END = WM_APP + 3;

struct ClientCounts {
    int events = 0;         // events of the program's windows
    int object_events = 0;  // of them, of the children of its client object
    int reads = 0;          // names and values read back on those
    int refused = 0;        // attempts to take the object that failed before one succeeded
};

DWORD ClientThreadId = 0;
HANDLE ClientDone = nullptr;              // set by the client thread when a command is done
std::atomic<bool> ClientWantsOwn{false};  // the program: only its window's own object will do
std::atomic<DWORD> ClientTarget{0};       // the process whose windows it follows
std::atomic<double> ClientAttachedAt{0};  // when it took the object (-1: taking it failed)
std::atomic<int> ClientEvents{0};
std::atomic<int> ClientObjectEvents{0};
std::atomic<int> ClientReads{0};
std::atomic<int> ClientAttempts{0};      // refused attempts to take the object
std::atomic<bool> ClientLooking{false};  // still trying to take it
// Touched by the client thread only.
HWINEVENTHOOK ClientHook = nullptr;
IAccessible* ClientObject = nullptr;
HWND ClientWindow = nullptr;
bool ClientBusy = false;  // a COM call in progress: events that come in meanwhile are only counted

void ReadChild(LONG child)
{
    VARIANT id;
    VariantInit(&id);
    id.vt = VT_I4;
    id.lVal = child;
    BSTR name = nullptr;
    if (SUCCEEDED(ClientObject->get_accName(id, &name)))
        SysFreeString(name);
    BSTR value = nullptr;
    if (SUCCEEDED(ClientObject->get_accValue(id, &value)))
        SysFreeString(value);
    ClientReads.fetch_add(1);
}

// The program's own client object: its map, chart, status line and three buttons.
constexpr long PROGRAM_CHILDREN = 6;

// Takes the client object of the program's main window, unless it holds it already. Tried
// on the window's first event and then every few milliseconds until it succeeds: under
// this Wine the window's creation is the only event it sees of it. While the program's
// window is still being created it leaves the request to the platform, which hands out its
// standard client object (the buttons only); that one is let go again and counted as
// refused, since a screen reader asks again on the window's next events. The bare programs
// have no object of their own, so theirs is the standard one.
void TakeObject(HWND top)
{
    if (ClientObject != nullptr)
        return;
    ClientBusy = true;
    void* object_pointer = nullptr;
    if (SUCCEEDED(AccessibleObjectFromWindow(top, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                             &object_pointer)) &&
        object_pointer != nullptr) {
        IAccessible* object = static_cast<IAccessible*>(object_pointer);
        long children = 0;
        if (!ClientWantsOwn.load() ||
            (SUCCEEDED(object->get_accChildCount(&children)) && children == PROGRAM_CHILDREN)) {
            ClientObject = object;
            ClientWindow = top;
            ClientAttachedAt.store(Seconds());
        } else {
            object->Release();
            ClientAttempts.fetch_add(1);
        }
    } else {
        ClientAttempts.fetch_add(1);
    }
    ClientBusy = false;
}

void CALLBACK OnWinEvent(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD)
{
    if (window == nullptr)
        return;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid == 0 || pid != ClientTarget.load())
        return;
    ClientEvents.fetch_add(1);
    // Its main window: not the platform's own windows that the process also has.
    const HWND top = GetAncestor(window, GA_ROOT);
    wchar_t cls[64] = {};
    if (top == nullptr || GetClassNameW(top, cls, 64) == 0 ||
        (std::wcscmp(cls, PROGRAM_CLASS) != 0 && std::wcscmp(cls, REFERENCE_CLASS) != 0))
        return;
    if (ClientBusy)
        return;
    if (ClientLooking.load())
        TakeObject(top);
    if (ClientObject != nullptr && window == ClientWindow && object == OBJID_CLIENT && child > 0) {
        ClientObjectEvents.fetch_add(1);
        ClientBusy = true;
        ReadChild(child);
        ClientBusy = false;
    }
}

DWORD WINAPI ClientThread(void*)
{
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the thread's queue, before anyone posts to it
    SetEvent(ClientDone);
    for (;;) {
        // Until it holds the object of the program's window, it looks for it every 2 ms.
        const bool looking = ClientLooking.load() && ClientObject == nullptr && ClientTarget.load() != 0;
        if (looking) {
            const HWND top = TopWindowOf(ClientTarget.load(), PROGRAM_CLASS);
            const HWND window = top != nullptr ? top : TopWindowOf(ClientTarget.load(), REFERENCE_CLASS);
            if (window != nullptr)
                TakeObject(window);
        }
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjectsEx(0, nullptr, looking ? 2 : INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
            continue;
        }
        if (msg.message == WM_QUIT)
            break;
        if (msg.hwnd == nullptr && msg.message == CLIENT_ATTACH) {
            ClientEvents.store(0);
            ClientObjectEvents.store(0);
            ClientReads.store(0);
            ClientAttachedAt.store(0);
            ClientAttempts.store(0);
            ClientLooking.store(true);
            ClientHook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, OnWinEvent, 0, 0,
                                         WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
            SetEvent(ClientDone);
            continue;
        }
        if (msg.hwnd == nullptr && msg.message == CLIENT_DETACH) {
            ClientLooking.store(false);
            if (ClientObject != nullptr)
                ClientObject->Release();
            ClientObject = nullptr;
            ClientWindow = nullptr;
            if (ClientHook != nullptr)
                UnhookWinEvent(ClientHook);
            ClientHook = nullptr;
            ClientTarget.store(0);
            SetEvent(ClientDone);
            continue;
        }
        if (msg.hwnd == nullptr && msg.message == CLIENT_END)
            break;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    CoUninitialize();
    return 0;
}

bool ClientCommand(UINT command)
{
    if (!PostThreadMessageW(ClientThreadId, command, 0, 0))
        return false;
    return WaitForSingleObject(ClientDone, 15000) == WAIT_OBJECT_0;
}

bool StartClientThread()
{
    ClientDone = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const HANDLE thread = CreateThread(nullptr, 0, ClientThread, nullptr, 0, &ClientThreadId);
    if (thread == nullptr || WaitForSingleObject(ClientDone, 15000) != WAIT_OBJECT_0) {
        std::printf("error the accessibility client's thread did not start\n");
        return false;
    }
    CloseHandle(thread);
    return true;
}

// Waits, once the program's first frame is on the screen, until the client holds the
// window's object, or, for a bare program, until it has been refused one often enough to
// tell that the platform gives none; then the client stops asking. The program's own
// object must come. False when neither happened in time.
constexpr int REFUSALS_FOR_NONE = 25;

bool WaitClientAttached(DWORD timeout_ms)
{
    const int refused_before = ClientAttempts.load();
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    while (GetTickCount64() < end) {
        if (ClientAttachedAt.load() > 0)
            return true;
        if (!ClientWantsOwn.load() && ClientAttempts.load() - refused_before >= REFUSALS_FOR_NONE) {
            ClientLooking.store(false);
            return true;
        }
        Sleep(1);
    }
    std::printf("error the accessibility client neither took the program's client object nor was refused it "
                "(%d refused attempts, %d events)\n",
                ClientAttempts.load(), ClientEvents.load());
    return false;
}

ClientCounts TakeClientCounts()
{
    ClientCounts c;
    c.events = ClientEvents.exchange(0);
    c.object_events = ClientObjectEvents.exchange(0);
    c.reads = ClientReads.exchange(0);
    c.refused = ClientAttempts.exchange(0);
    return c;
}

// A client attached for as long as it lives: hooked before the program starts (Follow
// once it has), detached before the program is ended (declared after its ScopedProgram).
struct ScopedClient {
    bool on = false;
    explicit ScopedClient(bool attach) : on(attach && ClientCommand(CLIENT_ATTACH)) { }
    void Follow(const Program& p, bool ours) const
    {
        if (on) {
            ClientWantsOwn.store(ours);
            ClientTarget.store(p.pi.dwProcessId);
        }
    }
    ScopedClient(const ScopedClient&) = delete;
    ScopedClient& operator=(const ScopedClient&) = delete;
    ~ScopedClient()
    {
        if (on)
            ClientCommand(CLIENT_DETACH);
    }
};

void PrintClientCounts(const ClientCounts& c)
{
    std::printf(" events=%d object_events=%d reads=%d refused=%d", c.events, c.object_events, c.reads, c.refused);
}

// ---------------------------------------------------------------------------------------
// Start-up

struct StartupTimes {
    double window_ms = -1;    // to the window's creation
    double visible_ms = -1;   // to the window being shown
    double frame_ms = -1;     // to the first frame on the screen
    double attached_ms = -1;  // to the client holding the object (with a client only)
    ClientCounts client;
};

// A program the probe starts: ours, or the bare reference in one of its forms, with or
// without the accessibility client.
struct Subject {
    const char* name;
    std::wstring path;
    std::wstring arguments;
    bool ours;
    bool client;
};

StartupTimes StartupMs(const Subject& who)
{
    PointerAway();
    ScopedProgram s;
    const ScopedClient client(who.client);
    StartupTimes t;
    if (who.client && !client.on) {
        std::printf("error the accessibility client could not hook the events\n");
        return t;
    }
    const double start = Seconds();
    FirstFrameTimes seen;
    if (!Launch(s.p, who.path, who.arguments, who.ours)) {
        std::printf("error no start-up time of %s\n", who.name);
        return t;
    }
    client.Follow(s.p, who.ours);
    if (!WaitFirstFrame(s.p, who.ours, 30000, &seen)) {
        std::printf("error no start-up time of %s\n", who.name);
        return t;
    }
    const double frame_at = Seconds();
    // The start is the client's too: it counts only once the client holds the object.
    if (who.client) {
        if (!WaitClientAttached(15000))
            return t;
        if (ClientAttachedAt.load() > 0)
            t.attached_ms = (ClientAttachedAt.load() - start) * 1000.0;
        t.client = TakeClientCounts();
    }
    t.frame_ms = (frame_at - start) * 1000.0;
    t.window_ms = (seen.window_at - start) * 1000.0;
    t.visible_ms = (seen.visible_at - start) * 1000.0;
    return t;
}

void PrintStartup(const Subject& who, const StartupTimes& t)
{
    std::printf("startup %s %.1f window=%.1f visible=%.1f", who.name, t.frame_ms, t.window_ms, t.visible_ms);
    if (who.client) {
        std::printf(" attached=%.1f", t.attached_ms);
        PrintClientCounts(t.client);
    }
    std::printf("\n");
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
            PrintStartup(who, t);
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

bool SwitchLight(HWND window, bool on);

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
    // The same pan with light on: every cell of the grid comes into view once, so the light
    // the map keeps of them is all there at the end.
    if (!SwitchLight(w, true)) {
        CloseGrabber(g);
        return 1;
    }
    const FrameCount lit_pan = PanEverywhere(w, g, [](int) {});
    std::printf("light_pan frames=%d missed=%d seconds=%.2f\n", lit_pan.frames, lit_pan.missed, lit_pan.seconds);
    WaitSettled(g, w, MAP);
    Sleep(1000);
    ok = ReportMemory(s.p, program.path, "ours", "light_panned") && ok;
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

void PrintFrames(const char* what, const Subject& who, const FrameCount& c, const ClientCounts& counts)
{
    std::printf("fps %s %s frames=%d missed=%d seconds=%.3f", what, who.name, c.frames, c.missed, c.seconds);
    if (who.client)
        PrintClientCounts(counts);
    std::printf("\n");
    std::fflush(stdout);
}

// In turn, in the balanced order of the start-up rounds: each subject once a round, both
// phases in one start of it.
template <std::size_t N>
int Fps(const Subject (&subjects)[N], const std::wstring& reference, int rounds)
{
    static_assert(N % 2 == 0, "the balanced order is made for an even number of programs");
    std::size_t order[N] = {};
    for (std::size_t i = 1; i < N; ++i)
        order[i] = i % 2 == 1 ? (i + 1) / 2 : N - i / 2;
    for (std::size_t round = 0; round < static_cast<std::size_t>(rounds); ++round) {
        for (std::size_t i = 0; i < N; ++i) {
            const Subject& who = subjects[(order[i] + round) % N];
            PointerAway();
            ScopedProgram s;
            const ScopedClient client(who.client);
            if (who.client && !client.on) {
                std::printf("error the accessibility client could not hook the events\n");
                return 1;
            }
            if (!Launch(s.p, who.path, who.arguments, who.ours))
                return 1;
            client.Follow(s.p, who.ours);
            if (!WaitFirstFrame(s.p, who.ours, 30000) || (who.client && !WaitClientAttached(15000)))
                return 1;
            TakeClientCounts();  // what the start brought is counted with the start-up
            const FrameCount hover = HoverSweep(s.p.window, 1);
            PrintFrames("hover", who, hover, TakeClientCounts());
            const FrameCount drag = DragPan(s.p.window, 600);
            PrintFrames("drag", who, drag, TakeClientCounts());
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

// The longest profile, half the globe from 0° 0° to its antipode 180° 0° (5761 samples,
// over the north pole: the sampler's great circle for antipodal ends), pasted into the
// program's window; true once its chart shows.
bool PasteLongestProfile(HWND window)
{
    Grabber g;
    OpenGrabber(g, CHART.right - CHART.left, CHART.bottom - CHART.top);
    WaitSettled(g, window, CHART);
    bool shown = false;
    if (PutText(L"0 0 180 0") && InFront(window)) {
        Chord('V');
        shown = WaitChange(g, window, CHART, 10000);
        if (!shown)
            std::printf("error the paste of the longest profile showed nothing\n");
    }
    CloseGrabber(g);
    return shown;
}

int Copy(const Subject& program, const std::wstring& reference, int rounds)
{
    PointerAway();
    ScopedProgram ours;
    if (!Launch(ours.p, program.path, L"", true) || !WaitFirstFrame(ours.p, true, 30000))
        return 1;
    if (!PasteLongestProfile(ours.p.window))
        return 1;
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

// ---------------------------------------------------------------------------------------
// The hover frame of the longest profile beside the frame's own calls made with its vertex
// counts, and the same for the start profile: each subject started in turn in the balanced
// order, one sweep in each start, so that the load of the shared machine falls on all alike.

// The first number of /proc/loadavg, as the report gives the machine's load.
std::string LoadAverage()
{
    const std::string text = ReadWholeFile(L"Z:\\proc\\loadavg");
    const std::size_t end = text.find(' ');
    return end == std::string::npos ? std::string("?") : text.substr(0, end);
}

// The table of the profile the program shows, as its Ctrl+C puts it on the clipboard.
bool CopiedTable(HWND window, std::wstring& table)
{
    int formats = 0;
    if (CopyMs(window, &formats) < 0 || !OpenClipboardWithin(5000)) {
        std::printf("error no copy of the profile's table came\n");
        return false;
    }
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const auto* chars = data != nullptr ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
    if (chars != nullptr) {
        table = chars;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return !table.empty();
}

// The processor time of a Linux process so far (user and system, all its threads), in
// seconds, from /proc/<pid>/stat (fields 14 and 15, in the kernel's 100 ticks a second);
// -1 when it cannot be read.
double ProcessorSeconds(unsigned pid)
{
    const std::string stat = pid != 0 ? ReadWholeFile(ProcEntry(pid, L"stat")) : std::string();
    const std::size_t name_end = stat.rfind(')');
    // After the name: the state (field 3), then fields 4 to 13, then utime and stime.
    if (name_end == std::string::npos || name_end + 3 >= stat.size())
        return -1;
    char* end = const_cast<char*>(stat.c_str() + name_end + 3);  // past ") " and the state letter
    long long ticks[2] = {0, 0};
    for (int field = 4; field <= 15 && end != nullptr; ++field) {
        const long long v = std::strtoll(end, &end, 10);
        if (field >= 14)
            ticks[field - 14] = v;
    }
    return end == nullptr ? -1 : static_cast<double>(ticks[0] + ticks[1]) / 100.0;
}

struct HoverSubject {
    const char* name;
    const std::wstring* path;
    const wchar_t* arguments;
    bool ours;
    bool longest;
    bool table;  // the reference takes the profile's table from the clipboard
};

int LongHover(const std::wstring& program, const std::wstring& reference, int rounds)
{
    // The two tables first, each from a start of the program of its own.
    std::wstring tables[2];
    for (int longest = 0; longest < 2; ++longest) {
        PointerAway();
        ScopedProgram s;
        if (!Launch(s.p, program, L"", true) || !WaitFirstFrame(s.p, true, 30000) ||
            (longest == 1 && !PasteLongestProfile(s.p.window)) || !CopiedTable(s.p.window, tables[longest]))
            return 1;
    }
    const HoverSubject subjects[] = {{"ours_long", &program, L"", true, true, false},
                                     {"parts_long", &reference, L" --parts --long", false, true, false},
                                     {"geometry_long", &reference, L" --parts --profile", false, true, true},
                                     {"ours", &program, L"", true, false, false},
                                     {"parts", &reference, L" --parts", false, false, false},
                                     {"geometry", &reference, L" --parts --profile", false, false, true}};
    constexpr std::size_t N = sizeof subjects / sizeof subjects[0];
    std::size_t order[N] = {};
    for (std::size_t i = 1; i < N; ++i)
        order[i] = i % 2 == 1 ? (i + 1) / 2 : N - i / 2;
    for (std::size_t round = 0; round < static_cast<std::size_t>(rounds); ++round) {
        for (std::size_t i = 0; i < N; ++i) {
            const HoverSubject& who = subjects[(order[i] + round) % N];
            PointerAway();
            if (who.table && !PutText(tables[who.longest ? 1 : 0].c_str()))
                return 1;
            ScopedProgram s;
            if (!Launch(s.p, *who.path, who.arguments, who.ours) || !WaitFirstFrame(s.p, who.ours, 30000))
                return 1;
            if (who.ours && who.longest && !PasteLongestProfile(s.p.window))
                return 1;
            const unsigned pid = LinuxPidOf(*who.path);
            const double cpu_before = ProcessorSeconds(pid);
            const FrameCount hover = HoverSweep(s.p.window, 1);
            const double cpu_after = ProcessorSeconds(pid);
            std::printf("long %s frames=%d missed=%d seconds=%.3f cpu=%.2f load=%s\n", who.name, hover.frames,
                        hover.missed, hover.seconds, cpu_before < 0 || cpu_after < 0 ? -1.0 : cpu_after - cpu_before,
                        LoadAverage().c_str());
            std::fflush(stdout);
        }
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Hover frames with light on beside light off, in the same start of the program, so that
// both sweeps see the same window and the same machine a few seconds apart.

void PressKey(WORD key)
{
    INPUT in[2] = {};
    in[0].type = INPUT_KEYBOARD;
    in[0].ki.wVk = key;
    in[1] = in[0];
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof(INPUT));
}

// Light on at 2026-12-31 12:00 UTC (a pasted moment; the terminator then crosses the start
// transect near its middle, so that the chart shows its unlit run), or off again (L), each
// waited for on the window's lower part, where the help line changes with the light.
bool SwitchLight(HWND window, bool on)
{
    const RECT lower = {0, CHART.top, CHART.right + CHART.left, CHART.bottom + 38};
    Grabber g;
    OpenGrabber(g, lower.right - lower.left, lower.bottom - lower.top);
    PointerAway();
    WaitSettled(g, window, lower);
    bool given = InFront(window);
    if (given && on) {
        given = PutText(L"2026-12-31 12:00Z");
        Chord('V');
    } else if (given) {
        PressKey('L');
    }
    const bool shown = given && WaitChange(g, window, lower, 10000);
    WaitSettled(g, window, lower);
    CloseGrabber(g);
    if (!shown)
        std::printf("error light %s showed nothing\n", on ? "on" : "off");
    return shown;
}

// Steps first + 1 ... first + steps of the hover sweep's path (2 pixels a step across the
// chart and back, over and over), the pointer put at step `first` before the count starts.
FrameCount HoverPart(HWND window, int first, int steps)
{
    Grabber g;
    OpenGrabber(g, CHART.right - CHART.left, CHART.bottom - CHART.top);
    const int y = CHART.top + 20;
    const auto offset = [](int i) {
        i %= 2 * 376;
        return i < 376 ? 2 + 2 * i : 2 + 2 * (2 * 376 - i);
    };
    PointerTo(window, CHART.left + offset(first), y);
    WaitChange(g, window, CHART, 3000);
    WaitSettled(g, window, CHART);
    FrameCount count;
    for (int i = first + 1; i <= first + steps; ++i)
        Step(count, g, window, CHART, [&] { PointerTo(window, CHART.left + offset(i), y); });
    CloseGrabber(g);
    return count;
}

// The time from a key to the map's new frame, at zoom 1, 4 and 64 of the whole map's view:
// with light on the period key (a step of the moment, so every cell in view is lit again),
// and beside it with light off the right arrow (a view step, which rebuilds the map raster).
bool StepTimes(HWND window, bool light)
{
    constexpr int STEPS = 6;
    Grabber g;
    OpenGrabber(g, MAP.right - MAP.left, MAP.bottom - MAP.top);
    PointerAway();
    PostMessageW(window, WM_KEYDOWN, VK_HOME, 0);
    WaitSettled(g, window, MAP);
    for (const int zoom : {1, 4, 64}) {
        // The start view (the view steps below move it), then each click doubles the zoom.
        PostMessageW(window, WM_KEYDOWN, VK_HOME, 0);
        WaitSettled(g, window, MAP);
        for (int z = 1; z < zoom; z *= 2) {
            PostMessageW(GetDlgItem(window, CMD_ZOOM_IN), BM_CLICK, 0, 0);
            WaitChange(g, window, MAP, 3000);
        }
        for (const bool on : {true, false}) {
            if (on != light) {
                CloseGrabber(g);
                if (!SwitchLight(window, on))
                    return false;
                light = on;
                OpenGrabber(g, MAP.right - MAP.left, MAP.bottom - MAP.top);
            }
            InFront(window);
            WaitSettled(g, window, MAP);
            FrameCount count;
            for (int i = 0; i < STEPS; ++i) {
                // Posted to the main window, the zoom button clicked last may hold the focus: the
                // moment's step goes by the character typed, the view's by the key.
                Step(count, g, window, MAP, [&] {
                    if (on)
                        PostMessageW(window, WM_CHAR, L'.', 1);
                    else
                        PostMessageW(window, WM_KEYDOWN, VK_RIGHT, 1);
                });
                WaitSettled(g, window, MAP);
            }
            std::printf("light step zoom=%d %s frames=%d missed=%d seconds=%.3f\n", zoom, on ? "on" : "off",
                        count.frames, count.missed, count.seconds);
            std::fflush(stdout);
        }
    }
    CloseGrabber(g);
    PostMessageW(window, WM_KEYDOWN, VK_HOME, 0);
    return !light || SwitchLight(window, false);
}

// In each start, sixteen parts of the sweep of 125 steps each (two seconds or so), with light
// off and on in the order off, on, on, off, ... (on, off, off, on, ... in the next start), so
// that the two sides are measured seconds apart and a drift of the machine's load weighs on
// both alike.
int Light(const Subject& program, int rounds)
{
    constexpr int PARTS = 16;
    constexpr int STEPS = 125;
    for (int round = 0; round < rounds; ++round) {
        PointerAway();
        ScopedProgram s;
        if (!Launch(s.p, program.path, program.arguments, true) || !WaitFirstFrame(s.p, true, 30000))
            return 1;
        bool light = false;
        for (int part = 0; part < PARTS; ++part) {
            const bool on = (part % 4 == 1 || part % 4 == 2) == (round % 2 == 0);
            if (on != light && !SwitchLight(s.p.window, on))
                return 1;
            light = on;
            const FrameCount hover = HoverPart(s.p.window, part * STEPS, STEPS);
            std::printf("light hover %s frames=%d missed=%d seconds=%.3f\n", on ? "on" : "off", hover.frames,
                        hover.missed, hover.seconds);
            std::fflush(stdout);
        }
        // Drags of the map in parts, taking turns the same way: each frame brings the cells of
        // a few columns newly into view.
        for (int part = 0; part < 8; ++part) {
            const bool on = (part % 4 == 1 || part % 4 == 2) == (round % 2 == 0);
            if (on != light && !SwitchLight(s.p.window, on))
                return 1;
            light = on;
            const FrameCount drag = DragPan(s.p.window, 100);
            std::printf("light drag %s frames=%d missed=%d seconds=%.3f\n", on ? "on" : "off", drag.frames, drag.missed,
                        drag.seconds);
            std::fflush(stdout);
        }
        if (!StepTimes(s.p.window, light))
            return 1;
    }
    PointerAway();
    return 0;
}

// G, and the map panel settled in the view it switched to.
bool SwitchGlobe(HWND window)
{
    Grabber g;
    OpenGrabber(g, MAP.right - MAP.left, MAP.bottom - MAP.top);
    PointerAway();
    WaitSettled(g, window, MAP);
    const bool given = InFront(window);
    if (given)
        PressKey('G');
    const bool shown = given && WaitChange(g, window, MAP, 10000);
    WaitSettled(g, window, MAP);
    CloseGrabber(g);
    if (!shown)
        std::printf("error G showed nothing\n");
    return shown;
}

int Globe(const Subject& program, int rounds)
{
    constexpr int PARTS = 8;
    constexpr int MOVES = 150;
    for (int round = 0; round < rounds; ++round) {
        PointerAway();
        ScopedProgram s;
        if (!Launch(s.p, program.path, program.arguments, true) || !WaitFirstFrame(s.p, true, 30000))
            return 1;
        bool globe = false;
        for (int part = 0; part < PARTS; ++part) {
            const bool on = (part % 4 == 1 || part % 4 == 2) == (round % 2 == 0);
            if (on != globe && !SwitchGlobe(s.p.window))
                return 1;
            globe = on;
            const FrameCount drag = DragPan(s.p.window, MOVES);
            std::printf("globe drag %s frames=%d missed=%d seconds=%.3f\n", on ? "globe" : "map", drag.frames,
                        drag.missed, drag.seconds);
            std::fflush(stdout);
        }
    }
    PointerAway();
    return 0;
}

// ---------------------------------------------------------------------------------------
// Hover frames while a span's statistics are computed beside hover frames while none are,
// in the same start, light on in both.

// The long span whose statistics run on every core: 19 years over the start transect, many
// times longer than a part of the sweep. Escape drops it at the part's end.
constexpr wchar_t LONG_SPAN[] = L"2027-01-01T00:00Z/2045-12-31T00:00Z";

// Starts the span (its progress shows in the help line) or drops it (Escape), each waited
// for on the window's lower part.
bool SwitchSpan(HWND window, bool on)
{
    const RECT lower = {0, CHART.top, CHART.right + CHART.left, CHART.bottom + 38};
    Grabber g;
    OpenGrabber(g, lower.right - lower.left, lower.bottom - lower.top);
    PointerAway();
    WaitSettled(g, window, lower);
    bool given = InFront(window);
    if (given && on) {
        given = PutText(LONG_SPAN);
        Chord('V');
    } else if (given) {
        PressKey(VK_ESCAPE);
    }
    const bool shown = given && WaitChange(g, window, lower, 10000);
    // The progress moves on while the statistics run: settled only when they are dropped.
    if (!on)
        WaitSettled(g, window, lower);
    CloseGrabber(g);
    if (!shown)
        std::printf("error span %s showed nothing\n", on ? "start" : "drop");
    return shown;
}

// The longest profile pasted, waited for on the chart.
bool PasteLongest(HWND window)
{
    Grabber g;
    OpenGrabber(g, CHART.right - CHART.left, CHART.bottom - CHART.top);
    PointerAway();
    WaitSettled(g, window, CHART);
    const bool given = InFront(window) && PutText(L"0 0 180 0");
    if (given)
        Chord('V');
    const bool shown = given && WaitChange(g, window, CHART, 10000);
    WaitSettled(g, window, CHART);
    CloseGrabber(g);
    if (!shown)
        std::printf("error the longest profile showed nothing\n");
    return shown;
}

// As Light above, the sides "idle" (light on, no statistics) and "running".
int Span(const Subject& program, int rounds)
{
    constexpr int PARTS = 16;
    constexpr int STEPS = 125;
    for (int round = 0; round < rounds; ++round) {
        PointerAway();
        ScopedProgram s;
        if (!Launch(s.p, program.path, program.arguments, true) || !WaitFirstFrame(s.p, true, 30000))
            return 1;
        if (!SwitchLight(s.p.window, true))
            return 1;
        // The longest profile (5761 samples), so that a span's statistics outlast every part.
        if (!PasteLongest(s.p.window))
            return 1;
        bool running = false;
        for (int part = 0; part < PARTS; ++part) {
            const bool on = (part % 4 == 1 || part % 4 == 2) == (round % 2 == 0);
            if (running && !SwitchSpan(s.p.window, false))
                return 1;
            // Each running part starts its span afresh, so that none ends during a part.
            if (on && !SwitchSpan(s.p.window, true))
                return 1;
            running = on;
            const FrameCount hover = HoverPart(s.p.window, part * STEPS, STEPS);
            std::printf("span hover %s frames=%d missed=%d seconds=%.3f\n", on ? "running" : "idle", hover.frames,
                        hover.missed, hover.seconds);
            std::fflush(stdout);
        }
    }
    PointerAway();
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 6) {
        std::printf(
            "usage: perf_probe <startup|memory|fps|copy|long|light|globe|span> <program> <reference> <controls> <icon> "
            "[rounds]\n");
        return 2;
    }
    const std::wstring mode = argv[1];
    const Subject ours = {"ours", argv[2], L"", true, false};
    const Subject reference = {"reference", argv[3], L"", false, false};
    const Subject controls = {"controls", argv[4], L" --buttons", false, false};
    const Subject icon = {"icon", argv[5], L" --buttons --icon", false, false};
    const Subject ours_client = {"ours_client", argv[2], L"", true, true};
    const Subject reference_client = {"reference_client", argv[3], L"", false, true};
    const Subject controls_client = {"controls_client", argv[4], L" --buttons", false, true};
    const Subject icon_client = {"icon_client", argv[5], L" --buttons --icon", false, true};
    const Subject floor = {"floor", argv[3], L" --frames", false, false};
    const Subject parts = {"parts", argv[3], L" --parts", false, false};
    const int count = argc > 6 ? static_cast<int>(std::wcstol(argv[6], nullptr, 10)) : 0;
    if ((mode == L"startup" || mode == L"fps") && !StartClientThread())
        return 1;
    if (mode == L"startup")
        return Startup({reference, controls, icon, ours, reference_client, controls_client, icon_client, ours_client},
                       count > 0 ? count : 9);
    if (mode == L"memory")
        return Memory(ours, {reference, controls});
    if (mode == L"fps")
        return Fps({floor, parts, ours, ours_client}, reference.path, count > 0 ? count : 4);
    if (mode == L"copy")
        return Copy(ours, reference.path, count > 0 ? count : 20);
    if (mode == L"long")
        return LongHover(ours.path, reference.path, count > 0 ? count : 4);
    if (mode == L"light")
        return Light(ours, count > 0 ? count : 4);
    if (mode == L"span")
        return Span(ours, count > 0 ? count : 2);
    if (mode == L"globe")
        return Globe(ours, count > 0 ? count : 2);
    std::printf("unknown mode\n");
    return 2;
}
