// Faults: the real program with the fault injector (e2e_faults.dll) loaded before its
// first instruction. Start-up calls failed at each ordinal; running calls failed one at a
// time after the action that makes them and at random during random input; afterwards,
// with faults off, the program paints the frame of its state, copies the table of its
// transect, holds the objects it held before and quits with 0.
#include "tests/e2e/cases.h"

#include <windows.h>

#include <ole2.h>
#include <oleacc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <random>
#include <string>
#include <vector>

#include "terrain/sun.h"
#include "terrain/sunlight.h"
#include "tests/e2e/driver_common.h"
#include "tests/e2e/fault_plan.h"
#include "tests/e2e/faulted_program.h"

// ---------------------------------------------------------------------------------------
// The injected program

// Starts the program suspended, gives it the shared block with the plan, loads the
// injector into it with a thread of its own that runs LoadLibraryW (kernel32 lies at the
// same address in every process of a session), and lets it run once the library has
// rewritten its imports.
// With environment_plan, the library takes its plan from MAROVIK_FAULTS instead, and no
// block is made.
bool LaunchFaulted(FaultedProgram& f, FaultMode mode, int target, int ordinal, const wchar_t* environment_plan,
                   const wchar_t* variant, LONG annotations)
{
    PointerAway();
    const std::wstring path = ProgramPath(variant);
    const std::wstring dll = ProgramsFolder + L"\\e2e_faults.dll";
    std::wstring command = L"\"" + path + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    // Inherited: a crash ends the program with its exception code at once, instead of
    // waiting in the platform's crash dialog or debugger.
    SetErrorMode(GetErrorMode() | SEM_NOGPFAULTERRORBOX);
    SetEnvironmentVariableW(L"MAROVIK_FAULTS", environment_plan);
    const bool started = CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED,
                                        nullptr, nullptr, &si, &f.p.pi) != FALSE;
    const DWORD error = GetLastError();
    SetEnvironmentVariableW(L"MAROVIK_FAULTS", nullptr);
    if (!started) {
        Fail("cannot start %s suspended (error %lu)", Narrow(path).c_str(), error);
        return false;
    }
    if (environment_plan == nullptr) {
        wchar_t name[64];
        std::swprintf(name, 64, L"Marovik.E2E.Faults.%lu", f.p.pi.dwProcessId);
        f.mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(FaultBlock), name);
        if (f.mapping != nullptr)
            f.block = static_cast<FaultBlock*>(MapViewOfFile(f.mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(FaultBlock)));
        if (f.block == nullptr) {
            Fail("no shared block for the injector (error %lu)", GetLastError());
            return false;
        }
        f.block->target = target;
        f.block->ordinal = ordinal;
        f.block->annotation_plan = annotations;
        f.block->mode = mode;
    }

    const SIZE_T bytes = (dll.size() + 1) * sizeof(wchar_t);
    void* remote = VirtualAllocEx(f.p.pi.hProcess, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    bool loaded = false;
    if (remote != nullptr && WriteProcessMemory(f.p.pi.hProcess, remote, dll.c_str(), bytes, nullptr)) {
        const auto load = reinterpret_cast<LPTHREAD_START_ROUTINE>(
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW")));
        const HANDLE thread = CreateRemoteThread(f.p.pi.hProcess, nullptr, 0, load, remote, 0, nullptr);
        if (thread != nullptr) {
            DWORD module = 0;
            loaded = WaitForSingleObject(thread, EFFECT_MS) == WAIT_OBJECT_0 && GetExitCodeThread(thread, &module) &&
                     module != 0 && (f.block == nullptr || f.block->loaded == 1);
            CloseHandle(thread);
        }
    }
    if (!loaded) {
        Fail("the injector was not loaded into the program (error %lu)", GetLastError());
        return false;
    }
    ResumeThread(f.p.pi.hThread);
    return true;
}

// The variant started with the injector, faults off, shown with the focus on its window.
bool StartCounted(FaultedProgram& f, const wchar_t* variant)
{
    if (!LaunchFaulted(f, FAULTS_OFF, -1, 0, nullptr, variant))
        return false;
    if (!WaitUntil([&] { return (f.p.window = TopWindowOf(f.p.pi.dwProcessId, WINDOW_CLASS)) != nullptr; },
                   EFFECT_MS)) {
        Fail("the %s program opens no window", Narrow(variant).c_str());
        return false;
    }
    if (!WaitPainted(f.p)) {
        Fail("the %s program paints no frame", Narrow(variant).c_str());
        return false;
    }
    f.p.quit_message = WM_COMMAND;
    f.p.quit_wparam = 101;
    PointerAway();
    SetForegroundWindow(f.p.window);
    CHECK(WaitUntil([&] { return FocusOf(f.p) == f.p.window; }, EFFECT_MS),
          "the main window does not start with the focus");
    UseStartView();
    LoadPatternTerrain();
    return true;
}

namespace {

// A new plan while the program waits for input: the counts since the plan start again.
void SetPlan(FaultBlock* b, FaultMode mode, int target, int ordinal, int per_mille, std::uint64_t seed)
{
    b->mode = FAULTS_OFF;
    MemoryBarrier();
    for (int i = 0; i < FAULT_CALL_COUNT; ++i)
        b->since_plan[i] = 0;
    b->target = target;
    b->ordinal = ordinal;
    b->per_mille = per_mille;
    b->seed = static_cast<LONG64>(seed);
    MemoryBarrier();
    b->mode = mode;
}

void FaultsOff(FaultBlock* b)
{
    SetPlan(b, FAULTS_OFF, -1, 0, 0, 0);
}

LPARAM Packed(POINT p)
{
    return ClientPoint(p.x, p.y);
}

bool IsExceptionCode(DWORD code)
{
    return code >= 0xC0000000u;
}

// ---------------------------------------------------------------------------------------
// Start-up

struct StartRow {
    int call;
    int starts = 0;
    int normal = 0;   // started as usual
    int dialogs = 0;  // the start-up error, exit code 1 after OK
    int silent = 0;   // ended non-zero without a window
    int crashes = 0;
    int hangs = 0;
    int failed = 0;  // calls the injector failed
    int calls = 0;   // calls made before the first frame of a start without faults
};

constexpr wchar_t OPEN_FAILED[] = L"The lunar terrain viewer could not be opened.";

bool InstanceHeld()
{
    const HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, L"Marovik.Profile.Instance");
    if (mutex == nullptr)
        return false;
    CloseHandle(mutex);
    return true;
}

// What one start with call `call` failing at its `ordinal`-th call does.
void TryStart(StartRow& row, int ordinal)
{
    const char* name = FAULT_CALLS[row.call].name;
    // A start while the instance's mutex is held hands over and ends with 0, whatever the
    // fault: the last start's process must be gone from the server, not only signalled.
    if (!WaitUntil([] { return !InstanceHeld(); }, EFFECT_MS)) {
        Fail("%s at call %d: an earlier start still holds the instance after %d ms", name, ordinal,
             static_cast<int>(EFFECT_MS));
        return;
    }
    FaultedProgram f;
    ++row.starts;
    if (!LaunchFaulted(f, FAULTS_AT_ORDINAL, row.call, ordinal))
        return;
    HWND dialog = nullptr;
    HWND window = nullptr;
    const bool decided = WaitUntil(
        [&] {
            if (!Running(f.p))
                return true;
            dialog = TopWindowOf(f.p.pi.dwProcessId, L"#32770");
            if (dialog != nullptr && IsWindowVisible(dialog))
                return true;
            window = TopWindowOf(f.p.pi.dwProcessId, WINDOW_CLASS);
            return window != nullptr && IsWindowVisible(window) && CaptureClient(window).At(2, 2) == HEADER_BAND;
        },
        EFFECT_MS);
    row.failed += f.block->failed[row.call];
    if (!decided) {
        ++row.hangs;
        Fail("%s failed at call %d: neither a frame, nor the start-up error, nor an end", name, ordinal);
        return;
    }
    DWORD code = 99;
    if (!Running(f.p)) {
        GetExitCodeProcess(f.p.pi.hProcess, &code);
        if (IsExceptionCode(code)) {
            ++row.crashes;
            Fail("%s failed at call %d: the program crashed with %#lx", name, ordinal, code);
        } else {
            CHECK(code != 0, "%s failed at call %d: the program ended with 0 without a window", name, ordinal);
            ++row.silent;
        }
        return;
    }
    if (dialog != nullptr && IsWindowVisible(dialog)) {
        ++row.dialogs;
        const std::wstring text = WindowText(GetDlgItem(dialog, 501));
        CHECK(text == OPEN_FAILED, "%s failed at call %d: start-up error text \"%s\"", name, ordinal,
              Narrow(text).c_str());
        CHECK(TopWindowOf(f.p.pi.dwProcessId, WINDOW_CLASS) == nullptr,
              "%s failed at call %d: a main window beside the start-up error", name, ordinal);
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
        const bool ended = WaitExit(f.p, EFFECT_MS, &code);
        if (ended && IsExceptionCode(code))
            ++row.crashes;
        CHECK(ended && code == 1, "%s failed at call %d: after OK the program %s, exit code %#lx", name, ordinal,
              ended ? "ended" : "still runs", code);
        return;
    }
    // Started: its way to quit, the icon menu's Quit, ends it with 0.
    ++row.normal;
    f.p.window = window;
    PostMessageW(window, WM_COMMAND, 101, 0);
    const bool ended = WaitExit(f.p, EFFECT_MS, &code);
    if (ended && IsExceptionCode(code))
        ++row.crashes;
    if (!ended)
        ++row.hangs;
    CHECK(ended && code == 0, "%s failed at call %d: the program started, then Quit: %s, exit code %#lx", name, ordinal,
          ended ? "ended" : "still runs", code);
}

std::vector<StartRow> StartUpFaults()
{
    // A start without faults: how often each start-up call is made before the first frame.
    int made[FAULT_CALL_COUNT] = {};
    {
        FaultedProgram f;
        if (!LaunchFaulted(f, FAULTS_OFF, -1, 0))
            return {};
        if (!WaitUntil([&] { return (f.p.window = TopWindowOf(f.p.pi.dwProcessId, WINDOW_CLASS)) != nullptr; },
                       EFFECT_MS) ||
            !WaitPainted(f.p))
            return {};
        for (int i = 0; i < FAULT_CALL_COUNT; ++i)
            made[i] = f.block->calls[i];
        PostMessageW(f.p.window, WM_COMMAND, 101, 0);
        DWORD code = 99;
        const bool ended = WaitExit(f.p, EFFECT_MS, &code);
        CHECK(ended && code == 0, "with the injector and no faults, Quit: %s, exit code %#lx",
              ended ? "ended" : "still runs", code);
    }
    // The plan from the environment, for a run of the library without the driver: the
    // mutex refused, so the program ends with 1 before any window.
    {
        FaultedProgram f;
        if (LaunchFaulted(f, FAULTS_OFF, -1, 0, L"CreateMutexW@1")) {
            DWORD code = 99;
            const bool ended = WaitExit(f.p, EFFECT_MS, &code);
            CHECK(ended && code == 1, "MAROVIK_FAULTS=CreateMutexW@1: the program %s, exit code %#lx",
                  ended ? "ended" : "still runs", code);
            CHECK(TopWindowOf(f.p.pi.dwProcessId, WINDOW_CLASS) == nullptr,
                  "MAROVIK_FAULTS=CreateMutexW@1: a main window was made");
        }
    }
    std::vector<StartRow> rows;
    for (int i = 0; i < FAULT_CALL_COUNT; ++i) {
        if (FAULT_CALLS[i].kind != FAULT_STARTUP)
            continue;
        StartRow row;
        row.call = i;
        row.calls = made[i];
        for (int k = 1; k <= made[i]; ++k)
            TryStart(row, k);
        rows.push_back(row);
    }
    return rows;
}

// ---------------------------------------------------------------------------------------
// The copied table

// The copied table of the transect: a header, then one line per sample from A to B whose
// distance, longitude, latitude and elevation are those of the sample (the columns after
// them are the copy case's to check).
void CheckTransectTable(const std::wstring& text, const ElevationProfile& profile, const char* what)
{
    std::vector<std::wstring> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find(L"\r\n", at);
        if (end == std::wstring::npos) {
            lines.push_back(text.substr(at));
            break;
        }
        lines.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    const std::size_t n = profile.samples.size();
    if (lines.size() != n + 1 || n < 2 || lines[0].compare(0, 12, L"distance_km\t") != 0) {
        Fail("%s: the clipboard holds %zu lines (\"%s...\"), not a header and %zu samples", what, lines.size(),
             Narrow(text.substr(0, 40)).c_str(), n);
        return;
    }
    int bad = 0;
    const double step_km = profile.length_km / static_cast<double>(n - 1);
    for (std::size_t i = 0; i < n; ++i) {
        const ProfileSample& sample = profile.samples[i];
        double distance_km = 0, lon = 0, lat = 0, elevation_m = 0;
        const bool read =
            std::swscanf(lines[i + 1].c_str(), L"%lf\t%lf\t%lf\t%lf", &distance_km, &lon, &lat, &elevation_m) == 4;
        const bool ok = read && std::fabs(distance_km - step_km * static_cast<double>(i)) <= 0.0005 + 1e-9 &&
                        std::fabs(lon - sample.lon) <= 0.5e-6 + 1e-9 && std::fabs(lat - sample.lat) <= 0.5e-6 + 1e-9 &&
                        std::fabs(elevation_m - sample.elevation_m) <= 0.05 + 1e-9;
        if (!ok && bad++ < 3)
            Fail("%s: line %zu reads \"%s\" for the sample at (%.6f, %.6f), %.1f m", what, i + 2,
                 Narrow(lines[i + 1]).c_str(), sample.lon, sample.lat, sample.elevation_m);
    }
    CHECK(bad == 0, "%s: %d of %zu sample lines are wrong", what, bad, n);
}

// ---------------------------------------------------------------------------------------
// Running

constexpr PixelPoint PICK_A = {250, 180};
// What a paste refuses, with a message in the status line.
constexpr wchar_t REFUSED_TEXT[] = L"Hadley Rille";
constexpr PixelPoint PICK_B = {560, 330};

struct CallRow {
    int call;
    bool swept = false;     // failed on its own after the action that makes it
    int sweep_failed = 0;   // calls failed then
    int random_failed = 0;  // calls failed during the random input
    int leaked = 0;         // objects held after its failure beyond those held before
    int unrecovered = 0;    // frames that differed from the rebuilt frame of the same state
    int crashes = 0;
    int hangs = 0;
    LONG calls = 0;  // calls made while the program ran, faulted or not
};

struct RunState {
    FaultedProgram& f;
    HWND w;
    RECT start;           // the window's rectangle at start
    LONG gdi_before = 0;  // objects the program holds when idle, before any fault
    LONG user_before = 0;
    DWORD gui_gdi_before = 0;  // the platform's count, where it answers
    DWORD gui_user_before = 0;
    std::wstring table;        // the copy of the picked transect, before any fault
    ElevationProfile profile;  // the transect of the two picks
    std::vector<CallRow> rows;
    int total_leaked = 0;
    int total_unrecovered = 0;
    int crashes = 0;
    int hangs = 0;
};

const char* Seed(std::uint64_t seed)
{
    static char text[32];
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(seed));
    return text;
}

