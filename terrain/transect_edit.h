// Two-click editing of the transect and the hovered profile sample.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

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

// Counts the transects completed since start (the second pick and every PlaceTransect),
// so that a new one is told from an unchanged one even when its numbers are the same.
extern std::uint32_t TransectsCompleted;

// Places A (emptying the profile) or B (computing it from A to B), alternately.
void PickPoint(GeoPoint p);

// Hovers the sample under client x. The pointer must be inside ProfileRect and the
// profile must have samples.
void UpdateHover(std::int32_t x);

void ClearHover();

// The sample that stepping `step` samples from `current` reaches in a profile of n samples:
// from no hover (-1) a step forward reaches the first sample and a step back the last;
// otherwise the steps stop at either end. -1 for an empty profile.
std::int32_t SteppedHoverIndex(std::int32_t current, std::int32_t n, std::int32_t step);

// The long step through a profile of n samples: a tenth of it, ceil((n - 1) / 10) samples,
// and at least one.
std::int32_t HoverPageStep(std::int32_t n);

// Hovers the sample that SteppedHoverIndex gives, as the pointer would: one repaint when
// the index changes, nothing while the profile is empty.
void StepHover(std::int32_t step);

// Both end points at once, as two picks would place them (also while B is awaited): the
// hover cleared, A and B stored, the profile sampled, one repaint. The view stays where
// both points lie inside MapRect; otherwise it returns to the full map, so that the new
// path is in sight. On the globe both must also be on the visible side, and otherwise the
// globe centres on the middle of the path's great circle at zoom 1.
void PlaceTransect(GeoPoint a, GeoPoint b);

// The transects shown, oldest first, for undo and redo (memory only): every completed one (a
// second pick, a placed one) that differs from the current entry goes in after it, dropping
// those after it, and the oldest goes once there are more than TRANSECT_HISTORY_LIMIT. It
// starts with the start transect.
struct TransectEnds {
    GeoPoint a;
    GeoPoint b;
};
constexpr std::size_t TRANSECT_HISTORY_LIMIT = 100;
extern std::vector<TransectEnds> TransectHistory;
// The entry shown; while B is awaited, the one the first pick left.
extern std::size_t TransectHistoryAt;

// While B is awaited: the transect from before the first pick again (A, B, the profile, no
// hover), the view as it is; false, nothing changed, otherwise.
bool CancelPick();

// The entry before the current one shown, or while B is awaited the current one again; the
// view as PlaceTransect places it. False, nothing changed, when there is none.
bool UndoTransect();

// The entry after the current one shown (a half-placed A is dropped), the view as
// PlaceTransect places it. False, nothing changed, when there is none.
bool RedoTransect();
