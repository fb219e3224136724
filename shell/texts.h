// The program's localized texts and the language they are shown in. Platform-free: the
// choice of the language from the user's display language lives in the Windows code.
#pragma once

#include <cstdint>

// 0 English, 1 Spanish, 2 French, 3 German; the column of every row of the text table.
extern int UiLanguage;

enum TextKey {
    TXT_MAP_TITLE,
    TXT_PROFILE_TITLE,
    TXT_CHOOSE_B,
    TXT_HELP,
    TXT_CLICK_TO_FINISH,
    TXT_FULL_MAP,
    TXT_OPEN,
    TXT_QUIT,
    TXT_OPEN_FAILED,
    TEXT_KEY_COUNT
};

// The text of key in the current UiLanguage: a constant string that lives for the whole run.
const wchar_t* LocalizedText(TextKey key);

// The language index for a Windows primary language id (the low 10 bits of a language
// identifier), and the locale name that the thread's UI language is set to for it.
int UiLanguageForPrimaryLanguage(std::uint32_t primary);
const wchar_t* UiLocaleName(int language);

// Texts that are the same in every language.
inline constexpr const wchar_t* FMT_SUMMARY = L"A\u2013B   %.1f km     |     %+.0f \u2026 %+.0f m";
inline constexpr const wchar_t* FMT_HOVER = L"%.1f km   \u00b7   %+.0f m    |    %.2f\u00b0 N,  %.2f\u00b0 E";
inline constexpr const wchar_t* TXT_PROGRAM_NAME = L"Marovik";
inline constexpr const wchar_t* TXT_DATA_CREDIT = L"NASA  /  LRO";
inline constexpr const wchar_t* TXT_ZOOM_OUT_CAPTION = L"\u2212";
inline constexpr const wchar_t* TXT_ZOOM_IN_CAPTION = L"+";
