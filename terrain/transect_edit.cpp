#include "terrain/transect_edit.h"

#include "terrain/map_view.h"
#include "terrain/transect.h"
#include "terrain/window_state.h"

GeoPoint PointA = DEFAULT_POINT_A;
GeoPoint PointB = DEFAULT_POINT_B;
std::int32_t AwaitingB = 0;
std::int32_t HoverIndex = -1;

void PickPoint(GeoPoint p)
{
    // Reset before anything else, so that no stale index survives into a shorter profile.
    HoverIndex = -1;
    if (AwaitingB == 0) {
        PointA = p;
        Profile.samples.clear();
        AwaitingB = 1;
    } else {
        PointB = p;
        SampleTransect(Profile, PointA, PointB, Terrain);
        AwaitingB = 0;
    }
    AskForRepaint();
}

void PlaceTransect(GeoPoint a, GeoPoint b)
{
    HoverIndex = -1;
    PointA = a;
    PointB = b;
    SampleTransect(Profile, PointA, PointB, Terrain);
    AwaitingB = 0;
    if (PointInRect(MapRect, GeoToScreen(a)) && PointInRect(MapRect, GeoToScreen(b)))
        AskForRepaint();
    else
        ResetView();  // asks for the repaint itself
}

void UpdateHover(std::int32_t x)
{
    const auto n = static_cast<std::int32_t>(Profile.samples.size());
    const std::int32_t w = ProfileRect.right - ProfileRect.left;
    const std::int32_t i = MulDivRounded(x - ProfileRect.left, n - 1, w - 1);
    if (i != HoverIndex) {
        HoverIndex = i;
        AskForRepaint();
    }
}

void ClearHover()
{
    if (HoverIndex != -1) {
        HoverIndex = -1;
        AskForRepaint();
    }
}
