// The drawing calls run into a memory device context of a 32-bit DIB section, whose
// pixels are then read back.
#include <windows.h>

#include <gtest/gtest.h>

#include "render/chart_geometry.h"
#include "render/map_raster.h"
#include "render/paint_win.h"
#include "shell/app_state.h"
#include "tests/support/capture_win.h"
#include "tests/support/test_terrain.h"

namespace {

constexpr std::int32_t CLIENT_W = 800;
constexpr std::int32_t CLIENT_H = 582;

// 0x00RRGGBB as the DIB section holds it.
constexpr std::uint32_t Pixel(COLORREF c)
{
    return (std::uint32_t{GetRValue(c)} << 16) | (std::uint32_t{GetGValue(c)} << 8) | GetBValue(c);
}

class FrameSurface : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState(true);
        MapRect = {20, 114, 780, 406};
        ProfileRect = {20, 449, 780, 544};
        SampleTransect(Profile, PointA, PointB, Terrain);

        ASSERT_TRUE(OpenSurface(surface_, CLIENT_W, CLIENT_H));
        dc_ = surface_.dc;
    }
    void TearDown() override { CloseSurface(surface_); }
    std::uint32_t At(std::int32_t x, std::int32_t y) const
    {
        GdiFlush();
        return surface_.bits[y * CLIENT_W + x] & 0xFFFFFFu;
    }
    // The cached raster's value for a client pixel of the map panel.
    static std::uint32_t RasterAt(std::int32_t x, std::int32_t y)
    {
        return MapPixels[static_cast<std::size_t>((y - MapRect.top) * (MapRect.right - MapRect.left) +
                                                  (x - MapRect.left))];
    }
    void Compose() { ComposeFrame(dc_, CLIENT_W, CLIENT_H); }

    Surface surface_;
    HDC dc_ = nullptr;
    std::vector<ProfileSample> spare_samples_;
};

TEST_F(FrameSurface, WholeFrame)
{
    Compose();
    EXPECT_FALSE(MapDirty);
    EXPECT_EQ(At(5, 5), Pixel(COLOR_DARK_TEAL));             // header band
    EXPECT_EQ(At(5, 64), Pixel(COLOR_WINDOW_BACKGROUND));    // first row below it
    EXPECT_EQ(At(10, 300), Pixel(COLOR_WINDOW_BACKGROUND));  // side margin
    EXPECT_EQ(At(30, 200), MAP_BACKGROUND_PIXEL);            // off the globe at zoom 1
    EXPECT_EQ(At(20 + 100, 114 + 10), RasterAt(120, 124));   // relief
    EXPECT_EQ(At(779, 405), RasterAt(779, 405));             // the panel's last pixel

    // Centre cross at (400, 260): 6 pixels before and 6 after, the end points not drawn.
    for (std::int32_t d = -6; d <= 6; ++d) {
        EXPECT_EQ(At(400 + d, 260), Pixel(COLOR_CREAM)) << d;
        EXPECT_EQ(At(400, 260 + d), Pixel(COLOR_CREAM)) << d;
    }
    EXPECT_EQ(At(407, 260), RasterAt(407, 260));
    EXPECT_EQ(At(393, 260), RasterAt(393, 260));
    EXPECT_EQ(At(400, 267), RasterAt(400, 267));

    // Marker discs at A (371, 249) and B (415, 254), away from their letters.
    EXPECT_EQ(At(371 - 7, 249), Pixel(COLOR_AMBER));
    EXPECT_EQ(At(371, 249 - 7), Pixel(COLOR_AMBER));
    EXPECT_EQ(At(415 + 7, 254), Pixel(COLOR_CREAM));
    EXPECT_EQ(At(371 - 10, 249), RasterAt(361, 249));  // just outside the radius of 9

    // The path between the markers.
    const PixelPoint middle = GeoToScreen({Profile.samples[300].lon, Profile.samples[300].lat});
    EXPECT_EQ(At(middle.x, middle.y), Pixel(COLOR_AMBER));

    // Chart: background above the area, the fill inside it and the outline at its bottom.
    EXPECT_EQ(At(400, 450), Pixel(COLOR_CHART_BACKGROUND));
    EXPECT_EQ(At(400, 540), Pixel(COLOR_CHART_FILL));
    EXPECT_EQ(At(400, 543), Pixel(COLOR_DARK_TEAL));
    EXPECT_EQ(At(400, 544), Pixel(COLOR_WINDOW_BACKGROUND));
}

