#include "render/map_raster.h"

#include <algorithm>
#include <cmath>

#include "render/globe_raster.h"
#include "terrain/datasets.h"
#include "terrain/globe_view.h"
#include "terrain/light_state.h"
#include "terrain/map_view.h"
#include "terrain/sphere.h"
#include "terrain/window_state.h"

std::vector<std::uint32_t> MapPixels;

namespace {

// The night test of a pixel is e <= 0, that is s . u <= 0 for the unit vector u of its
// position, with s . u = cos(lat) (sx cos(lon) + sy sin(lon)) + sz sin(lat). The column's
// term a = sx cos(lon) + sy sin(lon) and the row's cos(lat) and sz sin(lat) make it one
// multiply and one add, and within a row it rises with a. Along a row a is a sampled
// sinusoid; in each stretch of columns where a only rises (or only falls), the night
// pixels of a row are a prefix (or a suffix) of the stretch, found by a search that starts
// where the row above found its own, so a row costs a few tests, not one per pixel.
//
// The terms come from rotations, one sine and cosine for every RESEED columns or rows, so
// the fast value is off the direct s . u by far less than NIGHT_MARGIN. Where it lies within
// the margin of 0, the pixel is decided by the direct computation itself, on the position
// ScreenToGeo gives for it: every pixel is night exactly when asin(s . u) <= 0 says so.
constexpr double NIGHT_MARGIN = 1e-9;
constexpr std::int64_t RESEED = 64;

// Columns where a only rises (rising) or only falls.
struct ColumnStretch {
    std::int32_t begin;
    std::int32_t end;
    bool rising;
    // The last row's answers (-1 before the first row): rising, the end of the sure night,
    // falling, of the sure day; and the end of the columns within the margin that follow.
    std::int32_t certain_end;
    std::int32_t uncertain_end;
};

// Kept between rebuilds, so that a rebuild allocates nothing once the panel stops growing.
struct NightScratch {
    std::vector<double> a;
    std::vector<ColumnStretch> stretches;
    // Columns at which night begins and ends in the current and the previous row, ascending:
    // a column is night when an odd number of them lie at or before it.
    std::vector<std::int32_t> toggles;
    std::vector<std::int32_t> previous;
    std::vector<std::int32_t> changed;
    bool direct_in_last_row;
};
NightScratch Night;

// The first index of [lo, hi) where holds() is false; holds() is true on a prefix. Starts at
// guess and widens the step while it misses: the terminator moves little from row to row.
template <typename Holds>
std::int32_t FirstFailing(std::int32_t lo, std::int32_t hi, std::int32_t guess, Holds holds)
{
    guess = std::clamp(guess, lo, hi);
    std::int32_t low = lo;   // every index below holds
    std::int32_t high = hi;  // every index from here on fails
    if (guess < hi && holds(guess)) {
        low = guess + 1;
        for (std::int64_t step = 1; low < high; step *= 2) {
            const auto t = static_cast<std::int32_t>(std::min<std::int64_t>(low + step - 1, high - 1));
            if (!holds(t)) {
                high = t;
                break;
            }
            low = t + 1;
        }
    } else {
        high = guess;
        for (std::int64_t step = 1; low < high; step *= 2) {
            const auto t = static_cast<std::int32_t>(std::max<std::int64_t>(high - step, low));
            if (holds(t)) {
                low = t + 1;
                break;
            }
            high = t;
        }
    }
    while (low < high) {
        const std::int32_t mid = low + (high - low) / 2;
        if (holds(mid))
            low = mid + 1;
        else
            high = mid;
    }
    return low;
}

void AddNight(std::vector<std::int32_t>& toggles, std::int32_t from, std::int32_t to)
{
    if (from >= to)
        return;
    if (!toggles.empty() && toggles.back() == from) {
        toggles.back() = to;
    } else {
        toggles.push_back(from);
        toggles.push_back(to);
    }
}

// Column term of every column of the globe, [first, end), and its stretches.
void PrepareNightColumns(std::int64_t left, double cx, double ppd, std::int32_t first, std::int32_t end)
{
    Night.a.resize(static_cast<std::size_t>(std::max(end, 0)));
    Night.stretches.clear();
    if (first >= end)
        return;
    const double step = DegToRad(1.0 / ppd);
    const double cos_step = std::cos(step);
    const double sin_step = std::sin(step);
    double c = 0;
    double s = 0;
    for (std::int32_t i = first; i < end; ++i) {
        if ((i - first) % RESEED == 0) {
            const double lon = (static_cast<double>(left + i) - cx) / ppd + View.centre_lon;
            c = std::cos(DegToRad(lon));
            s = std::sin(DegToRad(lon));
        }
        Night.a[static_cast<std::size_t>(i)] = Sun.x * c + Sun.y * s;
        const double next_c = c * cos_step - s * sin_step;
        s = s * cos_step + c * sin_step;
        c = next_c;
    }
    std::int32_t begin = first;
    int direction = 0;
    for (std::int32_t i = first + 1; i < end; ++i) {
        const double rise = Night.a[static_cast<std::size_t>(i)] - Night.a[static_cast<std::size_t>(i) - 1];
        if ((rise > 0 && direction < 0) || (rise < 0 && direction > 0)) {
            Night.stretches.push_back({begin, i, direction > 0, -1, -1});
            begin = i;
            direction = 0;
        } else if (direction == 0 && rise != 0) {
            direction = rise > 0 ? 1 : -1;
        }
    }
    Night.stretches.push_back({begin, end, direction >= 0, -1, -1});
}

// The night columns of one row into Night.toggles, the last row's kept in Night.previous;
// false, and nothing swapped, when they are the last row's. cos_lat and sin_lat are the
// rotations' values; lat is the row's latitude for the direct test.
bool FindNightColumns(std::int64_t left, double cx, double ppd, double lat, double cos_lat, double sin_lat)
{
    // A cosine a rounding below zero at a pole would turn the order of the test around.
    const double cl = std::max(cos_lat, 0.0);
    const double d = Sun.z * sin_lat;
    const double* const a = Night.a.data();
    const auto fast = [&](std::int32_t i) { return cl * a[i] + d; };
    bool moved = Night.direct_in_last_row;
    bool direct = false;
    for (ColumnStretch& r : Night.stretches) {
        // Rising, a stretch is sure night up to `sure`, then within the margin up to
        // `unsure`; falling, sure day, then within the margin, then night. Mostly the
        // terminator has not crossed a column since the last row: two tests tell.
        const auto sure_side = [&](std::int32_t i) {
            return r.rising ? fast(i) < -NIGHT_MARGIN : fast(i) > NIGHT_MARGIN;
        };
        const auto not_beyond = [&](std::int32_t i) {
            return r.rising ? fast(i) <= NIGHT_MARGIN : fast(i) >= -NIGHT_MARGIN;
        };
        const std::int32_t last = r.certain_end;
        if (last >= r.begin && last == r.uncertain_end && (last == r.begin || sure_side(last - 1)) &&
            (last == r.end || !not_beyond(last)))
            continue;
        const std::int32_t sure = FirstFailing(r.begin, r.end, r.certain_end, sure_side);
        const std::int32_t unsure = FirstFailing(sure, r.end, r.uncertain_end, not_beyond);
        moved = moved || sure != r.certain_end || unsure != r.uncertain_end;
        direct = direct || unsure > sure;
        r.certain_end = sure;
        r.uncertain_end = unsure;
    }
    Night.direct_in_last_row = direct;
    if (!moved)
        return false;

    std::swap(Night.toggles, Night.previous);
    Night.toggles.clear();
    const auto direct_night = [&](std::int32_t i) {
        const double lon = (static_cast<double>(left + i) - cx) / ppd + View.centre_lon;
        return Dot({Sun.x, Sun.y, Sun.z}, UnitVector({WrapLongitude(lon), lat})) <= 0.0;
    };
    for (const ColumnStretch& r : Night.stretches) {
        if (r.rising)
            AddNight(Night.toggles, r.begin, r.certain_end);
        for (std::int32_t i = r.certain_end; i < r.uncertain_end; ++i)
            if (direct_night(i))
                AddNight(Night.toggles, i, i + 1);
        if (!r.rising)
            AddNight(Night.toggles, r.uncertain_end, r.end);
    }
    return Night.toggles != Night.previous;
}

// The columns whose night differs between two rows, as toggles: the toggles of both, a
// column that toggles in both cancelling out.
void ChangedColumns(const std::vector<std::int32_t>& p, const std::vector<std::int32_t>& q,
                    std::vector<std::int32_t>& out)
{
    out.clear();
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < p.size() || j < q.size()) {
        if (j == q.size() || (i < p.size() && p[i] < q[j])) {
            out.push_back(p[i++]);
        } else if (i == p.size() || q[j] < p[i]) {
            out.push_back(q[j++]);
        } else {
            ++i;
            ++j;
        }
    }
}

