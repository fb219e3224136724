// Seeded random operations on the core: random points, views (extreme but NaN-free
// values included) and panel sizes. Under AddressSanitizer a read outside a dataset ends
// the run; every step checks the invariants that the rest of the program relies on.
// MAROVIK_FUZZ_SEED chooses (and replays) a run, MAROVIK_FUZZ_STEPS sets its length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cwchar>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "tests/support/test_terrain.h"
#include "render/map_raster.h"
#include "exchange/profile_table.h"
#include "exchange/transect_paste.h"
#include "exchange/name_paste.h"
#include "tests/support/gazetteer_fixture.h"
#include "tests/support/exact_block.h"

namespace {

// An unset or empty variable gives the fallback. Other text goes through strtoull in base 10, so
// text that does not begin with a number reads as 0; for MAROVIK_FUZZ_STEPS that means a run
// without steps.
std::uint64_t EnvOr(const char* name, std::uint64_t fallback)
{
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0' ? std::strtoull(v, nullptr, 10) : fallback;
}

// All draws come from this one engine, so a run is the sequence of its draws: adding, dropping or
// reordering a single draw changes everything after it for the same seed. The standard
// distributions are not specified bit for bit, so a seed replays a run only with the same standard
// library.
struct Random {
    std::mt19937_64 engine;

    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(engine); }
    // Both ends are included and lo must not exceed hi, so callers that index an array pass its
    // size minus one and callers with a possibly empty range check it first.
    std::int32_t Int(std::int32_t lo, std::int32_t hi)
    {
        return std::uniform_int_distribution<std::int32_t>(lo, hi)(engine);
    }
    // Int(0, 99) has 100 equally likely values, so Chance(30) holds for 0 to 29; 0 never holds and
    // 100 always does.
    bool Chance(int percent) { return Int(0, 99) < percent; }

    // Where a double's rounding shows: whole numbers of 19 to 320 digits (beyond 2^61, up
    // to past the largest double), fractions with hundreds of zeros before a digit (down
    // to past the smallest), and long runs on both sides of the point.
    std::wstring LongDigits()
    {
        std::wstring digits;
        const auto run = [&](std::int32_t n) {
            for (std::int32_t i = 0; i < n; ++i)
                digits.push_back(static_cast<wchar_t>(L'0' + Int(0, 9)));
        };
        switch (Int(0, 2)) {
        case 0:
            // The first digit is 1 to 9, so no leading zero shortens the number. With 18 to 319
            // more digits it has 19 to 320; the largest double, about 1.8e308, has 309, so the
            // longest ones overflow.
            digits.push_back(static_cast<wchar_t>(L'1' + Int(0, 8)));
            run(Int(18, 319));
            break;
        case 1:
            // The smallest positive double is about 4.9e-324, so a 5 after 323 zeros can still be
            // told from zero, while 330 zeros before the first digit put the number below anything
            // a double holds.
            digits = L"0." + std::wstring(static_cast<std::size_t>(Int(300, 420)), L'0');
            run(Int(1, 3));
            break;
        default:
            run(Int(1, 40));
            digits.push_back(L'.');
            run(Int(1, 40));
            break;
        }
        return digits;
    }

