#include <gtest/gtest.h>

#include <string>

#include "exchange/moment_paste.h"

namespace {

std::string Ascii(const std::wstring& text)
{
    std::string out;
    for (const wchar_t c : text)
        out.push_back(c >= 32 && c < 127 ? static_cast<char>(c) : '?');
    return out;
}

PastedMoment Parse(const std::wstring& text)
{
    return ParseMomentText(text.c_str(), text.size());
}

// 2026-12-18 12:00:00 UTC, and the moments of the range's ends.
constexpr UtcSeconds NOON = 1797595200;

// A moment with a zone is the instant it names: the fields less the offset.
TEST(ParseMomentText, ZonedFormsGiveTheirInstant)
{
    const struct {
        std::wstring text;
        UtcSeconds moment;
        int offset_minutes;
    } cases[] = {
        {L"2026-12-18 12:00Z", NOON, 0},
        {L"2026-12-18T12:00Z", NOON, 0},
        {L"2026-12-18 12:00 UTC", NOON, 0},
        {L"2026-12-18T12:00:00 UTC", NOON, 0},
        {L"2026-12-18 12:00:59Z", NOON + 59, 0},
        {L"2026-12-18 13:00+01:00", NOON, 60},
        {L"2026-12-18T06:30-05:30", NOON, -330},
        {L"2026-12-18 06:30\u221205:30", NOON, -330},
        {L"2026-12-19 11:59:30+23:59", NOON + 30, 23 * 60 + 59},
        {L"2026-12-18 12:00-00:00", NOON, 0},
        {L" \t\u00a0\r\n2026-12-18 12:00Z\r\n \u00a0", NOON, 0},
        {L"2024-02-29 00:00Z", 1709164800, 0},
        {L"2000-02-29 12:00Z", 951825600, 0},
        {L"1900-01-01 00:00Z", MOMENT_FIRST, 0},
        {L"2100-12-31 23:59:59 UTC", MOMENT_LAST, 0},
        {L"1900-01-01 01:00+01:00", MOMENT_FIRST, 60},
        {L"2100-12-31 22:59:59-01:00", MOMENT_LAST, -60},
        // Written in a year outside the range, an instant inside it: the instant decides.
        {L"1899-12-31T23:30-01:00", MOMENT_FIRST + 1800, -60},
        {L"2101-01-01T00:30+01:00", MOMENT_LAST + 1 - 1800, 60},
        {L"1899-12-31 10:00-14:00", MOMENT_FIRST, -14 * 60},
        {L"2101-01-01 13:59:59+14:00", MOMENT_LAST, 14 * 60},
    };
    for (const auto& c : cases) {
        const PastedMoment m = Parse(c.text);
        ASSERT_EQ(m.reading, MomentReading::Moment) << Ascii(c.text);
        EXPECT_FALSE(m.local) << Ascii(c.text);
        EXPECT_EQ(m.moment, c.moment) << Ascii(c.text);
        EXPECT_EQ(m.offset_minutes, c.offset_minutes) << Ascii(c.text);
    }
}

// Without a zone the fields are handed on as written, for the platform to convert.
TEST(ParseMomentText, LocalFormsGiveTheirFields)
{
    const struct {
        std::wstring text;
        CivilTime civil;
    } cases[] = {
        {L"2026-12-18 12:00", {2026, 12, 18, 12, 0, 0}},
        {L"2026-12-18T12:00:07", {2026, 12, 18, 12, 0, 7}},
        {L"  2026-03-29 02:30\n", {2026, 3, 29, 2, 30, 0}},
        {L"1900-01-01 00:00", {1900, 1, 1, 0, 0, 0}},
        {L"2100-12-31 23:59:59", {2100, 12, 31, 23, 59, 59}},
        {L"2024-02-29 23:59", {2024, 2, 29, 23, 59, 0}},
        // Outside the range by its year, maybe not by its instant: only the zone can tell.
        {L"1899-12-31 00:00", {1899, 12, 31, 0, 0, 0}},
        {L"2101-01-01 23:59:59", {2101, 1, 1, 23, 59, 59}},
    };
    for (const auto& c : cases) {
        const PastedMoment m = Parse(c.text);
        ASSERT_EQ(m.reading, MomentReading::Moment) << Ascii(c.text);
        EXPECT_TRUE(m.local) << Ascii(c.text);
        EXPECT_TRUE(m.civil.year == c.civil.year && m.civil.month == c.civil.month && m.civil.day == c.civil.day &&
                    m.civil.hour == c.civil.hour && m.civil.minute == c.civil.minute &&
                    m.civil.second == c.civil.second)
            << Ascii(c.text);
    }
}

// A moment's form with a date, time or offset that does not exist, or outside the range,
// is told apart from a text that is no moment at all.
TEST(ParseMomentText, TellsMomentsThatDoNotExistFromOtherTexts)
{
    const struct {
        std::wstring text;
        MomentReading reading;
    } cases[] = {
        {L"2026-02-30 12:00", MomentReading::NoSuchMoment},
        {L"2026-02-29 12:00Z", MomentReading::NoSuchMoment},
        {L"2100-02-29 12:00Z", MomentReading::NoSuchMoment},
        {L"1900-02-29 12:00", MomentReading::NoSuchMoment},
        {L"2026-04-31 12:00", MomentReading::NoSuchMoment},
        {L"2026-13-01 12:00", MomentReading::NoSuchMoment},
        {L"2026-00-10 12:00", MomentReading::NoSuchMoment},
        {L"2026-01-00 12:00", MomentReading::NoSuchMoment},
        {L"2026-12-18 24:01", MomentReading::NoSuchMoment},
        {L"2026-12-18 24:00", MomentReading::NoSuchMoment},
        {L"2026-12-18 10:60", MomentReading::NoSuchMoment},
        {L"2026-12-18 10:00:60", MomentReading::NoSuchMoment},
        {L"2026-12-18 10:00+24:00", MomentReading::NoSuchMoment},
        {L"2026-12-18 10:00+01:60", MomentReading::NoSuchMoment},
        {L"1899-12-31 23:59:59Z", MomentReading::NoSuchMoment},
        // A local time more than a day outside the range, which no zone brings into it.
        {L"1899-12-30 23:59:59", MomentReading::NoSuchMoment},
        {L"2101-01-02 00:00", MomentReading::NoSuchMoment},
        {L"1601-01-01 00:00", MomentReading::NoSuchMoment},
        {L"0000-01-01 00:00", MomentReading::NoSuchMoment},
        {L"9999-12-31 23:59Z", MomentReading::NoSuchMoment},
        // In range by its year, out of it by its instant.
        {L"1900-01-01 00:30+01:00", MomentReading::NoSuchMoment},
        {L"2100-12-31 23:30-01:00", MomentReading::NoSuchMoment},
        {L"", MomentReading::NotMoment},
        {L" \r\n", MomentReading::NotMoment},
        {L"2026-12-18", MomentReading::NotMoment},
        {L"12:00", MomentReading::NotMoment},
        {L"2026-12-18 12", MomentReading::NotMoment},
        {L"2026-12-18 12:00:", MomentReading::NotMoment},
        {L"2026-12-18 12:00:5", MomentReading::NotMoment},
        {L"2026-12-18 12:00:00.5", MomentReading::NotMoment},
        {L"2026-12-18  12:00", MomentReading::NotMoment},
        {L"2026-12-18t12:00", MomentReading::NotMoment},
        {L"2026-12-18\t12:00", MomentReading::NotMoment},
        {L"2026-1-18 12:00", MomentReading::NotMoment},
        {L"2026-12-8 12:00", MomentReading::NotMoment},
        {L"2026-12-18 9:00", MomentReading::NotMoment},
        {L"26-12-18 12:00", MomentReading::NotMoment},
        {L"12026-12-18 12:00", MomentReading::NotMoment},
        {L"2026/12/18 12:00", MomentReading::NotMoment},
        {L"2026-12-18 12.00", MomentReading::NotMoment},
        {L"2026-12-18 12:00z", MomentReading::NotMoment},
        {L"2026-12-18 12:00 Z", MomentReading::NotMoment},
        {L"2026-12-18 12:00UTC", MomentReading::NotMoment},
        {L"2026-12-18 12:00 utc", MomentReading::NotMoment},
        {L"2026-12-18 12:00 GMT", MomentReading::NotMoment},
        {L"2026-12-18 12:00 +01:00", MomentReading::NotMoment},
        {L"2026-12-18 12:00+0100", MomentReading::NotMoment},
        {L"2026-12-18 12:00+01", MomentReading::NotMoment},
        {L"2026-12-18 12:00+1:00", MomentReading::NotMoment},
        {L"2026-12-18 12:00ZZ", MomentReading::NotMoment},
        {L"2026-12-18 12:00Z x", MomentReading::NotMoment},
        {L"at 2026-12-18 12:00", MomentReading::NotMoment},
        {L"2026-12-18 12:00\n2026-12-19 12:00", MomentReading::NotMoment},
        {L"\uFF12026-12-18 12:00", MomentReading::NotMoment},
        {L"-2026-12-18 12:00", MomentReading::NotMoment},
        {L"18 7 9 4", MomentReading::NotMoment},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Parse(c.text).reading, c.reading) << Ascii(c.text);
    EXPECT_EQ(ParseMomentText(nullptr, 0).reading, MomentReading::NotMoment);
    // Only the given length is read: a moment cut short is none.
    const std::wstring longer = L"2026-12-18 12:00Z";
    EXPECT_EQ(ParseMomentText(longer.c_str(), longer.size() - 1).reading, MomentReading::Moment);
    EXPECT_EQ(ParseMomentText(longer.c_str(), longer.size() - 3).reading, MomentReading::NotMoment);
}

// Dates and times in other forms are told apart from the texts of transects and names, so
// that the refusal can show the moment's form.
TEST(LooksLikeMoment, DatesAndTimesInOtherFormsButNoTransectsOrNames)
{
    const struct {
        std::wstring text;
        bool looks;
    } cases[] = {
        {L"Dec 18 2026 12:00 UTC", true},
        {L"18.12.2026 12:00", true},
        {L"18.12.2026", true},
        {L"12/18/2026", true},
        {L"2026/12/18", true},
        {L"2026-12-18", true},
        {L"2026-12-18 12.00", true},
        {L"2026-12-18 9:00", true},
        {L"12:00", true},
        {L"9:05 pm", true},
        {L"18 December 2026", true},
        {L"18. M\u00e4rz 2026", true},
        {L"le 18 d\u00e9cembre 2026", true},
        {L"18 de diciembre de 2026", true},
        {L"Dec. 18, 2026", true},
        {L"2026-12-18 12:00z", true},
        // Not one: numbers of a transect, names, and digits that only resemble a moment.
        {L"", false},
        {L"Copernicus \u2013 Tycho", false},
        {L"Mare Tranquillitatis", false},
        {L"Dec", false},
        {L"March 12", false},    // no year
        {L"Mayer 2026", false},  // no month's name
        {L"9.62 -20.08 -43.3 -11.22", false},
        {L"9.62, -20.08; -43.3, -11.22", false},
        {L"1.2.3", false},
        {L"18.12.26", false},    // a year of two digits: too like numbers
        {L"18.12-2026", false},  // separators differ
        {L"123:45", false},      // three digits before the colon
        {L"12:345", false},
        {L"12:5", false},
        {L"20261-12-18", false},
        {L"2026-12-181", false},
        {L"118.12.2026", false},
        {L"Dec 18 12026", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LooksLikeMoment(c.text.c_str(), c.text.size()), c.looks) << Ascii(c.text);
    EXPECT_FALSE(LooksLikeMoment(nullptr, 0));
    const std::wstring cut = L"12:00";
    EXPECT_FALSE(LooksLikeMoment(cut.c_str(), 4));  // only the length given is read
}

}  // namespace
