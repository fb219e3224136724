#include "exchange/name_paste.h"

#include <cmath>

#include "terrain/datasets.h"
#include "terrain/text_blanks.h"

namespace {

constexpr wchar_t EN_DASH = static_cast<wchar_t>(0x2013);
constexpr wchar_t EM_DASH = static_cast<wchar_t>(0x2014);

// The length of the separator at `at`, 0 when there is none. A spaced dash or "to" needs a
// blank on either side; the blanks stay with the names, which are trimmed. No feature's
// name holds a comma or an em dash, so they separate without blanks too.
std::size_t SeparatorAt(const wchar_t* text, std::size_t length, std::size_t at)
{
    const wchar_t c = text[at];
    if (c == L'\r')
        return at + 1 < length && text[at + 1] == L'\n' ? 2 : 1;
    if (c == L'\n' || c == L'\t' || c == L';' || c == L',' || c == EM_DASH)
        return 1;
    const bool blank_before = at > 0 && IsWordSpace(text[at - 1]);
    if (!blank_before)
        return 0;
    if ((c == EN_DASH || c == L'-') && at + 1 < length && IsWordSpace(text[at + 1]))
        return 1;
    if ((c == L't' || c == L'T') && at + 2 < length && (text[at + 1] == L'o' || text[at + 1] == L'O') &&
        IsWordSpace(text[at + 2]))
        return 2;
    return 0;
}

struct Piece {
    std::size_t begin;
    std::size_t end;
    std::size_t Length() const { return end - begin; }
};

Piece Trimmed(const wchar_t* text, std::size_t begin, std::size_t end)
{
    while (begin < end && IsBlank(text[begin]))
        ++begin;
    while (end > begin && IsBlank(text[end - 1]))
        --end;
    return {begin, end};
}

// Every feature's name starts with a letter: a piece that starts otherwise (a number, a
// sign, a mark) was meant as something else.
bool IsNameStart(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') ||
           (c >= static_cast<wchar_t>(0xC0) && c <= static_cast<wchar_t>(0x24F) && c != static_cast<wchar_t>(0xD7) &&
            c != static_cast<wchar_t>(0xF7));
}

// A piece that can be a feature's name, and so is worth a look-up.
bool MayBeName(const wchar_t* text, Piece p)
{
    return p.Length() > 0 && p.Length() <= PASTED_NAME_LIMIT && IsNameStart(text[p.begin]);
}

double NoMinusZero(double v)
{
    return v == 0.0 ? 0.0 : v;
}

struct Lookup {
    FeatureLookup find;
    const void* context;
    bool Finds(const wchar_t* text, Piece p, GeoPoint& centre) const
    {
        return find(context, text + p.begin, p.Length(), centre) && std::isfinite(centre.lon) && centre.lat >= -90.0 &&
               centre.lat <= 90.0;
    }
};

PastedTransect Unknown(Piece p)
{
    PastedTransect refused = Refused(PasteRefusal::UnknownName);
    refused.name_begin = p.begin;
    refused.name_length = p.Length();
    return refused;
}

PastedTransect Between(GeoPoint a, GeoPoint b)
{
    return Pasted({NoMinusZero(WrapLongitude(a.lon)), NoMinusZero(a.lat)},
                  {NoMinusZero(WrapLongitude(b.lon)), NoMinusZero(b.lat)});
}

// One piece: two names joined by exactly one of its unspaced hyphens, or else one name, or
// an unknown one.
PastedTransect ReadHyphenated(const wchar_t* text, Piece whole, const Lookup& lookup)
{
    GeoPoint centres[2] = {};
    if (!MayBeName(text, whole))
        return Refused(PasteRefusal::NotATransect);
    if (lookup.Finds(text, whole, centres[0]))
        return Refused(PasteRefusal::NotATransect);  // a single name
    int readings = 0;
    GeoPoint a = {}, b = {};
    for (std::size_t at = whole.begin + 1; at + 1 < whole.end; ++at) {
        if (text[at] != L'-' || IsBlank(text[at - 1]) || IsBlank(text[at + 1]))
            continue;
        const Piece first = {whole.begin, at};
        const Piece second = {at + 1, whole.end};
        if (!MayBeName(text, first) || !MayBeName(text, second))
            continue;
        if (lookup.Finds(text, first, centres[0]) && lookup.Finds(text, second, centres[1])) {
            a = centres[0];
            b = centres[1];
            ++readings;
        }
    }
    if (readings == 1)
        return Between(a, b);
    return readings == 0 ? Unknown(whole) : Refused(PasteRefusal::NotATransect);
}

}  // namespace

PastedTransect ParseNamedTransect(const wchar_t* text, std::size_t length, FeatureLookup find, const void* context)
{
    if (text == nullptr || length == 0)
        return Refused(PasteRefusal::NoText);
    if (length > PASTE_TEXT_LIMIT)
        return Refused(PasteRefusal::TooLong);
    if (find == nullptr)
        return Refused(PasteRefusal::NotATransect);
    const Lookup lookup = {find, context};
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
            return Refused(PasteRefusal::NotATransect);  // a third name follows
        pieces[count++] = Trimmed(text, start, at);
        at += separator;
        start = at;
    }
    if (count == 0)
        return ReadHyphenated(text, whole, lookup);
    pieces[1] = Trimmed(text, start, whole.end);

    for (const Piece& p : pieces)
        if (!MayBeName(text, p))
            return Refused(PasteRefusal::NotATransect);
    GeoPoint centres[2] = {};
    for (int i = 0; i < 2; ++i)
        if (!lookup.Finds(text, pieces[i], centres[i]))
            return Unknown(pieces[i]);
    return Between(centres[0], centres[1]);
}

PastedTransect ParsePastedTransect(const wchar_t* text, std::size_t length, FeatureLookup lookup, const void* context)
{
    const PastedTransect numbers = ParseTransectText(text, length);
    if (numbers.valid || numbers.refusal != PasteRefusal::NotATransect)
        return numbers;
    return ParseNamedTransect(text, length, lookup, context);
}
