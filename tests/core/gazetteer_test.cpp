/*
 * Tests the gazetteer from its bytes upwards: opening a block, folding and finding names, the
 * feature that holds a point, the features a path crosses, and suggestions for names that are not
 * found. Most tests build a small block from fixture features, open it and query the result by
 * index, where -1 means no feature. The path test takes the transect sampler as its yardstick, so
 * both must follow the same great circle. The tests at the end run on the real resource and need
 * MAROVIK_GAZETTEER_FILE defined at compile time; they also put its names through the paste
 * parsers.
 */
#include "terrain/gazetteer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "exchange/moment_paste.h"
#include "exchange/name_paste.h"
#include "terrain/transect.h"
#include "tests/support/gazetteer_fixture.h"
#include "tests/support/test_terrain.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// The angle between two points by the haversine formula, written out here so that the crossings
// are checked by separate arithmetic. The longitude difference needs no wrapping, because the
// squared sine of its half repeats every 360 degrees: from 170 to -170 it is -340, and sin(-170)
// squared equals sin(10) squared.
double ArcRadians(GeoPoint p, GeoPoint q)
{
    const double f1 = p.lat * PI / 180.0, f2 = q.lat * PI / 180.0, dl = (q.lon - p.lon) * PI / 180.0;
    const double h = std::sin((f2 - f1) / 2) * std::sin((f2 - f1) / 2) +
                     std::cos(f1) * std::cos(f2) * std::sin(dl / 2) * std::sin(dl / 2);
    // Rounding can lift h a hair above 1 for antipodal points, and asin would then give NaN; the
    // clamp keeps the result at pi.
    return 2.0 * std::asin(std::sqrt(std::min(1.0, h)));
}

// Opens a block that has to be valid. The check is an EXPECT because an ASSERT cannot stand in a
// function that returns a value, so a refused block shows up as a failure here and the test goes
// on. Callers keep the block in a variable of their own while they use the result, as only its
// address and size are passed on.
Gazetteer Opened(const std::vector<std::uint8_t>& block)
{
    Gazetteer g;
    EXPECT_TRUE(OpenGazetteer({block.data(), block.size()}, g));
    return g;
}

std::int32_t Find(const Gazetteer& g, const std::wstring& text)
{
    return FindFeatureByName(g, text.c_str(), text.size());
}

