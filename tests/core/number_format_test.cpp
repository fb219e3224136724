#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "numbers/number_format.h"
#include "tests/render/utf16.h"

namespace {

constexpr double INF = std::numeric_limits<double>::infinity();

// The rules every text shares: the sign of a value that shows as zero goes, the minus is
// the one the caller asks for, the decimals are as many as asked.
TEST(NumberText, NoSignOnAZeroTheAskedMinusAndDecimals)
{
    const struct {
        double value;
        int decimals;
        wchar_t minus;
        const char16_t* expected;
    } cases[] = {
        {-0.0004, 3, L'-', u"0.000"},
        {-0.0005, 3, L'-', u"-0.001"},  // -0.000500000000000000010
        {-0.0, 1, L'-', u"0.0"},
        {-0.4, 0, TRUE_MINUS, u"0"},
        {-0.6, 0, TRUE_MINUS, u"\u22121"},
        {-823.4, 0, TRUE_MINUS, u"\u2212823"},
        {-2000.6, 1, TRUE_MINUS, u"\u22122000.6"},
        {12.3456786, 6, L'-', u"12.345679"},
        {0.125, 2, L'-', u"0.12"},  // a tie to the even digit
        {1e-7, 7, TRUE_MINUS, u"0.0000001"},
        {-3e-9, 10, TRUE_MINUS, u"\u22120.0000000030"},
        {-4e-9, 8, TRUE_MINUS, u"0.00000000"},
        {-INF, 2, TRUE_MINUS, u"\u2212inf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf16(NumberText(c.value, c.decimals, c.minus).c_str()), std::u16string(c.expected))
            << c.value << " with " << c.decimals;
        std::wstring appended = L"x\t";
        AppendNumber(appended, c.value, c.decimals, c.minus);
        EXPECT_EQ(Utf16(appended.c_str()), u"x\t" + std::u16string(c.expected)) << c.value;
    }
    // Far more decimals than any fixed table of formats had.
    EXPECT_EQ(NumberText(5e-300, 300, L'-').substr(298), L"0005");
}

// The summary's style: a sign on every value, and a value that rounds to zero keeps its side.
TEST(NumberText, SignedAsTheSummaryWritesIt)
{
    const struct {
        double value;
        const char16_t* expected;
    } cases[] = {
        {672.4, u"+672"}, {-1179.4, u"\u22121179"}, {-0.4, u"\u22120"}, {0.4, u"+0"},
        {0.0, u"+0"},     {10714.0, u"+10714"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf16(SignedNumberText(c.value, 0, TRUE_MINUS).c_str()), std::u16string(c.expected)) << c.value;
    EXPECT_EQ(SignedNumberText(-2.5, 0), L"-2");
}

// A coordinate's letter goes by its rounded value: nothing is a southern or western zero.
TEST(NumberText, HemisphereLetters)
{
    const struct {
        double value;
        int decimals;
        const char16_t* expected;
    } cases[] = {
        {7.0, 3, u"7.000\u00b0 N"},      {-43.3, 3, u"43.300\u00b0 S"},
        {-0.0004, 3, u"0.000\u00b0 N"},  {-0.0005, 3, u"0.001\u00b0 S"},
        {-0.004, 2, u"0.00\u00b0 N"},    {-0.005, 2, u"0.01\u00b0 S"},  // -0.005000000000000000104
        {-0.0, 2, u"0.00\u00b0 N"},      {90.0, 2, u"90.00\u00b0 N"},
        {-89.9999, 2, u"90.00\u00b0 S"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf16(HemisphereText(c.value, c.decimals, L'N', L'S').c_str()), std::u16string(c.expected))
            << c.value;
    EXPECT_EQ(HemisphereText(-18.0, 1, L'E', L'O'), L"18.0\u00b0 O");
}

}  // namespace
