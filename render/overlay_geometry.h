// Where the map overlay's elements go: the path through the samples, the centre cross,
// the A and B markers and the hovered-sample square, in client pixels.
#pragma once

#include <cstdint>

#include "terrain/geo_types.h"
#include "terrain/globe_view.h"
#include "terrain/map_view.h"
#include "terrain/transect.h"

// Whether the path joins two consecutive sample pixels. GeoToScreen puts every sample
// in the copy of the globe nearest the view centre, so a step across the meridian
// opposite the centre jumps by nearly the globe's width; a jump of more than half of it
// is left out. Only x counts, and a jump of exactly half the globe still joins.
bool PathJoins(std::int32_t previous_x, std::int32_t x);

// Walks the current profile's samples as the overlay draws them: move_to(p) for the
// first sample and after each left-out jump, line_to(p) for every joined one. On the globe
// two consecutive samples are joined when both are visible, and a hidden one is skipped,
// so the path breaks at the limb.
template <typename MoveTo, typename LineTo>
void TraceMapPath(MoveTo move_to, LineTo line_to)
{
    if (GlobeOn) {
        bool previous_visible = false;
        for (const ProfileSample& s : Profile.samples) {
            const GlobePlace g = GlobeGeoToScreen({s.lon, s.lat});
            if (g.visible && previous_visible)
                line_to(g.pixel);
            else if (g.visible)
                move_to(g.pixel);
            previous_visible = g.visible;
        }
        return;
    }
    std::int32_t previous_x = 0;
    bool first = true;
    for (const ProfileSample& s : Profile.samples) {
        const PixelPoint p = GeoToScreen({s.lon, s.lat});
        if (first || !PathJoins(previous_x, p.x))
            move_to(p);
        else
            line_to(p);
        previous_x = p.x;
        first = false;
    }
}

// The two arms of the cross at MapCenterPoint, each drawn from `from` up to but not
// including `to`.
struct CrossArms {
    PixelPoint horizontal_from;
    PixelPoint horizontal_to;
    PixelPoint vertical_from;
    PixelPoint vertical_to;
};
CrossArms CentreCross();

// A marker's disc box (also its label's rectangle) around the pixel of point; drawn is
// false when that pixel lies outside MapRect, even if part of the disc would show, and on
// the globe when the point is on the hidden side.
struct MarkerPlace {
    bool drawn;
    PixelRect box;
};
MarkerPlace MarkerAt(GeoPoint point);

// The sun mark's disc box around the pixel of the subsolar point, radius ScaleToDpi(6)
// (outline included); drawn is false when that pixel lies outside MapRect.
MarkerPlace SunMarkAt(GeoPoint subsolar);

// The square that marks a hovered sample at p, on the map and on the chart alike:
// 3 pixels before p and 3 after it at 96 DPI (right and bottom edges exclusive).
PixelRect HoverSquare(PixelPoint p);
