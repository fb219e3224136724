// The light mode's pixels in the real window, against the light-off frame captured before:
// each map pixel is the relief halved where the elevation cell it shows is not lit, by the
// plain march of the ray from the cell's centre at its own elevation, and unchanged where it
// is (on the pattern's cliff along the 180-degree seam: cells lit with the Sun below their
// plane, and cells in shadow with it above); the sun mark over the subsolar point; the chart's
// unlit samples in the darker fill, column by column; a step of the moment changes the pixels
// as the march says; light off brings back every pixel of the frame; and a transect over the
// seam has a sample lit with the Sun below its plane, in the chart and in the copied table.
#include "tests/e2e/cases.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "terrain/earth.h"
#include "terrain/sun.h"
#include "terrain/sunlight.h"
#include "tests/e2e/driver_common.h"
#include "tools/data/test_pattern.h"

namespace {

// 2026-12-31 12:00 UTC: the terminator crosses the start transect near its middle, the Sun
// some 17 degrees up at A and 10 below the horizon at B.
constexpr wchar_t MOMENT_TEXT[] = L"2026-12-31 12:00Z";
constexpr UtcSeconds MOMENT = 1798718400;

constexpr std::uint32_t SUN_MARK = Rgb(255, 214, 10);
constexpr std::uint32_t SUN_MARK_RIM = Rgb(20, 57, 60);
constexpr std::uint32_t CHART_UNLIT = Rgb(42, 72, 64);
constexpr int SUN_MARK_RADIUS = 6;

// Each channel halved, rounded down.
std::uint32_t Halved(std::uint32_t p)
{
    return Rgb(static_cast<int>((p >> 16) & 0xFF) / 2, static_cast<int>((p >> 8) & 0xFF) / 2,
               static_cast<int>(p & 0xFF) / 2);
}

// The relief pixel of the start view at (x, y), or the map's background off the globe.
std::uint32_t ReliefAt(int x, int y, GeoHit* hit)
{
    *hit = ScreenToGeo({x, y});
    if (!hit->valid)
        return MAP_BACKGROUND;
    return TestPatternRelief(GridColumn(hit->point.lon, RELIEF_COLUMNS), GridRow(hit->point.lat, RELIEF_ROWS));
}

// The moment shown, for the Earth's mark (the light over time case checks its pixels).
UtcSeconds ShownMoment = 0;

bool InSunMarkBox(const SunPosition& sun, int x, int y)
{
    const PixelPoint c = GeoToScreen({sun.subsolar_lon, sun.subsolar_lat});
    const EarthPosition earth = EarthAt(ShownMoment);
    const PixelPoint e = GeoToScreen({earth.sub_lon, earth.sub_lat});
    return (std::abs(x - c.x) <= SUN_MARK_RADIUS && std::abs(y - c.y) <= SUN_MARK_RADIUS) ||
           (std::abs(x - e.x) <= SUN_MARK_RADIUS && std::abs(y - e.y) <= SUN_MARK_RADIUS);
}

// The light of the elevation cells by the plain march from each cell's centre at its own
// elevation, marched once per cell and moment.
struct CellMarch {
    SunPosition sun;
    double top_m;
    std::unordered_map<std::int64_t, bool> lit;
};

CellMarch MarchFor(const SunPosition& sun)
{
    return {sun, DecodeElevation(GridMaxima(Terrain.elevation).highest), {}};
}

// The cell that ElevationAt reads for the position: lit, and whether the Sun is above its plane.
bool CellLit(CellMarch& m, GeoPoint p, bool* sun_above)
{
    const std::int32_t c = GridColumn(p.lon, ELEVATION_COLUMNS);
    const std::int32_t r = GridRow(p.lat, ELEVATION_ROWS);
    const double lon = -180.0 + (c + 0.5) / 16.0;
    const double lat = 90.0 - (r + 0.5) / 16.0;
    *sun_above = SunElevationDeg(m.sun, lon, lat) > 0;
    const std::int64_t key = std::int64_t{r} * ELEVATION_COLUMNS + c;
    const auto found = m.lit.find(key);
    if (found != m.lit.end())
        return found->second;
    const bool lit = PointLightPlain(m.sun, lon, lat, ElevationAt(Terrain.elevation, lon, lat), Terrain.elevation,
                                     m.top_m) == SampleLight::Lit;
    m.lit.emplace(key, lit);
    return lit;
}

// Every map pixel where the light-off frame shows the relief (not the overlay) is that relief
// halved where the plain march of its cell says not lit, and as it was elsewhere; the overlay
// is as it was. The sun mark's box is left to CheckSunMark. Among them, cells lit with the Sun
// below their plane (peaks past the terminator) and unlit with it above (day shadows).
void CheckMap(const Image& off, const Image& on, CellMarch& march, const char* what)
{
    int unlit = 0, lit = 0, lit_below = 0, unlit_above = 0, wrong = 0;
    for (int y = MAP.top; y < MAP.bottom; ++y)
        for (int x = MAP.left; x < MAP.right; ++x) {
            if (InSunMarkBox(march.sun, x, y))
                continue;
            GeoHit hit;
            const std::uint32_t relief = ReliefAt(x, y, &hit);
            std::uint32_t expected = off.At(x, y);
            if (hit.valid && expected == relief) {
                bool above = false;
                if (!CellLit(march, hit.point, &above)) {
                    expected = Halved(relief);
                    ++unlit;
                    unlit_above += above ? 1 : 0;
                } else {
                    ++lit;
                    lit_below += above ? 0 : 1;
                }
            }
            if (on.At(x, y) != expected && wrong++ < 3)
                Fail("%s: map pixel (%d, %d) is %06x, not %06x (light off %06x)", what, x, y, on.At(x, y), expected,
                     off.At(x, y));
        }
    CHECK(wrong == 0, "%s: %d map pixels are not as the march of their cells says", what, wrong);
    CHECK(unlit > 10000 && lit > 10000, "%s: %d unlit and %d lit pixels: the terminator is not in view", what, unlit,
          lit);
    CHECK(lit_below > 100 && unlit_above > 100,
          "%s: %d pixels lit with the Sun below their plane, %d unlit with it above: the seam's cliff is not in view",
          what, lit_below, unlit_above);
    std::printf("%s: %d unlit and %d lit pixels as expected, %d of them lit with the Sun below their plane, %d unlit "
                "with it above\n",
                what, unlit, lit, lit_below, unlit_above);
}

// The sun mark: a disc of radius 6 in the Sun's yellow with a rim of one pixel, centred on
// the subsolar point's pixel, wherever the path and markers over it leave the relief.
void CheckSunMark(const Image& off, const Image& on, CellMarch& march)
{
    const SunPosition& sun = march.sun;
    const PixelPoint c = GeoToScreen({sun.subsolar_lon, sun.subsolar_lat});
    CHECK(c.x >= MAP.left && c.x < MAP.right && c.y >= MAP.top && c.y < MAP.bottom,
          "the subsolar point's pixel (%d, %d) lies off the map", c.x, c.y);
    int checked = 0;
    const auto expect = [&](int dx, int dy, std::uint32_t colour, const char* part) {
        GeoHit hit;
        if (off.At(c.x + dx, c.y + dy) != ReliefAt(c.x + dx, c.y + dy, &hit))
            return;  // under the path, the cross or a marker
        ++checked;
        CHECK(on.At(c.x + dx, c.y + dy) == colour, "sun mark at (%d, %d): %s pixel (%+d, %+d) is %06x, not %06x", c.x,
              c.y, part, dx, dy, on.At(c.x + dx, c.y + dy), colour);
    };
    for (int dy = -4; dy <= 4; ++dy)
        for (int dx = -4; dx <= 4; ++dx)
            if (dx * dx + dy * dy <= 16)
                expect(dx, dy, SUN_MARK, "inner");
    expect(-SUN_MARK_RADIUS, 0, SUN_MARK_RIM, "rim");
    expect(SUN_MARK_RADIUS, 0, SUN_MARK_RIM, "rim");
    expect(0, -SUN_MARK_RADIUS, SUN_MARK_RIM, "rim");
    expect(0, SUN_MARK_RADIUS, SUN_MARK_RIM, "rim");
    // Beyond the rim, and in the corners of its box, the relief as the light makes it.
    for (const PixelPoint d :
         {PixelPoint{-SUN_MARK_RADIUS - 1, 0}, PixelPoint{SUN_MARK_RADIUS + 1, 0},
          PixelPoint{-SUN_MARK_RADIUS, -SUN_MARK_RADIUS}, PixelPoint{SUN_MARK_RADIUS, SUN_MARK_RADIUS}}) {
        GeoHit hit;
        const std::uint32_t relief = ReliefAt(c.x + d.x, c.y + d.y, &hit);
        bool above = false;
        if (hit.valid && relief == off.At(c.x + d.x, c.y + d.y))
            expect(d.x, d.y, CellLit(march, hit.point, &above) ? relief : Halved(relief), "outer");
    }
    CHECK(checked >= 40, "only %d pixels of the sun mark at (%d, %d) could be checked", checked, c.x, c.y);
}

// Each sample covers the chart's columns whose centre lies from halfway to its previous
// neighbour up to halfway to its next; in the columns of a sample that is not lit, the fill
// of the light-off frame is the darker fill, and every other pixel is as it was.
void CheckChart(const Image& off, const Image& on, const ElevationProfile& profile, const std::vector<SampleSun>& light,
                const char* what)
{
    const int n = static_cast<int>(profile.samples.size());
    if (n < 2 || light.size() != profile.samples.size()) {
        Fail("%s: no light of the profile to compare", what);
        return;
    }
    int sample = 0, unlit_columns = 0, darkened = 0, wrong = 0;
    for (int x = CHART.left; x < CHART.right; ++x) {
        while (sample + 1 < n && x >= (ChartVertex(profile, sample).x + ChartVertex(profile, sample + 1).x) / 2.0)
            ++sample;
        const bool unlit = light[static_cast<std::size_t>(sample)].light != SampleLight::Lit;
        unlit_columns += unlit ? 1 : 0;
        for (int y = CHART.top; y < CHART.bottom; ++y) {
            const std::uint32_t expected = unlit && off.At(x, y) == CHART_FILL ? CHART_UNLIT : off.At(x, y);
            darkened += expected != off.At(x, y) ? 1 : 0;
            if (on.At(x, y) != expected && wrong++ < 3)
                Fail("%s: chart pixel (%d, %d) of sample %d (%s) is %06x, not %06x", what, x, y, sample,
                     unlit ? "unlit" : "lit", on.At(x, y), expected);
        }
    }
    CHECK(wrong == 0, "%s: %d chart pixels differ from the light of their samples", what, wrong);
    const int columns = CHART.right - CHART.left;
    CHECK(unlit_columns > 0 && unlit_columns < columns && darkened > 0,
          "%s: %d of %d columns unlit, %d pixels darkened: the terminator does not cross the profile", what,
          unlit_columns, columns, darkened);
    std::printf("%s: %d of %d chart columns unlit\n", what, unlit_columns, columns);
}

}  // namespace

