// Texts compared as the UTF-16 code units the program hands to the platform: wchar_t is
// 16 bits on Windows and 32 bits natively, and every text of the program is in the BMP.
#pragma once

#include <string>

inline std::u16string Utf16(const wchar_t* text)
{
    std::u16string out;
    for (; *text != 0; ++text)
        out.push_back(static_cast<char16_t>(*text));
    return out;
}
