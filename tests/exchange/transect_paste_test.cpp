/*
 * Checks the reader that turns pasted text into the two end points of a transect. The text may be
 * four loose items, as plain numbers or as degrees with marks and hemisphere letters, or a
 * tab-separated table under one of four known headers. The accepting tests compare the points as
 * exact doubles, and the refusing tests check that a near miss is turned away and, for a smaller
 * set, with which reason. The last test closes the loop: it samples a transect, writes the table
 * with ProfileTableText and expects the reader to give the same end points back. The header
 * strings near the top are shared by all these tests, and each longer one is built from the one
 * before.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cwchar>
#include <string>
#include <vector>

#include "exchange/profile_table.h"
#include "exchange/transect_paste.h"
#include "tests/support/test_terrain.h"

namespace {

// For messages: the text with every character beyond ASCII as '?'.
std::string Ascii(const std::wstring& text)
{
    // Control characters fall outside the range 32 ... 126 too, so the tabs and line ends of a
    // table also show as '?'. Each code unit gives one character: "18°W" becomes "18?W".
    std::string out;
    for (const wchar_t c : text)
        out.push_back(c >= 32 && c < 127 ? static_cast<char>(c) : '?');
    return out;
}

// Code units the literals cannot hold: a lone surrogate and a NUL.
std::wstring WithUnit(const wchar_t* before, unsigned unit, const wchar_t* after)
{
    // The two parts are C strings and end at their first NUL, so a NUL inside one literal would
    // cut the text short. Pushing the unit on its own keeps it, because a wstring counts its
    // length: "1 2", 0 and " 3 4" give 8 units.
    std::wstring t = before;
    t.push_back(static_cast<wchar_t>(unit));
    return t + after;
}

// Six columns, and no line end, so that each case picks CR LF, LF or none. The headers below are
// built from this one, and it must stay above them: constants at namespace scope in one file are
// initialised in the order they are written.
const std::wstring TABLE_HEADER =
    L"distance_km\tlongitude_deg\tlatitude_deg\televation_m\tslope_deg\tterrain_slope_deg";
// The table copied while light is on.
const std::wstring LIGHT_HEADER = TABLE_HEADER + L"\tsun_elevation_deg\tsunlit";
// Ten columns: the six of the path, two for the light and these two.
const std::wstring EARTH_HEADER = LIGHT_HEADER + L"\tearth_elevation_deg\tearth_in_view";
// Thirteen columns. Since every header begins with the whole text of the shorter ones, a reader
// has to look at the full first line, not just its start, to know how many fields a row must have.
const std::wstring SPAN_HEADER = EARTH_HEADER + L"\tsunlit_percent\tlongest_dark_h\tearth_in_view_percent";

// One accepted text with the points it must give, in the order the text names them: a comes first,
// b second.
struct PasteCase {
    const char* what;
    std::wstring text;
    // Written as longitude, then latitude, whichever way round the text has them: "7°N 18°W 4°N
    // 9°E" expects {-18, 7} and {9, 4}.
    GeoPoint a;
    GeoPoint b;
};

// Hands over the length with the pointer, so the reader sees the units after an embedded NUL as
// well. With a length taken up to the first NUL, "1 2 3 4" followed by a NUL would look like a
// good text.
PastedTransect Parse(const std::wstring& text)
{
    return ParseTransectText(text.c_str(), text.size());
}

// Each text gives its two points exactly; the first that gives none ends the test.
template <std::size_t N>
void ExpectParsed(const PasteCase (&cases)[N])
{
    // ASSERT_TRUE returns from this helper only, not from the test that called it. Both callers
    // have the call as their last statement; anything added after it would still run following a
    // failure.
    for (const PasteCase& c : cases) {
        const PastedTransect p = Parse(c.text);
        ASSERT_TRUE(p.valid) << c.what;
        // EXPECT_EQ compares doubles with ==, without a tolerance, so a value that is off by the
        // last bit fails. It takes 0.0 and -0.0 as equal, which is why the sign of zero needs a
        // test of its own.
        EXPECT_EQ(p.a.lon, c.a.lon) << c.what;
        EXPECT_EQ(p.a.lat, c.a.lat) << c.what;
        EXPECT_EQ(p.b.lon, c.b.lon) << c.what;
        EXPECT_EQ(p.b.lat, c.b.lat) << c.what;
    }
}

// Longitudes are brought into the range from -180 up to but not including 180: 190 gives -170,
// -190 gives 170, and both 180 and 540 give -180. Latitudes are not wrapped; 90 and -90 are the
// last values taken. Letters may swap the order within a pair, and each pair may do so separately,
// as "7N 18W 9E 4N" shows.
TEST(ParseTransectText, AcceptsTheTableAndFourNumbers)
{
    // In a table the first and last rows give the points, so a single row gives the same point
    // twice, and rows between them do not show in the result. "-18 7 9 4" has 9 characters, so
    // adding PASTE_TEXT_LIMIT - 9 blanks makes a text of exactly the limit, which is still read. A
    // dash is taken as a join only where all four numbers carry letters; without them a hyphen
    // could also be meant as a sign.
    const PasteCase cases[] = {
        {"plain", L"-18 7 9 4", {-18.0, 7.0}, {9.0, 4.0}},
        {"degrees and hemispheres", L"18°W 7°N, 9°E 4°N", {-18.0, 7.0}, {9.0, 4.0}},
        {"latitude first, told by the letters", L"7°N 18°W 4°N 9°E", {-18.0, 7.0}, {9.0, 4.0}},
        {"one pair each way", L"7N 18W 9E 4N", {-18.0, 7.0}, {9.0, 4.0}},
        {"blanks inside an item", L"18 ° W, 7° N, 9 E, 4\u00A0N", {-18.0, 7.0}, {9.0, 4.0}},
        {"lower-case letters", L"18w 7n 9e 4s", {-18.0, 7.0}, {9.0, -4.0}},
        {"some letters, in their places", L"18W 7 9 4N", {-18.0, 7.0}, {9.0, 4.0}},
        {"every separator", L" \t-18,7;9\r\n4\n;, ", {-18.0, 7.0}, {9.0, 4.0}},
        {"runs of separators", L"-18 ,, 7 ;\t; 9\r\n\r\n4", {-18.0, 7.0}, {9.0, 4.0}},
        {"signs", L"+9 +4 \u221218 -7", {9.0, 4.0}, {-18.0, -7.0}},
        {"fractions without a digit on one side", L".5 5. 0.25 -.75", {0.5, 5.0}, {0.25, -0.75}},
        {"longitudes wrapped", L"190 0 -190 0", {-170.0, 0.0}, {170.0, 0.0}},
        {"180 and 540 wrap to -180", L"180 90 540 -90", {-180.0, 90.0}, {-180.0, -90.0}},
        {"the poles", L"0 90 0 -90", {0.0, 90.0}, {0.0, -90.0}},
        {"many digits",
         L"1.00000000000000000000000000000001 2 0000003 4.500000000000000000000",
         {1.0, 2.0},
         {3.0, 4.5}},
        // Beyond 2^61 a quotient by 360 has no room for the turns; the remainder is exact.
        {"a huge longitude", L"-1017620099581886600000000000000 7 9 4", {136.0, 7.0}, {9.0, 4.0}},
        {"numbers too small for any double but zero",
         L"0." + std::wstring(400, L'0') + L"1 -0." + std::wstring(400, L'0') + L"1 3 4",
         {0.0, 0.0},
         {3.0, 4.0}},
        {"the nearest double", L"-17.968661 6.997314 0.1 0.3", {-17.968661, 6.997314}, {0.1, 0.3}},
        {"table, CR LF",
         TABLE_HEADER + L"\r\n0.000\t-18.000000\t7.000000\t-1502.5\t0.12\t0.50\r\n"
                        L"0.947\t-17.968661\t6.997314\t-1500.0\t-0.10\t1.00\r\n"
                        L"819.857\t9.000000\t4.000000\t-980.0\t0.04\t2.00\r\n",
         {-18.0, 7.0},
         {9.0, 4.0}},
        {"table, LF, no end on the last line",
         TABLE_HEADER + L"\n0.000\t-18.000000\t7.000000\t-1502.5\t0.12\t0.50\n"
                        L"819.857\t9.000000\t4.000000\t-980.0\t0.04\t2.00",
         {-18.0, 7.0},
         {9.0, 4.0}},
        {"table, empty lines at the end, empty path slopes",
         TABLE_HEADER + L"\r\n0.000\t12.500000\t-3.250000\t1500.0\t\t0.00\r\n"
                        L"0.000\t12.500000\t-3.250000\t1500.0\t\t0.00\r\n\r\n\n",
         {12.5, -3.25},
         {12.5, -3.25}},
        {"table of one line",
         TABLE_HEADER + L"\r\n5.000\t1.500000\t-2.500000\t0.0\t0.00\t0.00\r\n",
         {1.5, -2.5},
         {1.5, -2.5}},
        {"table across the date line",
         TABLE_HEADER + L"\r\n0.000\t170.000000\t0.000000\t0.0\t0.00\t0.00\r\n"
                        L"606.4\t180.000000\t0.000000\t0.0\t0.00\t0.00\r\n",
         {170.0, 0.0},
         {-180.0, 0.0}},
        {"longest text looked at", L"-18 7 9 4" + std::wstring(PASTE_TEXT_LIMIT - 9, L' '), {-18.0, 7.0}, {9.0, 4.0}},
        {"table with the light, CR LF",
         LIGHT_HEADER + L"\r\n0.000\t-18.000000\t7.000000\t-1502.5\t0.12\t0.50\t12.35\t1\r\n"
                        L"0.947\t-17.968661\t6.997314\t-1500.0\t-0.10\t1.00\t0.00\t0\r\n"
                        L"819.857\t9.000000\t4.000000\t-980.0\t0.04\t2.00\t-45.20\t0\r\n",
         {-18.0, 7.0},
         {9.0, 4.0}},
        {"table with the light, LF, empty path slopes",
         LIGHT_HEADER + L"\n0.000\t12.500000\t-3.250000\t1500.0\t\t0.00\t3.00\t1\n"
                        L"0.000\t12.500000\t-3.250000\t1500.0\t\t0.00\t3.00\t0",
         {12.5, -3.25},
         {12.5, -3.25}},
        {"table with the Earth's columns",
         EARTH_HEADER + L"\r\n0.000\t-18.000000\t7.000000\t-1502.5\t0.12\t0.50\t12.35\t1\t-0.31\t0\r\n"
                        L"819.857\t9.000000\t4.000000\t-980.0\t0.04\t2.00\t-45.20\t0\t57.10\t1\r\n",
         {-18.0, 7.0},
         {9.0, 4.0}},
        {"table with a span's statistics",
         SPAN_HEADER + L"\r\n0.000\t-18.000000\t7.000000\t-1502.5\t0.12\t0.50\t12.35\t1\t-0.31\t0\t42.5\t120\t0.0\r\n"
                       L"819.857\t9.000000\t4.000000\t-980.0\t\t2.00\t-45.20\t0\t57.10\t1\t100.0\t0\t100.0\r\n",
         {-18.0, 7.0},
         {9.0, 4.0}},
        // A dash with blanks around it between two points written with letters.
        {"an en dash between lettered points", L"7°N, 18°W \u2013 4°N, 9°E", {-18.0, 7.0}, {9.0, 4.0}},
        {"an em dash between lettered points", L"18°W 7°N \u2014 9°E 4°N", {-18.0, 7.0}, {9.0, 4.0}},
        {"a hyphen between lettered points", L"7N 18W - 4S 9E", {-18.0, 7.0}, {9.0, -4.0}},
        {"a dash between no-break spaces", L"7°N 18°W\u00a0\u2013\u00a0 4°N 9°E", {-18.0, 7.0}, {9.0, 4.0}},
        {"a dash and a comma", L"7°N 18°W, \u2013 4°N 9°E", {-18.0, 7.0}, {9.0, 4.0}},
        {"a dash between degrees and minutes",
         L"0°40′27″N 23°28′23″E \u2013 20°11′27″N 30°46′18″E",
         {23.473055555555554, 0.6741666666666667},
         {30.77166666666667, 20.190833333333334}},
    };
    ExpectParsed(cases);
}

// Degrees, minutes and seconds as an encyclopaedia writes a landing site, with primes or
// the keyboard's quotes, blanks between the parts or none. Each value is the nearest double
// to d + m / 60 + s / 3600.
TEST(ParseTransectText, AcceptsDegreesMinutesAndSeconds)
{
    // Longitude 23 + 28/60 + 23/3600 = 23.47305..., latitude 40/60 + 27/3600 = 0.674166.... The
    // literals have more digits than a double can hold, so that the compiler rounds them to the
    // nearest double, the same value the reader has to reach.
    const GeoPoint apollo_11 = {23.4730555555555556, 0.674166666666666667};
    // Longitude 30 + 46/60 + 18/3600 = 30.77166..., latitude 20 + 11/60 + 27/3600 = 20.190833....
    const GeoPoint apollo_17 = {30.7716666666666667, 20.1908333333333333};
    // The sign applies to the finished sum: -18°30′ is -18.5, not -18 + 0.5 = -17.5. Wrapping also
    // comes after the sum and the letter: 359°30′W is -359.5, which becomes 0.5. Only the last
    // part given may have a fraction, and it must stay below 60, as 59.999 does.
    const PasteCase cases[] = {
        {"Apollo 11 to Apollo 17", L"0°40′27″N 23°28′23″E, 20°11′27″N 30°46′18″E", apollo_11, apollo_17},
        {"quotes for the marks", L"0°40'27\"N 23°28'23\"E, 20°11'27\"N 30°46'18\"E", apollo_11, apollo_17},
        {"longitudes first, blanks between the parts",
         L"23° 28′ 23″ E\t0 ° 40 ′ 27 ″ N\r\n30°46′18″ E; 20°11′27″\u00A0N", apollo_11, apollo_17},
        {"without letters, in their places", L"23°28′23″ 0°40′27″ 30°46′18″ 20°11′27″", apollo_11, apollo_17},
        {"degrees and minutes", L"18°30′W 7°15′N 9°0'E 4°45'S", {-18.5, 7.25}, {9.0, -4.75}},
        {"a fraction in the last part",
         L"0°30.5′ 0°0′15.25″ 1.25° 2°0'0.5\"",
         {0.50833333333333333, 0.0042361111111111111},
         {1.25, 2.0001388888888889}},
        {"a sign negates the whole", L"-18°30′ \u22127°15′0″ +9°0′ 4°", {-18.5, -7.25}, {9.0, 4.0}},
        {"mixed with plain numbers", L"-18 0°40′27″ 9° 4", {-18.0, 0.674166666666666667}, {9.0, 4.0}},
        {"just below 60", L"0°59.999′ 0°59′59.999″ 0 0", {0.99998333333333333, 0.99999972222222222}, {0.0, 0.0}},
        {"a longitude wrapped", L"190°30′E 0°N 359°30′W 0°N", {-169.5, 0.0}, {0.5, 0.0}},
        {"the pole", L"0 90°0′0″N 0 89°59′59.5″S", {0.0, 90.0}, {0.0, -89.999861111111111}},
    };
    ExpectParsed(cases);
}

// A negative zero would be a point the map never gives, and "-0" is no other place.
TEST(ParseTransectText, MinusZeroBecomesZero)
{
    // Every number here is smaller than the smallest double above zero, about 4.9e-324, or is a
    // plain zero, so each one reads as zero. Its minus sign or its S could still survive as the
    // sign of that zero.
    const std::wstring underflow = L"-0." + std::wstring(400, L'0') + L"1 -0 \u22120." + std::wstring(350, L'0') +
                                   L"1 0." + std::wstring(330, L'0') + L"1S";
    // A zero can pick up a sign in three ways, and the list has them all: from a minus in front,
    // from the letters W and S, and from a field of the table. The pointer into underflow stays
    // valid because that string outlives the loop.
    for (const wchar_t* text : {L"-0 -0 0W 0S", L"-0.0 -.0 \u22120 0.000s", underflow.c_str(),
                                L"distance_km\tlongitude_deg\tlatitude_deg\televation_m\tslope_deg\tterrain_slope_"
                                L"deg\r\n0.000\t-0.000000\t-0.000000\t0.0\t\t0.00\r\n"}) {
        const PastedTransect p = ParseTransectText(text, std::wcslen(text));
        ASSERT_TRUE(p.valid) << Ascii(text);
        // The sign bit has to be read directly, since -0.0 == 0.0 is true and a comparison would
        // let a negative zero pass.
        for (const double v : {p.a.lon, p.a.lat, p.b.lon, p.b.lat})
            EXPECT_FALSE(std::signbit(v)) << "a negative zero from \"" << Ascii(text) << "\"";
    }
}

// Most cases are a good text with one thing wrong, so that the rule they name is what refuses
// them. Some are less plain: "1,5 2,5 3,5" fails because the comma separates and leaves six
// numbers, and in "1E3" the E can be read as east, with a 3 glued to it. For tables, the header
// fixes the number of fields in a row at 6, 8, 10 or 13. The path's slope may be empty, as
// accepted tables show, but an empty latitude, steepest slope, elevation of the Sun or Earth, or
// lit flag is refused.
TEST(ParseTransectText, RefusesEverythingElse)
{
    const struct {
        // Failures are reported by this name and not by the text, which may be millions of
        // characters long or hold a NUL or half a surrogate pair.
        const char* what;
        std::wstring text;
    } cases[] = {
        {"empty", L""},
        {"only separators", L" ,;\t\r\n"},
        {"three numbers", L"1 2 3"},
        {"five numbers", L"1 2 3 4 5"},
        {"a word", L"1 2 3 4 km"},
        {"a word before", L"from 1 2 3 4"},
        {"inf", L"inf 2 3 4"},
        {"nan", L"1 nan 3 4"},
        {"too large for a double", L"1" + std::wstring(400, L'0') + L" 2 3 4"},
        {"latitude north of 90", L"1 90.000001 3 4"},
        {"latitude south of -90", L"1 2 3 -95"},
        {"latitude by letter beyond the pole", L"1E 91N 3E 4N"},
        {"exponent", L"1e3 2 3 4"},
        {"exponent, capital", L"1E3 2 3 4"},
        {"exponent with sign", L"1 2e-1 3 4"},
        {"digits glued after a letter", L"18W7N 9E 4N"},
        {"letter before the number", L"W18 N7 E9 N4"},
        {"two letters", L"18WW 7N 9E 4N"},
        {"a letter after a separator", L"18, W 7 9 4"},
        {"a letter alone", L"N 1 2 3 4"},
        {"a sign and a letter", L"-18W 7N 9E 4N"},
        {"two degree signs", L"18°° 7 9 4"},
        {"a degree sign first", L"°18 7 9 4"},
        {"a degree sign after the letter", L"18W° 7N 9E 4N"},
        {"a degree sign after a separator", L"18, ° 7 9 4"},
        {"two points", L"1 2.3.4 5 6"},
        {"a minus inside", L"1-2 3 4 5"},
        {"two signs", L"--1 2 3 4"},
        {"a sign alone", L"- 1 2 3"},
        {"a point alone", L". 1 2 3"},
        {"both of a pair latitudes", L"7N 4N 18W 9E"},
        {"a latitude letter in a longitude's place", L"18N 7 9 4"},
        {"a longitude letter in a latitude's place", L"18 7E 9 4"},
        {"60 minutes", L"0°60′ 1 2 3"},
        {"60 seconds", L"0°59′60″ 1 2 3"},
        {"more than 60 minutes", L"1 2 3 4°75'"},
        {"minutes without a degree part", L"40′27″N 23°28′23″E 20°11′27″N 30°46′18″E"},
        {"minutes of a plain number", L"0 40′ 1 2 3"},
        {"seconds without minutes", L"0°27″ 1 2 3"},
        {"seconds before minutes", L"0°27″40′ 1 2 3"},
        {"a fraction before minutes", L"0.5°40′ 1 2 3"},
        {"a point before minutes", L"5.°40′ 1 2 3"},
        {"a fraction before seconds", L"0°40.5′27″ 1 2 3"},
        {"two minute marks", L"0°40′′ 1 2 3"},
        {"two apostrophes for seconds", L"0°40'27'' 1 2 3"},
        {"two second marks", L"0°40′27″″ 1 2 3"},
        {"a prime alone", L"′ 1 2 3 4"},
        {"a prime after the degree sign", L"0°′ 1 2 3"},
        {"signed minutes", L"0°-40′ 1 2 3"},
        {"minutes after the letter", L"0°N40′ 1 2 3"},
        {"minutes after a comma", L"0°, 40′ 1 2 3"},
        {"a degree sign after minutes", L"0°40′° 1 2 3"},
        {"minutes glued without their mark", L"0°40 1 2 3"},
        {"the next item glued to the letter", L"0°40′27″N23°28′23″E 20°11′27″N 30°46′18″E"},
        {"five items with parts", L"0°40′27″N 23°28′23″E 20°11′27″N 30°46′18″E 1"},
        {"a latitude beyond the pole in minutes", L"0 90°0′1″N 0 0"},
        {"full-width digit", L"\uFF11 2 3 4"},
        {"a decimal comma", L"1,5 2,5 3,5"},
        {"embedded NUL", WithUnit(L"1 2", 0, L" 3 4")},
        {"NUL at the end", WithUnit(L"1 2 3 4", 0, L"")},
        {"lone surrogate", WithUnit(L"1 2 3 4 ", 0xD800, L"")},
        {"lone surrogate glued", WithUnit(L"1 2 3 4", 0xDC00, L"")},
        {"header alone", TABLE_HEADER + L"\r\n"},
        {"header without a line end", TABLE_HEADER},
        {"header with more", TABLE_HEADER + L"\tx\r\n0\t1\t2\t3\t4\t5\r\n"},
        {"the table's first line only in part", L"distance_km\tlongitude_deg\r\n0\t1\r\n"},
        {"the old header",
         L"distance_km\tlongitude_deg\tlatitude_deg\televation_m\tslope_deg\r\n0.000\t1.0\t2.0\t3.0\t\r\n"},
        {"a line of five fields", TABLE_HEADER + L"\r\n0.000\t1.0\t2.0\t3.0\t4.0\r\n"},
        {"a line of seven fields", TABLE_HEADER + L"\r\n0.000\t1.0\t2.0\t3.0\t4.0\t5.0\t6.0\r\n"},
        {"an empty field", TABLE_HEADER + L"\r\n0.000\t1.0\t\t3.0\t4.0\t5.0\r\n"},
        {"an empty steepest slope", TABLE_HEADER + L"\r\n0.000\t1.0\t2.0\t3.0\t4.0\t\r\n"},
        {"a word in a field", TABLE_HEADER + L"\r\n0.000\t1.0\tN\t3.0\t4.0\t5.0\r\n"},
        {"a degree sign in a field", TABLE_HEADER + L"\r\n0.000\t1.0°\t2.0\t3.0\t4.0\t5.0\r\n"},
        {"a latitude beyond the pole", TABLE_HEADER + L"\r\n0.000\t1.0\t90.5\t3.0\t4.0\t5.0\r\n"},
        {"an empty line inside",
         TABLE_HEADER + L"\r\n0.000\t1.0\t2.0\t3.0\t4.0\t5.0\r\n\r\n1.000\t1.0\t2.0\t3.0\t4.0\t5.0\r\n"},
        {"a blank in a field", TABLE_HEADER + L"\r\n0.000\t 1.0\t2.0\t3.0\t4.0\t5.0\r\n"},
        {"the light's header over six fields", LIGHT_HEADER + L"\r\n0.000\t1.0\t2.0\t3.0\t4.0\t5.0\r\n"},
        {"the plain header over eight fields", TABLE_HEADER + L"\r\n0.000\t1.0\t2.0\t3.0\t4.0\t5.0\t6.0\t1\r\n"},
        {"the light's header over nine fields", LIGHT_HEADER + L"\r\n0.000\t1.0\t2.0\t3.0\t4.0\t5.0\t6.0\t1\t0\r\n"},
        {"the light's header alone", LIGHT_HEADER + L"\r\n"},
        {"the light's header with more", LIGHT_HEADER + L"\tx\r\n0\t1\t2\t3\t4\t5\t6\t1\r\n"},
        {"lit neither 0 nor 1", LIGHT_HEADER + L"\r\n0.000\t1.0\t2.0\t3.0\t4.0\t5.0\t6.0\t2\r\n"},
        {"lit as a fraction", LIGHT_HEADER + L"\r\n0.000\t1.0\t2.0\t3.0\t4.0\t5.0\t6.0\t1.0\r\n"},
        {"lit empty", LIGHT_HEADER + L"\r\n0.000\t1.0\t2.0\t3.0\t4.0\t5.0\t6.0\t\r\n"},
        {"the Sun's elevation empty", LIGHT_HEADER + L"\r\n0.000\t1.0\t2.0\t3.0\t4.0\t5.0\t\t1\r\n"},
        {"the Sun's elevation a word", LIGHT_HEADER + L"\r\n0.000\t1.0\t2.0\t3.0\t4.0\t5.0\tup\t1\r\n"},
        {"the Earth's header over eight fields", EARTH_HEADER + L"\r\n0.000\t1.0\t2.0\t3.0\t4.0\t5.0\t6.0\t1\r\n"},
        {"in view neither 0 nor 1", EARTH_HEADER + L"\r\n0.000\t1.0\t2.0\t3.0\t4.0\t5.0\t6.0\t1\t7.0\t2\r\n"},
        {"the Earth's elevation empty", EARTH_HEADER + L"\r\n0.000\t1.0\t2.0\t3.0\t4.0\t5.0\t6.0\t1\t\t1\r\n"},
        {"the span's header over ten fields", SPAN_HEADER + L"\r\n0.000\t1.0\t2.0\t3.0\t4.0\t5.0\t6.0\t1\t7.0\t1\r\n"},
        {"a span's value empty", SPAN_HEADER + L"\r\n0.000\t1.0\t2.0\t3.0\t4.0\t5.0\t6.0\t1\t7.0\t1\t5.0\t\t9.0\r\n"},
        {"sunlit as 2 beside a span",
         SPAN_HEADER + L"\r\n0.000\t1.0\t2.0\t3.0\t4.0\t5.0\t6.0\t2\t7.0\t1\t5.0\t3\t9.0\r\n"},
        {"one character more than looked at", L"-18 7 9 4" + std::wstring(PASTE_TEXT_LIMIT - 8, L' ')},
        {"10 MB", std::wstring(10u * 1024u * 1024u, L' ') + L"-18 7 9 4"},
        {"a dash between points without letters", L"-18 7 - 9 4"},
        {"a dash between points with some letters", L"18W 7 \u2013 9 4N"},
        {"a dash unspaced after the first point", L"7°N 18°W\u2013 4°N 9°E"},
        {"a dash unspaced before the second point", L"7°N 18°W \u20134°N 9°E"},
        {"a dash inside the first point", L"7°N \u2013 18°W 4°N 9°E"},
        {"a dash inside the second point", L"7°N 18°W 4°N \u2013 9°E"},
        {"two dashes", L"7°N 18°W \u2013 \u2013 4°N 9°E"},
        {"a dash before a line break", L"7°N 18°W \u2013\r\n4°N 9°E"},
        {"a minus sign as the dash", L"7°N 18°W \u2212 4°N 9°E"},
    };
    // EXPECT and not ASSERT, so one text that is wrongly accepted does not hide the cases after
    // it. Only the refusal itself is checked here; the reasons have their own test.
    for (const auto& c : cases)
        EXPECT_FALSE(Parse(c.text).valid) << c.what;
    // Called directly, because Parse passes c_str(), which is never null, even for an empty
    // string.
    EXPECT_FALSE(ParseTransectText(nullptr, 0).valid);
}

// A refusal's reason: a latitude out of range is told apart from a text that is not a
// transect at all, and an empty or too long text from both.
TEST(ParseTransectText, SaysWhy)
{
    // The two latitude forms, by place and by letter, appear beside the same fault in minutes and
    // in a table row, so all of them must report the one reason. The text for TooLong is a good
    // transect with blanks after it, one character over the limit, so its length is the only thing
    // against it.
    const struct {
        std::wstring text;
        PasteRefusal why;
    } cases[] = {
        {L"", PasteRefusal::NoText},
        {L"-18 7 9 4" + std::wstring(PASTE_TEXT_LIMIT - 8, L' '), PasteRefusal::TooLong},
        {L"1 90.000001 3 4", PasteRefusal::LatitudeOutOfRange},
        {L"1E 91N 3E 4N", PasteRefusal::LatitudeOutOfRange},
        {L"0 90°0′1″N 0 0", PasteRefusal::LatitudeOutOfRange},
        {TABLE_HEADER + L"\r\n0.000\t1.0\t90.5\t3.0\t4.0\t5.0\r\n", PasteRefusal::LatitudeOutOfRange},
        {L"1 2 3", PasteRefusal::NotATransect},
        {L"1 nan 3 4", PasteRefusal::NotATransect},
        {L"18W7N 9E 4N", PasteRefusal::NotATransect},
        {L"Copernicus", PasteRefusal::NotATransect},
        {L"-18 7 - 9 4", PasteRefusal::NotATransect},
        {TABLE_HEADER + L"\r\n", PasteRefusal::NotATransect},
    };
    for (const auto& c : cases) {
        const PastedTransect p = Parse(c.text);
        EXPECT_FALSE(p.valid);
        // The first 30 characters are enough to recognise a case and keep the padded text out of
        // the message. Starting at 0, substr is valid for the empty text too.
        EXPECT_EQ(p.refusal, c.why) << Ascii(c.text.substr(0, 30));
    }
    EXPECT_EQ(ParseTransectText(nullptr, 0).refusal, PasteRefusal::NoText);
    // An accepted text must also leave the reason at None, so that a caller who looks at the
    // reason alone is not misled.
    EXPECT_EQ(Parse(L"-18 7 9 4").refusal, PasteRefusal::None);
}

// What the copy keys put on the clipboard brings the same transect back.
TEST(ParseTransectText, ReadsTheProgramsOwnTable)
{
    ResetSharedState();
    // Besides the default transect: one across the date line, one of zero length, whose path
    // slopes are empty in the table, and one from pole to pole, where the longitudes must come
    // back although they make no difference to the place. The table has six decimals for
    // coordinates, so a point added here needs no more than that, and a longitude of 180 would
    // come back as -180.
    const struct {
        GeoPoint a, b;
    } cases[] = {
        {DEFAULT_POINT_A, DEFAULT_POINT_B},
        {{170.25, -12.5}, {-170.75, 3.125}},
        {{12.5, -3.25}, {12.5, -3.25}},
        {{0.0, 90.0}, {0.0, -90.0}},
    };
    for (const auto& c : cases) {
        ElevationProfile profile;
        SampleTransect(profile, c.a, c.b, Terrain);
        // With the light's two columns too: every kind of light, both signs of the Sun.
        std::vector<SampleSun> light(profile.samples.size());
        // The elevations run through -40, -27, -14, -1, 12, 25 and 38 while the light runs through
        // three values. As 7 and 3 share no factor, every pairing occurs within 21 samples.
        for (std::size_t i = 0; i < light.size(); ++i)
            light[i] = {static_cast<double>(i % 7) * 13.0 - 40.0, static_cast<SampleLight>(i % 3)};
        // These two must have one entry for each sample, like light. ProfileTableText leaves out a
        // block of columns of another length, together with the blocks after it.
        std::vector<SampleEarth> earth(profile.samples.size());
        std::vector<SampleSpanStats> span(profile.samples.size());
        for (std::size_t i = 0; i < light.size(); ++i) {
            // Elevations of -20, -13, -6, 1 and 8 give the Earth both signs. The span's
            // percentages below reach both ends, 0 and 100, and its hours are simply the sample's
            // index.
            earth[i] = {static_cast<double>(i % 5) * 7.0 - 20.0, static_cast<EarthView>(i % 3)};
            span[i] = {static_cast<double>(i % 11) * 10.0, static_cast<std::int32_t>(i),
                       100.0 - static_cast<double>(i % 3)};
        }
        // Read these three arrays by column: kind 0 gives the plain table, kind 1 adds the light,
        // kind 2 the Earth and kind 3 the span. A block is only written when the one before it is
        // there, so no other combinations are needed.
        const std::vector<SampleSun>* const lights[] = {nullptr, &light, &light, &light};
        const std::vector<SampleEarth>* const earths[] = {nullptr, nullptr, &earth, &earth};
        const std::vector<SampleSpanStats>* const spans[] = {nullptr, nullptr, nullptr, &span};
        for (int kind = 0; kind < 4; ++kind) {
            const std::vector<SampleSun>* sun = lights[kind];
            const std::wstring table = ProfileTableText(profile, Terrain.elevation, sun, earths[kind], spans[kind]);
            // Comparing just the header's length tests whether the table starts with it, and the
            // result must match in both directions, present and absent. Without these three checks
            // a table that had lost its extra columns would still parse as a shorter kind, and the
            // test would pass without having tried the longer one.
            ASSERT_EQ(table.compare(0, LIGHT_HEADER.size(), LIGHT_HEADER) == 0, sun != nullptr);
            ASSERT_EQ(table.compare(0, EARTH_HEADER.size(), EARTH_HEADER) == 0, kind >= 2);
            ASSERT_EQ(table.compare(0, SPAN_HEADER.size(), SPAN_HEADER) == 0, kind == 3);
            const PastedTransect p = Parse(table);
            ASSERT_TRUE(p.valid) << c.a.lon << ", " << c.a.lat;
            // The comparison is exact although the values went through text: 170.25 is written as
            // 170.250000 and reads back as the same double.
            EXPECT_EQ(p.a.lon, c.a.lon);
            EXPECT_EQ(p.a.lat, c.a.lat);
            EXPECT_EQ(p.b.lon, c.b.lon);
            EXPECT_EQ(p.b.lat, c.b.lat);
        }
    }
}

}  // namespace