// Overwrites four bytes in place, lowest byte first, so the block keeps its size: 9001 (0x2329)
// becomes 29 23 00 00. The caller sees to it that `at` leaves room for four bytes.
void PutU32At(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// A text and the key it must fold to. The units are char16_t, so the shared table means the same
// 16-bit units whatever the width of wchar_t on the platform.
struct FoldingCase {
    const char16_t* text;
    const char16_t* folded;
};

// The table the data tool's tests read too: both folds give the same keys.
const FoldingCase FOLDING_CASES[] = {
#include "tests/support/name_folding_cases.inc"
};

// Copies unit by unit up to the terminating zero without decoding anything, so a surrogate pair
// stays two units even where wchar_t is 32 bits wide.
std::wstring Wide(const char16_t* text)
{
    std::wstring out;
    for (; *text != 0; ++text)
        out.push_back(static_cast<wchar_t>(*text));
    return out;
}

TEST(Gazetteer, FoldsNamesAsTheSharedTableSays)
{
    for (const FoldingCase& c : FOLDING_CASES) {
        const std::wstring text = Wide(c.text);
        const std::wstring folded = Wide(c.folded);
        // The message gives only the length of the text, which helps to pick out the failing row
        // of the table.
        EXPECT_EQ(FoldFeatureName(text.c_str(), text.size()), folded) << text.size() << " units";
        // The block's names fold by the same rule as the texts looked up: a feature named as
        // the text (where a block may hold it: no blanks around it, no control characters)
        // is found by the text and by its folded form.
        if (folded.empty() || text.front() == L' ' || text.find_first_of(L"\t\r\n") != std::wstring::npos)
            continue;
        // The no-break space counts as a blank too. Calling back() is fine here, since front()
        // above already needed a text that is not empty.
        if (text.back() == L' ' || text.front() == L'\u00a0' || text.back() == L'\u00a0')
            continue;
        // The second feature makes the lookup choose between two records. The text may sort before
        // or after it, so its index can be 0 or 1 and the checks below don't name a fixed one.
        const std::vector<std::uint8_t> block = GazetteerBlock({{text, 0.0, 0.0, 10.0}, {L"Zz", 1.0, 1.0, 1.0}});
        const Gazetteer g = Opened(block);
        // Two failed lookups would also compare equal, both being -1, so the line after this one
        // asks for a hit as well.
        EXPECT_EQ(Find(g, folded), Find(g, text)) << text.size() << " units";
        EXPECT_GE(Find(g, folded), 0) << text.size() << " units";
    }
}

TEST(Gazetteer, FindsANameWithoutCaseDiacriticsAndBlanksAround)
{
    // The block stays in this local for the whole test, because every lookup below goes through
    // the Gazetteer opened on it.
    const std::vector<std::uint8_t> block = GazetteerBlock(FixtureFeatures());
    const Gazetteer g = Opened(block);
    const struct {
        const wchar_t* text;
        const wchar_t* found;  // nullptr: none
    } cases[] = {
        {L"Copernicus", L"Copernicus"},
        {L"COPERNICUS", L"Copernicus"},
        {L"copernicus a", L"Copernicus A"},
        {L"abul wafa", L"Abul W\u00e1fa"},
        {L"ABUL W\u00c1FA", L"Abul W\u00e1fa"},
        {L" \t Andel\u00a0\r\n", L"And\u011bl"},
        {L"ANDEL", L"And\u011bl"},
        {L"al-biruni", L"Al-Biruni"},
        {L"mare imbrium", L"Mare Imbrium"},
        {L"Tycho", L"Tycho"},
        {L"Coper", nullptr},
        {L"Copernicus B", nullptr},
        {L"Abul \u00a0 Wafa", L"Abul W\u00e1fa"},  // a run of blanks inside is one space
        {L"AbulWafa", nullptr},                    // but a blank is not nothing
        {L"AlBiruni", nullptr},
        {L"Zzz", nullptr},
        {L"", nullptr},
        {L" \t ", nullptr},
        {L"Tycho\u0301", L"Tycho"},
        {L"Ande\u030Cl", L"And\u011bl"},
    };
    for (const auto& c : cases) {
        // An index alone would not show which feature was hit, so the name is read back in its
        // original spelling: "ABUL WÁFA" must lead to "Abul Wáfa", not to the folded key. A mere
        // beginning such as "Coper" is no match.
        const std::int32_t i = Find(g, c.text);
        if (c.found == nullptr) {
            EXPECT_EQ(i, -1) << "for \"" << std::wstring(c.text).size() << " chars\"";
        } else {
            ASSERT_GE(i, 0) << std::wstring(c.found).size();
            EXPECT_EQ(FeatureAt(g, static_cast<std::uint32_t>(i)).name, c.found);
        }
    }
    // The block stores angles and diameters as whole hundredths, as the malformed cases below show
    // with 9001 for latitude 90.01. The values read back are therefore compared to within a few
    // units in the last place.
    const std::int32_t tycho = Find(g, L"tycho");
    ASSERT_GE(tycho, 0);
    const GazetteerFeature t = FeatureAt(g, static_cast<std::uint32_t>(tycho));
    EXPECT_DOUBLE_EQ(t.centre.lon, -11.22);
    EXPECT_DOUBLE_EQ(t.centre.lat, -43.3);
    EXPECT_DOUBLE_EQ(t.diameter_km, 85.29);
    // A null text of length 0 and a Gazetteer that was never opened both give -1, so callers need
    // no check of their own before a lookup.
    EXPECT_EQ(FindFeatureByName(g, nullptr, 0), -1);
    EXPECT_EQ(Find(Gazetteer{}, L"Tycho"), -1);
}

// A malformed block gives no names; nothing beyond it is read (the sanitizer build sees to
// that for every truncation and every mutation).
TEST(Gazetteer, RefusesMalformedBlocks)
{
    const std::vector<std::uint8_t> good = GazetteerBlock(FixtureFeatures());
    const std::size_t n = FixtureFeatures().size();
    // The layout the cases rely on: a 16-byte header (magic at 0, feature count at 4, number of
    // 16-bit name units at 8, a reserved word at 12), then one 16-byte record per feature
    // (latitude, longitude, diameter, start of the name at +12), then the name units. With 3
    // features the last record begins at 48 and the names at 64.
    const std::size_t record0 = 16;
    const std::size_t last = 16 + 16 * (n - 1);
    const std::size_t names = 16 + 16 * n;
    // Each case breaks one rule of a valid block. The overflow cases matter because a size
    // computed in 32 bits could look right: 16 + 16 * 0xFFFFFFFF is 2^36, which wraps to 0. A name
    // ends where the next one starts, so setting the second record's start to 0 leaves the first
    // name empty.
    const struct {
        const char* what;
        void (*change)(std::vector<std::uint8_t>& b, std::size_t record0, std::size_t last, std::size_t names);
    } cases[] = {
        {"another magic", [](auto& b, auto, auto, auto) { b[3] = '2'; }},
        {"the reserved word set", [](auto& b, auto, auto, auto) { b[12] = 1; }},
        {"no features", [](auto& b, auto, auto, auto) { PutU32At(b, 4, 0); }},
        {"one feature more than there are",
         [](auto& b, auto, auto, auto) { b[4] = static_cast<std::uint8_t>(b[4] + 1); }},
        {"a count that overflows 32 bits", [](auto& b, auto, auto, auto) { PutU32At(b, 4, 0xFFFFFFFFu); }},
        {"name units that overflow 32 bits", [](auto& b, auto, auto, auto) { PutU32At(b, 8, 0xFFFFFFFFu); }},
        {"one name unit fewer", [](auto& b, auto, auto, auto) { b[8] = static_cast<std::uint8_t>(b[8] - 1); }},
        {"a byte more", [](auto& b, auto, auto, auto) { b.push_back(0); }},
        {"a byte less", [](auto& b, auto, auto, auto) { b.pop_back(); }},
        {"the first name not at 0", [](auto& b, auto r, auto, auto) { PutU32At(b, r + 12, 1); }},
        {"an empty name", [](auto& b, auto r, auto, auto) { PutU32At(b, r + 16 + 12, 0); }},
        {"the last name beyond the block", [](auto& b, auto, auto l, auto) { PutU32At(b, l + 12, 0x7FFFFFFFu); }},
        {"latitude 90.01", [](auto& b, auto r, auto, auto) { PutU32At(b, r, 9001); }},
        {"latitude -90.01", [](auto& b, auto r, auto, auto) { PutU32At(b, r, static_cast<std::uint32_t>(-9001)); }},
        {"longitude 180.01", [](auto& b, auto r, auto, auto) { PutU32At(b, r + 4, 18001); }},
        {"a diameter of 10,000.01 km", [](auto& b, auto r, auto, auto) { PutU32At(b, r + 8, 1000001); }},
        {"a control character in a name", [](auto& b, auto, auto, auto nm) { b[nm] = '\n'; }},
        {"a lone surrogate in a name", [](auto& b, auto, auto, auto nm) { b[nm + 1] = 0xD8; }},
        {"names out of order", [](auto& b, auto, auto, auto nm) { b[nm] = 'z'; }},
        {"a name that begins with a blank", [](auto& b, auto, auto, auto nm) { b[nm] = ' '; }},
    };
    for (const auto& c : cases) {
        // A fresh copy for every case, so that one change can't hide behind another.
        std::vector<std::uint8_t> b = good;
        c.change(b, record0, last, names);
        Gazetteer g;
        EXPECT_FALSE(OpenGazetteer({b.data(), b.size()}, g)) << c.what;
        // A refused block must leave the Gazetteer empty and usable: no features, and lookups that
        // simply find nothing.
        EXPECT_EQ(g.count, 0u) << c.what;
        EXPECT_EQ(Find(g, L"Tycho"), -1) << c.what;
    }

    // Two names that fold alike.
    std::vector<FixtureFeature> twins = FixtureFeatures();
    // Folds to the same key as the fixture's "Abul Wáfa". Lookups go by the key, so one of the two
    // could not be told from the other.
    twins.push_back({L"abul wafa", 1.0, 1.0, 10.0});
    const std::vector<std::uint8_t> b = GazetteerBlock(twins);
    Gazetteer g;
    EXPECT_FALSE(OpenGazetteer({b.data(), b.size()}, g));

    for (std::size_t size = 0; size < good.size(); ++size) {
        // Copying the cut part into its own vector puts the end of the allocation at the cut, so a
        // read past it is seen; a shorter span over the full block would hide it.
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_FALSE(OpenGazetteer({cut.data(), cut.size()}, g)) << "cut to " << size << " bytes";
    }
    EXPECT_FALSE(OpenGazetteer({}, g));
    // The same Gazetteer that has just been refused many times opens normally, so a refusal leaves
    // nothing behind that spoils a later call.
    EXPECT_TRUE(OpenGazetteer({good.data(), good.size()}, g));
    EXPECT_EQ(g.count, n);
}

// Nested features: the smallest circle that holds the point; circles across 180 degrees and
// at a pole.
TEST(Gazetteer, FeatureHoldingAPointIsTheSmallest)
{
    std::vector<FixtureFeature> features = FixtureFeatures();
    features.push_back({L"Date Line", 179.9, 0.0, 30.0});
    features.push_back({L"Pole", 0.0, 90.0, 40.0});
    const std::vector<std::uint8_t> block = GazetteerBlock(features);
    const Gazetteer g = Opened(block);
    // About 0.033, as 10 degrees of arc are 303.2 km. The cases shift points in latitude, where
    // this factor holds everywhere; in longitude a degree gets shorter toward the poles.
    const double km = 180.0 / PI / LUNAR_RADIUS_KM;  // degrees of arc per km
    // Points just inside and just outside a circle of half the diameter. Tycho measures 85.29 km,
    // so its radius is 42.6 km: 42 km south of the centre is inside, 43 km is not. When a point
    // leaves a small circle, the larger one around it takes over, as between Copernicus A and
    // Copernicus at 1.5 and 1.7 km.
    const struct {
        GeoPoint p;
        const wchar_t* holder;
    } cases[] = {
        {{-18.9, 9.52}, L"Copernicus A"},
        {{-18.9, 9.52 + 1.5 * km}, L"Copernicus A"},
        {{-18.9, 9.52 + 1.7 * km}, L"Copernicus"},
        {{-20.08, 9.62}, L"Copernicus"},
        {{-20.08, 9.62 + 49.0 * km}, nullptr},
        {{-14.0, 34.0}, L"Mare Imbrium"},
        {{-11.22, -43.3 - 42.0 * km}, L"Tycho"},
        {{-11.22, -43.3 - 43.0 * km}, nullptr},
        {{-179.95, 0.1}, L"Date Line"},
        {{-180.0, 0.0}, L"Date Line"},
        {{137.0, 90.0 - 19.0 * km}, L"Pole"},
        {{-40.0, 90.0 - 21.0 * km}, nullptr},
        {{0.0, 0.0}, nullptr},
    };
    for (const auto& c : cases) {
        const std::int32_t i = FeatureHolding(g, c.p);
        // "(none)" stands for no feature on both sides, so a wrong hit and a wrong miss both fail
        // with a readable name.
        const std::wstring holder = i >= 0 ? FeatureAt(g, static_cast<std::uint32_t>(i)).name : L"(none)";
        EXPECT_EQ(holder, c.holder == nullptr ? L"(none)" : c.holder) << c.p.lon << " " << c.p.lat;
    }
    EXPECT_EQ(FeatureHolding(Gazetteer{}, {0.0, 0.0}), -1);
}

// The path's crossings against brute force over the sampler's own samples: a circle is
// entered when a sample lies in it, and its closest approach is the sample nearest its
// centre, within half a sample step of the exact one.
TEST(Gazetteer, CrossingsAgreeWithTheSamples)
{
    // The relief is left empty, since this test uses only the positions of the samples and the
    // path's length.
    const TerrainData terrain{{}, {TestElevationBlock().data(), TestElevationBlock().size()}};
    const double km = 180.0 / PI / LUNAR_RADIUS_KM;
    // The distance runs along the path from A to the point nearest the feature's centre, held
    // between the ends: 0 for a centre behind A, and the full 303.2 km for one beyond B. On the
    // 10-degree path along the equator a centre at longitude 5 gives 151.6 km. Antipodal ends fix
    // no single great circle, so those two cases pin down which one is taken.
    const struct {
        const char* what;
        GeoPoint a, b;
        FixtureFeature feature;
        bool entered;
        double distance_km;  // < 0: not checked beyond the samples
    } cases[] = {
        {"a crater the path touches", {0.0, 0.0}, {10.0, 0.0}, {L"F", 5.0, 9.6 * km, 20.0}, true, 151.6},
        {"a crater the path just misses", {0.0, 0.0}, {10.0, 0.0}, {L"F", 5.0, 10.4 * km, 20.0}, false, -1},
        {"a crater south of the path, touched", {0.0, 0.0}, {10.0, 0.0}, {L"F", 2.0, -9.0 * km, 20.0}, true, 60.6},
        {"a crater that holds A, its centre behind A",
         {0.0, 0.0},
         {10.0, 0.0},
         {L"F", -3.0 * km, 0.0, 20.0},
         true,
         0.0},
        {"a crater that holds B, its centre beyond B",
         {0.0, 0.0},
         {10.0, 0.0},
         {L"F", 10.0 + 4.0 * km, 0.0, 20.0},
         true,
         303.2},
        {"a crater on the great circle beyond B",
         {0.0, 0.0},
         {10.0, 0.0},
         {L"F", 10.0 + 11.0 * km, 0.0, 20.0},
         false,
         -1},
        {"a crater on the great circle behind A", {0.0, 0.0}, {10.0, 0.0}, {L"F", -15.0, 0.0, 20.0}, false, -1},
        {"a crater at the pole, the path over it", {0.0, 80.0}, {180.0, 80.0}, {L"F", 0.0, 90.0, 30.0}, true, 303.2},
        {"a crater at the pole, the path beside it", {0.0, 80.0}, {90.0, 80.0}, {L"F", 0.0, 90.0, 30.0}, false, -1},
        {"across 180 degrees", {170.0, 10.0}, {-170.0, 5.0}, {L"F", -179.5, 7.6, 40.0}, true, -1},
        {"the short way, not around", {170.0, 0.0}, {-170.0, 0.0}, {L"F", 0.0, 0.0, 200.0}, false, -1},
        {"antipodal ends: the sampler's circle over the north pole",
         {0.0, 0.0},
         {180.0, 0.0},
         {L"F", 0.0, 90.0, 50.0},
         true,
         2729.1},
        {"antipodal ends: not the circle along the equator",
         {0.0, 0.0},
         {180.0, 0.0},
         {L"F", 90.0, 0.0, 50.0},
         false,
         -1},
        {"a large basin the whole path lies in",
         {-20.0, 30.0},
         {-10.0, 38.0},
         {L"F", -14.91, 34.72, 1145.53},
         true,
         -1},
        {"a path from a point to itself inside a crater", {5.0, 5.0}, {5.0, 5.0}, {L"F", 5.0, 5.1, 30.0}, true, 0.0},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> block = GazetteerBlock({c.feature});
        const Gazetteer g = Opened(block);
        std::vector<PathCrossing> crossings;
        FeaturesCrossed(g, c.a, c.b, CROSSING_MIN_DIAMETER_KM, crossings);

        ElevationProfile profile;
        SampleTransect(profile, c.a, c.b, terrain);
        const GeoPoint centre = {c.feature.lon, c.feature.lat};
        const double radius = c.feature.diameter_km * 0.5 / LUNAR_RADIUS_KM;
        std::size_t nearest = 0;
        // No arc is longer than pi, so the first sample replaces this start value. The comparison
        // below is strict, so of equally near samples the first one counts.
        double nearest_arc = 10.0;
        for (std::size_t i = 0; i < profile.samples.size(); ++i) {
            const double arc = ArcRadians({profile.samples[i].lon, profile.samples[i].lat}, centre);
            if (arc < nearest_arc) {
                nearest_arc = arc;
                nearest = i;
            }
        }
        const bool sampled = nearest_arc <= radius;
        const std::size_t steps = profile.samples.size() - 1;
        // With a single sample there is no step to divide by; the step is then 0 and the expected
        // distance is 0 as well.
        const double step_km = steps > 0 ? profile.length_km / static_cast<double>(steps) : 0.0;

        // Checks the table against the samples before the crossings are judged, so a mistake in a
        // case is told apart from one in FeaturesCrossed.
        EXPECT_EQ(sampled, c.entered) << c.what << ": the samples disagree with the case";
        // An ASSERT, because crossings[0] is read below and must exist.
        ASSERT_EQ(crossings.size(), c.entered ? 1u : 0u) << c.what;
        if (!c.entered)
            continue;
        EXPECT_EQ(crossings[0].feature, 0u) << c.what;
        // The extra 1e-9 absorbs rounding, and is all the tolerance left when the step is 0.
        EXPECT_NEAR(crossings[0].distance_km, step_km * static_cast<double>(nearest), step_km / 2 + 1e-9) << c.what;
        if (c.distance_km >= 0.0) {
            EXPECT_NEAR(crossings[0].distance_km, c.distance_km, 0.1) << c.what;
        }
    }
}

TEST(Gazetteer, CrossingsComeLargestFirstAndSmallFeaturesStayOut)
{
    // The diameters 4.99 and 5.0 lie on either side of the limit, which itself still counts. "Off"
    // is as large as the largest but 5 degrees, about 150 km, from the path, well beyond its 30 km
    // radius. The two features of 20 km test a tie: "Also middle" comes first, being ahead both by
    // name and along the path.
    const std::vector<std::uint8_t> block = GazetteerBlock({
        {L"Small", 2.0, 0.0, 4.99},
        {L"Five", 3.0, 0.0, 5.0},
        {L"Large", 6.0, 0.0, 60.0},
        {L"Middle", 8.0, 0.0, 20.0},
        {L"Also middle", 1.0, 0.0, 20.0},
        {L"Off", 5.0, 5.0, 60.0},
    });
    const Gazetteer g = Opened(block);
    // Starts with a stale entry to show that the call replaces what the vector held instead of
    // adding to it.
    std::vector<PathCrossing> crossings = {{99u, 1.0}};
    FeaturesCrossed(g, {0.0, 0.0}, {10.0, 0.0}, CROSSING_MIN_DIAMETER_KM, crossings);
    std::vector<std::wstring> names;
    for (const PathCrossing& c : crossings)
        names.push_back(FeatureAt(g, c.feature).name);
    const std::vector<std::wstring> expected = {L"Large", L"Also middle", L"Middle", L"Five"};
    EXPECT_EQ(names, expected);
    // Without features the vector is still emptied, so the result of the call before does not
    // linger.
    FeaturesCrossed(Gazetteer{}, {0.0, 0.0}, {10.0, 0.0}, CROSSING_MIN_DIAMETER_KM, crossings);
    EXPECT_TRUE(crossings.empty());
}

namespace {

// Turns the suggested indices into names in the order given, so the tests below check the ranking
// as well as the choice.
std::vector<std::wstring> SuggestedNames(const Gazetteer& g, const std::wstring& text)
{
    std::vector<std::wstring> names;
    for (const std::uint32_t i : SuggestFeatures(g, text.c_str(), text.size()))
        names.push_back(FeatureAt(g, i).name);
    return names;
}

}  // namespace

TEST(Gazetteer, EditDistanceCountsInsertionsDeletionsAndSubstitutions)
{
    // Once the distance exceeds max, the result is max + 1 and no longer the true count:
    // "copernicus" to "c" takes 9 deletions but gives 3 for a max of 2, and "abcdef" to "badcfe"
    // gives 3 for a max of 2 but its real 4 for a max of 9. Swapped neighbours cost two edits.
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        std::size_t max;
        std::size_t expected;
    } cases[] = {
        {L"tycho", L"tycho", 2, 0},  {L"tycho", L"tyho", 2, 1},     {L"tycho", L"tychos", 2, 1},
        {L"tycho", L"tyxho", 2, 1},  {L"tycho", L"tyhco", 2, 2},    {L"", L"ab", 2, 2},
        {L"", L"abc", 2, 3},         {L"kitten", L"sitting", 3, 3}, {L"kitten", L"sitting", 2, 3},
        {L"copernicus", L"c", 2, 3}, {L"abcdef", L"badcfe", 2, 3},  {L"abcdef", L"badcfe", 9, 4},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EditDistanceUpTo(c.a, c.b, c.max), c.expected) << c.a << " " << c.b;
}

