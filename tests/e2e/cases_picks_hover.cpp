// Picking the two points with the mouse, and hovering the chart.
#include "tests/e2e/cases.h"

#include <cstddef>

#include "tests/e2e/driver_common.h"

// A click places A, a second B; hovering the chart marks the sample on the map.
void CasePicks()
{
    ScopedProgram s;
    if (!StartShown(s.p))
        return;
    const HWND w = s.p.window;
    PointerAway();
    UseStartView();
    LoadPatternTerrain();

    const PixelPoint a_pixel = {250, 180};
    const PixelPoint b_pixel = {560, 330};
    Click(w, a_pixel.x, a_pixel.y);
    CHECK(WaitUntil([&] { return ChartIsEmpty(CaptureClient(w)); }, EFFECT_MS),
          "the first click did not empty the chart");
    Image image = SettledClient(w);
    CHECK(image.At(a_pixel.x - 6, a_pixel.y) == AMBER, "no A marker at the click");
    CHECK(image.At(421, 254) != CREAM && image.At(415, 262) != CREAM, "the B marker is still drawn");
    CHECK(image.At(390, 251) != AMBER && image.At(390, 252) != AMBER, "the old path is still drawn");

    Click(w, b_pixel.x, b_pixel.y);
    CHECK(WaitUntil([&] { return !ChartIsEmpty(CaptureClient(w)); }, EFFECT_MS), "the second click drew no chart");
    image = SettledClient(w);
    CHECK(image.At(b_pixel.x + 6, b_pixel.y) == CREAM, "no B marker at the second click");
    const GeoHit a = ScreenToGeo(a_pixel);
    const GeoHit b = ScreenToGeo(b_pixel);
    ElevationProfile profile;
    SampleTransect(profile, a.point, b.point, Terrain);
    CheckChartShows(image, profile, "profile of the two clicks");

    // Hover the sample at offset 300 of the chart.
    const int n = static_cast<int>(profile.samples.size());
    const int offset = 300;
    const int index = MulDivRounded(offset, n - 1, CHART.right - CHART.left - 1);
    const ProfileSample& sample = profile.samples[static_cast<std::size_t>(index)];
    const PixelPoint on_map = GeoToScreen({sample.lon, sample.lat});
    PointerTo(w, CHART.left + offset, CHART.top + 10);
    const bool marked = WaitUntil([&] { return CaptureClient(w).At(on_map.x, on_map.y) == MINT; }, EFFECT_MS);
    CHECK(marked, "no hover square at (%d, %d) for sample %d", on_map.x, on_map.y, index);
    image = SettledClient(w);
    CHECK(image.At(on_map.x - 3, on_map.y - 3) == MINT && image.At(on_map.x + 3, on_map.y + 3) == MINT &&
              image.At(on_map.x + 4, on_map.y) != MINT,
          "the hover square on the map is not 7 x 7 at (%d, %d)", on_map.x, on_map.y);
    const PixelPoint vertex = ChartVertex(profile, index);
    CHECK(image.At(vertex.x, CHART.top + 1) == HEADER_BAND, "no hover line in chart column %d", vertex.x);
    CHECK(image.At(vertex.x - 3, vertex.y - 3) == AMBER && image.At(vertex.x + 3, vertex.y + 3) == AMBER,
          "no hover square on the chart at (%d, %d)", vertex.x, vertex.y);

    // Leaving the chart for the window's margin, then leaving the window.
    PointerTo(w, 400, 570);
    CHECK(WaitUntil([&] { return CaptureClient(w).At(on_map.x, on_map.y) != MINT; }, EFFECT_MS),
          "the hover square stays after leaving the chart");
    // Wine tracks the pointer's leaving with a timer of its own; on a loaded machine its
    // leave can come after the pointer is back, and clears the hover as a real leave would.
    // The pointer then moves on within the same column, as a hand would, until the line
    // shows; a program that never hovers again still fails.
    int moves = 0;
    CHECK(WaitUntil(
              [&] {
                  if (moves % 20 == 0)
                      PointerTo(w, CHART.left + offset + 40, CHART.top + 10 + (moves / 20) % 2);
                  ++moves;
                  return CaptureClient(w).At(CHART.left + offset + 40, CHART.top + 1) == HEADER_BAND;
              },
              EFFECT_MS),
          "hovering again shows no line");
    PointerAway();
    CHECK(WaitUntil([&] { return CaptureClient(w).At(CHART.left + offset + 40, CHART.top + 1) == CHART_BACKGROUND; },
                    EFFECT_MS),
          "the hover line stays after the pointer left the window");
}