    // A text for a paste: mostly three to five numbers in the accepted forms (so that many
    // are taken), now and then with a piece of anything put in (any code unit, surrogates
    // and NUL included, or a table's line).
    std::wstring PasteText()
    {
        // The literal bounds in the draws below (7 for separators and letters, 2 for signs) are
        // the last indexes of these arrays and must change with them; only pieces is indexed
        // through std::size.
        static const wchar_t* const separators[] = {L" ", L"\t", L",", L";", L"\r\n", L"\n", L"\u00A0", L", "};
        static const wchar_t* const letters[] = {L"N", L"S", L"E", L"W", L"n", L"s", L"e", L"w"};
        static const wchar_t* const signs[] = {L"-", L"+", L"\u2212"};
        static const wchar_t* const pieces[] = {
            L"\u00B0",
            L"\u00B030\u2032",
            L"15\u2033",
            L"'",
            L"N",
            L"E",
            L"-",
            L".",
            L"0",
            L"90",
            L"-0",
            L"1e3",
            L"inf",
            L"nan",
            L"\t\t",
            L"distance_km\tlongitude_deg\tlatitude_deg\televation_m\tslope_deg\tterrain_slope_deg\r\n",
            L"0.000\t-18.000000\t7.000000\t-1502.5\t0.12\t0.50\r\n"};
        std::wstring text;
        // Four numbers make the two points of a transect. The other draw, 0 to 6, brings texts
        // with too few or too many, and the empty text.
        const int count = Chance(80) ? 4 : Int(0, 6);
        for (int i = 0; i < count; ++i) {
            if (i > 0 || Chance(10))
                text += separators[Int(0, 7)];
            // A number that will get a letter takes no sign here, so a sign and a hemisphere
            // letter meet only when the piece put in at the end brings one of them.
            const bool lettered = Chance(40);
            if (!lettered && Chance(30))
                text += signs[Int(0, 2)];
            if (Chance(10)) {
                text += LongDigits();
            } else {
                wchar_t number[64];
                // The longest result has three digits, a point and nine decimals, 13 characters,
                // so 64 is ample. The usual limit of 95 lets some numbers pass 90, the end of the
                // latitudes, and the limit of 400 lets some pass a full turn.
                std::swprintf(number, 64, L"%.*f", Int(0, 9), Uniform(0.0, Chance(90) ? 95.0 : 400.0));
                text += number;
            }
            if (Chance(30))
                text += L"\u00B0";
            if (lettered)
                text += letters[Int(0, 7)];
        }
        if (Chance(30)) {
            // The position may equal the length, which appends; for an empty text it can only be
            // 0.
            const std::size_t at = static_cast<std::size_t>(Int(0, static_cast<std::int32_t>(text.size())));
            // The count-and-character form of insert can place a NUL inside the text. The pieces
            // are read as terminated strings, so they cannot bring one.
            if (Chance(50))
                text.insert(at, 1, static_cast<wchar_t>(Int(0, 0xFFFF)));
            else
                text.insert(at, pieces[Int(0, static_cast<std::int32_t>(std::size(pieces)) - 1)]);
        }
        return text;
    }

    // Mostly ordinary angles, sometimes cell edges, poles, the antimeridian, or far out.
    double Longitude()
    {
        // Half of the draws fall to the default; the three special kinds share the other half
        // equally.
        switch (Int(0, 5)) {
        case 0: return 180.0 * Int(-3, 3);
        // Steps of a sixteenth of a degree: 5760 / 16 is 360, so both -180 and 180 can come up.
        // The latitudes below do the same with 2880 / 16 = 180, from pole to pole.
        case 1: return -180.0 + Int(0, 5760) / 16.0;
        case 2: return Uniform(-1e9, 1e9);
        default: return Uniform(-540.0, 540.0);
        }
    }
    double Latitude()
    {
        switch (Int(0, 5)) {
        case 0: return 90.0 * Int(-1, 1);
        case 1: return 90.0 - Int(0, 2880) / 16.0;
        // Up to five degrees beyond a pole, so callers of Latitude hand the core values that are
        // not real latitudes.
        case 2: return Uniform(-95.0, 95.0);
        default: return Uniform(-90.0, 90.0);
        }
    }
};

// The longitude range is half open: 180 has to be stored as -180. The conditions are written so
// that a NaN fails them too. A failed assertion leaves only this function, so the caller's loop
// goes on to its next step.
void ExpectViewInBounds(std::uint64_t seed, int step)
{
    ASSERT_TRUE(View.centre_lon >= -180.0 && View.centre_lon < 180.0)
        << "seed " << seed << " step " << step << " centre_lon " << View.centre_lon;
    ASSERT_TRUE(View.centre_lat >= -90.0 && View.centre_lat <= 90.0)
        << "seed " << seed << " step " << step << " centre_lat " << View.centre_lat;
    ASSERT_TRUE(View.zoom >= 1.0 && View.zoom <= 64.0) << "seed " << seed << " step " << step << " zoom " << View.zoom;
}

