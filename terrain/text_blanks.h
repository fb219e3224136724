// The blanks of typed and pasted text, one function per meaning: what stands between the
// words of a name, what stands between the parts of a line, and what is trimmed around a
// name or a number.
#pragma once

// A space between words: the space and the no-break space (a word processor puts the
// latter between a number and its unit, or around a dash).
constexpr bool IsWordSpace(wchar_t c)
{
    return c == L' ' || c == static_cast<wchar_t>(0x00A0);
}

// A blank within a line: a word space or a tab.
constexpr bool IsLineBlank(wchar_t c)
{
    return IsWordSpace(c) || c == L'\t';
}

// Any blank: a line blank or a line break (CR, LF).
constexpr bool IsBlank(wchar_t c)
{
    return IsLineBlank(c) || c == L'\r' || c == L'\n';
}