// First the names within two edits of the whole text, then those that share a telling word
// with it (no feature type's term, single letter or initial), largest first in each, at
// most three; nothing for a text of fewer than four letters.
TEST(Gazetteer, SuggestsNearNamesThenNamesSharingATellingWord)
{
    // The diameters are chosen so that size decides the order within a group and shows who drops
    // out. "Hadley Rille" shares its word with four features of 116.09, 26.4, 17.24 and 5.8 km, so
    // Hadley C falls to the limit of three. The features needn't be listed by name here, although
    // a block with names out of order is refused.
    const std::vector<std::uint8_t> block = GazetteerBlock({
        {L"Rima Hadley", 3.15, 25.72, 116.09},
        {L"Mons Hadley", 4.12, 26.69, 26.4},
        {L"Mons Hadley Delta", 3.71, 25.72, 17.24},
        {L"Hadley C", 2.8, 25.48, 5.8},
        {L"Al-Biruni", 92.62, 18.07, 80.41},
        {L"And\u011bl", 12.38, -10.41, 32.93},
        {L"Tycho", -11.22, -43.3, 85.29},
        {L"Tyche", 1.0, 1.0, 10.0},
        {L"Tychy", 2.0, 2.0, 90.0},
        {L"Bok", 3.0, 3.0, 45.0},
        {L"Mons Bradley", 5.0, 5.0, 130.0},
        {L"Mare Tranquillitatis", 30.83, 8.35, 873.0},
        {L"Mare Imbrium", -14.91, 34.72, 1145.53},
        {L"Rimae Tranquillitatis", 7.0, 7.0, 10.0},
        {L"Mee A", 8.0, 8.0, 200.0},
        {L"Mee B", 9.0, 9.0, 20.0},
    });
    const Gazetteer g = Opened(block);
    using Names = std::vector<std::wstring>;
    const struct {
        const wchar_t* text;
        Names expected;
    } cases[] = {
        {L"Hadley Rille", {L"Rima Hadley", L"Mons Hadley", L"Mons Hadley Delta"}},
        // "hadley c" is two edits away, so it leads, however small.
        {L"  HADLEY  ", {L"Hadley C", L"Rima Hadley", L"Mons Hadley"}},
        {L"Delta Rille", {L"Mons Hadley Delta"}},
        {L"crater C", {}},            // neither a feature type's term nor a letter tells a feature
        {L"biruni", {L"Al-Biruni"}},  // a hyphen parts words
        {L"Andel crater", {L"And\u011bl"}},
        {L"Hadle", {}},
        {L"Tycha", {L"Tychy", L"Tycho", L"Tyche"}},  // all one edit away: largest first
        {L"Tyhco", {L"Tycho"}},                      // a swap is two edits
        {L"Qwerty", {}},
        {L"Rima Hadly", {L"Rima Hadley"}},
        {L"Mons Hadly", {L"Mons Hadley"}},                    // not the larger Mons Bradley, three edits away
        {L"Mare Tranquilitatis", {L"Mare Tranquillitatis"}},  // not Mare Imbrium
        {L"Tranquillitatis Sea", {L"Mare Tranquillitatis", L"Rimae Tranquillitatis"}},
        {L"Mare Mons Rima", {}},
        {L"Mee C", {L"Mee A", L"Mee B"}},  // near ones, both one edit away
        {L"Mees", {L"Mee A", L"Mee B"}},
        {L"now", {}},  // three letters: "bok" is two edits away, but by chance
        {L"B\u00f6k", {}},
        {L"Bokk", {L"Bok"}},  // four letters
        {L"1234", {}},
        {L"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SuggestedNames(g, c.text), c.expected) << std::wstring(c.text).size();
    // An unopened Gazetteer gives an empty list, like a text that resembles nothing.
    EXPECT_TRUE(SuggestFeatures(Gazetteer{}, L"Tycho", 5).empty());
}

#ifdef MAROVIK_GAZETTEER_FILE
namespace {

// Reads the resource once, on the first call, and keeps it until the program ends, so a Gazetteer
// opened on it stays usable in each test. If the file can't be opened the vector is empty, and the
// checks at the start of the tests report it.
const std::vector<std::uint8_t>& RealBlock()
{
    static const std::vector<std::uint8_t> block = [] {
        std::vector<std::uint8_t> b;
        if (std::FILE* f = std::fopen(MAROVIK_GAZETTEER_FILE, "rb")) {
            std::uint8_t buffer[65536];
            std::size_t got = 0;
            while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0)
                b.insert(b.end(), buffer, buffer + got);
            std::fclose(f);
        }
        return b;
    }();
    return block;
}

// The lookup that ParsePastedTransect calls for a name in the pasted text. The context must point
// to an open Gazetteer that outlives the parse. `centre` is written only when the name is found.
bool LookUpReal(const void* context, const wchar_t* name, std::size_t length, GeoPoint& centre)
{
    const Gazetteer& g = *static_cast<const Gazetteer*>(context);
    const std::int32_t i = FindFeatureByName(g, name, length);
    if (i < 0)
        return false;
    centre = FeatureAt(g, static_cast<std::uint32_t>(i)).centre;
    return true;
}

}  // namespace

// The resource the build makes from the IAU's export: valid, every name found again under
// its own name and folded (so no two fold alike), and the features of the examples.
TEST(Gazetteer, TheRealBlock)
{
    const std::vector<std::uint8_t>& block = RealBlock();
    ASSERT_FALSE(block.empty()) << MAROVIK_GAZETTEER_FILE;
    const Gazetteer g = Opened(block);
    // The exact count belongs to the data the build uses; a block made from another export stops
    // here, before the checks on single names.
    ASSERT_EQ(g.count, 9007u);
    for (std::uint32_t i = 0; i < g.count; ++i) {
        const std::wstring name = FeatureAt(g, i).name;
        // Only a to z are raised, so a name with diacritics becomes a mix of cases that the fold
        // has to level out along with the blanks added around it.
        std::wstring upper = name;
        for (wchar_t& c : upper)
            if (c >= L'a' && c <= L'z')
                c = static_cast<wchar_t>(c - L'a' + L'A');
        // Comparing with the index, not just asking for a hit, is what shows that no other feature
        // shares the folded name.
        EXPECT_EQ(Find(g, name), static_cast<std::int32_t>(i));
        EXPECT_EQ(Find(g, L"  " + upper + L"\t"), static_cast<std::int32_t>(i));
    }
    const std::int32_t abul = Find(g, L"abul wafa");
    ASSERT_GE(abul, 0);
    EXPECT_EQ(FeatureAt(g, static_cast<std::uint32_t>(abul)).name, L"Abul W\u00e1fa");
    const GazetteerFeature copernicus = FeatureAt(g, static_cast<std::uint32_t>(Find(g, L"Copernicus")));
    EXPECT_DOUBLE_EQ(copernicus.centre.lon, -20.08);
    EXPECT_DOUBLE_EQ(copernicus.centre.lat, 9.62);
    EXPECT_DOUBLE_EQ(copernicus.diameter_km, 96.07);

    // The path runs from the centre of Copernicus to that of Tycho, so both must be crossed, and
    // Copernicus at a distance of exactly 0 because its centre is A itself.
    std::vector<PathCrossing> crossings;
    FeaturesCrossed(g, {-20.08, 9.62}, {-11.22, -43.3}, CROSSING_MIN_DIAMETER_KM, crossings);
    bool has_copernicus = false, has_tycho = false;
    for (const PathCrossing& c : crossings) {
        const GazetteerFeature f = FeatureAt(g, c.feature);
        has_copernicus = has_copernicus || (f.name == L"Copernicus" && c.distance_km == 0.0);
        has_tycho = has_tycho || f.name == L"Tycho";
        EXPECT_GE(f.diameter_km, 5.0);
    }
    EXPECT_TRUE(has_copernicus && has_tycho);
}

// Every approved name joined to another by each of the new separators, either way round,
// gives those two features: no name holds a comma or an em dash, and no hyphen of a name
// splits a text of two names a second way.
TEST(Gazetteer, EveryRealNameJoinsToAnotherWithEachNewSeparator)
{
    const Gazetteer g = Opened(RealBlock());
    ASSERT_EQ(g.count, 9007u);
    // The bare hyphen is the hard one, since names hold hyphens too: "Al-Bakri-Tycho" can be cut
    // in two places, and just one cut may give two known names.
    const wchar_t* const separators[] = {L",", L" , ", L", ", L"\u2014", L" \u2014 ", L"-"};
    int wrong = 0;
    // Twelve texts for each feature, six separators in both orders, make 108,084 in all. The last
    // feature takes the first as its partner.
    for (std::uint32_t i = 0; i < g.count; ++i) {
        // The partner: the next name, and a hyphenated one for every tenth.
        const std::uint32_t j =
            i % 10 == 0 ? static_cast<std::uint32_t>(FindFeatureByName(g, L"Al-Bakri", 8)) : (i + 1) % g.count;
        const GazetteerFeature a = FeatureAt(g, i);
        const GazetteerFeature b = FeatureAt(g, j);
        for (const wchar_t* separator : separators) {
            for (const bool forwards : {true, false}) {
                const GazetteerFeature& first = forwards ? a : b;
                const GazetteerFeature& second = forwards ? b : a;
                const std::wstring text = first.name + separator + second.name;
                const PastedTransect p = ParsePastedTransect(text.c_str(), text.size(), LookUpReal, &g);
                // The parser's longitudes are compared with wrapped ones, because a feature may be
                // stored at 180 degrees, which WrapLongitude turns into -180.
                const bool right = p.valid && p.a.lat == first.centre.lat && p.b.lat == second.centre.lat &&
                                   p.a.lon == WrapLongitude(first.centre.lon) &&
                                   p.b.lon == WrapLongitude(second.centre.lon);
                // `wrong` goes up only for a text that was misread. The first ten are printed, the
                // rest just counted, and the total is checked after the loop.
                if (!right && wrong++ < 10)
                    ADD_FAILURE() << "not read: " << std::string(text.begin(), text.end()).c_str();
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

// No feature's name, alone or with a year after it, is taken for a date or time written
// in another form, which would hide its suggestions.
TEST(Gazetteer, NoRealNameLooksLikeAMoment)
{
    const Gazetteer g = Opened(RealBlock());
    ASSERT_EQ(g.count, 9007u);
    int caught = 0;
    for (std::uint32_t i = 0; i < g.count; ++i) {
        const std::wstring name = FeatureAt(g, i).name;
        // The count goes up only when a text is taken for a moment, and no more than ten are
        // printed. The added numbers try a name as if it were a month beside a day or a year.
        for (const std::wstring& text : {name, name + L" 12", name + L" 2026", L"12 " + name})
            if (LooksLikeMoment(text.c_str(), text.size()) && caught++ < 10)
                ADD_FAILURE() << "taken for a moment: " << std::string(text.begin(), text.end()).c_str();
    }
    EXPECT_EQ(caught, 0);
}

// Misspelt and loosely written names of real features: the feature meant comes first, and
// no feature type's term or short text brings in names by chance.
TEST(Gazetteer, SuggestsRealNames)
{
    const Gazetteer g = Opened(RealBlock());
    using Names = std::vector<std::wstring>;
    // The same rules against the full list, where many more names could come near by chance.
    // "Copernicuss" is one edit from Copernicus and two from its lettered neighbours, so the near
    // group alone fills the three places. In "Mare Serenity" the first word is a feature type's
    // term and brings in no mare.
    const struct {
        const wchar_t* text;
        Names expected;
    } cases[] = {
        {L"Hadley Rille", {L"Rima Hadley", L"Mons Hadley", L"Mons Hadley Delta"}},
        {L"Copernicuss", {L"Copernicus", L"Copernicus B", L"Copernicus N"}},  // "b" for the last "s"
        {L"Mare Tranquilitatis", {L"Mare Tranquillitatis"}},
        {L"Mons Hadly", {L"Mons Hadley"}},
        {L"now", {}},
        {L"Mare Serenity", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SuggestedNames(g, c.text), c.expected) << std::wstring(c.text).size();
}
#endif