TEST_F(FrameSurface, HoverMarksAndNoRebuild)
{
    Compose();
    MapPixels[0] = 0xABCDEF;  // survives every frame that rebuilds nothing
    HoverIndex = 0;
    Compose();
    EXPECT_EQ(At(20, 114), 0xABCDEFu);
    // The map square covers marker A; the chart's line runs down the panel's left column.
    EXPECT_EQ(At(371, 249), Pixel(COLOR_MINT));
    EXPECT_EQ(At(368, 246), Pixel(COLOR_MINT));
    EXPECT_EQ(At(367, 246), Pixel(COLOR_AMBER));
    EXPECT_EQ(At(20, 450), Pixel(COLOR_DARK_TEAL));
    const std::vector<PixelPoint> vertices = ChartVertices();
    EXPECT_EQ(At(17, vertices[0].y), Pixel(COLOR_AMBER));  // the square reaches into the margin
    EXPECT_EQ(At(16, vertices[0].y), Pixel(COLOR_WINDOW_BACKGROUND));

    const PixelPoint middle = GeoToScreen({Profile.samples[300].lon, Profile.samples[300].lat});
    PickPoint({30.0, 30.0});  // A placed: no path, no B, no area
    Compose();
    EXPECT_EQ(At(20, 114), 0xABCDEFu);
    EXPECT_EQ(At(415 + 7, 254), RasterAt(422, 254));
    EXPECT_EQ(At(400, 540), Pixel(COLOR_CHART_BACKGROUND));
    EXPECT_EQ(At(middle.x, middle.y), RasterAt(middle.x, middle.y));

    PanView(1, 0);
    Compose();
    EXPECT_NE(At(20, 114), 0xABCDEFu);
}

TEST_F(FrameSurface, SizesAt144Dpi)
{
    Dpi = 144;
    DrawMapPanel(dc_);
    // Arms from 9 before the centre, with a 2-pixel pen whose round end reaches one
    // pixel further; marker radius 14. (The B disc covers the arms' far ends.)
    EXPECT_EQ(At(400 - 9, 260), Pixel(COLOR_CREAM));
    EXPECT_EQ(At(400 - 11, 260), RasterAt(389, 260));
    EXPECT_EQ(At(400, 260 - 9), Pixel(COLOR_CREAM));
    EXPECT_EQ(At(400, 260 - 11), RasterAt(400, 249));
    EXPECT_EQ(At(395, 259), Pixel(COLOR_CREAM));
    EXPECT_EQ(At(395, 260), Pixel(COLOR_CREAM));
    EXPECT_EQ(At(395, 258), RasterAt(395, 258));
    EXPECT_EQ(At(395, 261), RasterAt(395, 261));
    EXPECT_EQ(At(371 - 13, 249), Pixel(COLOR_AMBER));
    EXPECT_EQ(At(371 - 16, 249), RasterAt(355, 249));
}

TEST_F(FrameSurface, DrawingLeavesTheContextAsFound)
{
    const HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    const HGDIOBJ old_pen = SelectObject(dc_, pen);
    const HGDIOBJ brush = GetCurrentObject(dc_, OBJ_BRUSH);
    const HGDIOBJ font = GetCurrentObject(dc_, OBJ_FONT);
    SetTextColor(dc_, RGB(9, 8, 7));
    SetBkMode(dc_, OPAQUE);
    HoverIndex = 5;

    DrawMapOverlay(dc_);
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_FONT), font);
    EXPECT_EQ(GetTextColor(dc_), RGB(9, 8, 7));
    EXPECT_EQ(GetBkMode(dc_), OPAQUE);
    RECT clip = {};
    EXPECT_EQ(GetClipBox(dc_, &clip), SIMPLEREGION);
    EXPECT_EQ(clip.right, CLIENT_W);
    EXPECT_EQ(clip.bottom, CLIENT_H);

    DrawProfileChart(dc_);
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(dc_, OBJ_FONT), font);
    SelectObject(dc_, old_pen);
    DeleteObject(pen);
}

bool InMapRect(PixelPoint p)
{
    return p.x >= MapRect.left && p.x < MapRect.right && p.y >= MapRect.top && p.y < MapRect.bottom;
}

bool OnMapRectEdge(PixelPoint p)
{
    return InMapRect(p) &&
           (p.x == MapRect.left || p.x == MapRect.right - 1 || p.y == MapRect.top || p.y == MapRect.bottom - 1);
}

