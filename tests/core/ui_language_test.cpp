#include <gtest/gtest.h>

#include <cstdint>

#include "shell/texts.h"

namespace {

// The display language comes as a full language identifier: sub-language in the upper six
// bits, primary language in the lower ten.
TEST(UiLanguageForLanguageId, OnlyThePrimaryLanguageDecides)
{
    const struct {
        std::uint32_t language_id;
        const char* name;
        int ui_language;
        const wchar_t* locale;
    } cases[] = {
        {0x0407, "de-DE", 3, L"de-DE"},
        {0x0C07, "de-AT", 3, L"de-DE"},
        {0x0807, "de-CH", 3, L"de-DE"},
        {0x1407, "de-LI", 3, L"de-DE"},
        {0x0007, "German without a region", 3, L"de-DE"},
        {0x0C0A, "es-ES", 1, L"es-ES"},
        {0x040A, "es-ES traditional sort", 1, L"es-ES"},
        {0x080A, "es-MX", 1, L"es-ES"},
        {0x540A, "es-US", 1, L"es-ES"},  // the highest sub-language bits in use
        {0x040C, "fr-FR", 2, L"fr-FR"},
        {0x0C0C, "fr-CA", 2, L"fr-FR"},
        {0x100C, "fr-CH", 2, L"fr-FR"},
        {0x0409, "en-US", 0, L"en-US"},
        {0x0809, "en-GB", 0, L"en-US"},
        {0x0411, "ja-JP", 0, L"en-US"},
        {0x0410, "it-IT", 0, L"en-US"},
        {0x0416, "pt-BR", 0, L"en-US"},
        {0x0000, "primary language 0", 0, L"en-US"},
        {0x0400, "primary language 0 with a sub-language", 0, L"en-US"},
        // Primary languages above 0xFF (the user-defined range): their low byte alone looks
        // like German, Spanish or French, so a mask narrower than ten bits picks those.
        {0x0207, "user-defined primary 0x207", 0, L"en-US"},
        {0x060A, "user-defined primary 0x20A", 0, L"en-US"},
        {0x050C, "user-defined primary 0x10C", 0, L"en-US"},
        {0x03FF, "user-defined primary 0x3FF", 0, L"en-US"},
    };
    for (const auto& c : cases) {
        const int language = UiLanguageForLanguageId(c.language_id);
        EXPECT_EQ(language, c.ui_language) << c.name;
        EXPECT_STREQ(UiLocaleName(language), c.locale) << c.name;
    }
}

}  // namespace
