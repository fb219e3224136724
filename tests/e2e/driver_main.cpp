// Drives the real Marovik.exe in a real window: starts it, posts and injects input,
// reads the window's pixels, texts and the process's exit code. One case per run:
//
//   e2e_driver <case> <programs folder> <screenshots folder> [argument]
//   e2e_driver capture <bmp file>      (saves the window of a running instance)
//
// Every failed check prints "FAIL <case>: ..." and the first one saves a screenshot of
// the whole screen as <screenshots folder>\<case>.bmp. The exit code is the number of
// failed checks (capped), 0 when the case passed.
#include <windows.h>

#include <cstdio>
#include <string>

#include "tests/e2e/cases.h"
#include "tests/e2e/driver_common.h"

namespace {

// The words after the two folders on the command line; empty when not given.
struct CaseArguments {
    std::wstring first;
    std::wstring second;
};

struct CaseRow {
    const wchar_t* name;
    void (*run)(const CaseArguments& args);
};

// Every case the driver knows, by the name tests/e2e/run.sh gives it. A new case: write
// its function in a cases_*.cpp file, declare it in cases.h and add one row here, which
// also reads its arguments.
constexpr CaseRow CASES[] = {
    {L"start", [](const CaseArguments&) { CaseStart(); }},
    {L"dpi", [](const CaseArguments&) { CaseDpi(); }},
    {L"picks", [](const CaseArguments&) { CasePicks(); }},
    {L"view", [](const CaseArguments&) { CaseView(); }},
    {L"keyboard", [](const CaseArguments&) { CaseKeyboard(); }},
    {L"copy", [](const CaseArguments&) { CaseCopy(); }},
    {L"paste", [](const CaseArguments&) { CasePaste(); }},
    {L"start-slopes", [](const CaseArguments&) { CaseStartSlopes(); }},
    {L"paste-names", [](const CaseArguments&) { CasePasteNames(); }},
    {L"no-names", [](const CaseArguments&) { CaseNoNames(); }},
    {L"paste-refusals", [](const CaseArguments&) { CasePasteRefusals(); }},
    {L"transect-undo", [](const CaseArguments&) { CaseTransectUndo(); }},
    {L"copy-figure", [](const CaseArguments& a) { CaseCopyFigure(a.first); }},
    {L"single-instance", [](const CaseArguments&) { CaseSingleInstance(); }},
    {L"tray-start", [](const CaseArguments&) { CaseTrayStart(); }},
    {L"tray-refused", [](const CaseArguments&) { CaseTrayRefused(); }},
    {L"language", [](const CaseArguments& a) { CaseLanguage(a.first); }},
    {L"damaged", [](const CaseArguments& a) { CaseDamaged(a.first, a.second); }},
    {L"window", [](const CaseArguments&) { CaseWindowRules(); }},
    {L"long-run", [](const CaseArguments& a) { CaseLongRun(a.first.empty() ? 20000 : std::stoi(a.first)); }},
    {L"random-input",
     [](const CaseArguments& a) {
         CaseRandomInput(std::stoull(a.first), a.second.empty() ? 100000 : std::stoi(a.second));
     }},
    {L"mutex-held", [](const CaseArguments&) { CaseMutexHeld(); }},
    {L"tray-minute", [](const CaseArguments& a) { CaseTrayMinute(a.first.empty() ? 60 : std::stoi(a.first)); }},
    {L"junk-arguments", [](const CaseArguments&) { CaseJunkArguments(); }},
    {L"hostile-dpi", [](const CaseArguments& a) { CaseHostileDpi(std::stoi(a.first)); }},
    {L"taskbar-created-again", [](const CaseArguments&) { CaseTaskbarCreatedAgain(); }},
    {L"tray-late-answer", [](const CaseArguments&) { CaseTrayLateAnswer(); }},
    {L"tray-callbacks", [](const CaseArguments&) { CaseTrayCallbacks(); }},
    {L"light", [](const CaseArguments&) { CaseLight(); }},
    {L"light-pixels", [](const CaseArguments&) { CaseLightPixels(); }},
    {L"globe", [](const CaseArguments&) { CaseGlobe(); }},
    {L"faults", [](const CaseArguments& a) { CaseFaults(std::stoull(a.first)); }},
    {L"accessibility", [](const CaseArguments&) { CaseAccessibility(); }},
    {L"accessibility-language", [](const CaseArguments&) { CaseAccessibilityLanguage(); }},
    {L"accessibility-random",
     [](const CaseArguments& a) {
         CaseAccessibilityRandom(std::stoull(a.first), a.second.empty() ? 3000 : std::stoi(a.second));
     }},
    {L"screenshot", [](const CaseArguments& a) { Screenshot(a.first, a.second); }},
};

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc == 3 && std::wstring(argv[1]) == L"capture")
        return CaptureRunning(argv[2]);
    if (argc < 4) {
        std::printf("usage: e2e_driver <case> <programs folder> <screenshots folder> [argument...]\n");
        return 2;
    }
    const std::wstring name = argv[1];
    ProgramsFolder = argv[2];
    ShotsFolder = argv[3];
    const CaseArguments args = {argc > 4 ? argv[4] : L"", argc > 5 ? argv[5] : L""};
    CaseName = Narrow(name);
    if (!args.first.empty() && name != L"screenshot")
        CaseName += '-', CaseName += Narrow(args.first);
    if (!args.second.empty())
        CaseName += '-', CaseName += Narrow(args.second);
    // The harness names its cases itself, and the screenshot after them.
    wchar_t given[128] = {};
    if (GetEnvironmentVariableW(L"MAROVIK_E2E_NAME", given, 128) > 0 && given[0] != L'\0')
        CaseName = Narrow(given);

    for (const CaseRow& row : CASES) {
        if (name == row.name) {
            row.run(args);
            return Failures > 100 ? 100 : Failures;
        }
    }
    std::printf("unknown case %s\n", CaseName.c_str());
    return 2;
}
