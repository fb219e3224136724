/*
 * Pins down, character by character, the numbers, status line, help line and minute-precise
 * moments the window shows. The FormatNumbers tests pass values straight in and compare rounding,
 * signs and truncation, with glibc as a second opinion off Windows. The StatusLineTest cases
 * instead fill shared globals (Profile, HoverIndex, LightOn, Sun, ProfileSun, the span records,
 * UiLanguage) and then call StatusLineText or HelpLineText, which read those globals at each call.
 * The order of assignments within a test therefore matters, and the fixture resets the state
 * before each test. Expected texts are UTF-16 literals, so results go through Utf16 before they
 * are compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <limits>
#include <random>
#include <string>

#include "numbers/number_format.h"
#include "render/light_text.h"
#include "render/status_line.h"
#include "shell/texts.h"
#include "tests/support/test_terrain.h"
#include "utf16.h"

namespace {

// Formats one value, for formats with a single number in them. The result is copied into a string
// before the local buffer goes.
std::u16string Formatted(const wchar_t* format, double value)
{
    // The longest case, 1e300 with "%.0f", has 301 digits and needs a terminator as well, so 400
    // leaves room. A smaller buffer would cut the text and look like a rounding error.
    wchar_t out[400];
    const double args[] = {value};
    FormatNumbers(out, 400, format, args);
    return Utf16(out);
}

struct NumberCase {
    const wchar_t* format;
    double value;
    const char16_t* expected;
};

// The exact binary value decides, and a true tie goes to the even digit.
TEST(FormatNumbers, RoundsTheExactBinaryValue)
{
    // The signs and the neighbours of a tie matter as much as the ties. A negative value that
    // rounds to zero keeps its minus, so -0.04 gives "-0.0". 0.50000000000000011 is the next
    // double above one half and so goes up to "+1", while 0.5 itself goes to the even "+0". In the
    // last case "%%" prints a percent sign and takes no value, so 12.25 still reaches "%.1f" and
    // ties down to 12.2.
    const NumberCase cases[] = {
        {L"%.1f", 0.0, u"0.0"},
        {L"%.1f", -0.0, u"-0.0"},
        {L"%.1f", 819.857, u"819.9"},
        {L"%.1f", 0.05, u"0.1"},     // 0.05000000000000000277
        {L"%.1f", 0.15, u"0.1"},     // 0.14999999999999999445
        {L"%.1f", 0.25, u"0.2"},     // a tie: even
        {L"%.1f", 0.35, u"0.3"},     // 0.34999999999999997780
        {L"%.1f", 0.45, u"0.5"},     // 0.45000000000000001110
        {L"%.1f", 9.95, u"9.9"},     // 9.94999999999999928946
        {L"%.1f", 99.95, u"100.0"},  // 99.95000000000000284217: carries into a new digit
        {L"%.1f", -0.04, u"-0.0"},
        {L"%.1f", 5458.203, u"5458.2"},
        {L"%.2f", 0.125, u"0.12"},  // a tie: even
        {L"%.2f", 0.375, u"0.38"},  // a tie: even
        {L"%.2f", 1.005, u"1.00"},  // 1.00499999999999989342
        {L"%.2f", 2.675, u"2.67"},  // 2.67499999999999982236
        {L"%.2f", -18.125, u"-18.12"},
        {L"%.2f", -18.135, u"-18.14"},  // -18.13500000000000156
        {L"%.2f", 179.995, u"180.00"},  // 179.99500000000000455
        {L"%.2f", -89.999, u"-90.00"},
        {L"%.2f", 5e-324, u"0.00"},
        {L"%.2f", 1e20, u"100000000000000000000.00"},
        {L"%+.0f", 0.0, u"+0"},
        {L"%+.0f", 0.5, u"+0"},
        {L"%+.0f", 1.5, u"+2"},
        {L"%+.0f", 2.5, u"+2"},
        {L"%+.0f", -2.5, u"-2"},
        {L"%+.0f", -0.5, u"-0"},
        {L"%+.0f", -8981.5, u"-8982"},
        {L"%+.0f", 10685.5, u"+10686"},
        {L"%+.0f", 0.50000000000000011, u"+1"},
        {L"%+.0f", 1234567.49999999977, u"+1234567"},
        {L"%.0f", 1e300,
         u"1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864"
         u"0437044438328838781769425232353604305756447921847867069828483872009265758037378302337947880900593689"
         u"5323497079994508111903896764088007465274278014249457925878882005684283811566947219638686545940054016"
         u"0"},
        {L"%+.0f", std::numeric_limits<double>::infinity(), u"+inf"},
        {L"%.1f", -std::numeric_limits<double>::infinity(), u"-inf"},
        {L"%.1f", std::numeric_limits<double>::quiet_NaN(), u"nan"},
        {L"%f", 1.0 / 3.0, u"0.333333"},
        {L"%% %.1f%%", 12.25, u"% 12.2%"},
    };
    // On failure the message gives the length of the format, not its text, followed by the value.
    for (const NumberCase& c : cases)
        EXPECT_EQ(Formatted(c.format, c.value), c.expected) << Utf16(c.format).size() << " " << c.value;
}

// The capacity counts the terminator and the return value does not: with 6, "12345.68 km" is cut
// to the five characters "12345" and the return value is 5.
TEST(FormatNumbers, StaysWithinItsCapacity)
{
    wchar_t out[8];
    // The filler shows which elements were written: out[6] must still hold it after a call with
    // capacity 6.
    for (wchar_t& c : out)
        c = L'#';
    const double args[] = {12345.678, 1.0};
    EXPECT_EQ(FormatNumbers(out, 6, L"%.2f km", args), 5u);
    EXPECT_EQ(Utf16(out), u"12345");
    EXPECT_EQ(out[6], L'#');
    // With capacity 0 not even a terminator may be written, so out[0] keeps the '1' of the call
    // before.
    EXPECT_EQ(FormatNumbers(out, 0, L"%.2f", args), 0u);
    EXPECT_EQ(out[0], L'1');
    // "12345.7" fills the seven places by itself, so the text ends before the first bar.
    EXPECT_EQ(FormatNumbers(out, 8, L"%.1f|%.1f|%.1f", args), 7u);
    EXPECT_EQ(Utf16(out), u"12345.7");
}

#ifndef _WIN32
// glibc's own printf rounds the exact binary value, ties to even: the formatter must agree
// with it everywhere, not only on the cases above.
TEST(FormatNumbers, AgreesWithGlibc)
{
    // The fixed seed gives the same values on each run, so a mismatch can be reproduced.
    std::mt19937_64 random(20261218);
    std::uniform_real_distribution<double> magnitude(-6.0, 6.0);
    const wchar_t* const formats[] = {L"%.1f", L"%+.0f", L"%.2f", L"%.0f", L"%+.3f"};
    for (int i = 0; i < 200000; ++i) {
        // The exponent is drawn evenly, not the value, so small magnitudes near 0.000001 come up
        // as often as large ones near 1000000.
        double v = std::pow(10.0, magnitude(random)) * ((random() & 1) != 0 ? -1.0 : 1.0);
        // Every fourth value is rounded to three decimals and then moved by half a step: 1.234 +
        // 0.0005 gives 1.2345, whose nearest double lies just beside the tie for "%+.3f".
        if ((i & 3) == 0)
            v = std::round(v * 1000.0) / 1000.0 + ((random() & 1) != 0 ? 0.0005 : 0.005);  // near ties
        // Eighths are exact in binary, so these are real ties: x.125 for "%.2f", x.25 for "%.1f"
        // and x.5 for "%.0f". The range is -125000 to 125000. No i meets both this condition and
        // the one above, so neither overwrites the other's value.
        if ((i & 7) == 1)
            v = static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) / 8.0;  // exact ties
        for (const wchar_t* format : formats) {
            wchar_t reference[400];
            std::swprintf(reference, 400, format, v);
            // ASSERT ends the test at the first mismatch; EXPECT could report up to a million of
            // them.
            ASSERT_EQ(Formatted(format, v), Utf16(reference)) << v;
        }
    }
}
#endif

// Gives each test a profile of three samples, written as longitude, latitude and height in metres,
// with values picked to sit on or near rounding limits.
class StatusLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        // 12.5 and -8981.5 are ties for whole metres and go to the even +12 and -8982; -0.5 and
        // -0.004 round to zero and must keep their minus.
        Profile.samples = {{-18.125, -7.005, 12.5}, {-0.5, -0.004, -0.5}, {170.0, 45.994, -8981.5}};
        Profile.length_km = 819.857;
        Profile.min_m = -8981.5;
        Profile.max_m = 10685.5;
    }
    // The language is a global that outlives the test, so it goes back to 0, English, for
    // whichever test runs next.
    void TearDown() override { UiLanguage = 0; }
};

TEST_F(StatusLineTest, Texts)
{
    // Hover -1 means no sample and gives the summary. Otherwise the distance follows from the
    // index: sample 1 of 3 lies halfway, 819.857 / 2 = 409.9285, shown as 409.9 km.
    const struct {
        std::int32_t hover;
        const char16_t* expected;
    } cases[] = {
        {-1, u"A\u2013B   819.9 km     |     -8982 \u2026 +10686 m"},
        {0, u"0.0 km   \u00b7   +12 m    |    -7.00\u00b0 N,  -18.12\u00b0 E"},
        {1, u"409.9 km   \u00b7   -0 m    |    -0.00\u00b0 N,  -0.50\u00b0 E"},
        {2, u"819.9 km   \u00b7   -8982 m    |    45.99\u00b0 N,  170.00\u00b0 E"},
    };
    for (int language = 0; language < 4; ++language) {
        UiLanguage = language;  // the formats are the same in every language
        for (const auto& c : cases) {
            HoverIndex = c.hover;
            wchar_t buffer[STATUS_CAPACITY];
            const wchar_t* text = StatusLineText(buffer);
            // The returned pointer is the caller's own buffer, so the text lives only as long as
            // that buffer.
            EXPECT_EQ(text, buffer);
            EXPECT_EQ(Utf16(text), c.expected) << "hover " << c.hover << ", language " << language;
        }
    }
}

// Without samples there is no length or height to sum up, so the line prompts for the second
// endpoint, in the language set at the time of the call.
TEST_F(StatusLineTest, EmptyProfileAsksForB)
{
    Profile.samples.clear();
    HoverIndex = -1;
    wchar_t buffer[STATUS_CAPACITY];
    EXPECT_EQ(Utf16(StatusLineText(buffer)), u"Choose endpoint B");
    UiLanguage = 3;
    EXPECT_EQ(Utf16(StatusLineText(buffer)), u"Endpunkt B w\u00e4hlen");
}

TEST_F(StatusLineTest, DefaultTransect)
{
    SampleTransect(Profile, PointA, PointB, Terrain);
    // The next lines rely on this count: index 866 is the last sample and must show the full
    // length. ASSERT stops the test here if the index would not fit.
    ASSERT_EQ(Profile.samples.size(), 867u);
    wchar_t buffer[STATUS_CAPACITY];
    HoverIndex = 866;
    const std::u16string last = Utf16(StatusLineText(buffer));
    EXPECT_EQ(last.substr(0, 11), u"819.9 km   ");
    // Only the distance and the coordinates are compared; the height between them comes from the
    // terrain and is left open.
    EXPECT_NE(last.find(u"|    4.00\u00b0 N,  9.00\u00b0 E"), std::u16string::npos)
        << std::string(last.begin(), last.end());
}

// While light is on, a hovered sample's status goes on with the Sun's elevation with one
// decimal and its light; the summary stays. The help line shows the moment to the minute, the
// colongitude (360 rounds to 0) and the subsolar point; with light off it is the help again.
TEST_F(StatusLineTest, LightAddsTheSunToTheHoverAndTheMomentToTheHelp)
{
    LightOn = true;
    LightMomentSet = true;
    // The 59 extra seconds would turn 12:00 into 12:01 if the help line rounded instead of
    // cutting.
    LightMoment = 1797595200 + 59;  // 2026-12-18 12:00:59 UTC
    Sun = {0.0, 0.0, 0.0, -67.8949, -1.4581, 157.8949};
    // Entry i belongs to Profile.samples[i]. The elevations follow the same rounding as the other
    // numbers: -0.04 gives "-0.0" and the tie 0.25 gives "+0.2".
    ProfileSun = {{12.345, SampleLight::Lit}, {-0.04, SampleLight::Night}, {0.25, SampleLight::Shadow}};
    const struct {
        int language;
        std::int32_t hover;
        const char16_t* expected;
    } cases[] = {
        {0, -1, u"A\u2013B   819.9 km     |     -8982 \u2026 +10686 m"},
        {0, 0, u"0.0 km   \u00b7   +12 m    |    -7.00\u00b0 N,  -18.12\u00b0 E  |  sunlit +12.3\u00b0"},
        {0, 1, u"409.9 km   \u00b7   -0 m    |    -0.00\u00b0 N,  -0.50\u00b0 E  |  night -0.0\u00b0"},
        {0, 2, u"819.9 km   \u00b7   -8982 m    |    45.99\u00b0 N,  170.00\u00b0 E  |  shadow +0.2\u00b0"},
        {1, 0, u"0.0 km   \u00b7   +12 m    |    -7.00\u00b0 N,  -18.12\u00b0 E  |  sol +12.3\u00b0"},
        {2, 2, u"819.9 km   \u00b7   -8982 m    |    45.99\u00b0 N,  170.00\u00b0 E  |  ombre +0.2\u00b0"},
        {3, 1, u"409.9 km   \u00b7   -0 m    |    -0.00\u00b0 N,  -0.50\u00b0 E  |  Nacht -0.0\u00b0"},
    };
    for (const auto& c : cases) {
        UiLanguage = c.language;
        HoverIndex = c.hover;
        wchar_t buffer[STATUS_CAPACITY];
        EXPECT_EQ(Utf16(StatusLineText(buffer)), c.expected) << "hover " << c.hover << ", language " << c.language;
    }

    // Rounding comes before the wrap: 359.96 becomes 360.0 at one decimal and must then read 0.0,
    // the same as 0.04 does.
    const struct {
        int language;
        double colongitude;
        const char16_t* expected;
    } helps[] = {
        {0, 157.8949,
         u"2026-12-18 12:00 UTC \u00b7 colongitude 157.9\u00b0 \u00b7 dark: no direct sunlight \u00b7 L off \u00b7 . , "
         u"\u00b11 h \u00b7 > < \u00b11 day"},
        {0, 359.96,
         u"2026-12-18 12:00 UTC \u00b7 colongitude 0.0\u00b0 \u00b7 dark: no direct sunlight \u00b7 L off \u00b7 . , "
         u"\u00b11 h \u00b7 > < \u00b11 day"},
        {1, 12.0,
         u"2026-12-18 12:00 UTC \u00b7 colongitud 12.0\u00b0 \u00b7 oscuro: sin sol directo \u00b7 L apaga \u00b7 . , "
         u"\u00b11 h \u00b7 > < \u00b11 d\u00eda"},
        {2, 12.0,
         u"2026-12-18 12:00 UTC \u00b7 colongitude 12.0\u00b0 \u00b7 sombre\u00a0: sans soleil direct \u00b7 L "
         u"\u00e9teint \u00b7 . , \u00b11 h \u00b7 > < \u00b11 j"},
        {3, 0.04,
         u"2026-12-18 12:00 UTC \u00b7 Kolongitude 0.0\u00b0 \u00b7 dunkel: ohne direkte Sonne \u00b7 L aus \u00b7 . , "
         u"\u00b11 h \u00b7 > < \u00b11 Tag"},
    };
    for (const auto& h : helps) {
        UiLanguage = h.language;
        Sun.colongitude = h.colongitude;
        wchar_t buffer[HELP_CAPACITY];
        EXPECT_EQ(Utf16(HelpLineText(buffer)), h.expected) << h.colongitude;
    }

    // In every language the moment comes first: no word before its date that could read
    // as a weekday ("Sun 2026-12-18"); and the keys it names are the characters typed.
    for (int language = 0; language < 4; ++language) {
        UiLanguage = language;
        wchar_t buffer[HELP_CAPACITY];
        const std::u16string help = Utf16(HelpLineText(buffer));
        // rfind with position 0 can match only at the very start, so the result 0 means the line
        // begins with the moment.
        EXPECT_EQ(help.rfind(u"2026-12-18 12:00 UTC \u00b7 ", 0), 0u) << language;
        EXPECT_NE(help.find(u" \u00b7 . , \u00b11 h \u00b7 > < \u00b11 "), std::u16string::npos) << language;
    }

    // Light off: the texts of the window without it, whatever is left of the light.
    LightOn = false;
    // The moment, Sun and ProfileSun are all still set here, so LightOn alone must be enough to
    // bring back the plain texts.
    for (int language = 0; language < 4; ++language) {
        UiLanguage = language;
        wchar_t help[HELP_CAPACITY];
        EXPECT_EQ(HelpLineText(help), LocalizedText(TXT_HELP));
        HoverIndex = 0;
        wchar_t buffer[STATUS_CAPACITY];
        EXPECT_EQ(Utf16(StatusLineText(buffer)), u"0.0 km   \u00b7   +12 m    |    -7.00\u00b0 N,  -18.12\u00b0 E");
    }
    // Light on with the light of another profile (not yet computed for this one): no light.
    LightOn = true;
    // Two entries now face three samples. Sample 0 is hovered and still has its entry, yet its
    // light must not show: the sizes have to agree, not just the index be in range.
    ProfileSun.pop_back();
    wchar_t buffer[STATUS_CAPACITY];
    EXPECT_EQ(Utf16(StatusLineText(buffer)), u"0.0 km   \u00b7   +12 m    |    -7.00\u00b0 N,  -18.12\u00b0 E");
}

// The moment to the minute, across the range: the seconds are left out, never rounded up.
// A span's progress, its statistics and a hovered sample's Earth and next change in the help
// line, in that order of precedence, and a span's values after a hovered sample's light.
TEST_F(StatusLineTest, TheLightOverTimeInTheHelpAndStatusLines)
{
    LightOn = true;
    LightMomentSet = true;
    LightMoment = 1797595200;
    Sun = {0.0, 0.0, 0.0, -67.8949, -1.4581, 157.8949};
    ProfileSun = {{12.345, SampleLight::Lit}, {-0.04, SampleLight::Night}, {0.25, SampleLight::Shadow}};
    ProfileEarth = {{57.34, EarthView::InView}, {-0.3, EarthView::BelowHorizon}, {2.0, EarthView::HiddenByTerrain}};
    wchar_t help[HELP_CAPACITY];
    // Kept as the reference for the end of the test, when the span and the hover are gone again.
    const std::u16string moment_line = Utf16(HelpLineText(help));

    // The two times are 31536000 seconds apart, which is the 8760 hours given. Each sample holds
    // its sunlit percentage, longest dark stretch in hours and Earth percentage. The highest value
    // 99.95 prints as 100.0, because its double lies just above the tie.
    ShownSpan.shown = true;
    ShownSpan.start = 1798761600;
    ShownSpan.end = 1830297600;
    ShownSpan.hours = 8760;
    ShownSpan.samples = {{42.26, 120, 100.0}, {0.0, 8760, 0.0}, {99.95, 0, 50.0}};
    ShownSpan.lowest_sunlit = 0.0;
    ShownSpan.highest_sunlit = 99.95;
    EXPECT_EQ(Utf16(HelpLineText(help)), u"Sunlight 2027-01-01 00:00 \u2013 2028-01-01 00:00 UTC, 8,760 h: sunlit 0.0 "
                                         u"\u2026 100.0 % \u00b7 Esc drops");
    const struct {
        int language;
        const char16_t* progress;
    } progress[] = {{0, u"Sunlight over 166,554 h: 42 %"},
                    {1, u"Luz solar en 166.554 h: 42 %"},
                    {2, u"Ensoleillement sur 166\u202f554 h\u00a0: 42 %"},
                    {3, u"Sonnenlicht \u00fcber 166.554 h: 42 %"}};
    // ShownSpan is still shown while this one runs, so the progress text must win over the
    // statistics. The hour count also takes each language's own digit grouping.
    RunningSpan = {true, 166554, 42};
    for (const auto& p : progress) {
        UiLanguage = p.language;
        EXPECT_EQ(Utf16(HelpLineText(help)), p.progress);
    }
    UiLanguage = 0;
    RunningSpan = {};

    wchar_t status[STATUS_CAPACITY];
    HoverIndex = 0;
    EXPECT_EQ(Utf16(StatusLineText(status)),
              u"0.0 km   \u00b7   +12 m    |    -7.00\u00b0 N,  -18.12\u00b0 E  |  sunlit +12.3\u00b0  \u00b7  "
              u"lit 42.3 %, longest dark 120 h, Earth 100.0 %");
    // Hovered, the help line names the Earth and the next change instead.
    const std::u16string hovered = Utf16(HelpLineText(help));
    // Only the start and the end of this line are fixed; the next change of light between them is
    // not compared.
    EXPECT_EQ(hovered.rfind(u"Earth +57.3\u00b0, in view \u00b7 ", 0), 0u);
    EXPECT_NE(hovered.find(u" \u00b7 Ctrl+. Ctrl+, next / previous change of light"), std::u16string::npos);
    HoverIndex = -1;
    ShownSpan = SpanStatistics{};
    // ProfileEarth is still filled, so Earth data without a hovered sample must leave the line
    // unchanged.
    EXPECT_EQ(Utf16(HelpLineText(help)), moment_line);
}

TEST(MomentText, ShowsTheMinuteInUtc)
{
    // Times before 1970 are negative and must round down, not towards zero: -1 belongs to 23:59 of
    // the day before, not to 00:00. The last pair is one second apart across a minute's edge. The
    // others cover the ends of the range and the leap day of 2000.
    const struct {
        UtcSeconds moment;
        const char16_t* expected;
    } cases[] = {
        {-2208988800, u"1900-01-01 00:00"}, {4133980799, u"2100-12-31 23:59"}, {951868799, u"2000-02-29 23:59"},
        {-1, u"1969-12-31 23:59"},          {1797595259, u"2026-12-18 12:00"}, {1797595260, u"2026-12-18 12:01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf16(MomentText(c.moment).c_str()), c.expected) << c.moment;
}

}  // namespace
