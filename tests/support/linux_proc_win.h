// A program under Wine is a Linux process too, and the prefix's drive Z: shows the Linux
// root and so its /proc: the memory figures that the platform's own calls do not give
// under Wine are read there.
#pragma once

#include <windows.h>

#include <string>

// ASCII of a wide text, '?' for every other character.
std::string Narrow(const std::wstring& text);

// A file's whole text; empty when it cannot be opened. The entries of /proc have no size
// known ahead, so it reads until the end.
std::string ReadWholeFile(const std::wstring& path);

// The Linux pid of the running program started from that executable (its path in the
// Windows form, Z:\...) in this Wine prefix: its command line starts with the path, in
// the Windows or the Linux form. 0 when there is none, or more than one.
unsigned LinuxPidOf(const std::wstring& program_path);

// Z:\proc\<pid>\<entry>
std::wstring ProcEntry(unsigned pid, const wchar_t* entry);

// The number after key (as "VmRSS:") in /proc/<pid>/status, in KiB; -1 when it is missing.
long StatusKib(const std::string& status, const char* key);

// The executable's file name in lower case, as /proc/<pid>/smaps names its mappings.
std::string ExecutableName(const std::wstring& path);

// Resident KiB of the mappings of the executable itself (its code and the data in its
// resources), from /proc/<pid>/smaps.
long MappedResidentKib(unsigned pid, const std::wstring& executable_path);