// Pixels from..to - 1 of a panel row from the relief row, halved where toggles say night.
// texels_repeat: neighbouring columns mostly show the same texel.
void WriteSpan(std::uint32_t* out, const std::uint8_t* row, const std::int32_t* columns, std::int32_t from,
               std::int32_t to, const std::vector<std::int32_t>& toggles, bool texels_repeat)
{
    std::size_t k = static_cast<std::size_t>(std::upper_bound(toggles.begin(), toggles.end(), from) - toggles.begin());
    while (from < to) {
        const std::int32_t end = k < toggles.size() ? std::min(to, toggles[k]) : to;
        if (k % 2 == 0) {
            for (std::int32_t i = from; i < end; ++i) {
                const std::int32_t c = columns[i];
                if (c < 0) {
                    out[i] = MAP_BACKGROUND_PIXEL;
                } else {
                    const std::uint8_t* const texel = row + c;
                    out[i] = (std::uint32_t{texel[0]} << 16) | (std::uint32_t{texel[1]} << 8) | texel[2];
                }
            }
        } else if (!texels_repeat) {
            // Night lies only on the globe's columns.
            for (std::int32_t i = from; i < end; ++i) {
                const std::uint8_t* const texel = row + columns[i];
                out[i] = NightPixel((std::uint32_t{texel[0]} << 16) | (std::uint32_t{texel[1]} << 8) | texel[2]);
            }
        } else {
            // Zoomed in, neighbouring columns show the same texel: its halved value is reused.
            std::int32_t last = -1;
            std::uint32_t value = 0;
            for (std::int32_t i = from; i < end; ++i) {
                const std::int32_t c = columns[i];
                if (c != last) {
                    const std::uint8_t* const texel = row + c;
                    value = NightPixel((std::uint32_t{texel[0]} << 16) | (std::uint32_t{texel[1]} << 8) | texel[2]);
                    last = c;
                }
                out[i] = value;
            }
        }
        from = end;
        ++k;
    }
}

}  // namespace

