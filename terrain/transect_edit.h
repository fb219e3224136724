// Two-click editing of the transect and the hovered profile sample.
#pragma once

#include <cstdint>

#include "terrain/geo_types.h"

constexpr GeoPoint DEFAULT_POINT_A = {-18.0, 7.0};
constexpr GeoPoint DEFAULT_POINT_B = {9.0, 4.0};

// The transect's end points. While AwaitingB is 1, PointB still holds the previous
// end point, which is neither drawn nor used.
extern GeoPoint PointA;
extern GeoPoint PointB;

// 1 between the first and the second pick (the profile is then empty), else 0.
extern std::int32_t AwaitingB;

// The hovered sample, or -1 for none; always -1 or a valid index into Profile.samples.
extern std::int32_t HoverIndex;

// Places A (emptying the profile) or B (computing it from A to B), alternately.
void PickPoint(GeoPoint p);

// Hovers the sample under client x. The pointer must be inside ProfileRect and the
// profile must have samples.
void UpdateHover(std::int32_t x);

void ClearHover();

// Both end points at once, as two picks would place them (also while B is awaited): the
// hover cleared, A and B stored, the profile sampled, one repaint. The view stays where
// both points lie inside MapRect; otherwise it returns to the full map, so that the new
// path is in sight.
void PlaceTransect(GeoPoint a, GeoPoint b);
