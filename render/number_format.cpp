#include "render/number_format.h"

#include <bit>
#include <cstdint>

namespace {

// An unsigned integer in base 10^9, least significant limb first, big enough for any
// finite double scaled to an integer: 2^1024 has 309 digits, and a mantissa below 2^53
// times 5^1074 (the smallest subnormal scaled by 10^1074) has 767.
constexpr int MAX_LIMBS = 90;
constexpr std::uint32_t LIMB_BASE = 1000000000u;

struct BigDecimal {
    std::uint32_t limbs[MAX_LIMBS];
    int size;
};

void SetValue(BigDecimal& big, std::uint64_t v)
{
    big.size = 0;
    do {
        big.limbs[big.size++] = static_cast<std::uint32_t>(v % LIMB_BASE);
        v /= LIMB_BASE;
    } while (v != 0);
}

// factor below 2^31, so that a limb times it plus the carry stays within 64 bits.
void Multiply(BigDecimal& big, std::uint32_t factor)
{
    std::uint64_t carry = 0;
    for (int i = 0; i < big.size; ++i) {
        const std::uint64_t v = std::uint64_t{big.limbs[i]} * factor + carry;
        big.limbs[i] = static_cast<std::uint32_t>(v % LIMB_BASE);
        carry = v / LIMB_BASE;
    }
    while (carry != 0 && big.size < MAX_LIMBS) {
        big.limbs[big.size++] = static_cast<std::uint32_t>(carry % LIMB_BASE);
        carry /= LIMB_BASE;
    }
}

void MultiplyByPower(BigDecimal& big, std::uint32_t base, std::uint32_t chunk_factor, int chunk_power, int power)
{
    for (; power >= chunk_power; power -= chunk_power)
        Multiply(big, chunk_factor);
    std::uint32_t rest = 1;
    for (; power > 0; --power)
        rest *= base;
    Multiply(big, rest);
}

// All decimal digits of big, most significant first; returns their count.
int WriteDigits(const BigDecimal& big, char* digits)
{
    int n = 0;
    std::uint32_t top = big.limbs[big.size - 1];
    char reversed[10];
    int r = 0;
    do {
        reversed[r++] = static_cast<char>('0' + top % 10);
        top /= 10;
    } while (top != 0);
    while (r > 0)
        digits[n++] = reversed[--r];
    for (int i = big.size - 2; i >= 0; --i) {
        std::uint32_t v = big.limbs[i];
        for (int d = 8; d >= 0; --d) {
            digits[n + d] = static_cast<char>('0' + v % 10);
            v /= 10;
        }
        n += 9;
    }
    return n;
}

struct Output {
    wchar_t* out;
    std::size_t capacity;
    std::size_t length;

    void Put(wchar_t c)
    {
        if (length + 1 < capacity)
            out[length++] = c;
    }
    void Put(const char* text)
    {
        for (; *text != 0; ++text)
            Put(static_cast<wchar_t>(*text));
    }
};

constexpr int MAX_PRECISION = 99;
// Up to 1074 fraction digits and 309 integer digits, one carry digit and the precision.
constexpr int DIGIT_ROOM = 1074 + 310 + 1 + MAX_PRECISION + 1;

void PutNumber(Output& output, double value, bool plus, int precision)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const bool negative = (bits >> 63) != 0;
    const auto exponent_field = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);

    if (negative)
        output.Put(L'-');
    else if (plus)
        output.Put(L'+');
    if (exponent_field == 0x7FF) {
        output.Put(fraction == 0 ? "inf" : "nan");
        return;
    }

    // value = mantissa * 2^exponent exactly.
    const std::uint64_t mantissa = exponent_field == 0 ? fraction : fraction | (std::uint64_t{1} << 52);
    const int exponent = exponent_field == 0 ? -1074 : exponent_field - 1075;

    // The exact decimal expansion: digits with fraction_digits of them after the point,
    // as mantissa * 2^exponent = mantissa * 5^-exponent / 10^-exponent when exponent < 0.
    BigDecimal big;
    SetValue(big, mantissa);
    int fraction_digits = 0;
    if (exponent >= 0) {
        MultiplyByPower(big, 2, 1u << 30, 30, exponent);
    } else {
        MultiplyByPower(big, 5, 1220703125u, 13, -exponent);  // 5^13 per step
        fraction_digits = -exponent;
    }
    char significant[DIGIT_ROOM];
    const int count = WriteDigits(big, significant);

    // digits[0] is a carry place, then at least one integer digit.
    char digits[DIGIT_ROOM];
    int n = 0;
    digits[n++] = '0';
    for (int pad = fraction_digits + 1 - count; pad > 0; --pad)
        digits[n++] = '0';
    for (int i = 0; i < count; ++i)
        digits[n++] = significant[i];
    const int integer_end = n - fraction_digits;
    const int keep = integer_end + precision;

    if (fraction_digits > precision) {
        const char next = digits[keep];
        bool rest = false;
        for (int i = keep + 1; i < n && !rest; ++i)
            rest = digits[i] != '0';
        const bool odd = ((digits[keep - 1] - '0') & 1) != 0;
        if (next > '5' || (next == '5' && (rest || odd))) {
            int i = keep - 1;
            while (digits[i] == '9')
                digits[i--] = '0';
            ++digits[i];
        }
        n = keep;
    } else {
        while (n < keep)
            digits[n++] = '0';
    }

    int first = 0;
    while (first < integer_end - 1 && digits[first] == '0')
        ++first;
    for (int i = first; i < integer_end; ++i)
        output.Put(static_cast<wchar_t>(digits[i]));
    if (precision > 0) {
        output.Put(L'.');
        for (int i = integer_end; i < keep; ++i)
            output.Put(static_cast<wchar_t>(digits[i]));
    }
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