std::uint32_t LitMapPixel(std::uint32_t pixel, GeoPoint position)
{
    if (!LightOn)
        return pixel;
    return Dot({Sun.x, Sun.y, Sun.z}, UnitVector({WrapLongitude(position.lon), position.lat})) <= 0.0
               ? NightPixel(pixel)
               : pixel;
}

void RebuildMapPixels()
{
    if (GlobeOn) {
        RebuildGlobePixels();
        return;
    }
    const std::int64_t left = MapRect.left;
    const std::int64_t top = MapRect.top;
    const std::int64_t width = std::int64_t{MapRect.right} - left;
    const std::int64_t height = std::int64_t{MapRect.bottom} - top;
    if (width < 1 || height < 1) {
        // Two negative sides would otherwise make a positive pixel count.
        MapPixels.clear();
        MapDirty = false;
        return;
    }
    MapPixels.resize(static_cast<std::size_t>(width * height));

    const double ppd = PixelsPerDegree();
    const double half_globe = 180.0 * ppd;
    const double cx = static_cast<double>(left + MapRect.right) * 0.5;
    const double cy = static_cast<double>(top + MapRect.bottom) * 0.5;

    // Byte offset of each column's texel within a relief row, or -1 off the globe. The
    // test is measured from the panel's centre, so the globe is shown exactly once, on
    // the columns first ... globe_end - 1.
    std::vector<std::int32_t> columns(static_cast<std::size_t>(width), -1);
    std::int32_t first = 0;
    std::int32_t globe_end = 0;
    for (std::int64_t i = 0; i < width; ++i) {
        const double dx = static_cast<double>(left + i) - cx;
        if (half_globe >= std::fabs(dx)) {
            columns[static_cast<std::size_t>(i)] = GridColumn(dx / ppd + View.centre_lon, RELIEF_COLUMNS) * 3;
            if (globe_end == 0)
                first = static_cast<std::int32_t>(i);
            globe_end = static_cast<std::int32_t>(i) + 1;
        }
    }

    const bool night = LightOn;
    // Where a panel column is narrower than a texel, the night loop reuses a texel's value
    // for the columns after the first that show it; elsewhere the test would only cost.
    const bool texels_repeat = ppd > RELIEF_COLUMNS / 360.0;
    Night.toggles.clear();
    Night.previous.clear();
    Night.direct_in_last_row = false;
    double cos_lat = 0;
    double sin_lat = 0;
    double cos_step = 0;
    double sin_step = 0;
    if (night) {
        PrepareNightColumns(left, cx, ppd, first, globe_end);
        cos_step = std::cos(DegToRad(1.0 / ppd));
        sin_step = std::sin(DegToRad(1.0 / ppd));
    }

    const std::uint8_t* const relief = Terrain.relief.data();
    std::uint32_t* out = MapPixels.data();
    const auto w = static_cast<std::int32_t>(width);
    std::int32_t previous_texel_row = -1;
    for (std::int64_t r = 0; r < height; ++r, out += width) {
        const double dy = static_cast<double>(top + r) - cy;
        const double lat = View.centre_lat - dy / ppd;
        if (night) {
            if (r % RESEED == 0) {
                cos_lat = std::cos(DegToRad(lat));
                sin_lat = std::sin(DegToRad(lat));
            } else {
                // One row down is 1 / ppd degrees south.
                const double next_cos = cos_lat * cos_step + sin_lat * sin_step;
                sin_lat = sin_lat * cos_step - cos_lat * sin_step;
                cos_lat = next_cos;
            }
        }
        if (!(std::fabs(lat) <= 90.0)) {
            std::fill_n(out, width, MAP_BACKGROUND_PIXEL);
            previous_texel_row = -1;
            continue;
        }
        const std::int32_t texel_row = GridRow(lat, RELIEF_ROWS);
        const std::uint8_t* const row =
            relief + static_cast<std::size_t>(texel_row) * static_cast<std::size_t>(RELIEF_ROW_STRIDE);
        const bool changed = night && FindNightColumns(left, cx, ppd, lat, cos_lat, sin_lat);
        // Zoomed in, one texel row covers several panel rows, and a row that shows the
        // same texel row as the one above it is that row again, but for the columns the
        // terminator crossed: a copy instead of a lookup per pixel.
        if (texel_row == previous_texel_row) {
            std::copy_n(out - width, width, out);
            if (changed) {
                ChangedColumns(Night.previous, Night.toggles, Night.changed);
                for (std::size_t k = 0; k + 1 < Night.changed.size(); k += 2)
                    WriteSpan(out, row, columns.data(), Night.changed[k], Night.changed[k + 1], Night.toggles,
                              texels_repeat);
            }
            continue;
        }
        previous_texel_row = texel_row;
        WriteSpan(out, row, columns.data(), 0, w, Night.toggles, texels_repeat);
    }
    MapDirty = false;
}

bool PrepareMapPixels()
{
    if (std::int64_t{MapRect.right} - MapRect.left < 1 || std::int64_t{MapRect.bottom} - MapRect.top < 1)
        return false;
    if (MapDirty)
        RebuildMapPixels();
    return true;
}
