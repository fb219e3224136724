/*
 * Finds a program's Linux pid by scanning the numeric directories under Z:\proc, and takes memory
 * figures from the text of their entries. LinuxPidOf and MappedResidentKib build paths with
 * ProcEntry and read them afresh through ReadWholeFile on each call, while StatusKib parses text
 * that its caller has already read. Paths and names are compared in lower-case ASCII.
 */
#include "tests/support/linux_proc_win.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool StartsWith(const std::string& text, const std::string& start)
{
    // An empty start would match every command line, so it counts as no match.
    return !start.empty() && text.compare(0, start.size(), start) == 0;
}

// Whether the NUL-separated environment holds exactly this entry.
bool HasEntry(const std::string& environment, const std::string& entry)
{
    for (std::size_t at = 0; at < environment.size();) {
        // The last entry may lack its NUL; it then ends where the text ends.
        const std::size_t stop = std::min(environment.find('\0', at), environment.size());
        if (environment.compare(at, stop - at, entry) == 0)
            return true;
        at = stop + 1;
    }
    return false;
}

}  // namespace

std::string Narrow(const std::wstring& text)
{
    std::string s;
    for (wchar_t c : text)
        s.push_back(c < 128 ? static_cast<char>(c) : '?');
    return s;
}

std::string ReadWholeFile(const std::wstring& path)
{
    std::string text;
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return text;
    char buffer[65536];
    DWORD got = 0;
    // A successful read of 0 bytes marks the end; a failed read also stops the loop and keeps what
    // came before.
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        text.append(buffer, got);
    CloseHandle(file);
    return text;
}

std::wstring ProcEntry(unsigned pid, const wchar_t* entry)
{
    return L"Z:\\proc\\" + std::to_wstring(pid) + L"\\" + entry;
}

unsigned LinuxPidOf(const std::wstring& program_path)
{
    // Z:\a\b in the Windows form, /a/b in the Linux one; Windows paths know no case.
    const std::string windows_form = Lower(Narrow(program_path));
    // Dropping the drive's two characters turns z:\a\b.exe into \a\b.exe, which the replacement
    // below makes /a/b.exe.
    std::string linux_form = windows_form.size() > 2 ? windows_form.substr(2) : std::string();
    std::replace(linux_form.begin(), linux_form.end(), '\\', '/');
    // Other Wine prefixes may run the same executable at the same time.
    char prefix[1024] = {};
    GetEnvironmentVariableA("WINEPREFIX", prefix, sizeof prefix);
    // Without a WINEPREFIX this stays empty, and the environment check below is skipped.
    const std::string wanted_prefix = prefix[0] == '\0' ? std::string() : std::string("WINEPREFIX=") + prefix;

    unsigned found = 0;
    int count = 0;
    WIN32_FIND_DATAW data;
    const HANDLE search = FindFirstFileW(L"Z:\\proc\\*", &data);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    do {
        wchar_t* end = nullptr;
        const unsigned long pid = std::wcstoul(data.cFileName, &end, 10);
        // Names that are not a number from end to end, such as self, are no process directories.
        if (pid == 0 || *end != L'\0')
            continue;
        const auto id = static_cast<unsigned>(pid);
        const std::string command = Lower(ReadWholeFile(ProcEntry(id, L"cmdline")));
        if (!StartsWith(command, windows_form) && !StartsWith(command, linux_form))
            continue;
        if (!wanted_prefix.empty() && !HasEntry(ReadWholeFile(ProcEntry(id, L"environ")), wanted_prefix))
            continue;
        // A process that is ending has no memory left to report.
        if (ReadWholeFile(ProcEntry(id, L"status")).find("VmRSS:") == std::string::npos)
            continue;
        found = id;
        ++count;
    } while (FindNextFileW(search, &data));
    FindClose(search);
    // After several matches found holds just the last one, which need not be the program meant, so
    // the answer is 0.
    return count == 1 ? found : 0;
}

long StatusKib(const std::string& status, const char* key)
{
    const std::size_t at = status.find(key);
    if (at == std::string::npos)
        return -1;
    // The conversion skips the blanks after the key and stops at the unit: "VmRSS:   8400 kB"
    // gives 8400.
    return std::strtol(status.c_str() + at + std::strlen(key), nullptr, 10);
}

std::string ExecutableName(const std::wstring& path)
{
    const std::string s = Narrow(path);
    const std::size_t slash = s.find_last_of("\\/");
    return Lower(slash == std::string::npos ? s : s.substr(slash + 1));
}

long MappedResidentKib(unsigned pid, const std::wstring& executable_path)
{
    const std::string name = ExecutableName(executable_path);
    const std::string smaps = ReadWholeFile(ProcEntry(pid, L"smaps"));
    long total = 0;
    bool inside = false;
    std::size_t at = 0;
    while (at < smaps.size()) {
        std::size_t stop = smaps.find('\n', at);
        if (stop == std::string::npos)
            stop = smaps.size();
        const std::string line = smaps.substr(at, stop - at);
        at = stop + 1;
        // A mapping's line ("start-end perms offset dev inode path") and then its fields.
        const std::size_t dash = line.find('-');
        // An address range starts with a hex digit and has its dash before the first blank, which
        // a field such as "Rss:   12 kB" does not.
        if (dash != std::string::npos && dash > 0 && line.find(' ') > dash &&
            std::isxdigit(static_cast<unsigned char>(line[0]))) {
            const std::string lower = Lower(line);
            // The path stands last on the line, so comparing the line's end is enough. The answer
            // holds for all fields up to the next mapping's line.
            inside = lower.size() >= name.size() && lower.compare(lower.size() - name.size(), name.size(), name) == 0;
        } else if (inside && line.compare(0, 4, "Rss:") == 0) {
            // One executable can have several mappings, so their figures are added up.
            total += std::strtol(line.c_str() + 4, nullptr, 10);
        }
    }
    return total;
}
