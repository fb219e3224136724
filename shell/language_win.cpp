#include "shell/shell_win.h"
#include "shell/texts.h"

void SelectUiLanguage()
{
    UiLanguage = UiLanguageForLanguageId(GetUserDefaultUILanguage());
    const wchar_t* const locale = UiLocaleName(UiLanguage);

    // A list of one name: the zeros after it end the list.
    wchar_t list[16] = {};
    lstrcpynW(list, locale, 16);
    // The thread's language only matters to texts the platform itself supplies; the
    // program's own texts follow UiLanguage, so the results are not needed.
    ULONG count = 0;
    SetThreadPreferredUILanguages(MUI_LANGUAGE_NAME, list, &count);
    SetThreadUILanguage(static_cast<LANGID>(LocaleNameToLCID(locale, 0)));
}