// While AwaitingB is 1 the profile must be empty; otherwise it must run from PointA to PointB. The
// ends are compared for exact equality, so sampling has to keep the given coordinates without
// rounding them.
void ExpectProfileSound(std::uint64_t seed, int step)
{
    if (AwaitingB == 1) {
        ASSERT_TRUE(Profile.samples.empty()) << "seed " << seed << " step " << step;
    } else {
        ASSERT_GE(Profile.samples.size(), 2u) << "seed " << seed << " step " << step;
        ASSERT_LE(Profile.samples.size(), 5761u) << "seed " << seed << " step " << step;
        ASSERT_EQ(Profile.samples.front().lon, PointA.lon) << "seed " << seed << " step " << step;
        ASSERT_EQ(Profile.samples.back().lat, PointB.lat) << "seed " << seed << " step " << step;
        for (const ProfileSample& s : Profile.samples)
            ASSERT_TRUE(Profile.min_m <= s.elevation_m && s.elevation_m <= Profile.max_m)
                << "seed " << seed << " step " << step;
    }
    // With no samples only -1 passes. The sign is tested before the cast, since a negative index
    // would turn into a huge unsigned one.
    ASSERT_TRUE(HoverIndex == -1 || (HoverIndex >= 0 && static_cast<std::size_t>(HoverIndex) < Profile.samples.size()))
        << "seed " << seed << " step " << step << " hover " << HoverIndex;
}

