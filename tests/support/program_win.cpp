/*
 * Starts a program, polls whether it still runs, and ends it. LaunchProgram fills in the handles
 * that Running waits on and StopProgram closes; a null process handle means that there is nothing
 * to stop.
 */
#include "tests/support/program_win.h"

namespace {

constexpr DWORD QUIT_WAIT_MS = 10000;
constexpr DWORD KILL_WAIT_MS = 5000;
constexpr UINT KILLED_EXIT_CODE = 99;

}  // namespace

bool Running(const Program& p)
{
    // A wait of 0 ms returns at once, and a timeout means that the process has not ended.
    return p.pi.hProcess != nullptr && WaitForSingleObject(p.pi.hProcess, 0) == WAIT_TIMEOUT;
}

bool LaunchProgram(Program& p, const std::wstring& path, const std::wstring& after_name, DWORD* error)
{
    // CreateProcessW may write to its command line, so it needs a mutable buffer.
    std::wstring command = L"\"" + path + L"\"" + after_name;
    STARTUPINFOW si = {};
    si.cb = sizeof si;
    if (!CreateProcessW(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &p.pi)) {
        if (error != nullptr)
            *error = GetLastError();
        return false;
    }
    return true;
}

void StopProgram(Program& p)
{
    if (p.pi.hProcess == nullptr)
        return;
    // The way a user would end it, so that its notification icon goes too.
    if (Running(p) && p.window != nullptr && p.quit_message != 0) {
        PostMessageW(p.window, p.quit_message, p.quit_wparam, 0);
        WaitForSingleObject(p.pi.hProcess, QUIT_WAIT_MS);
    }
    if (Running(p)) {
        TerminateProcess(p.pi.hProcess, KILLED_EXIT_CODE);
        WaitForSingleObject(p.pi.hProcess, KILL_WAIT_MS);
    }
    CloseHandle(p.pi.hProcess);
    CloseHandle(p.pi.hThread);
    // With the handles cleared, a second StopProgram returns at once.
    p.pi = {};
    p.window = nullptr;
}
