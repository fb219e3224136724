// The argument text of a process command line, and the switch that starts the program
// hidden. Platform-free, so that the rules can be checked everywhere.
#pragma once

// The command line after the program's own name: the name ends at the first character at
// or below U+0020 outside double quotes, and the characters at or below U+0020 that follow
// it are skipped. Points into the given text.
const wchar_t* ArgumentText(const wchar_t* command_line);

// True only for the exact, case-sensitive argument text "--tray" (nothing may follow it).
bool IsTrayArgument(const wchar_t* argument_text);