TEST(CoreRandomOperations, KeepTheirInvariants)
{
    // A fixed seed by default keeps every run of the suite the same; exploring runs set one.
    const std::uint64_t seed = EnvOr("MAROVIK_FUZZ_SEED", 20261218);
    const int steps = static_cast<int>(EnvOr("MAROVIK_FUZZ_STEPS", 10000));
    std::printf("seed %llu, %d steps (MAROVIK_FUZZ_SEED=%llu replays this run)\n",
                static_cast<unsigned long long>(seed), steps, static_cast<unsigned long long>(seed));
    Random r{std::mt19937_64(seed)};

    ResetSharedState(true);
    // The first step is already followed by ExpectProfileSound, so the profile has to match PointA
    // and PointB before the loop begins.
    SampleTransect(Profile, PointA, PointB, Terrain);

    for (int step = 0; step < steps; ++step) {
        // Fifteen equally likely operations, the last one under default. They work on shared
        // globals, so each step starts from what the earlier ones left. A break that ends a case
        // early leaves only the switch, and the two checks after it still run.
        switch (r.Int(0, 14)) {
        case 0: {  // a new layout, from the minimum client size to a large screen
            const std::int32_t w = r.Int(260, 3800), h = r.Int(1, 1900);
            const std::int32_t left = r.Int(0, 40), top = r.Int(0, 200);
            MapRect = {left, top, left + w, top + h};
            // The profile panel is as wide as the map, starts 43 below it and is 95 high: a map
            // ending at 310 gives a panel from 353 to 448.
            ProfileRect = {left, top + h + 43, left + w, top + h + 138};
            MapDirty = true;
            break;
        }
        // The wheel value covers the whole signed 16-bit range. The point may lie outside MapRect,
        // and case 11 may have left MapRect empty or inverted.
        case 1: ZoomAt(WheelZoomFactor(r.Int(-32768, 32767)), {r.Int(-100, 4000), r.Int(-100, 2200)}); break;
        case 2: ZoomAt(r.Chance(50) ? 2.0 : 0.5, MapCenterPoint()); break;
        case 3:
            // A drag begins only with a press inside MapRect, so it never pans an empty map.
            if (MapRect.right > MapRect.left && MapRect.bottom > MapRect.top)
                PanView(r.Int(-5000, 5000), r.Int(-5000, 5000));
            break;
        case 4: StepView(static_cast<ArrowKey>(r.Int(0, 3))); break;
        case 5:
            // A reset comes in about one step of 300 (5% of one case in 15), so that views mostly
            // build on one another.
            if (r.Chance(5)) {
                ResetView();
            } else {
                // The raw values may be as far out as a longitude of 1e9 or a latitude of 95, and
                // NormalizeView has to bring them within the bounds checked after the step. The
                // zoom is drawn within its limits.
                View = {r.Longitude(), r.Latitude(), r.Uniform(1.0, 64.0)};
                NormalizeView();
            }
            break;
        case 6: {
            const GeoHit hit = ScreenToGeo({r.Int(-10, 4000), r.Int(-10, 2200)});
            if (hit.valid) {
                ASSERT_TRUE(hit.point.lon >= -180.0 && hit.point.lon < 180.0) << "seed " << seed << " step " << step;
                ASSERT_TRUE(std::fabs(hit.point.lat) <= 90.0) << "seed " << seed << " step " << step;
                // Points picked here have passed the range checks above; those of case 7 are
                // picked raw, latitudes beyond a pole included.
                PickPoint(hit.point);
            }
            break;
        }
        case 7: PickPoint({r.Longitude(), r.Latitude()}); break;
        case 8:
            // The right edge is exclusive, so right - 1 is the last column; the guard asks for at
            // least two columns and a profile to hover over.
            if (!Profile.samples.empty() && ProfileRect.right > ProfileRect.left + 1)
                UpdateHover(r.Int(ProfileRect.left, ProfileRect.right - 1));
            break;
        case 9: ClearHover(); break;
        case 10: {
            // A local profile leaves the shared one in step with PointA and PointB. The two ends
            // may coincide, and even then at least two samples are expected.
            ElevationProfile p;
            SampleTransect(p, {r.Longitude(), r.Latitude()}, {r.Longitude(), r.Latitude()}, Terrain);
            ASSERT_GE(p.samples.size(), 2u) << "seed " << seed << " step " << step;
            ASSERT_LE(p.samples.size(), 5761u) << "seed " << seed << " step " << step;
            break;
        }
        case 11: {
            // Mostly panels of a window's size, now and then a whole large screen.
            if (r.Chance(2)) {
                const std::int32_t w = r.Int(1, 3800), h = r.Int(1, 1870);
                MapRect = {MapRect.left, MapRect.top, MapRect.left + w, MapRect.top + h};
            } else if (r.Chance(30)) {
                // Sizes from -3 give empty and inverted rectangles as well. The change lasts, so
                // later steps meet such a map until another one replaces it.
                const std::int32_t w = r.Int(-3, 400), h = r.Int(-3, 300);
                MapRect = {MapRect.left, MapRect.top, MapRect.left + w, MapRect.top + h};
            }
            // MapRect may just have changed without MapDirty being set, so the size check below
            // also asks that the rebuild follows the rectangle itself and not only the flag.
            RebuildMapPixels();
            ASSERT_FALSE(MapDirty) << "seed " << seed << " step " << step;
            const std::int32_t w = MapRect.right - MapRect.left, h = MapRect.bottom - MapRect.top;
            // An empty map has no pixel to compare, and Int(0, w - 1) would get a range whose end
            // lies before its start.
            if (w < 1 || h < 1)
                break;
            ASSERT_EQ(MapPixels.size(), static_cast<std::size_t>(w) * static_cast<std::size_t>(h))
                << "seed " << seed << " step " << step;
            // A few pixels against the projection: relief exactly where ScreenToGeo is valid.
            for (int k = 0; k < 16; ++k) {
                const std::int32_t x = MapRect.left + r.Int(0, w - 1), y = MapRect.top + r.Int(0, h - 1);
                const GeoHit hit = ScreenToGeo({x, y});
                const std::uint32_t expected = hit.valid ? TestReliefValue(GridColumn(hit.point.lon, RELIEF_COLUMNS),
                                                                           GridRow(hit.point.lat, RELIEF_ROWS))
                                                         : MAP_BACKGROUND_PIXEL;
                // Rows run from the top, w pixels each: in a map 400 wide, the pixel 5 to the
                // right and 2 down is at 2 * 400 + 5 = 805.
                const std::size_t at = static_cast<std::size_t>(y - MapRect.top) * static_cast<std::size_t>(w) +
                                       static_cast<std::size_t>(x - MapRect.left);
                ASSERT_EQ(MapPixels[at], expected)
                    << "seed " << seed << " step " << step << " pixel " << x << ", " << y;
            }
            break;
        }
        case 12: {  // a paste of any text
            const std::wstring text = r.PasteText();
            // The temporary block lives until the end of the full expression, so its pointer stays
            // good for the whole parse.
            const PastedTransect p = ParseTransectText(ExactBlock(text.data(), text.size()).get(), text.size());
            if (!p.valid)
                break;
            for (const GeoPoint g : {p.a, p.b}) {
                // Negative zero compares equal to 0.0, so only the sign bit can tell it apart.
                ASSERT_TRUE(g.lon >= -180.0 && g.lon < 180.0 && (g.lon != 0.0 || !std::signbit(g.lon)))
                    << "seed " << seed << " step " << step << " lon " << g.lon;
                ASSERT_TRUE(g.lat >= -90.0 && g.lat <= 90.0 && (g.lat != 0.0 || !std::signbit(g.lat)))
                    << "seed " << seed << " step " << step << " lat " << g.lat;
            }
            PlaceTransect(p.a, p.b);
            break;
        }
        case 13: {  // the copied table pasted back
            if (Profile.samples.empty() || !r.Chance(20))
                break;
            const std::wstring text = ProfileTableText(Profile, Terrain.elevation);
            const PastedTransect p = ParseTransectText(ExactBlock(text.data(), text.size()).get(), text.size());
            // These refer into Profile.samples, so they are used only before PlaceTransect, which
            // may refill it.
            const ProfileSample& first = Profile.samples.front();
            const ProfileSample& last = Profile.samples.back();
            // The table has 6 decimals; a latitude beyond a pole (only the random picks
            // make one) is refused.
            const bool in_range = std::fabs(first.lat) <= 90.0000005 && std::fabs(last.lat) <= 90.0000005;
            ASSERT_EQ(p.valid, in_range) << "seed " << seed << " step " << step;
            if (!p.valid)
                break;
            // The difference is wrapped because rounding can cross the antimeridian: 179.9999999
            // is written as 180.000000 and reads back as -180, almost 360 away before wrapping.
            ASSERT_LE(std::fabs(WrapLongitude(p.a.lon - first.lon)), 1e-6) << "seed " << seed << " step " << step;
            ASSERT_LE(std::fabs(WrapLongitude(p.b.lon - last.lon)), 1e-6) << "seed " << seed << " step " << step;
            ASSERT_LE(std::fabs(p.a.lat - first.lat), 5e-7 + 1e-12) << "seed " << seed << " step " << step;
            ASSERT_LE(std::fabs(p.b.lat - last.lat), 5e-7 + 1e-12) << "seed " << seed << " step " << step;
            PlaceTransect(p.a, p.b);
            break;
        }
        default: {
            const GeoPoint g{r.Longitude(), r.Latitude()};
            // The coordinates go in raw, so GridColumn has to take longitudes of any number of
            // turns and GridRow latitudes past a pole, and both still have to name a real cell.
            const std::int32_t col = GridColumn(g.lon, RELIEF_COLUMNS), row = GridRow(g.lat, RELIEF_ROWS);
            ASSERT_TRUE(col >= 0 && col < RELIEF_COLUMNS && row >= 0 && row < RELIEF_ROWS)
                << "seed " << seed << " step " << step;
            const double e = ElevationAt(Terrain.elevation, g.lon, g.lat);
            ASSERT_TRUE(e >= -10000.0 && e <= 22767.5) << "seed " << seed << " step " << step;
            break;
        }
        }
        ExpectViewInBounds(seed, step);
        ExpectProfileSound(seed, step);
    }
}

