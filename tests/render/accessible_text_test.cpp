/*
 * Holds the sentences that describe the map and the profile chart to exact expected strings, in
 * four interface languages. The tests set the shared UiLanguage, pass hand-made profiles, views
 * and light values to ChartValueText or MapValueText, and convert the result with Utf16 so that it
 * compares with char16_t literals. Optional arguments are tested by what they add: their clauses
 * follow the shorter sentence in a fixed order and drop out where the hover state gives them no
 * place. UiLanguage and GlobeOn are shared and outlive a test, so whatever a test changes has to
 * be put back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "render/accessible_text.h"
#include "shell/texts.h"
#include "terrain/globe_view.h"
#include "tests/support/gazetteer_fixture.h"
#include "utf16.h"

namespace {

// The language is reset on both sides of a test. SetUp makes these tests independent of whatever
// ran before, and TearDown runs even when a failed ASSERT leaves a test in the middle of its work.
// GlobeOn is not covered here, so a test that turns it on has to turn it off itself.
class AccessibleTextTest : public ::testing::Test {
protected:
    void SetUp() override { UiLanguage = 0; }
    void TearDown() override { UiLanguage = 0; }
};

// A profile of n samples whose sample `index` is the given one, the others at (0, 0).
ElevationProfile ProfileWith(std::size_t n, std::size_t index, ProfileSample sample, double length_km)
{
    ElevationProfile profile;
    profile.samples.assign(n, ProfileSample{0.0, 0.0, 0.0});
    // The index must be below n, since operator[] does not check it.
    profile.samples[index] = sample;
    profile.length_km = length_km;
    // The extremes are set by hand and do not follow from the samples, which lets the summary
    // sentence be tested apart from the sample sentence.
    profile.min_m = -2345.4;
    profile.max_m = 1234.5;
    return profile;
}

TEST_F(AccessibleTextTest, PositionsCarryHemisphereLettersNeverNegativeNumbers)
{
    // GeoPoint holds the longitude first, while the text puts the latitude first: {-5.1, -5.6}
    // reads 5.60° S 5.10° W. The letter goes by the rounded number and not by the sign of the
    // input, so a longitude of -0.006 becomes 0.01 and gets its W, whereas -0.004 becomes 0.00 and
    // stays E. Likewise 179.999 rounds to 180.00° E and is not wrapped round to the western side.
    const struct {
        GeoPoint p;
        const char16_t* expected;
    } cases[] = {
        {{-5.1, -5.6}, u"5.60\u00b0 S 5.10\u00b0 W"},
        {{9.0, 4.0}, u"4.00\u00b0 N 9.00\u00b0 E"},
        {{0.0, 0.0}, u"0.00\u00b0 N 0.00\u00b0 E"},
        {{-0.0, -0.0}, u"0.00\u00b0 N 0.00\u00b0 E"},       // a negative zero is no south
        {{-0.004, -0.0049}, u"0.00\u00b0 N 0.00\u00b0 E"},  // rounds to zero: no letter of the other side
        {{-0.006, -0.0051}, u"0.01\u00b0 S 0.01\u00b0 W"},
        {{0.0, 90.0}, u"90.00\u00b0 N 0.00\u00b0 E"},  // the poles
        {{0.0, -90.0}, u"90.00\u00b0 S 0.00\u00b0 E"},
        {{-180.0, 0.0}, u"0.00\u00b0 N 180.00\u00b0 W"},       // the map's westmost longitude
        {{179.999, 12.345}, u"12.35\u00b0 N 180.00\u00b0 E"},  // 12.345 is 12.3449999... in binary
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf16(PositionText(c.p).c_str()), c.expected) << c.p.lon << ", " << c.p.lat;
}

TEST_F(AccessibleTextTest, MetresHaveAMinusSignBelowZeroOnly)
{
    // The sign is settled after rounding: -0.4 becomes a bare 0, while -0.6 becomes 1 with a
    // minus. That minus is U+2212, not the ASCII hyphen, so comparing with a plain "-" would fail.
    const struct {
        double m;
        const char16_t* expected;
    } cases[] = {
        {-823.0, u"\u2212823"}, {823.4, u"823"},          {0.0, u"0"}, {-0.0, u"0"}, {-0.4, u"0"},
        {-0.6, u"\u22121"},     {-9129.5, u"\u22129130"},  // a tie of the exact value to the even digit, as on the
                                                           // status line
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf16(MetresText(c.m).c_str()), c.expected) << c.m;
}

TEST_F(AccessibleTextTest, ChartValueIsTheSummaryTheSampleOrThePrompt)
{
    // The distance is a share of the intervals between samples, not of the samples: 1145.0 km *
    // 311 / 866 = 411.195, spoken as 411.2. The spoken number counts from one, so index 311 is
    // sample 312, and the last index, 866, lands on the full length.
    const ElevationProfile profile = ProfileWith(867, 311, {-5.1, -5.6, -823.0}, 1145.0);
    EXPECT_EQ(Utf16(ChartValueText(profile, 311).c_str()),
              u"Sample 312 of 867: 411.2 km from A, elevation \u2212823 m, 5.60\u00b0 S 5.10\u00b0 W");
    EXPECT_EQ(Utf16(ChartValueText(profile, -1).c_str()),
              u"Length 1145.0 km, lowest \u22122345 m, highest 1234 m");  // 1234.5 is a tie: to even
    // An index one past the last sample gives the summary just as -1 does, so a hover index that
    // no longer fits the profile still yields a sentence.
    EXPECT_EQ(Utf16(ChartValueText(profile, 867).c_str()), Utf16(ChartValueText(profile, -1).c_str()));
    EXPECT_EQ(Utf16(ChartValueText(profile, 0).c_str()),
              u"Sample 1 of 867: 0.0 km from A, elevation 0 m, 0.00\u00b0 N 0.00\u00b0 E");
    EXPECT_EQ(Utf16(ChartValueText(profile, 866).c_str()),
              u"Sample 867 of 867: 1145.0 km from A, elevation 0 m, 0.00\u00b0 N 0.00\u00b0 E");
    // With no samples the prompt comes first, whatever the index says.
    EXPECT_EQ(Utf16(ChartValueText(ElevationProfile{}, -1).c_str()), u"Click the map to finish the section.");
    EXPECT_EQ(Utf16(ChartValueText(ElevationProfile{}, 5).c_str()), u"Click the map to finish the section.");
}

TEST_F(AccessibleTextTest, APlaceNameFollowsThePosition)
{
    const ElevationProfile profile = ProfileWith(867, 311, {-5.1, -5.6, -823.0}, 1145.0);
    EXPECT_EQ(Utf16(ChartValueText(profile, 311, L"in Mare Nubium").c_str()),
              u"Sample 312 of 867: 411.2 km from A, elevation \u2212823 m, 5.60\u00b0 S 5.10\u00b0 W, in Mare Nubium");
    // An empty name counts as no name, so the sentence does not end in a stray comma.
    EXPECT_EQ(Utf16(ChartValueText(profile, 311, L"").c_str()), Utf16(ChartValueText(profile, 311).c_str()));
    const GeoPoint b = {9.0, 4.0};
    MapPlaceNames names;
    // Only B gets a name; A's position then stands alone, which shows that the two names are
    // independent of each other.
    names.b = L"in Sinus Medii";
    EXPECT_EQ(Utf16(MapValueText(MapView{}, {-18.0, 7.0}, &b, names).c_str()),
              u"Centre 0.00\u00b0 N 0.00\u00b0 E, zoom 1\u00d7; point A 7.00\u00b0 N 18.00\u00b0 W; "
              u"point B 4.00\u00b0 N 9.00\u00b0 E, in Sinus Medii");

    // Without a hover the summary names the ends' places; a hovered sample names its own.
    EndPlaceNames ends;
    ends.a = L"in Copernicus";
    ends.b = L"in Tycho";
    EXPECT_EQ(Utf16(ChartValueText(profile, -1, nullptr, ends).c_str()),
              u"Length 1145.0 km, lowest \u22122345 m, highest 1234 m; point A in Copernicus; point B in Tycho");
    // An empty name drops the whole clause with its separator, and B's clause moves up behind the
    // summary.
    ends.a = L"";
    EXPECT_EQ(Utf16(ChartValueText(profile, -1, nullptr, ends).c_str()),
              u"Length 1145.0 km, lowest \u22122345 m, highest 1234 m; point B in Tycho");
    EXPECT_EQ(Utf16(ChartValueText(profile, 311, nullptr, ends).c_str()), Utf16(ChartValueText(profile, 311).c_str()));
    // The prompt takes no names either: a profile without samples has no ends to speak of.
    EXPECT_EQ(Utf16(ChartValueText(ElevationProfile{}, -1, nullptr, ends).c_str()),
              u"Click the map to finish the section.");
}

// The smallest feature that holds the position, in every language's words: a point inside
// Copernicus A (3.22 km) is also inside Copernicus; the edge of Copernicus's circle (48 km
// from its centre, 1.583 degrees of latitude) is in, a little beyond it out.
TEST_F(AccessibleTextTest, APlaceIsTheSmallestFeatureThatHoldsThePosition)
{
    const std::vector<std::uint8_t> block = GazetteerBlock(FixtureFeatures());
    Gazetteer g;
    // This is an ASSERT because the phrases below would say nothing about the search if the
    // gazetteer had not opened.
    ASSERT_TRUE(OpenGazetteer({block.data(), block.size()}, g));
    // The Copernicus A point lies about 35 km from the centre of Copernicus (1.18° of longitude *
    // cos 9.6° * 30.3 km per degree), well inside the 48 km circle, so the smaller feature has to
    // win over the larger one. The two steps south, 1.58° and 1.59°, are 47.9 and 48.2 km and fall
    // on either side of that circle's edge. In the later rows the preposition follows the
    // language, while the name keeps its accented letters.
    const struct {
        int language;
        GeoPoint p;
        const char16_t* phrase;
    } cases[] = {
        {0, {-20.08, 9.62}, u"in Copernicus"},
        {0, {-18.9, 9.52}, u"in Copernicus A"},
        {0, {-20.08, 9.62 - 1.58}, u"in Copernicus"},
        {0, {-20.08, 9.62 - 1.59}, u""},
        {0, {-14.91, 34.72}, u"in Mare Imbrium"},
        {0, {150.0, -60.0}, u""},
        {1, {116.63, 0.96}, u"en Abul Wáfa"},
        {2, {-11.22, -43.3}, u"dans Tycho"},
        {3, {12.38, -10.41}, u"in Anděl"},
    };
    for (const auto& c : cases) {
        UiLanguage = c.language;
        EXPECT_EQ(Utf16(PlacePhrase(g, c.p).c_str()), c.phrase) << c.p.lon << " " << c.p.lat;
    }
    // A gazetteer that was never opened gives an empty phrase, which ChartValueText in turn treats
    // as no name.
    EXPECT_EQ(PlacePhrase(Gazetteer{}, {-20.08, 9.62}), L"");
}

TEST_F(AccessibleTextTest, MapValueIsTheViewAndThePoints)
{
    // The MapView values are the centre's longitude, its latitude and the zoom, and a default view
    // reads as 0, 0 and 1. The zoom is spoken with at most two decimals and without trailing
    // zeros: the square root of 2 gives 1.41, 2.5 stays 2.5 and 64 has no decimal point. A null B
    // leaves out its clause together with the semicolon before it.
    const GeoPoint a = {-18.0, 7.0};
    const GeoPoint b = {9.0, 4.0};
    EXPECT_EQ(Utf16(MapValueText(MapView{}, a, &b).c_str()),
              u"Centre 0.00\u00b0 N 0.00\u00b0 E, zoom 1\u00d7; point A 7.00\u00b0 N 18.00\u00b0 W; "
              u"point B 4.00\u00b0 N 9.00\u00b0 E");
    EXPECT_EQ(Utf16(MapValueText(MapView{-179.5, -89.25, std::pow(2.0, 0.5)}, a, nullptr).c_str()),
              u"Centre 89.25\u00b0 S 179.50\u00b0 W, zoom 1.41\u00d7; point A 7.00\u00b0 N 18.00\u00b0 W");
    EXPECT_EQ(Utf16(MapValueText(MapView{10.0, 20.0, 2.5}, a, nullptr).c_str()),
              u"Centre 20.00\u00b0 N 10.00\u00b0 E, zoom 2.5\u00d7; point A 7.00\u00b0 N 18.00\u00b0 W");
    EXPECT_EQ(Utf16(MapValueText(MapView{0.0, 0.0, 64.0}, a, nullptr).c_str()),
              u"Centre 0.00\u00b0 N 0.00\u00b0 E, zoom 64\u00d7; point A 7.00\u00b0 N 18.00\u00b0 W");
}

// While the globe is on, the value says so and names the globe's centre, in every language.
TEST_F(AccessibleTextTest, MapValueNamesTheGlobe)
{
    const GeoPoint a = {-18.0, 7.0};
    // MapValueText reads this switch from shared state; it is not among the arguments.
    GlobeOn = true;
    const std::u16string expected[4] = {
        u"Globe view centred on 89.25\u00b0 S 179.50\u00b0 W, zoom 8\u00d7; point A 7.00\u00b0 N 18.00\u00b0 W",
        u"Vista de globo centrada en 89.25\u00b0 S 179.50\u00b0 O, zoom 8\u00d7; punto A 7.00\u00b0 N 18.00\u00b0 O",
        u"Vue du globe centr\u00e9e sur 89.25\u00b0 S 179.50\u00b0 O, zoom 8\u00d7; point A 7.00\u00b0 N 18.00\u00b0 O",
        u"Globusansicht mit der Mitte 89.25\u00b0 S 179.50\u00b0 W, Zoom 8\u00d7; Punkt A 7.00\u00b0 N 18.00\u00b0 W"};
    for (int language = 0; language < 4; ++language) {
        UiLanguage = language;
        EXPECT_EQ(Utf16(MapValueText(MapView{-179.5, -89.25, 8.0}, a, nullptr).c_str()), expected[language]);
    }
    // The switch goes back before the last check, which asks for the flat map's wording of the
    // same view. The loop above uses EXPECT, which carries on after a failure, so this line is
    // reached either way and later tests do not inherit the globe.
    GlobeOn = false;
    UiLanguage = 0;
    EXPECT_EQ(Utf16(MapValueText(MapView{-179.5, -89.25, 8.0}, a, nullptr).c_str()),
              u"Centre 89.25\u00b0 S 179.50\u00b0 W, zoom 8\u00d7; point A 7.00\u00b0 N 18.00\u00b0 W");
}

TEST_F(AccessibleTextTest, EveryLanguageHasItsWordsAndLetters)
{
    const ElevationProfile profile = ProfileWith(867, 311, {-5.1, -5.6, -823.0}, 1145.0);
    const GeoPoint b = {9.0, 4.0};
    // The letter O changes sides between languages: it marks west in Spanish and French but east
    // in German, where 9.00° O is point B and west keeps its W. Numbers keep the decimal point in
    // all these rows, and the French sentence has a no-break space before its colon.
    const struct {
        int language;
        const char16_t* sample;
        const char16_t* summary;
        const char16_t* map;
    } cases[] = {
        {1, u"Muestra 312 de 867: 411.2 km desde A, elevaci\u00f3n \u2212823 m, 5.60\u00b0 S 5.10\u00b0 O",
         u"Longitud 1145.0 km, m\u00ednimo \u22122345 m, m\u00e1ximo 1234 m",
         u"Centro 0.00\u00b0 N 0.00\u00b0 E, zoom 1\u00d7; punto A 7.00\u00b0 N 18.00\u00b0 O; "
         u"punto B 4.00\u00b0 N 9.00\u00b0 E"},
        {2, u"\u00c9chantillon 312 sur 867\u00a0: 411.2 km depuis A, altitude \u2212823 m, 5.60\u00b0 S 5.10\u00b0 O",
         u"Longueur 1145.0 km, point le plus bas \u22122345 m, le plus haut 1234 m",
         u"Centre 0.00\u00b0 N 0.00\u00b0 E, zoom 1\u00d7; point A 7.00\u00b0 N 18.00\u00b0 O; "
         u"point B 4.00\u00b0 N 9.00\u00b0 E"},
        {3, u"Messpunkt 312 von 867: 411.2 km ab A, H\u00f6he \u2212823 m, 5.60\u00b0 S 5.10\u00b0 W",
         u"L\u00e4nge 1145.0 km, tiefster Punkt \u22122345 m, h\u00f6chster Punkt 1234 m",
         u"Mitte 0.00\u00b0 N 0.00\u00b0 O, Zoom 1\u00d7; Punkt A 7.00\u00b0 N 18.00\u00b0 W; "
         u"Punkt B 4.00\u00b0 N 9.00\u00b0 O"},
    };
    for (const auto& c : cases) {
        UiLanguage = c.language;
        EXPECT_EQ(Utf16(ChartValueText(profile, 311).c_str()), c.sample) << c.language;
        EXPECT_EQ(Utf16(ChartValueText(profile, -1).c_str()), c.summary) << c.language;
        EXPECT_EQ(Utf16(MapValueText(MapView{}, {-18.0, 7.0}, &b).c_str()), c.map) << c.language;
    }
}

// While light is on the map's value ends with the moment, the colongitude and the subsolar
// point, and a sample's sentence with the Sun's elevation (a minus sign below the horizon,
// none on what rounds to zero) and its light.
TEST_F(AccessibleTextTest, LightAddsTheMomentAndTheSamplesSun)
{
    const GeoPoint b = {9.0, 4.0};
    // The moment is in Unix seconds. The last three numbers are the subsolar longitude, the
    // subsolar latitude and the colongitude, spoken as 67.89° E, 1.46° N and 22.1°. They agree
    // with each other, because the colongitude is 90° minus the subsolar longitude: 90 - 67.894 =
    // 22.106.
    const MapLight light = {1797595200, {0.0, 0.0, 0.0, 67.894, 1.4581, 22.106}};
    const ElevationProfile profile = ProfileWith(867, 311, {-5.1, -5.6, -823.0}, 1145.0);
    // The words for the light come from the SampleLight value and not from the angle: -0.04 is
    // spoken as 0.0° and is still at night, and a Sun at 12.25° can leave the sample in shadow.
    // 12.25 is exact in binary, so its tie goes to the even digit, 12.2. A null map skips the
    // map's check, since that text does not depend on the sample's Sun.
    const struct {
        int language;
        const char16_t* map;
        SampleSun sun;
        const char16_t* sample;
    } cases[] = {
        {0,
         u"Centre 0.00\u00b0 N 0.00\u00b0 E, zoom 1\u00d7; point A 7.00\u00b0 N 18.00\u00b0 W; point B 4.00\u00b0 N "
         u"9.00\u00b0 E; Sun 2026-12-18 12:00 UTC, colongitude 22.1\u00b0, subsolar point 1.46\u00b0 N 67.89\u00b0 E",
         {-3.45, SampleLight::Night},
         u"Sample 312 of 867: 411.2 km from A, elevation \u2212823 m, 5.60\u00b0 S 5.10\u00b0 W; Sun \u22123.5\u00b0, "
         u"at "
         u"night"},
        {0,
         nullptr,
         {-0.04, SampleLight::Night},
         u"Sample 312 of 867: 411.2 km from A, elevation \u2212823 m, 5.60\u00b0 S 5.10\u00b0 W; Sun 0.0\u00b0, at "
         u"night"},
        {0,
         nullptr,
         {12.25, SampleLight::Shadow},
         u"Sample 312 of 867: 411.2 km from A, elevation \u2212823 m, 5.60\u00b0 S 5.10\u00b0 W; Sun 12.2\u00b0, in "
         u"shadow"},
        {2,
         u"Centre 0.00\u00b0 N 0.00\u00b0 E, zoom 1\u00d7; point A 7.00\u00b0 N 18.00\u00b0 O; point B 4.00\u00b0 N "
         u"9.00\u00b0 E; Soleil 2026-12-18 12:00 UTC, colongitude 22.1\u00b0, point subsolaire 1.46\u00b0 N "
         u"67.89\u00b0 E",
         {45.0, SampleLight::Lit},
         u"\u00c9chantillon 312 sur 867\u00a0: 411.2 km depuis A, altitude \u2212823 m, 5.60\u00b0 S 5.10\u00b0 O; "
         u"Soleil 45.0\u00b0, \u00e9clair\u00e9"},
        {3,
         u"Mitte 0.00\u00b0 N 0.00\u00b0 O, Zoom 1\u00d7; Punkt A 7.00\u00b0 N 18.00\u00b0 W; Punkt B 4.00\u00b0 N "
         u"9.00\u00b0 O; Sonne 2026-12-18 12:00 UTC, Kolongitude 22.1\u00b0, subsolarer Punkt 1.46\u00b0 N 67.89\u00b0 "
         u"O",
         {1.0, SampleLight::Shadow},
         u"Messpunkt 312 von 867: 411.2 km ab A, H\u00f6he \u2212823 m, 5.60\u00b0 S 5.10\u00b0 W; Sonne 1.0\u00b0, im "
         u"Schatten"},
    };
    for (const auto& c : cases) {
        UiLanguage = c.language;
        if (c.map != nullptr) {
            EXPECT_EQ(Utf16(MapValueText(MapView{}, {-18.0, 7.0}, &b, {}, &light).c_str()), c.map) << c.language;
        }
        EXPECT_EQ(Utf16(ChartValueText(profile, 311, nullptr, {}, &c.sun).c_str()), c.sample) << c.language;
    }
    UiLanguage = 0;
    // Without a hover the summary stays as it is.
    const SampleSun sun = {10.0, SampleLight::Lit};
    EXPECT_EQ(ChartValueText(profile, -1, nullptr, {}, &sun), ChartValueText(profile, -1));
}

// The Earth: the map's value names the sub-Earth point after the Sun's; a sample's sentence
// says the Earth's elevation and view after the Sun's light, then a span's three values.
TEST_F(AccessibleTextTest, TheEarthAndASpanFollowTheLight)
{
    const GeoPoint b = {9.0, 4.0};
    MapLight light = {1797595200, {0.0, 0.0, 0.0, 67.894, 1.4581, 22.106}};
    light.earth_known = true;
    light.sub_earth = {-3.4, -1.2};
    const ElevationProfile profile = ProfileWith(867, 311, {-5.1, -5.6, -823.0}, 1145.0);
    const SampleSun sun = {12.25, SampleLight::Shadow};
    // These are the sunlit percentage, the longest dark stretch in hours and the percentage of
    // time with the Earth in view. 99.95 is spoken as 100.0 %, so that figure does not promise an
    // unbroken view.
    const SampleSpanStats span = {42.26, 120, 99.95};
    const struct {
        int language;
        SampleEarth earth;
        const char16_t* map_end;
        const char16_t* sample_end;
    } cases[] = {
        {0,
         {57.34, EarthView::InView},
         u"; sub-Earth point 1.20\u00b0 S 3.40\u00b0 W",
         u"; Sun 12.2\u00b0, in shadow; Earth 57.3\u00b0, in view; sunlit 42.3 %, longest dark 120 h, Earth in view "
         u"100.0 %"},
        {0,
         {-0.34, EarthView::BelowHorizon},
         nullptr,
         u"; Sun 12.2\u00b0, in shadow; Earth \u22120.3\u00b0, below the horizon; sunlit 42.3 %, longest dark 120 h, "
         u"Earth in view 100.0 %"},
        {3,
         {2.0, EarthView::HiddenByTerrain},
         u"; subterrestrischer Punkt 1.20\u00b0 S 3.40\u00b0 W",
         u"; Sonne 12.2\u00b0, im Schatten; Erde 2.0\u00b0, verdeckt; beleuchtet 42.3 %, l\u00e4ngste Dunkelheit "
         u"120 h, Erde sichtbar 100.0 %"},
    };
    for (const auto& c : cases) {
        UiLanguage = c.language;
        // Initialising from the moment and the Sun alone leaves the Earth's fields at their
        // defaults. The two map sentences then differ by the Earth's clause only, and the table
        // needs to hold just that tail.
        const MapLight without = {light.moment, light.sun};
        if (c.map_end != nullptr) {
            EXPECT_EQ(Utf16(MapValueText(MapView{}, {-18.0, 7.0}, &b, {}, &light).c_str()),
                      Utf16(MapValueText(MapView{}, {-18.0, 7.0}, &b, {}, &without).c_str()) + c.map_end);
        }
        // The plain sentence has no light in it, so the tail has to begin with the Sun; this fixes
        // the order Sun, Earth, span.
        const std::u16string plain = Utf16(ChartValueText(profile, 311).c_str());
        EXPECT_EQ(Utf16(ChartValueText(profile, 311, nullptr, {}, &sun, &c.earth, &span).c_str()), plain + c.sample_end)
            << c.language;
    }
    UiLanguage = 0;
}

// Without a hover the shown span's moments, hours and range of sunlit_percent follow the summary
// and the places of the ends; a hover speaks the sample's values instead.
TEST_F(AccessibleTextTest, TheSummaryTellsTheShownSpan)
{
    const ElevationProfile profile = ProfileWith(867, 311, {-5.1, -5.6, -823.0}, 1145.0);
    SpanStatistics span = {};
    span.shown = true;
    span.start = 1798761600;  // 2027-01-01 00:00 UTC
    // 8760 hours are 365 days, and 2027 has no leap day, so the end is exactly 2028-01-01 00:00
    // UTC.
    span.end = span.start + 8760 * 3600;
    span.hours = 8760;
    span.lowest_sunlit = 0.0;
    span.highest_sunlit = 82.84;
    EndPlaceNames ends;
    // One named end is enough to show that the span's clause comes after the places.
    ends.a = L"in Shackleton";
    const struct {
        int language;
        const char16_t* end;
    } cases[] = {
        {0, u"; sunlight 2027-01-01 00:00 to 2028-01-01 00:00 UTC, 8760 hours: sunlit 0.0 to 82.8 %"},
        {2, u"; ensoleillement du 2027-01-01 00:00 au 2028-01-01 00:00 UTC, 8760 heures\u00a0: \u00e9clair\u00e9 "
            u"de 0.0 \u00e0 82.8 %"},
    };
    for (const auto& c : cases) {
        UiLanguage = c.language;
        EXPECT_EQ(Utf16(ChartValueText(profile, -1, nullptr, ends, nullptr, nullptr, nullptr, &span).c_str()),
                  Utf16(ChartValueText(profile, -1, nullptr, ends).c_str()) + c.end)
            << c.language;
        // The span is the one extra argument here, so equality with the plain sentence shows that
        // a hover ignores it.
        EXPECT_EQ(ChartValueText(profile, 311, nullptr, {}, nullptr, nullptr, nullptr, &span),
                  ChartValueText(profile, 311));
    }
    UiLanguage = 0;
}

TEST(FillTemplate, PutsPiecesInAnyOrderAndLeavesTheRest)
{
    const std::wstring pieces[] = {L"x", L"y"};
    // A number in braces is replaced by the piece with that index, in any order and more than
    // once, so a translation can arrange its words freely. What does not fit is copied unchanged:
    // an index beyond the pieces, a letter in braces or an unclosed brace. The pattern "{0" ends
    // inside a placeholder, so the scan has to stop at the end of the text without a closing
    // brace.
    const struct {
        const wchar_t* pattern;
        const char16_t* expected;
    } cases[] = {
        {L"{1} then {0}", u"y then x"}, {L"{0}{0}", u"xx"}, {L"{2} stays", u"{2} stays"},
        {L"{x} {", u"{x} {"},           {L"", u""},         {L"{0", u"{0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf16(FillTemplate(c.pattern, pieces).c_str()), c.expected);
}

}  // namespace
