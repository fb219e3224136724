// The light mode's pixels in the real window, against the light-off frame captured before:
// the night side of the map is the relief halved and the day side unchanged, as the Sun's
// elevation at each pixel's position says; the sun mark over the subsolar point; the chart's
// samples in shadow or at night in the darker fill, column by column; a step of the moment
// rebuilds the map; and light off brings back every pixel of the frame.
#include "tests/e2e/cases.h"

#include <cstdio>
#include <cstdlib>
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

// Every map pixel where the light-off frame shows the relief (not the overlay) is that relief
// halved where the Sun's elevation at the pixel's position is 0 or below, and as it was
// elsewhere; the overlay is as it was. The sun mark's box is left to CheckSunMark.
void CheckMap(const Image& off, const Image& on, const SunPosition& sun, const char* what)
{
    int night = 0, day = 0, wrong = 0;
    for (int y = MAP.top; y < MAP.bottom; ++y)
        for (int x = MAP.left; x < MAP.right; ++x) {
            if (InSunMarkBox(sun, x, y))
                continue;
            GeoHit hit;
            const std::uint32_t relief = ReliefAt(x, y, &hit);
            std::uint32_t expected = off.At(x, y);
            if (hit.valid && expected == relief) {
                if (SunElevationDeg(sun, hit.point.lon, hit.point.lat) <= 0) {
                    expected = Halved(relief);
                    ++night;
                } else {
                    ++day;
                }
            }
            if (on.At(x, y) != expected && wrong++ < 3)
                Fail("%s: map pixel (%d, %d) is %06x, not %06x (light off %06x)", what, x, y, on.At(x, y), expected,
                     off.At(x, y));
        }
    CHECK(wrong == 0, "%s: %d map pixels are not as the Sun's elevation at them says", what, wrong);
    CHECK(night > 10000 && day > 10000, "%s: %d night and %d day pixels: the terminator is not in view", what, night,
          day);
    std::printf("%s: %d night and %d day pixels of the relief as expected\n", what, night, day);
}

// The sun mark: a disc of radius 6 in the Sun's yellow with a rim of one pixel, centred on
// the subsolar point's pixel, wherever the path and markers over it leave the relief.
void CheckSunMark(const Image& off, const Image& on, const SunPosition& sun)
{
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
        if (hit.valid && relief == off.At(c.x + d.x, c.y + d.y))
            expect(d.x, d.y, SunElevationDeg(sun, hit.point.lon, hit.point.lat) <= 0 ? Halved(relief) : relief,
                   "outer");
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

// One start: a pasted moment, a step of an hour, light off again.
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
    const SunPosition sun = SunAt(MOMENT);
    ShownMoment = MOMENT;
    CheckMap(off, on, sun, "pasted moment");
    CheckSunMark(off, on, sun);
    CheckChart(off, on, profile, LightOf(profile, MOMENT), "pasted moment");

    // An hour later the terminator has moved: the map is built again for the new moment.
    TypeKey(VK_OEM_PERIOD);
    CHECK(FrameChanges(w, on), "the step of an hour changed nothing");
    const Image later = SettledClient(w);
    const SunPosition later_sun = SunAt(MOMENT + 3600);
    ShownMoment = MOMENT + 3600;
    CheckMap(off, later, later_sun, "an hour later");
    CheckSunMark(off, later, later_sun);
    CheckChart(off, later, profile, LightOf(profile, MOMENT + 3600), "an hour later");
    int moved = 0;
    for (int y = MAP.top; y < MAP.bottom; ++y)
        for (int x = MAP.left; x < MAP.right; ++x)
            moved +=
                on.At(x, y) != later.At(x, y) && !InSunMarkBox(sun, x, y) && !InSunMarkBox(later_sun, x, y) ? 1 : 0;
    CHECK(moved > 0, "an hour later, no map pixel changed");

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
}
