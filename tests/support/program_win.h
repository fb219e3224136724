// The life of a Marovik.exe (or any program) that a test starts from outside: started
// with a command line of its own, watched, and ended however the test left it.
#pragma once

#include <windows.h>

#include <string>

struct Program {
    PROCESS_INFORMATION pi = {};
    HWND window = nullptr;  // its main window, once the test has found it
    // How to ask it to end before ending it by force: a message posted to `window`
    // (0: none, it is ended at once).
    UINT quit_message = 0;
    WPARAM quit_wparam = 0;
};

bool Running(const Program& p);

// Starts path with after_name as the text after the quoted program name (the program's
// own argument text starts after the blanks that follow the name). On failure *error, if
// given, is the platform's error code.
bool LaunchProgram(Program& p, const std::wstring& path, const std::wstring& after_name, DWORD* error = nullptr);

// Ends what is still running: first by its quit message if it has one (given 10 s), then
// by force; then lets go of its handles. Does nothing for a program never started.
void StopProgram(Program& p);

// A program that is stopped when the test leaves the scope, however it leaves it.
struct ScopedProgram {
    Program p;
    ScopedProgram() = default;
    ScopedProgram(const ScopedProgram&) = delete;
    ScopedProgram& operator=(const ScopedProgram&) = delete;
    ~ScopedProgram() { StopProgram(p); }
};
