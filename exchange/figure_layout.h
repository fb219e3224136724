// The profile as a figure for a report: the picture that a copy puts beside the table, laid
// out in the figure's own logical units (pixels of a 1200 x 600 picture at 96 DPI, scaled
// to the DPI the caller gives). Axes with ticks at 1, 2 or 5 times a power of ten, their labels, the title
// line and the area's outline; the drawing calls themselves are render/figure_win.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/unlit_runs.h"
#include "terrain/gazetteer.h"
#include "terrain/light_over_time.h"
#include "terrain/geo_types.h"
#include "terrain/sun.h"
#include "terrain/sunlight.h"

constexpr std::int32_t FIGURE_WIDTH = 1200;  // 96-DPI pixels
constexpr std::int32_t FIGURE_HEIGHT = 600;

// One axis: the values at the plot's two edges and the ticks between them, at every
// multiple of step = mantissa x 10^exponent from first_tick x step to last_tick x step.
// The distance axis's values are kilometres, or metres for a path below 1 km (in_metres).
struct FigureAxis {
    double low;
    double high;
    bool in_metres;
    int mantissa;  // 1, 2 or 5
    int exponent;
    std::int64_t first_tick;
    std::int64_t last_tick;
    int decimals;  // as many as the step needs, none for a whole step, however many
};

// The value of tick k (a multiple of the step), exact for every decimal the label shows.
double TickValue(const FigureAxis& axis, std::int64_t k);

// The distance axis from 0 to length_km, which is its right edge: the smallest step that
// leaves at most 10 intervals from 0 to the last tick within the length (so at least 4).
// Below 1 km the axis is in metres, so that a short path's labels read as lengths one can
// picture. A path of no length gets an axis of 1000 m, so that the ticks still mean
// something.
FigureAxis DistanceAxis(double length_km);

// The value on the distance axis of a distance from A.
double DistanceAxisValue(const FigureAxis& axis, double distance_km);

// The elevation axis over min_m ... max_m with a margin of a twentieth of the range each
// side (a range below 1 m counts as 1 m about its middle), widened to whole steps so that
// its edges are ticks: the smallest step that gives at most 10 intervals (so at least 4).
FigureAxis ElevationAxis(double min_m, double max_m);

// A tick's label: the value with the axis's decimals, U+2212 for a minus sign, and no
// sign on a value that rounds to zero.
std::wstring TickLabel(const FigureAxis& axis, std::int64_t k);

// The title line: "A 7.000° N 18.000° W – B 4.000° N 9.000° E · 819.9 km · −1179 … +672 m",
// latitude first with its hemisphere letter, 3 decimals, the length with 1, and the
// elevation range as the status line's summary writes it (with U+2212 for its minus).
// An end with a place's name (neither null nor empty) gets it before its position, which
// then goes in brackets: "A Copernicus (9.620° N 20.080° W) – B Tycho (43.300° S ...".
std::wstring FigureTitle(const ElevationProfile& profile, const wchar_t* a_name = nullptr,
                         const wchar_t* b_name = nullptr);

// A tick on an axis: its position along the axis (x for distance ticks, y for elevation
// ticks, in figure units), its label and the rectangle the label is written into.
struct FigureTick {
    std::int32_t at;
    std::wstring label;
    PixelRect label_rect;
};

struct FigureLayout {
    int dpi;  // what every 96-DPI quantity of the figure is scaled to
    std::int32_t width;
    std::int32_t height;
    // The frame's lines: value edges of both axes lie on them.
    PixelRect plot;
    FigureAxis distance;
    FigureAxis elevation;
    // In the order of their values. Every entry of distance_ticks is drawn the same way
    // (tick, grid line, label), so labelled places along the path can join it.
    std::vector<FigureTick> distance_ticks;
    std::vector<FigureTick> elevation_ticks;
    std::wstring title;
    PixelRect title_rect;
    // Where the title goes when it takes two lines (BreakFigureTitle): the first and the
    // second, together about as high as title_rect and above the elevation axis's title.
    PixelRect title_line_rects[2];
    PixelRect distance_title_rect;   // centred under the distance labels
    PixelRect elevation_title_rect;  // above the elevation labels
    PixelRect credit_rect;           // bottom right
    // How much steeper the plot draws the ground than it is, "×130": the ratio of the
    // vertical to the horizontal scale (ExaggerationText), at the bottom left.
    std::wstring exaggeration;
    PixelRect exaggeration_rect;
    std::int32_t tick_length;
    // While light is on: the runs of samples in shadow or at night across the plot's
    // columns, over FigureVertices (none while light is off).
    std::vector<UnlitRun> unlit;
    // While light is on, the key of those runs at the bottom left, before the exaggeration
    // (which then moves right): a swatch in the unlit fill and, beside it, the moment the
    // runs are of ("2026-12-18 12:00 UTC") in the key's text. Empty while light is off.
    std::wstring unlit_key_moment;
    PixelRect unlit_swatch_rect;
    PixelRect unlit_key_rect;
    // With a span's statistics: sunlit_percent as a line over the plot (0 % on its bottom
    // edge, 100 % on its top), the right-hand axis's ticks at every 20 % and its title's
    // rectangle above their labels. Empty without.
    std::vector<PixelPoint> sunlit_line;
    std::vector<FigureTick> sunlit_ticks;
    PixelRect sunlit_title_rect;
};

// The ratio of the plot's vertical scale (units per metre of elevation) to its horizontal
// one (units per metre along the path): 1 where the ground is drawn as steep as it is.
double VerticalExaggeration(const FigureLayout& layout);

