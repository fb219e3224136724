// The texts in the language of the display, and the error of a damaged executable.
#include "tests/e2e/cases.h"

#include "tests/e2e/driver_common.h"

// The language of the display: button 104, also after a settings broadcast.
void CaseLanguage(const std::wstring& language)
{
    const wchar_t* expected = language == L"de" ? L"Vollkarte"
                              : language == L"es" ? L"Mapa total"
                              : language == L"fr" ? L"Vue globale"
                                                  : L"Full map";
    ScopedProgram s;
    if (!StartShown(s.p))
        return;
    const HWND button = GetDlgItem(s.p.window, 104);
    CHECK(WindowText(button) == expected, "button 104 reads \"%s\"", Narrow(WindowText(button)).c_str());
    SendMessageTimeoutW(button, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"?"), SMTO_ABORTIFHUNG, 2000, nullptr);
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"), SMTO_ABORTIFHUNG, 3000,
                        &result);
    CHECK(WaitUntil([&] { return WindowText(button) == expected; }, 3000), "after the broadcast button 104 reads \"%s\"",
          Narrow(WindowText(button)).c_str());
}

// A damaged executable: the error dialog in the start language stays until OK; exit code 1.
void CaseDamaged(const std::wstring& variant, const std::wstring& language)
{
    const wchar_t* expected = language == L"de"   ? L"Die Mondkarte konnte nicht ge\u00f6ffnet werden."
                              : language == L"es" ? L"No se pudo abrir el visor lunar."
                              : language == L"fr" ? L"Impossible d\u2019ouvrir la carte lunaire."
                                                  : L"The lunar terrain viewer could not be opened.";
    ScopedProgram s;
    if (!Launch(s.p, variant.c_str(), L""))
        return;
    HWND dialog = nullptr;
    CHECK(WaitUntil([&] { return (dialog = TopWindowOf(s.p.pi.dwProcessId, L"#32770")) != nullptr && IsWindowVisible(dialog); }, 10000),
          "no error dialog");
    if (dialog == nullptr)
        return;
    CHECK(TopWindowOf(s.p.pi.dwProcessId, WINDOW_CLASS) == nullptr, "a main window exists beside the error dialog");
    CHECK(WindowText(dialog) == L"Marovik", "dialog caption \"%s\"", Narrow(WindowText(dialog)).c_str());
    const std::wstring text = WindowText(GetDlgItem(dialog, 501));
    CHECK(text == expected, "dialog text \"%s\"", Narrow(text).c_str());
    CHECK(WindowText(GetDlgItem(dialog, IDOK)) == L"OK", "no OK button");
    // A second start meanwhile finds the instance but no window: it shows nothing and ends with 0.
    Program second;
    if (Launch(second, L"pattern", L"")) {
        DWORD second_code = 99;
        const bool second_ended = WaitExit(second, 10000, &second_code);
        CHECK(second_ended && second_code == 0, "second start beside the error dialog: %s, exit code %lu",
              second_ended ? "ended" : "still runs", second_code);
        StopProgram(second);
    }
    Pump(1000);
    CHECK(IsWindow(dialog) && IsWindowVisible(dialog) && Running(s.p), "the dialog did not stay on the screen");
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    DWORD code = 99;
    const bool ended = WaitExit(s.p, 5000, &code);
    CHECK(ended && code == 1, "after OK: %s, exit code %lu", ended ? "ended" : "still runs", code);
}
