#include "exchange/name_paste.h"

#include <cmath>

#include "terrain/datasets.h"

namespace {

constexpr PastedTransect REFUSED = {false, {0.0, 0.0}, {0.0, 0.0}};
constexpr wchar_t NO_BREAK_SPACE = static_cast<wchar_t>(0x00A0);
constexpr wchar_t EN_DASH = static_cast<wchar_t>(0x2013);

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == NO_BREAK_SPACE;
}

bool IsSpace(wchar_t c)
{
    return IsBlank(c) || c == L'\t' || c == L'\r' || c == L'\n';
}

// The length of the separator at `at`, 0 when there is none. A dash or "to" needs a blank
// on either side; the blanks stay with the names, which are trimmed.
std::size_t SeparatorAt(const wchar_t* text, std::size_t length, std::size_t at)
{
    const wchar_t c = text[at];
    if (c == L'\r')
        return at + 1 < length && text[at + 1] == L'\n' ? 2 : 1;
    if (c == L'\n' || c == L'\t' || c == L';')
        return 1;
    const bool blank_before = at > 0 && IsBlank(text[at - 1]);
    if (!blank_before)
        return 0;
    if ((c == EN_DASH || c == L'-') && at + 1 < length && IsBlank(text[at + 1]))
        return 1;
    if ((c == L't' || c == L'T') && at + 2 < length && (text[at + 1] == L'o' || text[at + 1] == L'O') &&
        IsBlank(text[at + 2]))
        return 2;
    return 0;
}

struct Piece {
    std::size_t begin;
    std::size_t end;
};

Piece Trimmed(const wchar_t* text, std::size_t begin, std::size_t end)
{
    while (begin < end && IsSpace(text[begin]))
        ++begin;
    while (end > begin && IsSpace(text[end - 1]))
        --end;
    return {begin, end};
}

double NoMinusZero(double v)
{
    return v == 0.0 ? 0.0 : v;
}

}  // namespace

PastedTransect ParseNamedTransect(const wchar_t* text, std::size_t length, FeatureLookup lookup, const void* context)
{
    if (text == nullptr || length == 0 || length > PASTE_TEXT_LIMIT || lookup == nullptr)
        return REFUSED;
    // Line breaks before the first name and after the last are no separators.
    const Piece whole = Trimmed(text, 0, length);
    Piece pieces[2] = {};
    std::size_t count = 0;
    std::size_t start = whole.begin;
    for (std::size_t at = whole.begin; at < whole.end;) {
        const std::size_t separator = SeparatorAt(text, whole.end, at);
        if (separator == 0) {
            ++at;
            continue;
        }
        if (count == 1)
            return REFUSED;  // a third name follows
        pieces[count++] = Trimmed(text, start, at);
        at += separator;
        start = at;
    }
    if (count != 1)
        return REFUSED;
    pieces[1] = Trimmed(text, start, whole.end);

    GeoPoint centres[2] = {};
    for (int i = 0; i < 2; ++i) {
        const std::size_t n = pieces[i].end - pieces[i].begin;
        if (n == 0 || n > PASTED_NAME_LIMIT)
            return REFUSED;
    }
    for (int i = 0; i < 2; ++i) {
        if (!lookup(context, text + pieces[i].begin, pieces[i].end - pieces[i].begin, centres[i]))
            return REFUSED;
        if (!std::isfinite(centres[i].lon) || !(centres[i].lat >= -90.0 && centres[i].lat <= 90.0))
            return REFUSED;
    }
    return {true,
            {NoMinusZero(WrapLongitude(centres[0].lon)), NoMinusZero(centres[0].lat)},
            {NoMinusZero(WrapLongitude(centres[1].lon)), NoMinusZero(centres[1].lat)}};
}
