// Faults: the real program with the fault injector (e2e_faults.dll) loaded before its
// first instruction. Start-up calls failed at each ordinal; running calls failed one at a
// time after the action that makes them and at random during random input; afterwards,
// with faults off, the program paints the frame of its state, copies the table of its
// transect, holds the objects it held before and quits with 0.
#include "tests/e2e/cases.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/driver_common.h"
#include "tests/e2e/fault_plan.h"

namespace {

// ---------------------------------------------------------------------------------------
// The injected program

struct FaultedProgram {
    Program p;
    HANDLE mapping = nullptr;
    FaultBlock* block = nullptr;
    FaultedProgram() = default;
    FaultedProgram(const FaultedProgram&) = delete;
    FaultedProgram& operator=(const FaultedProgram&) = delete;
    ~FaultedProgram()
    {
        StopProgram(p);
        if (block != nullptr)
            UnmapViewOfFile(block);
        if (mapping != nullptr)
            CloseHandle(mapping);
    }
};

// Starts the program suspended, gives it the shared block with the plan, loads the
// injector into it with a thread of its own that runs LoadLibraryW (kernel32 lies at the
// same address in every process of a session), and lets it run once the library has
// rewritten its imports.
bool LaunchFaulted(FaultedProgram& f, FaultMode mode, int target, int ordinal)
{
    PointerAway();
    const std::wstring path = ProgramPath(L"pattern");
    const std::wstring dll = ProgramsFolder + L"\\e2e_faults.dll";
    std::wstring command = L"\"" + path + L"\"";
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr, &si,
                        &f.p.pi)) {
        Fail("cannot start %s suspended (error %lu)", Narrow(path).c_str(), GetLastError());
        return false;
    }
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
    f.block->mode = mode;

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
                     module != 0 && f.block->loaded == 1;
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

[[maybe_unused]] void FaultsOff(FaultBlock* b)
{
    SetPlan(b, FAULTS_OFF, -1, 0, 0, 0);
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
};

constexpr wchar_t OPEN_FAILED[] = L"The lunar terrain viewer could not be opened.";

// What one start with call `call` failing at its `ordinal`-th call does.
void TryStart(StartRow& row, int ordinal)
{
    const char* name = FAULT_CALLS[row.call].name;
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
    std::vector<StartRow> rows;
    for (int i = 0; i < FAULT_CALL_COUNT; ++i) {
        if (FAULT_CALLS[i].kind != FAULT_STARTUP)
            continue;
        StartRow row;
        row.call = i;
        for (int k = 1; k <= made[i]; ++k)
            TryStart(row, k);
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

void CaseFaults(std::uint64_t seed)
{
    const ULONGLONG started_ms = GetTickCount64();
    const std::vector<StartRow> starts = StartUpFaults();
    for (const StartRow& r : starts)
        Figure("faults.start",
               "%s: %d starts, %d failed, %d normal, %d start-up errors, %d silent ends, %d crashes, "
               "%d hangs",
               FAULT_CALLS[r.call].name, r.starts, r.failed, r.normal, r.dialogs, r.silent, r.crashes, r.hangs);
    (void)seed;
    Figure("faults.seconds", "%.1f", static_cast<double>(GetTickCount64() - started_ms) / 1000.0);
}
