/*
 * Checks the frame's geometry against fixed pixel values. Layouts go through ComputeLayout, which
 * takes the client size as arguments and the DPI from a global. Text rectangles come from
 * FrameTextRect, which works from the shared panel rectangles, so those are stored before it is
 * called. Sizes below the minimum must be refused with the caller's layout left as it was.
 */
#include <gtest/gtest.h>

#include "render/frame_layout.h"
#include "pixel_compare.h"
#include "tests/support/test_terrain.h"

namespace {

struct LayoutCase {
    int dpi;
    std::int32_t W, H;
    PixelRect map, profile;
    // Left, top, width and height, unlike the edges in a PixelRect: 690 + 90 = 780, the map's
    // right edge.
    ButtonPlace zoom_out, zoom_in, full_map;
    PixelRect status, help;
};

TEST(FrameLayout, PanelsButtonsAndTexts)
{
    // clang-format off
    const LayoutCase cases[] = {
        {96, 800, 582, {20, 114, 780, 406}, {20, 449, 780, 544}, {606, 73, 37, 30}, {647, 73, 37, 30},
         {690, 73, 90, 30}, {205, 406, 780, 449}, {20, 544, 780, 582}},
        // The same window at 144 DPI: every value scaled and rounded on its own.
        {144, 1200, 873, {30, 171, 1170, 609}, {30, 674, 1170, 816}, {909, 110, 56, 45}, {970, 110, 56, 45},
         {1035, 110, 135, 45}, {308, 609, 1170, 674}, {30, 816, 1170, 873}},
        // The smallest client area that is laid out.
        {96, 300, 280, {20, 114, 280, 104}, {20, 147, 280, 242}, {106, 73, 37, 30}, {147, 73, 37, 30},
         {190, 73, 90, 30}, {205, 104, 280, 147}, {20, 242, 280, 280}},
    };
    // clang-format on
    for (const LayoutCase& c : cases) {
        ResetSharedState();
        // Must precede ComputeLayout and ScaleToDpi, which read it.
        Dpi = c.dpi;
        PanelLayout layout{};
        ASSERT_TRUE(ComputeLayout(c.W, c.H, layout)) << c.W << " x " << c.H;
        EXPECT_EQ(layout.map, c.map);
        EXPECT_EQ(layout.profile, c.profile);
        EXPECT_EQ(layout.zoom_out, c.zoom_out);
        EXPECT_EQ(layout.zoom_in, c.zoom_in);
        // The three terms are scaled apart because each edge is rounded alone: at 144 DPI 264 - 65
        // - 57 = 142, while scaling the difference, 95, would give 142.5 before rounding.
        EXPECT_EQ(layout.full_map, c.full_map);
        // The chart panel keeps its height whatever the window's.
        EXPECT_EQ(layout.profile.bottom - layout.profile.top, ScaleToDpi(176) - ScaleToDpi(43) - ScaleToDpi(38));

        MapRect = layout.map;
        ProfileRect = layout.profile;
        EXPECT_EQ(FrameTextRect(FrameText::Status, c.H), c.status);
        EXPECT_EQ(FrameTextRect(FrameText::Help, c.H), c.help);
        EXPECT_EQ(FrameTextRect(FrameText::ChartTitle, c.H),
                  (PixelRect{c.map.left, c.map.bottom, c.map.right, c.profile.top}));
    }
}

TEST(FrameLayout, HeaderTextsAt96Dpi)
{
    // Dpi is not set here, so these values rely on the reset leaving it at 96.
    ResetSharedState();
    MapRect = {20, 114, 780, 406};
    ProfileRect = {20, 449, 780, 544};
    EXPECT_EQ(FrameTextRect(FrameText::Title, 582), (PixelRect{20, 4, 780, 55}));
    EXPECT_EQ(FrameTextRect(FrameText::Credit, 582), (PixelRect{630, 10, 780, 54}));
    EXPECT_EQ(FrameTextRect(FrameText::MapTitle, 582), (PixelRect{20, 68, 570, 111}));
}

TEST(FrameLayout, BelowTheMinimumNothingChanges)
{
    // The minimum scales with the DPI: 300 x 280 at 96, 450 x 420 at 144. Four cases miss it by
    // one pixel in one direction only.
    const struct {
        int dpi;
        std::int32_t W, H;
    } cases[] = {{96, 299, 582}, {96, 800, 279}, {96, 0, 0}, {96, -5, 600}, {144, 449, 873}, {144, 1200, 419}};
    for (const auto& c : cases) {
        ResetSharedState();
        Dpi = c.dpi;
        // Distinct values, so that a stray write or swapped fields would show.
        const PanelLayout before = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}, {17, 18, 19, 20}};
        PanelLayout layout = before;
        EXPECT_FALSE(ComputeLayout(c.W, c.H, layout)) << c.W << " x " << c.H << " at " << c.dpi;
        EXPECT_EQ(layout.map, before.map);
        EXPECT_EQ(layout.profile, before.profile);
        EXPECT_EQ(layout.zoom_out, before.zoom_out);
        EXPECT_EQ(layout.full_map, before.full_map);
    }
}

}  // namespace