// Where the path, a marker disc and the hovered-sample square cross the map panel's edge,
// the clip keeps them inside: the side margins, the title band above the panel and the band
// below it keep the window background.
TEST_F(FrameSurface, OverlayClippedToThePanel)
{
    const struct {
        const char* what;
        PixelPoint marker;  // marker A's pixel, on the panel's edge
        GeoPoint far_end;   // B, beyond the panel, so that the path leaves it
    } cases[] = {
        {"A on the top edge, the path out through the bottom", {300, 114}, {20.0, -70.0}},
        {"A on the right edge, the path out through the top", {779, 300}, {60.0, 80.0}},
        {"A on the left edge, the path out through the bottom", {20, 330}, {-60.0, -80.0}},
        {"A on the bottom edge, the path out through the left", {300, 405}, {-150.0, 35.0}},
    };
    const std::uint32_t background = Pixel(COLOR_WINDOW_BACKGROUND);
    for (const auto& c : cases) {
        View = MapView{0.0, 0.0, 2.0};
        NormalizeView();
        const GeoHit hit = ScreenToGeo(c.marker);
        ASSERT_TRUE(hit.valid) << c.what;
        PointA = hit.point;
        ASSERT_EQ(GeoToScreen(PointA).x, c.marker.x) << c.what;
        ASSERT_EQ(GeoToScreen(PointA).y, c.marker.y) << c.what;
        PointB = c.far_end;
        SampleTransect(Profile, PointA, PointB, Terrain);
        // The last sample inside the panel: the path leaves it there, after a stretch inside.
        std::size_t exit = 0;
        while (exit + 1 < Profile.samples.size() &&
               InMapRect(GeoToScreen({Profile.samples[exit + 1].lon, Profile.samples[exit + 1].lat})))
            ++exit;
        ASSERT_GT(exit, 100u) << c.what;
        ASSERT_LT(exit + 1, Profile.samples.size()) << c.what;
        const PixelPoint exit_pixel = GeoToScreen({Profile.samples[exit].lon, Profile.samples[exit].lat});
        ASSERT_TRUE(OnMapRectEdge(exit_pixel)) << c.what;

        for (const bool hovered : {false, true}) {
            const std::string what = std::string(c.what) + (hovered ? ", hovered where it leaves" : "");
            HoverIndex = hovered ? static_cast<int>(exit) : -1;
            Compose();
            // Each element reaches the edge inside the panel: the disc along its edge, the
            // path (or the square over it) at its exit.
            const bool vertical_edge = c.marker.x == MapRect.left || c.marker.x == MapRect.right - 1;
            EXPECT_EQ(vertical_edge ? At(c.marker.x, c.marker.y - 7) : At(c.marker.x - 7, c.marker.y),
                      Pixel(COLOR_AMBER))
                << what;
            EXPECT_EQ(At(exit_pixel.x, exit_pixel.y), Pixel(hovered ? COLOR_MINT : COLOR_AMBER)) << what;

            // Nothing outside it.
            int outside = 0;
            const auto check = [&](std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
                for (std::int32_t y = top; y < bottom; ++y)
                    for (std::int32_t x = left; x < right; ++x)
                        if (At(x, y) != background && outside++ < 5)
                            ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << std::hex << At(x, y);
            };
            check(0, 64, MapRect.left, ProfileRect.top);                             // left margin
            check(MapRect.right, 64, CLIENT_W, ProfileRect.top);                     // right margin
            check(MapRect.left, MapRect.top - 3, MapRect.right, MapRect.top);        // below the map title
            check(MapRect.right - 210, 64, MapRect.right, MapRect.top);              // the title band right of its text
            check(MapRect.left, MapRect.bottom, MapRect.right, MapRect.bottom + 9);  // above the chart title and status
            EXPECT_EQ(outside, 0) << what;
        }
    }
}

// The highest slot of the GDI handle table in use: objects that a frame made and did not
// delete keep their slots, so every later frame has to take new ones above them.
std::uint32_t HandleHighWater()
{
    HPEN pens[64];
    std::uint32_t highest = 0;
    for (HPEN& pen : pens) {
        pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
        const auto slot = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(pen) & 0xFFFFu);
        highest = slot > highest ? slot : highest;
    }
    for (HPEN pen : pens)
        DeleteObject(pen);
    return highest;
}

TEST_F(FrameSurface, ManyFramesLeakNothing)
{
    Compose();
    const DWORD objects_before = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const std::uint32_t high_water_before = HandleHighWater();
    for (int i = 0; i < 200; ++i) {
        AwaitingB = i % 3 == 0 ? 1 : 0;  // the chart's prompt and its area
        HoverIndex = i % 2 == 0 && AwaitingB == 0 ? i : -1;
        if (AwaitingB != 0)
            Profile.samples.swap(spare_samples_);
        Compose();
        if (AwaitingB != 0)
            Profile.samples.swap(spare_samples_);
    }
    AwaitingB = 0;
    EXPECT_LE(HandleHighWater(), high_water_before);
    // Where the platform counts its objects (Wine counts none), the count does not grow.
    EXPECT_LE(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), objects_before);
}

}  // namespace
