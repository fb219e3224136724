#include "numbers/number_format.h"

#include <charconv>
#include <cmath>

namespace {

struct Output {
    wchar_t* out;
    std::size_t capacity;
    std::size_t length;

    void Put(wchar_t c)
    {
        if (length + 1 < capacity)
            out[length++] = c;
    }
};

constexpr int MAX_PRECISION = NUMBER_MOST_DECIMALS;
// A sign, the 309 integer digits of the largest double, the point and the precision.
constexpr int NUMBER_ROOM = 1 + 309 + 1 + MAX_PRECISION + 1;

// The standard library's fixed conversion rounds the exact binary value like the C
// library's %f (ties to even), never looks at the locale and writes "inf" and "nan"; a
// set sign bit, also of -0 and of a NaN, gives a minus sign.
void PutNumber(Output& output, double value, bool plus, int precision)
{
    char digits[NUMBER_ROOM];
    const std::to_chars_result result =
        std::to_chars(digits, digits + NUMBER_ROOM, value, std::chars_format::fixed, precision);
    if (plus && digits[0] != '-')
        output.Put(L'+');
    for (const char* c = digits; c != result.ptr; ++c)
        output.Put(static_cast<wchar_t>(*c));
}

}  // namespace

std::size_t FormatNumbers(wchar_t* out, std::size_t capacity, const wchar_t* format, std::span<const double> args)
{
    Output output{out, capacity, 0};
    std::size_t next_arg = 0;
    const wchar_t* p = format;
    while (*p != 0) {
        if (*p != L'%') {
            output.Put(*p++);
            continue;
        }
        if (p[1] == L'%') {
            output.Put(L'%');
            p += 2;
            continue;
        }
        const wchar_t* q = p + 1;
        const bool plus = *q == L'+';
        if (plus)
            ++q;
        int precision = 6;
        if (*q == L'.') {
            ++q;
            precision = 0;
            while (*q >= L'0' && *q <= L'9' && precision <= MAX_PRECISION)
                precision = precision * 10 + static_cast<int>(*q++ - L'0');
            if (precision > MAX_PRECISION)
                precision = MAX_PRECISION;
        }
        if (*q != L'f') {
            // Not a conversion of this formatter: copied as it stands.
            output.Put(*p++);
            continue;
        }
        if (next_arg < args.size())
            PutNumber(output, args[next_arg++], plus, precision);
        p = q + 1;
    }
    if (capacity > 0)
        out[output.length] = 0;
    return output.length;
}

namespace {

// Room for any finite double at any precision this formatter takes.
constexpr std::size_t FIELD_CAPACITY = NUMBER_ROOM + 1;

// Whether a number's text (after its sign) is all zeros and a point: "inf" is not.
bool ShowsZero(const wchar_t* text, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        if (text[i] != L'0' && text[i] != L'.')
            return false;
    return length > 0;
}

void AppendFormatted(std::wstring& text, double value, int decimals, wchar_t minus, bool plus, bool signed_zero)
{
    if (decimals < 0)
        decimals = 0;
    if (decimals > NUMBER_MOST_DECIMALS)
        decimals = NUMBER_MOST_DECIMALS;
    wchar_t field[FIELD_CAPACITY];
    Output output{field, FIELD_CAPACITY, 0};
    PutNumber(output, value, plus, decimals);
    const std::size_t length = output.length;
    std::size_t first = 0;
    if (length > 0 && field[0] == L'-') {
        if (!signed_zero && ShowsZero(field + 1, length - 1))
            first = 1;
        else
            field[0] = minus;
    }
    text.append(field + first, length - first);
}

}  // namespace

void AppendNumber(std::wstring& text, double value, int decimals, wchar_t minus)
{
    AppendFormatted(text, value, decimals, minus, false, false);
}

std::wstring NumberText(double value, int decimals, wchar_t minus)
{
    std::wstring text;
    AppendFormatted(text, value, decimals, minus, false, false);
    return text;
}

std::wstring SignedNumberText(double value, int decimals, wchar_t minus)
{
    std::wstring text;
    AppendFormatted(text, value, decimals, minus, true, true);
    return text;
}

std::wstring HemisphereText(double value, int decimals, wchar_t positive, wchar_t negative)
{
    std::wstring text;
    AppendFormatted(text, std::fabs(value), decimals, L'-', false, false);
    const bool shows_zero = ShowsZero(text.c_str(), text.size());
    text += L"\u00b0 ";
    text.push_back(value < 0.0 && !shows_zero ? negative : positive);
    return text;
}
