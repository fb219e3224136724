/*
 * Steps a pointer past the program's name, copying nothing, and compares what remains.
 */
#include "shell/command_line.h"

const wchar_t* ArgumentText(const wchar_t* command_line)
{
    if (command_line == nullptr)
        return L"";
    const wchar_t* p = command_line;
    bool quoted = false;
    while (*p != L'\0' && (quoted || *p > L' ')) {
        // In "a b.exe" --tray the first space falls inside quotes, so the name continues.
        if (*p == L'"')
            quoted = !quoted;
        ++p;
    }
    while (*p != L'\0' && *p <= L' ')
        ++p;
    return p;
}

bool IsTrayArgument(const wchar_t* argument_text)
{
    // Seven characters: the six of the switch and its terminating NUL.
    const wchar_t* const tray = L"--tray";
    for (int i = 0; i < 7; ++i) {
        // A shorter text differs at its NUL, so nothing beyond it is read.
        if (argument_text[i] != tray[i])
            return false;
    }
    return true;
}