// Waits until the program has handled what was posted and painted what that asked for.
bool Settle(RunState& r)
{
    if (!WorkedThroughPosted(r.w, 4 * EFFECT_MS))
        return false;
    if (IsWindowVisible(r.w) && !IsIconic(r.w))
        WaitUntil([&] { return GetUpdateRect(r.w, nullptr, FALSE) == FALSE; }, EFFECT_MS);
    return true;
}

// Alive and answering, or a crash or hang is reported (what names the moment).
bool Answers(RunState& r, const char* what)
{
    if (!Running(r.f.p)) {
        DWORD code = 0;
        GetExitCodeProcess(r.f.p.pi.hProcess, &code);
        ++r.crashes;
        Fail("%s: the program ended with %#lx", what, code);
        return false;
    }
    if (!SendTo(r.w, WM_NULL, 0, 0)) {
        ++r.hangs;
        Fail("%s: the window did not answer within %lu s", what, EFFECT_MS / 1000);
        return false;
    }
    return true;
}

bool RestoreGeometry(RunState& r)
{
    // A press may still be held: the release a real mouse would send, outside the map.
    PostMessageW(r.w, WM_LBUTTONUP, 0, ClientPoint(5, 5));
    if (!Settle(r))
        return false;
    if (IsIconic(r.w) || IsZoomed(r.w) || !IsWindowVisible(r.w))
        ShowWindow(r.w, SW_RESTORE);
    SetWindowPos(r.w, nullptr, r.start.left, r.start.top, r.start.right - r.start.left, r.start.bottom - r.start.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    const bool ok = WaitUntil(
        [&] {
            RECT client;
            GetClientRect(r.w, &client);
            return client.right == 800 && client.bottom == 582 && IsWindowVisible(r.w) && !IsIconic(r.w);
        },
        EFFECT_MS);
    CHECK(ok, "the window does not return to its start size");
    return ok && Settle(r);
}

// The frame after faults: the next frame of the current state (a repaint that changes
// nothing) equals the frame painted after a new layout, which rebuilds the map raster.
// Returns false when it did not.
bool FrameRecovers(RunState& r, const char* what)
{
    PointerAway();
    // A refused paste's message could end on its timer between the two frames: a key the
    // window acts on ends it first (Escape: the pointer is away, so no hover is left).
    PostKey(r.w, VK_ESCAPE);
    RedrawWindow(r.w, nullptr, nullptr, RDW_INVALIDATE);
    Settle(r);
    const Image next = SettledClient(r.w);
    RECT client;
    GetClientRect(r.w, &client);
    SendTo(r.w, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    Settle(r);
    const Image rebuilt = SettledClient(r.w);
    int differ = 0;
    for (std::size_t i = 0; i < next.px.size() && i < rebuilt.px.size(); ++i)
        differ += next.px[i] != rebuilt.px[i] ? 1 : 0;
    const bool same = next.w == rebuilt.w && next.h == rebuilt.h && differ == 0;
    CHECK(same, "%s: the next frame differs from the rebuilt frame of the same state in %d pixels", what, differ);
    return same;
}

// The objects the program holds, back to their count from before the faults; returns how
// many more it holds.
int Leaked(RunState& r, const char* what)
{
    const LONG gdi = r.f.block->gdi_objects;
    const LONG user = r.f.block->user_objects;
    int more = static_cast<int>(gdi - r.gdi_before) + static_cast<int>(user - r.user_before);
    CHECK(gdi == r.gdi_before && user == r.user_before,
          "%s: the program holds %ld GDI and %ld user objects, not %ld and %ld", what, gdi, user, r.gdi_before,
          r.user_before);
    // When idle it holds no memory block: each is freed or the clipboard's.
    const LONG blocks = r.f.block->memory_blocks;
    CHECK(blocks == 0, "%s: the program holds %ld memory blocks", what, blocks);
    more += static_cast<int>(blocks);
    // Nor more than the map light's storage (held while light is on, which random keys may
    // have left), nor any of its threads' handles.
    const LONG pages = r.f.block->page_blocks;
    const LONG threads = r.f.block->threads;
    CHECK(pages <= 1 && threads == 0, "%s: the program holds %ld page blocks and %ld thread handles", what, pages,
          threads);
    more += static_cast<int>(std::max(pages - 1, 0L) + threads);
    if (r.gui_gdi_before != 0) {
        const DWORD gui_gdi = GetGuiResources(r.f.p.pi.hProcess, GR_GDIOBJECTS);
        const DWORD gui_user = GetGuiResources(r.f.p.pi.hProcess, GR_USEROBJECTS);
        CHECK(gui_gdi == r.gui_gdi_before && gui_user == r.gui_user_before,
              "%s: the platform counts %lu GDI and %lu user objects, not %lu and %lu", what, gui_gdi, gui_user,
              r.gui_gdi_before, r.gui_user_before);
        more = std::max(more,
                        static_cast<int>(gui_gdi - r.gui_gdi_before) + static_cast<int>(gui_user - r.gui_user_before));
    }
    return std::max(more, 0);
}

// Ctrl+C or Ctrl+V with the window in front, and the wait until the program has handled
// it: until it has made the given call of the copy or paste (by default GetKeyState, which
// the message loop calls for Ctrl's state when the letter's key arrives); a sent message
// is then answered only after the copy or paste. Without the first wait the sent message
// could be answered between Ctrl's key and the letter's, and the faults be switched off
// before the call they were meant for.
void CopyNow(RunState& r, WORD key, int made = -1)
{
    SetForegroundWindow(r.w);
    WaitUntil([&] { return FocusOf(r.f.p) != nullptr; }, EFFECT_MS);
    const int asked = made >= 0 ? made : FaultCallIndex("GetKeyState");
    const LONG before = r.f.block->calls[asked];
    TypeChord(VK_CONTROL, key);
    WaitUntil([&] { return r.f.block->calls[asked] != before; }, EFFECT_MS);
    SendTo(r.w, WM_NULL, 0, 0);
}

// L as typed, after whatever was typed before it: a posted L would overtake the key-up of
// Ctrl from the copy before it, still waiting in the program's input, and be read as Ctrl+L.
void TypeLightKey(RunState& r)
{
    SetForegroundWindow(r.w);
    WaitUntil([&] { return FocusOf(r.f.p) != nullptr; }, EFFECT_MS);
    TypeKey('L');
}

// A copy that puts the table (the driver's text was on the clipboard before): done once the
// program owns the clipboard and has closed it again. The answer to CopyNow's sent message
// may come while the copy still runs, since the platform's clipboard calls let the program
// answer sent messages while they wait, and a copy with its figure takes a while.
void AwaitCopied(RunState& r)
{
    WaitUntil([&] { return GetClipboardOwner() == r.w; }, EFFECT_MS);
    if (OpenClipboardSoon(ClipboardWindow()))
        CloseClipboard();
}

// A copy without faults over the driver's own text, and the copied text once the copy has
// replaced it. A key that the program reads the keyboard state for can still be waiting
// before the copy's, so the wait ends on the clipboard itself.
std::wstring CopyWhole(RunState& r)
{
    CHECK(PutClipboardText(DRIVER_TEXT), "the driver cannot put its own text on the clipboard");
    CopyNow(r, 'C', FaultCallIndex("GlobalAlloc"));
    AwaitCopied(r);
    std::wstring text;
    WaitUntil([&] { return (text = ClipboardText()) != DRIVER_TEXT; }, EFFECT_MS);
    return text;
}

// The icon's menu: opened through its callback; when it shows, dismissed with Escape. The
// program destroys it once the menu's loop has returned, so that is waited for.
void OpenMenuOnce(RunState& r)
{
    const int destroy = FaultCallIndex("DestroyMenu");
    const LONG before = r.f.block->calls[destroy];
    SetForegroundWindow(r.w);
    PostMessageW(r.w, WM_TRAYICON, 1, WM_RBUTTONUP);
    HWND menu = nullptr;
    WaitUntil([&] { return (menu = OpenMenuOf(r.f.p)) != nullptr || r.f.block->calls[destroy] != before; }, EFFECT_MS);
    if (menu != nullptr) {
        TypeKey(VK_ESCAPE);
        if (!WaitUntil([&] { return r.f.block->calls[destroy] != before; }, 2000))
            TypeKey(VK_ESCAPE);
    }
    CHECK(WaitUntil([&] { return r.f.block->calls[destroy] != before; }, EFFECT_MS), "the icon's menu did not close");
}

// An accessibility client's look at the window: its request for the client object (the
// program answers through LresultFromObject) and one
// question to whatever object comes back. The driver's own COM is set up once and kept:
// setting it up again for every look costs the run many seconds.
void AskAccessible(HWND w)
{
    static const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    IAccessible* acc = nullptr;
    const HRESULT hr = AccessibleObjectFromWindow(w, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                  reinterpret_cast<void**>(&acc));
    if (com && SUCCEEDED(hr) && acc != nullptr) {
        long children = 0;
        acc->get_accChildCount(&children);
    }
    if (acc != nullptr)
        acc->Release();
}

// The action after which a running call is made, and so fails when it is next due.
enum class Trigger {
    Paint,
    Copy,
    Paste,
    Moment,
    Clock,
    Tray,
    Menu,
    Hover,
    Capture,
    Accessibility,
    RefusedPaste,
    MessageEnds,
    MapLight,
    None
};

// A moment in local time, which the program converts by the computer's time zone.
constexpr wchar_t LOCAL_MOMENT[] = L"2026-12-18 12:00";
// The first line of the table while light is on.
constexpr wchar_t LIGHT_HEADER[] =
    L"distance_km\tlongitude_deg\tlatitude_deg\televation_m\tslope_deg\tterrain_slope_deg\tsun_elevation_deg\tsunlit";

Trigger TriggerOf(const char* name)
{
    const struct {
        const char* name;
        Trigger trigger;
    } triggers[] = {
        {"OpenClipboard", Trigger::Copy},
        {"EmptyClipboard", Trigger::Copy},
        {"SetClipboardData", Trigger::Copy},
        {"GlobalAlloc", Trigger::Copy},
        {"GlobalLock", Trigger::Copy},
        {"CreateEnhMetaFileW", Trigger::Copy},
        {"CloseEnhMetaFile", Trigger::Copy},
        {"CreateDIBSection", Trigger::Copy},
        {"GdiFlush", Trigger::Copy},
        {"GetClipboardData", Trigger::Paste},
        {"TzSpecificLocalTimeToSystemTime", Trigger::Moment},
        {"GetSystemTimeAsFileTime", Trigger::Clock},
        {"Shell_NotifyIconW", Trigger::Tray},
        {"CreatePopupMenu", Trigger::Menu},
        {"AppendMenuW", Trigger::Menu},
        {"TrackPopupMenu", Trigger::Menu},
        {"TrackMouseEvent", Trigger::Hover},
        {"SetCapture", Trigger::Capture},
        {"LresultFromObject", Trigger::Accessibility},
        // The tray's retry is started only after a refused add, a second fault; a refused
        // paste starts its message's timer, which goes with the message.
        {"SetTimer", Trigger::RefusedPaste},
        {"KillTimer", Trigger::MessageEnds},
        {"VirtualAlloc", Trigger::MapLight},
        {"CreateThread", Trigger::MapLight},
    };
    for (const auto& t : triggers)
        if (FaultCallIndex(t.name) == FaultCallIndex(name))
            return t.trigger;
    return Trigger::Paint;
}

// Light on with the map light's storage or a thread of its refused (the plan fails the call's
// first use): the map is drawn as with light off, but for the sun mark over it, while the rest
// of the frame shows the light; the next rebuild, an hour later, tries again and draws it.
// Light goes off again.
void MapLightFails(RunState& r, int call)
{
    const char* name = FAULT_CALLS[call].name;
    PointerAway();
    Settle(r);
    const Image before = SettledClient(r.w);
    const LONG calls = r.f.block->calls[call];
    TypeLightKey(r);
    CHECK(WaitUntil([&] { return r.f.block->calls[call] != calls; }, EFFECT_MS),
          "light on: the map's light made no call of %s", name);
    Settle(r);
    const Image unlit = SettledClient(r.w);
    // The pixels of the map that changed: only the sun mark's, a disc 13 pixels across, beside
    // the Earth's mark (a disc of its own colour, left out with its rim).
    int earth_left = MAP.right, earth_right = MAP.left - 1, earth_top = MAP.bottom, earth_bottom = MAP.top - 1;
    for (int y = MAP.top; y < MAP.bottom && y < unlit.h; ++y)
        for (int x = MAP.left; x < MAP.right && x < unlit.w; ++x)
            if (unlit.At(x, y) == Rgb(90, 150, 230)) {
                earth_left = std::min(earth_left, x - 1), earth_right = std::max(earth_right, x + 1);
                earth_top = std::min(earth_top, y - 1), earth_bottom = std::max(earth_bottom, y + 1);
            }
    int left = MAP.right, right = MAP.left - 1, top = MAP.bottom, bottom = MAP.top - 1, outside = 0;
    for (int y = 0; y < before.h && y < unlit.h; ++y)
        for (int x = 0; x < before.w && x < unlit.w; ++x) {
            if (before.At(x, y) == unlit.At(x, y))
                continue;
            if (x >= earth_left && x <= earth_right && y >= earth_top && y <= earth_bottom)
                continue;
            if (x < MAP.left || x >= MAP.right || y < MAP.top || y >= MAP.bottom) {
                ++outside;
                continue;
            }
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    CHECK(right - left < 13 && bottom - top < 13,
          "after a failed %s the map is not drawn without light: pixels changed over (%d, %d) to (%d, %d)", name, left,
          top, right, bottom);
    CHECK(outside > 0, "after a failed %s light did not come on outside the map", name);
    // The hour's step goes by the character typed.
    PostMessageW(r.w, WM_CHAR, L'.', 1);
    Settle(r);
    const Image lit = SettledClient(r.w);
    int halved = 0;
    for (int y = MAP.top; y < MAP.bottom && y < lit.h; ++y)
        for (int x = MAP.left; x < MAP.right && x < lit.w; ++x)
            halved += lit.At(x, y) != before.At(x, y) ? 1 : 0;
    CHECK(halved > 1000, "after a failed %s, the next moment's map has no light either (%d pixels changed)", name,
          halved);
    TypeLightKey(r);
    Settle(r);
    CHECK(r.f.block->page_blocks == 0, "with light off again the map's light holds %ld page blocks",
          r.f.block->page_blocks);
}

// G as typed, as TypeLightKey types L.
void TypeGlobeKey(RunState& r)
{
    SetForegroundWindow(r.w);
    WaitUntil([&] { return FocusOf(r.f.p) != nullptr; }, EFFECT_MS);
    TypeKey('G');
}

// The globe's first rebuild, which starts the threads that its rows keep from then on, with
// the first of them refused: the globe is drawn whole all the same, pixel for pixel the globe
// that the next rebuild draws, which starts the refused thread. The map comes back after it.
void GlobeThreadFails(RunState& r, int call)
{
    PointerAway();
    const LONG failed = r.f.block->failed[call];
    const LONG calls = r.f.block->calls[call];
    SetPlan(r.f.block, FAULTS_AT_ORDINAL, call, 1, 0, 0);
    TypeGlobeKey(r);
    CHECK(WaitUntil([&] { return r.f.block->calls[call] != calls; }, EFFECT_MS),
          "the globe's first rebuild started no thread");
    Settle(r);
    FaultsOff(r.f.block);
    const Image faulted = SettledClient(r.w);
    CHECK(r.f.block->failed[call] == failed + 1, "%ld of the globe's threads were refused, not 1",
          r.f.block->failed[call] - failed);
    TypeGlobeKey(r);
    Settle(r);
    const LONG started = r.f.block->calls[call];
    TypeGlobeKey(r);
    CHECK(WaitUntil([&] { return r.f.block->calls[call] != started; }, EFFECT_MS),
          "the globe's next rebuild did not start the thread that was refused");
    Settle(r);
    const Image whole = SettledClient(r.w);
    int differ = 0;
    for (int y = MAP.top; y < MAP.bottom && y < whole.h && y < faulted.h; ++y)
        for (int x = MAP.left; x < MAP.right && x < whole.w && x < faulted.w; ++x)
            differ += whole.At(x, y) != faulted.At(x, y) ? 1 : 0;
    CHECK(whole.w > 0 && faulted.w > 0 && differ == 0,
          "with a thread of the globe's refused, %d pixels of the globe differ from the globe without it", differ);
    TypeGlobeKey(r);
    Settle(r);
}

void Act(RunState& r, Trigger trigger, int call)
{
    switch (trigger) {
    case Trigger::Paint: PostKey(r.w, VK_RIGHT); break;  // a view step: the raster is rebuilt in the next paint
    case Trigger::Copy: CopyNow(r, 'C', call); break;
    case Trigger::Paste: CopyNow(r, 'V', call); break;
    case Trigger::Moment:
        CHECK(PutClipboardText(LOCAL_MOMENT), "the driver cannot put a moment on the clipboard");
        CopyNow(r, 'V', call);
        break;
    case Trigger::Clock: {
        // Light on, at the clock's moment the first time, and off again.
        const LONG before = r.f.block->calls[call];
        TypeLightKey(r);
        WaitUntil([&] { return r.f.block->calls[call] != before; }, EFFECT_MS);
        TypeLightKey(r);
        break;
    }
    case Trigger::Tray: {
        // The re-add deletes, then adds: the add fails and the retry comes 3 s later.
        const LONG before = r.f.block->calls[call];
        PostMessageW(r.w, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
        WaitUntil([&] { return r.f.block->calls[call] >= before + 2; }, EFFECT_MS);
        break;
    }
    case Trigger::Menu: OpenMenuOnce(r); break;
    case Trigger::Hover:
        PointerTo(r.w, 400, CHART.top + 30);
        WaitUntil([&] { return ShowsHoverLine(CaptureClient(r.w)); }, EFFECT_MS);
        PointerTo(r.w, 400, 570);  // off the chart, inside the window: the hover ends
        break;
    case Trigger::Capture:
        // A drag: the press takes the capture, and a pan places no point.
        PostMouse(r.w, WM_LBUTTONDOWN, 400, 260);
        PostDragMove(r.w, 460, 270);
        PostMouse(r.w, WM_LBUTTONUP, 460, 270);
        break;
    case Trigger::Accessibility: AskAccessible(r.w); break;
    case Trigger::RefusedPaste:
    case Trigger::MessageEnds: {
        // A name that no feature has: the beep, and the message on its timer.
        CHECK(PutClipboardText(REFUSED_TEXT), "the driver cannot put its text on the clipboard");
        const LONG beeps = r.f.block->calls[FaultCallIndex("MessageBeep")];
        CopyNow(r, 'V', FaultCallIndex("SetTimer"));
        CHECK(WaitUntil([&] { return r.f.block->calls[FaultCallIndex("MessageBeep")] == beeps + 1; }, EFFECT_MS),
              "a refused paste did not beep once");
        if (trigger == Trigger::MessageEnds) {
            // A key ends the message before its time.
            Settle(r);
            const LONG kills = r.f.block->calls[call];
            PostKey(r.w, VK_ESCAPE);
            WaitUntil([&] { return r.f.block->calls[call] != kills; }, EFFECT_MS);
        }
        break;
    }
    case Trigger::MapLight: MapLightFails(r, call); break;
    case Trigger::None: break;
    }
    Settle(r);
}

// The status line's band of the frame.
bool SameStatusLine(const Image& a, const Image& b)
{
    for (int y = 406; y < 449; ++y)
        for (int x = 205; x < 780; ++x)
            if (a.At(x, y) != b.At(x, y))
                return false;
    return a.w > 0 && b.w > 0;
}

// Each running call failed at its next call after the action that makes it.
void SweepCalls(RunState& r)
{
    for (CallRow& row : r.rows) {
        const FaultCall& c = FAULT_CALLS[row.call];
        const Trigger trigger = TriggerOf(c.name);
        if (trigger == Trigger::None || r.f.block->patched[row.call] == 0)
            continue;
        char what[96];
        std::snprintf(what, sizeof what, "after a failed %s", c.name);
        if (!RestoreGeometry(r))
            return;
        const LONG failed = r.f.block->failed[row.call];
        const bool message = trigger == Trigger::RefusedPaste || trigger == Trigger::MessageEnds;
        if (message)
            PointerAway();
        const Image status_before = message ? SettledClient(r.w) : Image{};
        // The tray's add is the second call of the re-add.
        const LONG beeps = r.f.block->calls[FaultCallIndex("MessageBeep")];
        SetPlan(r.f.block, FAULTS_AT_ORDINAL, row.call, trigger == Trigger::Tray ? 2 : 1, 0, 0);
        Act(r, trigger, row.call);
        FaultsOff(r.f.block);
        if (message) {
            // Without its timer the message is not shown; a message whose timer could not be
            // stopped is gone all the same, and its timer's late end changes nothing.
            PointerAway();
            CHECK(WaitUntil([&] { return SameStatusLine(CaptureClient(r.w), status_before); }, EFFECT_MS),
                  "%s: the status line does not show its own text", what);
            if (trigger == Trigger::MessageEnds) {
                Pump(4500);
                CHECK(SameStatusLine(SettledClient(r.w), status_before), "%s: the timer's end changed the status line",
                      what);
            }
        }
        // A moment whose local time cannot be converted is refused: the beep, and the next
        // copy is the table without light.
        if (trigger == Trigger::Moment)
            CHECK(WaitUntil([&] { return r.f.block->calls[FaultCallIndex("MessageBeep")] == beeps + 1; }, EFFECT_MS),
                  "%s: %ld beeps, not one", what, r.f.block->calls[FaultCallIndex("MessageBeep")] - beeps);
        row.swept = true;
        row.sweep_failed = r.f.block->failed[row.call] - failed;
        CHECK(row.sweep_failed == 1, "%s: %d calls of it were failed, not 1", what, row.sweep_failed);
        if (!Answers(r, what)) {
            ++(Running(r.f.p) ? row.hangs : row.crashes);
            return;
        }
        if (trigger == Trigger::Tray) {
            // The refused add is retried: one more delete and add within a few periods.
            const LONG before = r.f.block->calls[row.call];
            CHECK(WaitUntil([&] { return r.f.block->calls[row.call] >= before + 2; }, EFFECT_MS),
                  "%s: the icon is not added again", what);
        }
        if (!FrameRecovers(r, what))
            ++row.unrecovered;
        row.leaked += Leaked(r, what);
        if (trigger == Trigger::Copy || trigger == Trigger::Paste || trigger == Trigger::Moment ||
            trigger == Trigger::Clock) {
            // The clipboard is free for other programs, and the next copy, without faults, is
            // whole again.
            const std::wstring text = CopyWhole(r);
            CHECK(text == r.table, "%s: the next copy gives %zu characters, not the %zu of the table", what,
                  text.size(), r.table.size());
        }
        r.total_leaked += row.leaked;
        r.total_unrecovered += row.unrecovered;
        if (trigger == Trigger::MapLight && std::strcmp(c.name, "CreateThread") == 0)
            GlobeThreadFails(r, row.call);
    }
}

// Every call that the copy's figure makes, failed at its first call in the metafile, at its
// first in the bitmap (the second half of its calls) and at its last: the copy still puts
// the table, alone (the pictures go both or neither, but for a clipboard that refuses one
// of them), the program holds what it held before and answers. The table's own calls (the
// first block and its lock, the first SetClipboardData) are the sweep's above.
void SweepFigure(RunState& r)
{
    if (!RestoreGeometry(r))
        return;
    // A copy without faults: how often it makes each call.
    FaultsOff(r.f.block);
    CHECK(PutClipboardText(DRIVER_TEXT), "the driver cannot put its own text on the clipboard");
    CopyNow(r, 'C');
    AwaitCopied(r);
    LONG made[FAULT_CALL_COUNT];
    for (int i = 0; i < FAULT_CALL_COUNT; ++i)
        made[i] = r.f.block->since_plan[i];
    CHECK(ClipboardText() == r.table && IsClipboardFormatAvailable(CF_ENHMETAFILE) &&
              IsClipboardFormatAvailable(CF_DIB),
          "a copy without faults does not put the table, the metafile and the bitmap");
    int tried = 0;
    for (CallRow& row : r.rows) {
        const char* name = FAULT_CALLS[row.call].name;
        const bool table_call = std::strcmp(name, "GlobalAlloc") == 0 || std::strcmp(name, "GlobalLock") == 0 ||
                                std::strcmp(name, "SetClipboardData") == 0;
        if (std::strcmp(name, "OpenClipboard") == 0 || std::strcmp(name, "EmptyClipboard") == 0 ||
            std::strcmp(name, "GetKeyState") == 0)
            continue;
        const LONG m = made[row.call];
        const LONG first = table_call ? 2 : 1;
        if (m < first)
            continue;
        std::vector<LONG> ordinals = {first, first + (m - first + 1) / 2, m};
        ordinals.erase(std::unique(ordinals.begin(), ordinals.end()), ordinals.end());
        int leaked = 0;
        for (const LONG k : ordinals) {
            char what[128];
            std::snprintf(what, sizeof what, "the figure's %s failed at its call %ld of %ld", name, k, m);
            CHECK(PutClipboardText(DRIVER_TEXT), "%s: the driver cannot put its own text on the clipboard", what);
            const LONG failed = r.f.block->failed[row.call];
            SetPlan(r.f.block, FAULTS_AT_ORDINAL, row.call, static_cast<int>(k), 0, 0);
            CopyNow(r, 'C');
            AwaitCopied(r);
            FaultsOff(r.f.block);
            ++tried;
            CHECK(r.f.block->failed[row.call] - failed == 1, "%s: %ld calls of it were failed, not 1", what,
                  r.f.block->failed[row.call] - failed);
            if (!Answers(r, what))
                return;
            const std::wstring text = ClipboardText();
            CHECK(text == r.table, "%s: the clipboard holds %zu characters, not the %zu of the table", what,
                  text.size(), r.table.size());
            if (std::strcmp(name, "SetClipboardData") != 0)
                CHECK(!IsClipboardFormatAvailable(CF_ENHMETAFILE) && !IsClipboardFormatAvailable(CF_DIB),
                      "%s: a picture went beside the table", what);
            leaked += Leaked(r, what);
        }
        std::string at;
        for (const LONG k : ordinals)
            at += (at.empty() ? "" : ", ") + std::to_string(k);
        Figure("faults.figure", "%s: failed at its call %s of the %ld in a copy, %d objects leaked", name, at.c_str(),
               m, leaked);
        row.leaked += leaked;
        r.total_leaked += leaked;
    }
    CHECK(tried > 0, "the figure's calls were not swept");
}

// A span of two days, whose statistics are computed on threads into memory of their own.
constexpr wchar_t SPAN_TEXT[] = L"2026-12-18 12:00Z/2026-12-20 12:00Z";

// A span pasted while its memory or its n-th thread cannot be had: refused with its reason
// and one beep, and nothing else changes (the next copy is the table without light); the
// threads made before the failed one end, and the program holds what it held before. Then,
// without faults, the same span is taken.
void SweepSpan(RunState& r)
{
    if (!RestoreGeometry(r))
        return;
    const struct {
        const char* call;
        int ordinal;
        const wchar_t* message;
    } faults[] = {
        {"VirtualAlloc", 1, L"Nothing pasted: not enough memory for the span"},
        {"CreateThread", 1, L"Nothing pasted: no thread could be started for the span"},
        {"CreateThread", 2, L"Nothing pasted: no thread could be started for the span"},
    };
    for (const auto& fault : faults) {
        const int call = FaultCallIndex(fault.call);
        if (r.f.block->patched[call] == 0) {
            Fail("the program does not import %s", fault.call);
            continue;
        }
        char what[96];
        std::snprintf(what, sizeof what, "a span with %s failed at its call %d", fault.call, fault.ordinal);
        const LONG failed = r.f.block->failed[call];
        const LONG beeps = r.f.block->calls[FaultCallIndex("MessageBeep")];
        CHECK(PutClipboardText(SPAN_TEXT), "%s: the driver cannot put the span on the clipboard", what);
        SetPlan(r.f.block, FAULTS_AT_ORDINAL, call, fault.ordinal, 0, 0);
        CopyNow(r, 'V', FaultCallIndex("VirtualAlloc"));
        Settle(r);
        FaultsOff(r.f.block);
        const LONG made = r.f.block->failed[call] - failed;
        // One core makes one thread: its second call never comes, and the span is taken.
        if (fault.ordinal > 1 && made == 0) {
            Figure("faults.span", "%s: one thread only, not failed", what);
            TypeLightKey(r);
            Settle(r);
            continue;
        }
        CHECK(WaitUntil([&] { return r.f.block->calls[FaultCallIndex("MessageBeep")] == beeps + 1; }, EFFECT_MS),
              "%s: %ld beeps, not one", what, r.f.block->calls[FaultCallIndex("MessageBeep")] - beeps);
        CHECK(made == 1, "%s: %ld calls of it were failed, not 1", what, made);
        const Image band = PaintedStatus(fault.message, MESSAGE_BAND);
        CHECK(WaitUntil(
                  [&] {
                      const Image frame = CaptureClient(r.w);
                      for (int y = 0; y < band.h; ++y)
                          for (int x = 0; x < band.w; ++x)
                              if (frame.At(MESSAGE_BAND.left + x, MESSAGE_BAND.top + y) != band.At(x, y))
                                  return false;
                      return band.w > 0;
                  },
                  EFFECT_MS),
              "%s: the status line does not say \"%s\"", what, Narrow(fault.message).c_str());
        if (!Answers(r, what))
            return;
        // A key ends the message (and what it holds) before the count.
        PostKey(r.w, VK_ESCAPE);
        Settle(r);
        const std::wstring text = CopyWhole(r);
        CHECK(text == r.table, "%s: the next copy is not the table without light (%zu characters, not %zu)", what,
              text.size(), r.table.size());
        const int leaked = Leaked(r, what);
        r.total_leaked += leaked;
        Figure("faults.span", "%s: refused, %d objects leaked", what, leaked);
    }
    // Without faults the span is taken: light comes on, then L turns it off again.
    CHECK(PutClipboardText(SPAN_TEXT), "the driver cannot put the span on the clipboard");
    CopyNow(r, 'V');
    CHECK(WaitUntil([&] { return CopyWhole(r).find(L"\tearth_in_view_percent\r\n") != std::wstring::npos; }, EFFECT_MS),
          "without faults the span's statistics do not come");
    TypeLightKey(r);
    Settle(r);
    CHECK(CopyWhole(r) == r.table, "after L the table is not the one without light");
}

// ---------------------------------------------------------------------------------------
// Random input with random faults

struct Stream {
    std::mt19937_64 engine;
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine); }
    bool Chance(int per_mille) { return Int(0, 999) < per_mille; }
};

constexpr WPARAM KEYS[] = {VK_RETURN,   VK_HOME,     VK_LEFT, VK_UP,         VK_RIGHT,     VK_DOWN,     VK_ADD,
                           VK_SUBTRACT, VK_OEM_PLUS, 'L',     VK_OEM_PERIOD, VK_OEM_COMMA, VK_OEM_MINUS};
constexpr int KEY_COUNT = static_cast<int>(sizeof KEYS / sizeof KEYS[0]);

struct RandomCounts {
    int posted = 0;
    int copies = 0;
    int pastes = 0;
    int menus = 0;
    int resizes = 0;
};

POINT AnyPoint(RunState& r, Stream& s)
{
    RECT client;
    GetClientRect(r.w, &client);
    const int W = std::max(1L, client.right);
    const int H = std::max(1L, client.bottom);
    if (s.Chance(400))
        return {s.Int(20, std::max(20, W - 21)), s.Int(114, std::max(114, H - 177))};  // the map
    if (s.Chance(200))
        return {s.Int(20, std::max(20, W - 21)), s.Int(std::max(0, H - 133), std::max(0, H - 39))};  // the chart
    return {s.Int(-5, W + 5), s.Int(-5, H + 5)};
}

void PostOne(RunState& r, Stream& s, RandomCounts& n)
{
    const HWND w = r.w;
    const int pick = s.Int(0, 999);
    const bool shown = IsWindowVisible(w) && !IsIconic(w);
    // Copies and pastes are real keys, which reach the program only in front; they are not
    // waited for, since a key that met the faults may have no effect to wait for.
    if (pick < 3 && shown) {
        ++n.copies;
        SetForegroundWindow(w);
        TypeChord(VK_CONTROL, 'C');
    } else if (pick < 6 && shown) {
        ++n.pastes;
        // A quarter of them a moment in local time, a quarter a text that is refused (its
        // message and timer come too), a quarter a span (its threads and memory), the others
        // whatever the last copy left.
        const int kind = s.Int(0, 3);
        if (kind == 0)
            PutClipboardText(LOCAL_MOMENT);
        else if (kind == 1)
            PutClipboardText(REFUSED_TEXT);
        else if (kind == 2)
            PutClipboardText(SPAN_TEXT);
        SetForegroundWindow(w);
        TypeChord(VK_CONTROL, 'V');
    } else if (pick < 8) {
        ++n.menus;
        Settle(r);
        OpenMenuOnce(r);
    } else if (pick < 9) {
        AskAccessible(w);
    } else if (pick < 25) {
        ++n.resizes;
        SetWindowPos(w, nullptr, 0, 0, s.Int(1, 2000), s.Int(1, 1500),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_ASYNCWINDOWPOS);
    } else if (pick < 35) {
        const WPARAM commands[] = {SC_MINIMIZE, SC_RESTORE, SC_MAXIMIZE, SC_RESTORE};
        PostMessageW(w, WM_SYSCOMMAND, commands[s.Int(0, 3)], 0);
    } else if (pick < 45) {
        PostMessageW(w, RegisterWindowMessageW(L"TaskbarCreated"), 0, 0);
    } else if (pick < 55) {
        PostMessageW(w, WM_TIMER, static_cast<WPARAM>(s.Int(1, 2)), 0);  // the tray's retry, a message's end
    } else if (pick < 75) {
        const int ids[] = {100, 102, 103, 104};
        PostMessageW(w, WM_COMMAND, static_cast<WPARAM>(ids[s.Int(0, 3)]), 0);
    } else if (pick < 90) {
        PostMessageW(w, WM_CAPTURECHANGED, 0, 0);
    } else if (pick < 100) {
        PostMessageW(w, WM_MOUSELEAVE, 0, 0);
    } else if (pick < 400) {
        PostMessageW(w, WM_MOUSEMOVE, 0, Packed(AnyPoint(r, s)));
    } else if (pick < 520) {
        PostMessageW(w, WM_MOUSEMOVE, MK_LBUTTON, Packed(AnyPoint(r, s)));
    } else if (pick < 590) {
        PostMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, Packed(AnyPoint(r, s)));
    } else if (pick < 660) {
        PostMessageW(w, WM_LBUTTONUP, 0, Packed(AnyPoint(r, s)));
    } else if (pick < 800) {
        POINT p = AnyPoint(r, s);
        ClientToScreen(w, &p);
        const int delta = 120 * s.Int(1, 3) * (s.Chance(500) ? 1 : -1);
        PostMessageW(w, WM_MOUSEWHEEL,
                     static_cast<WPARAM>(static_cast<std::uint32_t>(static_cast<std::uint16_t>(delta)) << 16),
                     Packed(p));
    } else {
        const WPARAM key = KEYS[s.Int(0, KEY_COUNT - 1)];
        PostMessageW(w, WM_KEYDOWN, key, 1);
        PostMessageW(w, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    }
    ++n.posted;
}

// One run of random input with every running call failing with probability per_mille.
void RandomFaults(RunState& r, int per_mille, std::uint64_t seed, int count)
{
    char what[96];
    std::snprintf(what, sizeof what, "%d.%d %% of the calls failing (seed %s)", per_mille / 10, per_mille % 10,
                  Seed(seed));
    std::printf("faults: %s, %d messages\n", what, count);
    std::fflush(stdout);
    LONG failed_before[FAULT_CALL_COUNT];
    for (int i = 0; i < FAULT_CALL_COUNT; ++i)
        failed_before[i] = r.f.block->failed[i];
    Stream s{std::mt19937_64(seed)};
    RandomCounts n;
    SetPlan(r.f.block, FAULTS_RANDOM, -1, 0, per_mille, seed);
    while (n.posted < count) {
        for (int i = 0; i < 200 && n.posted < count; ++i)
            PostOne(r, s, n);
        char at[160];
        std::snprintf(at, sizeof at, "%s, after %d messages", what, n.posted);
        if (!Answers(r, at))
            break;
        if (n.posted % 2000 == 0) {
            std::printf("faults: %d messages\n", n.posted);
            std::fflush(stdout);
        }
    }
    // Faults off only once the program has worked through the messages, so that every one of
    // them met the faults.
    Settle(r);
    FaultsOff(r.f.block);
    LONG injected = 0;
    for (CallRow& row : r.rows) {
        row.random_failed += r.f.block->failed[row.call] - failed_before[row.call];
        injected += r.f.block->failed[row.call] - failed_before[row.call];
    }
    Figure("faults.random", "%s: %d messages (%d copies, %d pastes, %d menus, %d resizes), %ld calls failed", what,
           n.posted, n.copies, n.pastes, n.menus, n.resizes, injected);
    if (!Answers(r, what))
        return;
    RestoreGeometry(r);
    if (!FrameRecovers(r, what))
        ++r.total_unrecovered;
    r.total_leaked += Leaked(r, what);
}

// The two picks from the full map at the start size, and the frame then.
Image PickTransect(RunState& r)
{
    PointerAway();
    PostKey(r.w, VK_HOME);
    Settle(r);
    Click(r.w, PICK_A.x, PICK_A.y);
    Settle(r);
    if (!ChartIsEmpty(SettledClient(r.w))) {  // that click placed B; the next one places A
        Click(r.w, PICK_A.x, PICK_A.y);
        Settle(r);
    }
    Click(r.w, PICK_B.x, PICK_B.y);
    Settle(r);
    // A move of a button that also resized it may keep the button's old pixels where the
    // platform copied them (seen under Wine after the random resizes): the buttons are
    // painted whole again, so that what is compared is the frame the program draws.
    for (HWND child = GetWindow(r.w, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        RedrawWindow(child, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
        WaitUntil([&] { return GetUpdateRect(child, nullptr, FALSE) == FALSE; }, EFFECT_MS);
    }
    Settle(r);
    return SettledClient(r.w);
}

void RunningFaults(std::vector<CallRow>& rows, std::uint64_t seed, int* leaked, int* unrecovered, int* crashes,
                   int* hangs)
{
    FaultedProgram f;
    if (!LaunchFaulted(f, FAULTS_OFF, -1, 0))
        return;
    if (!WaitUntil([&] { return (f.p.window = TopWindowOf(f.p.pi.dwProcessId, WINDOW_CLASS)) != nullptr; },
                   EFFECT_MS) ||
        !WaitPainted(f.p))
        return;
    f.p.quit_message = WM_COMMAND;
    f.p.quit_wparam = 101;
    RunState r{f, f.p.window, {}, 0, 0, 0, 0, L"", {}, {}, 0, 0, 0, 0};
    GetWindowRect(r.w, &r.start);
    for (int i = 0; i < FAULT_CALL_COUNT; ++i)
        if (FAULT_CALLS[i].kind == FAULT_RUNNING) {
            CallRow row;
            row.call = i;
            r.rows.push_back(row);
        }

    // Before any fault: the picked transect's frame and copy, and the objects held.
    UseStartView();
    LoadPatternTerrain();
    SampleTransect(r.profile, ScreenToGeo(PICK_A).point, ScreenToGeo(PICK_B).point, Terrain);
    const Image reference = PickTransect(r);
    CheckChartShows(reference, r.profile, "before the faults");
    r.table = CopyWhole(r);
    CheckTransectTable(r.table, r.profile, "the copy before the faults");
    PointerAway();
    Settle(r);
    r.gdi_before = f.block->gdi_objects;
    r.user_before = f.block->user_objects;
    r.gui_gdi_before = GetGuiResources(f.p.pi.hProcess, GR_GDIOBJECTS);
    r.gui_user_before = GetGuiResources(f.p.pi.hProcess, GR_USEROBJECTS);
    Figure("faults.objects", "%ld GDI and %ld user objects held when idle (GetGuiResources: %lu GDI, %lu user)",
           r.gdi_before, r.user_before, r.gui_gdi_before, r.gui_user_before);

    SweepCalls(r);
    SweepFigure(r);
    SweepSpan(r);
    constexpr std::uint64_t FIXED_SEED = 19;
    for (const int per_mille : {50, 300})
        for (const std::uint64_t s : {seed, FIXED_SEED})
            if (Running(f.p))
                RandomFaults(r, per_mille, s, 10000);

    // Faults off: the same picks give the same frame, pixel for pixel, and the same table,
    // once the light that the random keys and pastes may have left on is off.
    if (Running(f.p) && CopyWhole(r).rfind(LIGHT_HEADER, 0) == 0) {
        TypeLightKey(r);
        Settle(r);
    }
    if (Running(f.p) && RestoreGeometry(r)) {
        const Image after = PickTransect(r);
        int differ = 0;
        int left = after.w, top = after.h, right = -1, bottom = -1;
        for (std::size_t i = 0; i < after.px.size() && i < reference.px.size(); ++i)
            if (after.px[i] != reference.px[i]) {
                ++differ;
                const int x = static_cast<int>(i % static_cast<std::size_t>(after.w));
                const int y = static_cast<int>(i / static_cast<std::size_t>(after.w));
                left = std::min(left, x), top = std::min(top, y);
                right = std::max(right, x), bottom = std::max(bottom, y);
            }
        if (differ > 0) {
            // Both frames beside the case's screenshot, to see what differs.
            SaveBmp(ShotsFolder + L"\\faults-picks-before.bmp", reference);
            SaveBmp(ShotsFolder + L"\\faults-picks-after.bmp", after);
        }
        CHECK(after.w == reference.w && after.h == reference.h && differ == 0,
              "after the faults: the frame of the picks differs from the one before in %d pixels, within (%d, %d)-(%d, "
              "%d) of the client area",
              differ, left, top, right, bottom);
        const std::wstring text = CopyWhole(r);
        CheckTransectTable(text, r.profile, "the copy after the faults");
        CHECK(text == r.table, "after the faults: the copy differs from the one before");
        *leaked += Leaked(r, "after the faults");
    }
    for (CallRow& row : r.rows)
        row.calls = f.block->calls[row.call];
    PostMessageW(r.w, WM_COMMAND, 101, 0);
    DWORD code = 99;
    const bool ended = WaitExit(f.p, EFFECT_MS, &code);
    CHECK(ended && code == 0, "Quit after the faults: %s, exit code %#lx", ended ? "ended" : "still runs", code);
    rows = r.rows;
    *leaked += r.total_leaked;
    *unrecovered += r.total_unrecovered;
    *crashes += r.crashes;
    *hangs += r.hangs;
}

// The clock at random, in a run of its own: the clock is read once in a run, at the first L,
// which in the run above is the sweep's. Here every running call fails while light first
// comes on; the failed clock says 1601, so light starts at the first moment of the range,
// and with faults off L gives the table without light again.
void ClockAtRandom(std::vector<CallRow>& rows, std::uint64_t seed, int* leaked, int* unrecovered, int* crashes,
                   int* hangs)
{
    const int call = FaultCallIndex("GetSystemTimeAsFileTime");
    CallRow* row = nullptr;
    for (CallRow& c : rows)
        row = c.call == call ? &c : row;
    FaultedProgram f;
    if (row == nullptr || !LaunchFaulted(f, FAULTS_OFF, -1, 0))
        return;
    if (!WaitUntil([&] { return (f.p.window = TopWindowOf(f.p.pi.dwProcessId, WINDOW_CLASS)) != nullptr; },
                   EFFECT_MS) ||
        !WaitPainted(f.p))
        return;
    f.p.quit_message = WM_COMMAND;
    f.p.quit_wparam = 101;
    RunState r{f, f.p.window, {}, 0, 0, 0, 0, L"", {}, {}, 0, 0, 0, 0};
    GetWindowRect(r.w, &r.start);
    const char* what = "every running call failing while light first comes on";
    r.table = CopyWhole(r);
    PointerAway();
    Settle(r);
    r.gdi_before = f.block->gdi_objects;
    r.user_before = f.block->user_objects;
    if (f.block->patched[call] == 0)
        return;

    const LONG failed = f.block->failed[call];
    const LONG before = f.block->calls[call];
    SetPlan(f.block, FAULTS_RANDOM, -1, 0, 1000, seed);
    TypeLightKey(r);
    WaitUntil([&] { return f.block->calls[call] != before; }, EFFECT_MS);
    Settle(r);
    FaultsOff(f.block);
    row->random_failed += f.block->failed[call] - failed;
    CHECK(f.block->failed[call] - failed == 1, "%s: the clock was failed %ld times, not once", what,
          f.block->failed[call] - failed);
    if (!Answers(r, what)) {
        ++(Running(f.p) ? *hangs : *crashes);
        return;
    }
    // The first sample's light at the first moment of the range, as the core has it.
    LoadPatternTerrain();
    ElevationProfile start;
    SampleTransect(start, DEFAULT_POINT_A, DEFAULT_POINT_B, Terrain);
    const std::vector<SampleSun> light = LightOf(start, MOMENT_FIRST);
    const std::vector<std::vector<std::wstring>> lit = SplitTable(CopyWhole(r));
    const bool first_moment = lit.size() > 1 && lit[1].size() == 10 && !light.empty() &&
                              std::fabs(std::wcstod(lit[1][6].c_str(), nullptr) - light[0].elevation_deg) <= 0.005 &&
                              lit[1][7] == (light[0].light == SampleLight::Lit ? L"1" : L"0");
    CHECK(first_moment, "%s: light is not on at the first moment of the range", what);
    TypeLightKey(r);
    Settle(r);
    CHECK(CopyWhole(r) == r.table, "%s: with light off again the table is not the one before", what);
    if (!FrameRecovers(r, what))
        ++*unrecovered;
    *leaked += Leaked(r, what);
    row->calls += f.block->calls[call];
    PostMessageW(r.w, WM_COMMAND, 101, 0);
    DWORD code = 99;
    const bool ended = WaitExit(f.p, EFFECT_MS, &code);
    CHECK(ended && code == 0, "Quit after %s: %s, exit code %#lx", what, ended ? "ended" : "still runs", code);
}

}  // namespace

void CaseFaults(std::uint64_t seed)
{
    const ULONGLONG started_ms = GetTickCount64();
    const std::vector<StartRow> starts = StartUpFaults();
    std::vector<CallRow> rows;
    int leaked = 0, unrecovered = 0, crashes = 0, hangs = 0;
    RunningFaults(rows, seed, &leaked, &unrecovered, &crashes, &hangs);
    ClockAtRandom(rows, seed, &leaked, &unrecovered, &crashes, &hangs);

    // One row per call for the report: call | when | failures injected | starts tried |
    // crashes | hangs | objects leaked | frames not recovered | calls made (the report's
    // verdict on each call is drawn from these counts).
    for (const StartRow& r : starts)
        if (r.starts == 0)
            Figure("faults.row", "%s | start-up | none: not called | 0 | 0 | 0 | - | - | %d", FAULT_CALLS[r.call].name,
                   r.calls);
        else
            Figure("faults.row", "%s | start-up | %d | %d | %d | %d | - | - | %d", FAULT_CALLS[r.call].name, r.failed,
                   r.starts, r.crashes, r.hangs, r.calls);
    for (const CallRow& r : rows) {
        char injected[64];
        std::snprintf(injected, sizeof injected, "%d alone, %d at random", r.sweep_failed, r.random_failed);
        Figure("faults.row", "%s | running | %s | - | %d | %d | %d | %d | %ld", FAULT_CALLS[r.call].name,
               r.swept || r.random_failed > 0 ? injected : "none: not imported", r.crashes, r.hangs, r.leaked,
               r.unrecovered, r.calls);
    }
    for (const StartRow& r : starts)
        Figure("faults.start", "%s: %d starts, %d normal, %d start-up errors, %d silent ends", FAULT_CALLS[r.call].name,
               r.starts, r.normal, r.dialogs, r.silent);
    Figure("faults.running", "%d objects leaked, %d frames not recovered, %d crashes, %d hangs", leaked, unrecovered,
           crashes, hangs);
    if (Failures > 0)
        std::printf("replay with MAROVIK_E2E_FAULT_SEED=%s\n", Seed(seed));
    Figure("faults.seconds", "%.1f", static_cast<double>(GetTickCount64() - started_ms) / 1000.0);
}
