#include <gtest/gtest.h>

#include <string>

#include "exchange/span_paste.h"

namespace {

std::string Ascii(const std::wstring& text)
{
    std::string out;
    for (const wchar_t c : text)
        out.push_back(c >= 32 && c < 127 ? static_cast<char>(c) : '?');
    return out;
}

PastedSpan Parse(const std::wstring& text)
{
    return ParseSpanText(text.c_str(), text.size());
}

constexpr UtcSeconds Y2027 = 1798761600;  // 2027-01-01 00:00 UTC
constexpr UtcSeconds Y2028 = 1830297600;  // 2028-01-01 00:00 UTC

// Every join, with every moment form on either side.
TEST(ParseSpanText, JoinsTakeTwoMoments)
{
    const struct {
        std::wstring text;
        UtcSeconds start, end;
    } cases[] = {
        {L"2027-01-01T00:00Z/2028-01-01T00:00Z", Y2027, Y2028},
        {L"2027-01-01 00:00 UTC \u2013 2028-01-01 00:00 UTC", Y2027, Y2028},
        {L"2027-01-01 00:00Z \u2014 2028-01-01T01:00+01:00", Y2027, Y2028},
        {L"2027-01-01 00:00:00Z - 2027-12-31 19:00\u221205:00", Y2027, Y2028},
        {L" \r\n2027-01-01 00:00Z / 2028-01-01 00:00Z\t\n", Y2027, Y2028},
        {L"2028-01-01 00:00Z/2027-01-01 00:00Z", Y2028, Y2027},  // read; CheckSpan refuses it
    };
    for (const auto& c : cases) {
        const PastedSpan s = Parse(c.text);
        ASSERT_EQ(s.reading, SpanReading::Span) << Ascii(c.text);
        EXPECT_FALSE(s.start.local || s.end.local) << Ascii(c.text);
        EXPECT_EQ(s.start.moment, c.start) << Ascii(c.text);
        EXPECT_EQ(s.end.moment, c.end) << Ascii(c.text);
    }
    // Local times are handed on for the platform, side by side.
    const PastedSpan local = Parse(L"2027-01-01 00:00 \u2013 2027-01-02 06:30Z");
    ASSERT_EQ(local.reading, SpanReading::Span);
    EXPECT_TRUE(local.start.local);
    EXPECT_FALSE(local.end.local);
    EXPECT_EQ(local.start.civil.year, 2027);
    EXPECT_EQ(local.end.moment, Y2027 + 86400 + 6 * 3600 + 30 * 60);
}

TEST(ParseSpanText, OtherTextsAreNoSpan)
{
    const std::wstring cases[] = {
        L"",
        L"2027-01-01 00:00Z",
        L"/",
        L"2027-01-01 00:00Z/",
        L"/2028-01-01 00:00Z",
        L"2027-01-01 00:00Z\u20132028-01-01 00:00Z",    // an en dash without its spaces
        L"2027-01-01 00:00Z -2028-01-01 00:00Z",        // a hyphen with one space
        L"2027-01-01 00:00Z \u2212 2028-01-01 00:00Z",  // the minus sign joins nothing
        L"2027-01-01 00:00Z//2028-01-01 00:00Z",
        L"2027-01-01 00:00Z/2027-06-01 00:00Z/2028-01-01 00:00Z",
        L"2027-01-01 00:00Z - 2027-06-01 00:00Z / 2028-01-01 00:00Z",
        L"2027-01-01/2028-01-01",  // dates alone are no moments
        L"2027-01-01T00:00Z/P1Y",  // nor a duration
        L"-18 7 \u2013 20 8",
    };
    for (const std::wstring& text : cases)
        EXPECT_EQ(Parse(text).reading, SpanReading::NotSpan) << Ascii(text);
    EXPECT_EQ(ParseSpanText(nullptr, 0).reading, SpanReading::NotSpan);
}

// A side of a moment's form that names no moment is told apart, so the refusal can say so.
TEST(ParseSpanText, AMomentThatCannotBeIsToldApart)
{
    const std::wstring cases[] = {
        L"2027-02-30 00:00Z/2028-01-01 00:00Z",
        L"2027-01-01 00:00Z/2101-01-01 00:00Z",
        L"1899-12-31 23:00Z \u2013 1900-01-02 00:00Z",
        L"2027-01-01 24:00Z - 2027-01-02 00:00Z",
    };
    for (const std::wstring& text : cases)
        EXPECT_EQ(Parse(text).reading, SpanReading::NoSuchMoment) << Ascii(text);
}

TEST(CheckSpan, FromAnHourToNineteenYears)
{
    EXPECT_EQ(CheckSpan(Y2027, Y2027 + 3600), SpanCheck::Fine);
    EXPECT_EQ(CheckSpan(Y2027, Y2027 + 3599), SpanCheck::TooShort);
    EXPECT_EQ(CheckSpan(Y2027, Y2027), SpanCheck::Reversed);
    EXPECT_EQ(CheckSpan(Y2028, Y2027), SpanCheck::Reversed);
    EXPECT_EQ(CheckSpan(MOMENT_FIRST, MOMENT_FIRST + SPAN_LONGEST_S), SpanCheck::Fine);
    EXPECT_EQ(CheckSpan(MOMENT_FIRST, MOMENT_FIRST + SPAN_LONGEST_S + 1), SpanCheck::TooLong);
    EXPECT_EQ(CheckSpan(MOMENT_FIRST, MOMENT_LAST), SpanCheck::TooLong);
    // 19 years of 365.25 days: 166,554 hours.
    EXPECT_EQ(SpanHours(Y2027, Y2027 + SPAN_LONGEST_S), 166554);
    EXPECT_EQ(SpanHours(Y2027, Y2028), 8760);
    EXPECT_EQ(SpanHours(Y2027, Y2027 + 7199), 1);
}

}  // namespace
