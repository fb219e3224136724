// The texts in the language of the display, and the error of a damaged executable.
#include "tests/e2e/cases.h"

#include "tests/e2e/driver_common.h"

// The language of the display: button 104, also after a settings broadcast, and the two
// items of the icon's menu, read from the open menu.
void CaseLanguage(const std::wstring& language)
{
    const struct {
        const wchar_t* language;
        const wchar_t* full_map;
        const wchar_t* open;
        const wchar_t* quit;
    } texts[] = {
        {L"de", L"Vollkarte", L"Profil \u00f6ffnen", L"Beenden"},
        {L"es", L"Mapa total", L"Abrir perfil", L"Salir"},
        {L"fr", L"Vue globale", L"Ouvrir le profil", L"Quitter"},
        {L"", L"Full map", L"Open profile", L"Quit"},  // every other language
    };
    // Row 3 is the fallback: "it" matches no row and so expects "Full map". An empty language gets
    // the same row through the loop, so this row must stay last and at index 3.
    const auto* expected = &texts[3];
    for (const auto& t : texts)
        if (language == t.language) {
            expected = &t;
            break;
        }
    ScopedProgram s;
    if (!StartShown(s.p))
        return;
    const HWND button = GetDlgItem(s.p.window, 104);
    CHECK(WindowText(button) == expected->full_map, "button 104 reads \"%s\"", Narrow(WindowText(button)).c_str());
    // Overwrites the caption first, so the check after the broadcast passes only if the program
    // has written the text again. Without this the old caption would satisfy it at once.
    SendMessageTimeoutW(button, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"?"), SMTO_NORMAL, EFFECT_MS, nullptr);
    DWORD_PTR result = 0;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"), SMTO_ABORTIFHUNG,
                        EFFECT_MS, &result);
    // Polled, since the caption may be rewritten only some time after the broadcast returns.
    CHECK(WaitUntil([&] { return WindowText(button) == expected->full_map; }, EFFECT_MS),
          "after the broadcast button 104 reads \"%s\"", Narrow(WindowText(button)).c_str());

    // The menu, opened after the broadcast: exactly the two plain items in this language.
    SetForegroundWindow(s.p.window);
    // Posted rather than sent, so the driver can look for the menu without waiting for the
    // window's handler to return.
    PostMessageW(s.p.window, WM_TRAYICON, 1, WM_RBUTTONUP);
    HWND menu = nullptr;
    // The lambda stores each result in `menu`, so the handle found by the last poll is still there
    // after the wait. It is null after a timeout, and the case then ends early.
    CHECK(WaitUntil([&] { return (menu = OpenMenuOf(s.p)) != nullptr; }, EFFECT_MS),
          "no menu on the icon's right click");
    if (menu == nullptr)
        return;
    std::vector<MenuItem> items;
    CHECK(ReadMenuItems(menu, &items), "the open menu's items could not be read");
    const MenuItem wanted[] = {{100, MFT_STRING, 0, expected->open}, {101, MFT_STRING, 0, expected->quit}};
    CHECK(items.size() == 2, "the menu has %zu items, not 2", items.size());
    // Bounded by both counts: with three items the first two are still compared after the count
    // check has failed, and with one item only `wanted[0]` is read.
    for (std::size_t i = 0; i < items.size() && i < 2; ++i) {
        const MenuItem& got = items[i];
        CHECK(got.id == wanted[i].id && got.text == wanted[i].text, "menu item %zu is %u \"%s\", not %u \"%s\"", i,
              got.id, Narrow(got.text).c_str(), wanted[i].id, Narrow(wanted[i].text).c_str());
        // Only these three state bits must be clear. Others, such as the highlight of a selected
        // item, may be set while the menu is open.
        CHECK(got.type == MFT_STRING && (got.state & (MFS_DEFAULT | MFS_CHECKED | MFS_DISABLED)) == 0,
              "menu item %zu is not a plain text item (type %#x, state %#x)", i, got.type, got.state);
    }
    TypeKey(VK_ESCAPE);
    CHECK(WaitUntil([&] { return OpenMenuOf(s.p) == nullptr; }, EFFECT_MS), "Escape does not close the menu");
    // Leaves time for a late effect of the dismissal to show before the window is checked.
    Pump(200);
    CHECK(Running(s.p) && IsWindowVisible(s.p.window), "dismissing the menu changed the window");
}

// A damaged executable: the error dialog in the start language stays until OK; exit code 1.
void CaseDamaged(const std::wstring& variant, const std::wstring& language)
{
    // The comparison below is exact, so the French text needs the typographic apostrophe U+2019. A
    // language not named here expects the English text.
    const wchar_t* expected = language == L"de"   ? L"Die Mondkarte konnte nicht ge\u00f6ffnet werden."
                              : language == L"es" ? L"No se pudo abrir el visor lunar."
                              : language == L"fr" ? L"Impossible d\u2019ouvrir la carte lunaire."
                                                  : L"The lunar terrain viewer could not be opened.";
    ScopedProgram s;
    if (!Launch(s.p, variant.c_str(), L""))
        return;
    HWND dialog = nullptr;
    CHECK(
        WaitUntil(
            [&] { return (dialog = TopWindowOf(s.p.pi.dwProcessId, L"#32770")) != nullptr && IsWindowVisible(dialog); },
            EFFECT_MS),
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
        // Starts at 99, which is neither 0 nor 1, so a code that was never filled in cannot pass
        // for an expected one.
        DWORD second_code = 99;
        const bool second_ended = WaitExit(second, EFFECT_MS, &second_code);
        CHECK(second_ended && second_code == 0, "second start beside the error dialog: %s, exit code %lu",
              second_ended ? "ended" : "still runs", second_code);
        StopProgram(second);
    }
    Pump(1000);
    // Checked after the second start has ended and a further pause, so neither of them may have
    // closed the dialog.
    CHECK(IsWindow(dialog) && IsWindowVisible(dialog) && Running(s.p), "the dialog did not stay on the screen");
    // The same notification a click on OK produces, with the button's handle in `lParam`. It needs
    // neither the focus nor the mouse.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
    DWORD code = 99;
    const bool ended = WaitExit(s.p, EFFECT_MS, &code);
    CHECK(ended && code == 1, "after OK: %s, exit code %lu", ended ? "ended" : "still runs", code);
}