// A ratio as the figure states it: U+00D7 and the ratio rounded to two significant digits,
// trailing zeros of a fraction left out ("×130", "×2.4", "×3"); "×1" below 1.5, where
// the plot draws the ground about as steep as it is.
std::wstring ExaggerationText(double ratio);

// A named feature that the path enters, as a candidate for a label on the distance axis:
// its name and where the path comes closest to its centre.
struct FigurePlace {
    std::wstring name;
    double distance_km;
};

// The names a figure carries: those of the smallest features that hold A and B (empty for
// none) and the crossed features of at least CROSSING_MIN_DIAMETER_KM, largest first.
struct FigureNames {
    std::wstring a;
    std::wstring b;
    std::vector<FigurePlace> crossed;
};

// The names of a profile's figure from a gazetteer, from its two ends (the first and last
// sample); nothing at all from an empty gazetteer or an empty profile.
FigureNames NamesForFigure(const Gazetteer& g, const ElevationProfile& profile);

constexpr std::size_t FIGURE_MOST_PLACES = 12;

// The width in figure units of a text in the font its label is drawn in, as the drawing
// side measures it; negative when it cannot be measured.
using FigureTextWidth = std::int32_t (*)(const void* context, const std::wstring& text);

// The layout of a non-empty profile's figure at a DPI, without names. With sunlit_axis the
// plot ends 56 units further left, for the right-hand axis of a span's statistics.
FigureLayout ComputeFigureLayout(const ElevationProfile& profile, int dpi, bool sunlit_axis = false);

// The names of a figure added to its layout: both ends' names into the title, and the
// crossed places as labels above the plot, each centred on its distance and joined to a
// tick on the distance axis by its grid line. Places are taken in their order (largest
// first); one whose label would overlap one already placed (or the elevation axis's title,
// which reaches elevation_title_width from its rectangle's left) or run off the plot is
// left out, and at most FIGURE_MOST_PLACES are placed. They join distance_ticks, which
// stays in the order of the ticks' positions. Widths are asked for only of the places
// tried; false (and the layout as it was given) when one could not be measured.
bool AddFigureNames(FigureLayout& layout, const ElevationProfile& profile, const FigureNames& names,
                    std::int32_t elevation_title_width, FigureTextWidth width, const void* context);

// Where a distance and an elevation lie in the figure, before rounding: 0 km on the plot's
// left edge and the path's length on its right; elevation.low on its bottom, high on its top.
double FigureX(const FigureLayout& layout, double distance_km);
double FigureY(const FigureLayout& layout, double elevation_m);

// The area's outline: one vertex per sample, at the table's distance length_km x i / (n - 1)
// and the sample's elevation, each coordinate rounded to the nearest unit (halves away
// from zero), then the plot's bottom edge under the last sample and under the first.
// Point is any record of two 32-bit integers x and y.
template <typename Point = PixelPoint>
std::vector<Point> FigureVertices(const FigureLayout& layout, const ElevationProfile& profile);

// The moment at the end of the title while light is on: " · sunlight 2026-12-18 12:00 UTC"
// (TXT_FIGURE_SUNLIGHT in the current language), in UTC to the minute (the seconds left
// off).
std::wstring SunMomentText(UtcSeconds moment);

// The title as it is drawn into `room`, measured by `width` in the title's font: one line
// when it fits (or a width cannot be measured); otherwise two, broken before the last of its
// separators (" – B", " · ") that leaves a first line that fits and, where there is one, a
// second that fits too. The second line starts with the dash before B, or after the middle
// dot, which the break replaces. One line, too, for a title with no separator that gives a
// first line that fits.
std::vector<std::wstring> BreakFigureTitle(const std::wstring& title, std::int32_t room, FigureTextWidth width,
                                           const void* context);

// The light of the profile's samples added to its layout (after its names): the moment at
// the end of the title and the unlit runs across the plot, each sample covering the columns
// from halfway to its neighbours, the first from the plot's left edge and the last up to
// its right; and the runs' key below the distance axis, left of the exaggeration. light
// holds an entry per sample.
void AddFigureLight(FigureLayout& layout, const ElevationProfile& profile, const std::vector<SampleSun>& light,
                    UtcSeconds moment);

// A span's statistics added to a layout made with sunlit_axis (after its light): the span at
// the end of the title, " · 2027-01-01 00:00 – 2028-01-01 00:00 UTC", sunlit_percent as a
// line through the samples' columns, and the right-hand axis. stats holds an entry per sample.
void AddFigureSpan(FigureLayout& layout, const ElevationProfile& profile, const std::vector<SampleSpanStats>& stats,
                   UtcSeconds start, UtcSeconds end);

// ---------------------------------------------------------------------------------------

PixelPoint FigureVertex(const FigureLayout& layout, const ElevationProfile& profile, std::size_t i);

template <typename Point>
std::vector<Point> FigureVertices(const FigureLayout& layout, const ElevationProfile& profile)
{
    std::vector<Point> vertices;
    const std::size_t n = profile.samples.size();
    if (n == 0)
        return vertices;
    vertices.reserve(n + 2);
    for (std::size_t i = 0; i < n; ++i) {
        const PixelPoint v = FigureVertex(layout, profile, i);
        vertices.push_back({v.x, v.y});
    }
    const std::int32_t last_x = vertices.back().x;
    const std::int32_t first_x = vertices.front().x;
    vertices.push_back({last_x, layout.plot.bottom});
    vertices.push_back({first_x, layout.plot.bottom});
    return vertices;
}
