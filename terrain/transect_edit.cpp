/*
 * Keeps the transect being edited, its undo history and the hovered sample in step with the
 * profile. Picks, placements, undo and redo all resample the profile, then refresh its sunlight,
 * which depends on the samples. TransectHistoryAt stays on the last complete transect while the
 * second end is awaited, so cancel and undo can return to it. Hover changes touch just the index
 * and ask for a repaint when it moves.
 */
#include "terrain/transect_edit.h"

#include "terrain/globe_view.h"
#include "terrain/light_state.h"
#include "terrain/map_view.h"
#include "terrain/transect.h"
#include "terrain/window_state.h"

GeoPoint PointA = DEFAULT_POINT_A;
GeoPoint PointB = DEFAULT_POINT_B;
std::int32_t AwaitingB = 0;
std::int32_t HoverIndex = -1;
std::uint32_t TransectsCompleted = 0;
std::vector<TransectEnds> TransectHistory = {{DEFAULT_POINT_A, DEFAULT_POINT_B}};
std::size_t TransectHistoryAt = 0;

namespace {

// Exact comparison: longitudes -180 and 180 count as different ends.
bool SameEnds(const TransectEnds& x, const TransectEnds& y)
{
    return x.a.lon == y.a.lon && x.a.lat == y.a.lat && x.b.lon == y.b.lon && x.b.lat == y.b.lat;
}

void Remember(TransectEnds t)
{
    if (TransectHistoryAt < TransectHistory.size() && SameEnds(TransectHistory[TransectHistoryAt], t))
        return;
    // A new transect drops the entries that redo could have reached: with 5 entries and the index
    // at 2, 3 are kept, the new one becomes the fourth and the index moves to 3.
    TransectHistory.resize(TransectHistoryAt < TransectHistory.size() ? TransectHistoryAt + 1 : 0);
    TransectHistory.push_back(t);
    if (TransectHistory.size() > TRANSECT_HISTORY_LIMIT)
        TransectHistory.erase(TransectHistory.begin());
    TransectHistoryAt = TransectHistory.size() - 1;
}

enum class ViewRule { Keep, BringIntoSight };

// Both ends at once, as two picks would place them.
void ShowTransect(TransectEnds t, ViewRule view)
{
    HoverIndex = -1;
    PointA = t.a;
    PointB = t.b;
    SampleTransect(Profile, PointA, PointB, Terrain);
    RefreshProfileSun();
    AwaitingB = 0;
    ++TransectsCompleted;
    const auto in_sight = [](GeoPoint p) { return PointVisible(p) && PointInRect(MapRect, GeoToScreen(p)); };
    if (view == ViewRule::Keep || (in_sight(t.a) && in_sight(t.b))) {
        AskForRepaint();
    } else if (GlobeOn) {
        // The whole path is in sight at zoom 1 around its middle.
        View.zoom = 1.0;
        CentreGlobeOn(GreatCircleMidpoint(t.a, t.b));
    } else {
        ResetView();  // asks for the repaint itself
    }
}

}  // namespace

void PickPoint(GeoPoint p)
{
    // Reset before anything else, so that no stale index survives into a shorter profile.
    HoverIndex = -1;
    if (AwaitingB == 0) {
        PointA = p;
        // The old profile no longer matches PointA, so it is emptied until the second pick. The
        // history is untouched until then.
        Profile.samples.clear();
        RefreshProfileSun();
        AwaitingB = 1;
    } else {
        PointB = p;
        SampleTransect(Profile, PointA, PointB, Terrain);
        RefreshProfileSun();
        AwaitingB = 0;
        ++TransectsCompleted;
        Remember({PointA, PointB});
    }
    AskForRepaint();
}

void PlaceTransect(GeoPoint a, GeoPoint b)
{
    ShowTransect({a, b}, ViewRule::BringIntoSight);
    Remember({a, b});
}

bool CancelPick()
{
    if (AwaitingB == 0 || TransectHistoryAt >= TransectHistory.size())
        return false;
    ShowTransect(TransectHistory[TransectHistoryAt], ViewRule::Keep);
    return true;
}

bool UndoTransect()
{
    if (TransectHistoryAt >= TransectHistory.size())
        return false;
    // With a pick half done, undo restores the current entry instead of stepping back, so it takes
    // back just the first pick.
    if (AwaitingB == 0) {
        if (TransectHistoryAt == 0)
            return false;
        --TransectHistoryAt;
    }
    ShowTransect(TransectHistory[TransectHistoryAt], ViewRule::BringIntoSight);
    return true;
}

bool RedoTransect()
{
    // Adding 1 to the index, rather than subtracting 1 from the size, avoids unsigned wraparound
    // on an empty history.
    if (TransectHistoryAt + 1 >= TransectHistory.size())
        return false;
    ++TransectHistoryAt;
    ShowTransect(TransectHistory[TransectHistoryAt], ViewRule::BringIntoSight);
    return true;
}

void UpdateHover(std::int32_t x)
{
    const auto n = static_cast<std::int32_t>(Profile.samples.size());
    const std::int32_t w = ProfileRect.right - ProfileRect.left;
    // Maps the first pixel column to sample 0 and the last, w - 1, to n - 1: with w = 101 and n =
    // 321, offset 50 gives sample 160.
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

std::int32_t SteppedHoverIndex(std::int32_t current, std::int32_t n, std::int32_t step)
{
    if (n <= 0)
        return -1;
    // Without a valid index, a forward or zero step enters at the first sample and a backward step
    // at the last.
    if (current < 0 || current >= n)
        return step >= 0 ? 0 : n - 1;
    // In 64 bits, so that no step can overflow on the way to the clamp.
    const std::int64_t target = static_cast<std::int64_t>(current) + step;
    if (target < 0)
        return 0;
    if (target > n - 1)
        return n - 1;
    return static_cast<std::int32_t>(target);
}

std::int32_t HoverPageStep(std::int32_t n)
{
    if (n <= 1)
        return 1;
    // A tenth of the n - 1 intervals, rounded up, so ten pages cross the whole profile: n = 34
    // gives 42 / 10 = 4.
    return static_cast<std::int32_t>((static_cast<std::int64_t>(n) - 1 + 9) / 10);
}

void StepHover(std::int32_t step)
{
    const auto n = static_cast<std::int32_t>(Profile.samples.size());
    if (n == 0)
        return;
    const std::int32_t i = SteppedHoverIndex(HoverIndex, n, step);
    // A step clamped at either end leaves the index unchanged and costs no repaint.
    if (i != HoverIndex) {
        HoverIndex = i;
        AskForRepaint();
    }
}
