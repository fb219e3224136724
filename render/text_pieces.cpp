/*
 * Builds display texts by appending: templates are filled in one pass from left to right, and
 * positions are joined from a latitude half and a longitude half.
 */
#include "render/text_pieces.h"

#include "numbers/number_format.h"
#include "shell/texts.h"

namespace {

std::wstring AppendPlace(std::wstring text, const wchar_t* place)
{
    if (place != nullptr && place[0] != L'\0') {
        text += L", ";
        text += place;
    }
    return text;
}

}  // namespace

std::wstring FillTemplate(const wchar_t* pattern, std::span<const std::wstring> pieces)
{
    std::wstring out;
    for (const wchar_t* c = pattern; *c != L'\0'; ++c) {
        // The tests stop at the first mismatch, so a pattern ending in "{" or "{1" is not read
        // past its terminator.
        if (c[0] == L'{' && c[1] >= L'0' && c[1] <= L'9' && c[2] == L'}') {
            const auto index = static_cast<std::size_t>(c[1] - L'0');
            if (index < pieces.size()) {
                out += pieces[index];
                // The loop's own step passes the third character; the piece is not scanned, so a
                // "{0}" inside it stays.
                c += 2;
                continue;
            }
        }
        out += *c;
    }
    return out;
}

std::wstring PositionText(GeoPoint p, const wchar_t* place)
{
    const wchar_t* letters = LocalizedText(TXT_ACC_HEMISPHERES);  // north, south, east, west
    std::wstring text = HemisphereText(p.lat, 2, letters[0], letters[1]);
    text += L' ';
    text += HemisphereText(p.lon, 2, letters[2], letters[3]);
    return AppendPlace(text, place);
}

std::wstring LatLonText(GeoPoint p, int decimals)
{
    // Indexed without a length check, so each language's entry needs all four letters, in
    // PositionText's order.
    const wchar_t* letters = LocalizedText(TXT_ACC_HEMISPHERES);
    return HemisphereText(p.lat, decimals, letters[0], letters[1]) + L' ' +
           HemisphereText(p.lon, decimals, letters[2], letters[3]);
}