// A transect over the seam's cliff at 75 N, from the high east edge of the grid to its low west
// edge: samples near the seam are lit with the Sun below their plane at MOMENT.
constexpr wchar_t SEAM_TRANSECT[] = L"178 75 -178 75.2";

// One start: a pasted moment, a step of an hour, light off again; then a transect over the seam
// with light off and on, and its copied table.
void CaseLightPixels()
{
    ScopedProgram s;
    if (!StartFocused(s.p))
        return;
    const HWND w = s.p.window;
    UseStartView();
    LoadPatternTerrain();
    ElevationProfile profile;
    SampleTransect(profile, DEFAULT_POINT_A, DEFAULT_POINT_B, Terrain);
    const Image off = SettledStartFrame(w);
    CheckStartFrame(off, "light off");

    CHECK(PutClipboardText(MOMENT_TEXT), "the driver cannot put the moment on the clipboard");
    TypeChord(VK_CONTROL, 'V');
    CHECK(FrameChanges(w, off), "the pasted moment changed nothing");
    const Image on = SettledClient(w);
    ShownMoment = MOMENT;
    CellMarch march = MarchFor(SunAt(MOMENT));
    CheckMap(off, on, march, "pasted moment");
    CheckSunMark(off, on, march);
    CheckChart(off, on, profile, LightOf(profile, MOMENT), "pasted moment");

    // An hour later the terminator has moved: the pixels change exactly where the march of
    // their cells changed its answer.
    TypeKey(VK_OEM_PERIOD);
    CHECK(FrameChanges(w, on), "the step of an hour changed nothing");
    const Image later = SettledClient(w);
    ShownMoment = MOMENT + 3600;
    CellMarch later_march = MarchFor(SunAt(MOMENT + 3600));
    CheckMap(off, later, later_march, "an hour later");
    CheckSunMark(off, later, later_march);
    CheckChart(off, later, profile, LightOf(profile, MOMENT + 3600), "an hour later");
    int moved = 0, turned = 0;
    for (int y = MAP.top; y < MAP.bottom; ++y)
        for (int x = MAP.left; x < MAP.right; ++x) {
            if (InSunMarkBox(march.sun, x, y) || InSunMarkBox(later_march.sun, x, y))
                continue;
            moved += on.At(x, y) != later.At(x, y) ? 1 : 0;
            GeoHit hit;
            bool above = false;
            if (ReliefAt(x, y, &hit) == off.At(x, y) && hit.valid)
                turned += CellLit(march, hit.point, &above) != CellLit(later_march, hit.point, &above) ? 1 : 0;
        }
    CHECK(moved > 0 && moved == turned, "an hour later, %d map pixels changed, where the march changed %d", moved,
          turned);

    TypeKey('L');
    CHECK(FrameChanges(w, later), "L changed nothing");
    const Image back = SettledClient(w);
    int differ = 0;
    for (int y = 0; y < off.h; ++y)
        for (int x = 0; x < off.w; ++x)
            if (back.At(x, y) != off.At(x, y) && differ++ < 3)
                Fail("light off again: pixel (%d, %d) is %06x, not %06x", x, y, back.At(x, y), off.At(x, y));
    CHECK(back.w == off.w && back.h == off.h && differ == 0, "light off again: %d pixels differ from the frame before",
          differ);

    // Over the seam, light off and then on at the kept moment: the chart's unlit runs and the
    // table's sunlit as the mended rule has them, with a sample lit below its plane.
    ElevationProfile seam;
    SampleTransect(seam, {178.0, 75.0}, {-178.0, 75.2}, Terrain);
    CHECK(PutClipboardText(SEAM_TRANSECT), "the driver cannot put the transect on the clipboard");
    TypeChord(VK_CONTROL, 'V');
    CHECK(FrameChanges(w, back), "the pasted transect changed nothing");
    const Image seam_off = SettledClient(w);
    TypeKey('L');
    CHECK(FrameChanges(w, seam_off), "L over the seam changed nothing");
    const Image seam_on = SettledClient(w);
    const std::vector<SampleSun> light = LightOf(seam, MOMENT + 3600);
    CheckChart(seam_off, seam_on, seam, light, "over the seam");
    CHECK(PutClipboardText(DRIVER_TEXT), "the driver cannot put its text on the clipboard");
    TypeChord(VK_CONTROL, 'C');
    const std::vector<std::vector<std::wstring>> table = SplitTable(AwaitCopyBy(w));
    CHECK(table.size() == light.size() + 1, "over the seam: %zu lines copied for %zu samples", table.size(),
          light.size());
    int wrong = 0, lit_below = 0;
    for (std::size_t i = 1; i < table.size() && i <= light.size(); ++i) {
        const bool lit = light[i - 1].light == SampleLight::Lit;
        // The Earth's two columns follow sunlit.
        const bool sunlit = table[i].size() >= 8 && table[i][7] == L"1";
        if ((table[i].size() < 8 || sunlit != lit) && wrong++ < 2)
            Fail("over the seam: line %zu says sunlit %s, the march %d", i + 1,
                 table[i].size() >= 8 ? Narrow(table[i][7]).c_str() : "(none)", lit ? 1 : 0);
        lit_below += lit && light[i - 1].elevation_deg < 0 && sunlit ? 1 : 0;
    }
    CHECK(wrong == 0, "over the seam: %d lines' sunlit differ from the march", wrong);
    CHECK(lit_below > 0, "over the seam: no sample is lit with the Sun below its plane");
    std::printf("over the seam: %d samples lit with the Sun below their plane\n", lit_below);
}