// Lets ParseNamedTransect search a gazetteer without knowing its type: context must point to a
// Gazetteer. The name comes with its length and needs no terminator. When nothing is found, centre
// is left as it was.
bool FixtureLookUp(const void* context, const wchar_t* name, std::size_t length, GeoPoint& centre)
{
    const Gazetteer& g = *static_cast<const Gazetteer*>(context);
    const std::int32_t i = FindFeatureByName(g, name, length);
    if (i >= 0)
        centre = FeatureAt(g, static_cast<std::uint32_t>(i)).centre;
    return i >= 0;
}

// Pastes made of the fixture's names, separators and stray characters, and gazetteer blocks
// with random bytes changed, cut or added: a name paste gives two of the fixture's centres or
// nothing, and a damaged block is either refused or still answers within its own bytes (the
// sanitizer build watches every read).
TEST(CoreRandom, NamePastesAndDamagedGazetteers)
{
    const std::uint64_t seed = EnvOr("MAROVIK_FUZZ_SEED", 20261218);
    const int steps = static_cast<int>(EnvOr("MAROVIK_FUZZ_STEPS", 10000));
    Random r{std::mt19937_64(seed)};
    // The damage below is done to copies of these bytes, so the fixture answers the same in all
    // steps.
    const std::vector<std::uint8_t> good = GazetteerBlock(FixtureFeatures());
    Gazetteer fixture;
    ASSERT_TRUE(OpenGazetteer({good.data(), good.size()}, fixture));
    // Some of these test where a name ends: Mare and Imbrium form one name when a space falls
    // between them, and Al-Biruni contains the hyphen that is also among the separators.
    static const wchar_t* const words[] = {L"Copernicus", L"tycho", L"ABUL WAFA", L"Abul W\u00e1fa",
                                           L"Al-Biruni",  L"Mare",  L"Imbrium",   L"12.5",
                                           L"-7",         L"N",     L"x"};
    static const wchar_t* const separators[] = {L" ",  L" \u2013 ", L" - ",    L" to ", L"\r\n",  L"\n",
                                                L"\t", L";",        L"\u2013", L"-",    L"\u00A0"};
    std::vector<PathCrossing> crossings;
    for (int step = 0; step < steps; ++step) {
        std::wstring text;
        const int count = r.Int(0, 4);
        for (int i = 0; i < count; ++i) {
            if (i > 0 || r.Chance(10))
                text += separators[r.Int(0, static_cast<std::int32_t>(std::size(separators)) - 1)];
            text += words[r.Int(0, static_cast<std::int32_t>(std::size(words)) - 1)];
        }
        if (r.Chance(20))
            text.insert(static_cast<std::size_t>(r.Int(0, static_cast<std::int32_t>(text.size()))), 1,
                        static_cast<wchar_t>(r.Int(0, 0xFFFF)));
        const PastedTransect p =
            ParseNamedTransect(ExactBlock(text.data(), text.size()).get(), text.size(), FixtureLookUp, &fixture);
        if (p.valid) {
            for (const GeoPoint g : {p.a, p.b}) {
                // This asks only that some feature holds the point, not which one.
                const std::int32_t holder = FeatureHolding(fixture, g);
                ASSERT_GE(holder, 0) << "seed " << seed << " step " << step;
                ASSERT_TRUE(g.lon >= -180.0 && g.lon < 180.0 && g.lat >= -90.0 && g.lat <= 90.0)
                    << "seed " << seed << " step " << step;
            }
        }

        std::vector<std::uint8_t> block = good;
        for (int k = r.Int(1, 4); k > 0; --k) {
            // A position needs at least one byte to point at. Cutting at position 0 empties the
            // block, so the check after the switch then ends the loop before another position is
            // drawn.
            const std::size_t at = static_cast<std::size_t>(r.Int(0, static_cast<std::int32_t>(block.size()) - 1));
            switch (r.Int(0, 3)) {
            case 0: block.resize(at); break;
            case 1:
                block.insert(block.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(r.Int(0, 255)));
                break;
            // Two of the four draws overwrite a byte. The new value may equal the old one, so a
            // block can also come through unchanged.
            default: block[at] = static_cast<std::uint8_t>(r.Int(0, 255)); break;
            }
            if (block.empty())
                break;
        }
        // An exact copy of the block in its own allocation, so that a read beyond it is seen.
        const std::unique_ptr<std::uint8_t[]> exact = ExactBlock(block.data(), block.size());
        Gazetteer g;
        if (!OpenGazetteer({exact.get(), block.size()}, g)) {
            // A refused block must leave no features behind, so that a caller looping up to count
            // reads nothing.
            ASSERT_EQ(g.count, 0u) << "seed " << seed << " step " << step;
            continue;
        }
        for (std::uint32_t i = 0; i < g.count; ++i) {
            const GazetteerFeature f = FeatureAt(g, i);
            // Each feature has to be found under its own index. Two features with the same name
            // would fail this, so a damaged block that repeats a name must not open. The name is
            // copied to a block of its own length to catch a lookup that reads past it.
            ASSERT_EQ(FindFeatureByName(g, ExactBlock(f.name.data(), f.name.size()).get(), f.name.size()),
                      static_cast<std::int32_t>(i))
                << "seed " << seed << " step " << step;
        }
        // The answers of these two calls are not compared with anything; they run so that reads
        // outside the damaged block show. Their latitudes may lie beyond a pole.
        FeatureHolding(g, {r.Longitude(), r.Latitude()});
        FeaturesCrossed(g, {r.Longitude(), r.Latitude()}, {r.Longitude(), r.Latitude()}, CROSSING_MIN_DIAMETER_KM,
                        crossings);
    }
}

}  // namespace
