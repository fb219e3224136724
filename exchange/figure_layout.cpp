/*
 * Turns an elevation profile into the positions, rectangles and strings of a picture, without
 * drawing anything. ComputeFigureLayout builds the base layout: it chooses round axis steps,
 * scales 96-DPI quantities and writes the title and tick labels. The AddFigure functions then
 * extend that same layout in place. AddFigureNames has to come first among them, because it writes
 * the title anew, while AddFigureLight and AddFigureSpan append to it. Places and outline vertices
 * are mapped through FigureX and FigureY, which read the plot and the axes from the layout, and
 * text widths come from the caller's callback.
 */
#include "exchange/figure_layout.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "numbers/number_format.h"
#include "terrain/civil_time.h"
#include "shell/texts.h"
#include "terrain/mul_div.h"

namespace {

// In ascending order, because the axis searches accept the first step that fits: after 5 times one
// power of ten comes 1 times the next, so the first fit is also the smallest.
constexpr int MANTISSAS[] = {1, 2, 5};
constexpr int MOST_INTERVALS = 10;

// 10^e for e >= 0, exact up to 10^22, which is far beyond any axis of the Moon.
double PowerOfTen(int e)
{
    double p = 1.0;
    for (int i = 0; i < e; ++i)
        p *= 10.0;
    return p;
}

// m x 10^e, with a negative exponent as a division by an exact power, so that 0.1, 0.2 and
// 0.5 are the doubles nearest to them.
double Scaled(double m, int e)
{
    return e >= 0 ? m * PowerOfTen(e) : m / PowerOfTen(-e);
}

FigureAxis AxisWithStep(double low, double high, int mantissa, int exponent)
{
    FigureAxis axis{};
    axis.low = low;
    axis.high = high;
    axis.mantissa = mantissa;
    axis.exponent = exponent;
    axis.decimals = exponent < 0 ? -exponent : 0;
    return axis;
}

// Values a ten-thousandth of a step away from a tick count as on it, so that a length of
// exactly 800 km ends on the tick 800 although 800 / 100 is computed in binary.
constexpr double ON_TICK = 1e-4;

// A 96-DPI quantity at the figure's DPI.
std::int32_t AtDpi(const FigureLayout& f, std::int32_t v)
{
    return MulDivRounded(v, f.dpi, 96);
}

PixelRect Scaled96(const FigureLayout& f, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
{
    return {AtDpi(f, left), AtDpi(f, top), AtDpi(f, right), AtDpi(f, bottom)};
}

std::int32_t Rounded(double v)
{
    return static_cast<std::int32_t>(std::lround(v));
}

}  // namespace

double TickValue(const FigureAxis& axis, std::int64_t k)
{
    // The whole number k x mantissa is formed first and scaled once, so no rounded step is
    // multiplied: tick 3 of step 0.1 is 3 / 10, the double nearest to 0.3, whereas 3 x 0.1 would
    // be slightly more.
    return Scaled(static_cast<double>(k) * axis.mantissa, axis.exponent);
}

FigureAxis DistanceAxis(double length_km)
{
    // The negated comparison sends NaN to the metres branch as well; the test for high then
    // replaces it, like zero or a negative length, by 1000, so that log10 gets a positive number.
    const bool in_metres = !(length_km >= 1.0);
    const double length = in_metres ? length_km * 1000.0 : length_km;
    const double high = length > 0.0 ? length : 1000.0;
    // Two powers of ten below the length, where about 100 or more steps fit, so the search starts
    // under the answer. For 819.9 km it starts at 10^0; steps 1 to 50 leave 16 or more intervals
    // and 100 leaves 8, so the axis gets mantissa 1, exponent 2 and last tick 8.
    const int start = static_cast<int>(std::floor(std::log10(high))) - 2;
    // No end condition is needed: once the exponent is back at the length's own power of ten, at
    // most ten whole steps fit.
    for (int exponent = start;; ++exponent) {
        for (const int mantissa : MANTISSAS) {
            const double step = Scaled(mantissa, exponent);
            const auto last = static_cast<std::int64_t>(std::floor(high / step + ON_TICK));
            if (last <= MOST_INTERVALS) {
                FigureAxis axis = AxisWithStep(0.0, high, mantissa, exponent);
                axis.in_metres = in_metres;
                axis.first_tick = 0;
                axis.last_tick = last;
                return axis;
            }
        }
    }
}

double DistanceAxisValue(const FigureAxis& axis, double distance_km)
{
    return axis.in_metres ? distance_km * 1000.0 : distance_km;
}

FigureAxis ElevationAxis(double min_m, double max_m)
{
    double low = min_m;
    double high = max_m;
    // A flat profile would give a range of zero, whose log10 is no usable exponent. With 100 m
    // throughout, the range becomes 99.5 to 100.5, the margin makes it 99.45 to 100.55, and a step
    // of 0.2 gives an axis from 99.4 to 100.6.
    if (high - low < 1.0) {
        const double middle = (low + high) * 0.5;
        low = middle - 0.5;
        high = middle + 0.5;
    }
    const double margin = (high - low) / 20.0;
    low -= margin;
    high += margin;
    const int start = static_cast<int>(std::floor(std::log10(high - low))) - 2;
    for (int exponent = start;; ++exponent) {
        for (const int mantissa : MANTISSAS) {
            const double step = Scaled(mantissa, exponent);
            // Rounding goes outwards, down for the first tick and up for the last, so that the
            // range with its margin stays inside. The tolerance keeps an edge that misses a tick
            // by a rounding error from bringing in another whole step.
            const auto first = static_cast<std::int64_t>(std::floor(low / step + ON_TICK));
            const auto last = static_cast<std::int64_t>(std::ceil(high / step - ON_TICK));
            // Counted after the outward rounding, which can add intervals. For -1179 to 672 m the
            // padded range is -1271.55 to 764.55: step 200 gives ticks -7 to 4, which is 11
            // intervals and too many, and step 500 gives -3 to 2, an axis from -1500 to 1000.
            if (last - first <= MOST_INTERVALS) {
                FigureAxis axis = AxisWithStep(0.0, 0.0, mantissa, exponent);
                axis.first_tick = first;
                axis.last_tick = last;
                axis.low = TickValue(axis, first);
                axis.high = TickValue(axis, last);
                return axis;
            }
        }
    }
}

std::wstring TickLabel(const FigureAxis& axis, std::int64_t k)
{
    return NumberText(TickValue(axis, k), axis.decimals, TRUE_MINUS);
}

namespace {

std::wstring EndText(const ProfileSample& s, const wchar_t* name)
{
    const std::wstring position = HemisphereText(s.lat, 3, L'N', L'S') + L" " + HemisphereText(s.lon, 3, L'E', L'W');
    if (name == nullptr || name[0] == L'\0')
        return position;
    return std::wstring(name) + L" (" + position + L")";
}

}  // namespace

// The profile must have at least one sample, since front and back are read without a test.
std::wstring FigureTitle(const ElevationProfile& profile, const wchar_t* a_name, const wchar_t* b_name)
{
    std::wstring title = L"A " + EndText(profile.samples.front(), a_name);
    // BreakFigureTitle finds its line breaks by searching for this dash and for the middle dot,
    // each with a space on either side, so a separator changed here has to change there too.
    title += L" \u2013 B " + EndText(profile.samples.back(), b_name);
    title += L" \u00b7 " + NumberText(profile.length_km, 1) + L" km \u00b7 ";
    title += SignedNumberText(profile.min_m, 0, TRUE_MINUS) + L" \u2026 " +
             SignedNumberText(profile.max_m, 0, TRUE_MINUS) + L" m";
    return title;
}

FigureLayout ComputeFigureLayout(const ElevationProfile& profile, int dpi, bool sunlit_axis)
{
    FigureLayout f{};
    // The DPI goes in before anything is scaled, because AtDpi reads it from the layout itself.
    f.dpi = dpi;
    f.width = AtDpi(f, FIGURE_WIDTH);
    f.height = AtDpi(f, FIGURE_HEIGHT);
    // Ending at 1112 leaves 88 units to the right of the plot, of which AddFigureSpan gives 74 to
    // its labels: from 1112 + 6 + 4 = 1122 to 1200 - 4 = 1196.
    const std::int32_t plot_right = sunlit_axis ? 1112 : 1168;
    f.plot = Scaled96(f, 96, 92, plot_right, 508);
    f.distance = DistanceAxis(profile.length_km);
    f.elevation = ElevationAxis(profile.min_m, profile.max_m);
    f.tick_length = AtDpi(f, 6);
    f.title = FigureTitle(profile);
    f.title_rect = Scaled96(f, 24, 12, FIGURE_WIDTH - 24, 52);
    f.title_line_rects[0] = Scaled96(f, 24, 6, FIGURE_WIDTH - 24, 30);
    f.title_line_rects[1] = Scaled96(f, 24, 30, FIGURE_WIDTH - 24, 54);
    f.elevation_title_rect = Scaled96(f, 24, 56, FIGURE_WIDTH / 2, 84);
    f.distance_title_rect = Scaled96(f, 96, 546, plot_right, 572);
    f.credit_rect = Scaled96(f, FIGURE_WIDTH / 2, 574, FIGURE_WIDTH - 16, 596);
    f.exaggeration_rect = Scaled96(f, 24, 574, FIGURE_WIDTH / 2, 596);
    f.exaggeration = ExaggerationText(VerticalExaggeration(f));

    const std::int32_t label_top = f.plot.bottom + f.tick_length + AtDpi(f, 4);
    for (std::int64_t k = f.distance.first_tick; k <= f.distance.last_tick; ++k) {
        const std::int32_t x = Rounded(FigureX(f, TickValue(f.distance, k)));
        f.distance_ticks.push_back(
            {x, TickLabel(f.distance, k), {x - AtDpi(f, 60), label_top, x + AtDpi(f, 60), label_top + AtDpi(f, 24)}});
    }
    const std::int32_t label_right = f.plot.left - f.tick_length - AtDpi(f, 4);
    for (std::int64_t k = f.elevation.first_tick; k <= f.elevation.last_tick; ++k) {
        const std::int32_t y = Rounded(FigureY(f, TickValue(f.elevation, k)));
        f.elevation_ticks.push_back(
            {y, TickLabel(f.elevation, k), {AtDpi(f, 4), y - AtDpi(f, 12), label_right, y + AtDpi(f, 12)}});
    }
    return f;
}

double FigureX(const FigureLayout& layout, double distance_km)
{
    // DistanceAxis keeps high above zero and low at zero, so the division is defined. On an 800 km
    // axis at 96 DPI, 400 km lies at 96 + 1072 x 400 / 800 = 632. Nothing is clamped: a distance
    // beyond the axis lands outside the plot, and AddFigureNames tests for that.
    const double width = layout.plot.right - layout.plot.left;
    const double value = DistanceAxisValue(layout.distance, distance_km);
    return layout.plot.left + width * (value - layout.distance.low) / (layout.distance.high - layout.distance.low);
}

// Both scales are brought to units per metre. With 800 km across 1072 units the horizontal one is
// 0.00134, and with 2500 m up 416 units the vertical one is 0.1664, which makes the ratio about
// 124, written as "×120".
double VerticalExaggeration(const FigureLayout& layout)
{
    const double metres_per_unit = layout.distance.in_metres ? 1.0 : 1000.0;
    const double across = (layout.distance.high - layout.distance.low) * metres_per_unit;
    const double up = layout.elevation.high - layout.elevation.low;
    const double horizontal = (layout.plot.right - layout.plot.left) / across;
    const double vertical = (layout.plot.bottom - layout.plot.top) / up;
    return vertical / horizontal;
}

std::wstring ExaggerationText(double ratio)
{
    // The negated comparison also catches NaN, and the second test infinity; neither has a
    // logarithm that could become an int.
    if (!(ratio >= 1.5) || !std::isfinite(ratio))
        return L"\u00d71";
    // Two significant digits: a whole number m of 10 ... 99 times 10^(e - 1). A ratio that
    // rounds up to 100 such units is 10 of the next power.
    int e = static_cast<int>(std::floor(std::log10(ratio)));
    // m is the ratio with its decimal point moved behind the second digit: 124 has e = 2 and m =
    // 12, and 2.43 has e = 0 and m = 24.
    auto m = std::lround(e >= 1 ? ratio / Scaled(1, e - 1) : ratio * Scaled(1, 1 - e));
    // Rounding can carry into a third digit: 996 gives 99.6, so m = 100, which becomes 10 with e =
    // 3 and is written as 1000.
    if (m >= 100) {
        m /= 10;
        ++e;
    } else if (m < 10) {  // log10 just below a power of ten
        m *= 10;
        --e;
    }
    std::wstring text = L"\u00d7";
    if (e >= 1) {
        text += std::to_wstring(m);
        text.append(static_cast<std::size_t>(e - 1), L'0');
    } else {
        // Here e is 0, as the ratio is at least 1.5, so m counts tenths: 24 is written 2.4 and 30
        // just 3.
        text += std::to_wstring(m / 10);
        if (m % 10 != 0) {
            text += L'.';
            text += static_cast<wchar_t>(L'0' + m % 10);
        }
    }
    return text;
}

double FigureY(const FigureLayout& layout, double elevation_m)
{
    const double height = layout.plot.bottom - layout.plot.top;
    // Figure y grows downwards, so the height above the axis's low edge is subtracted from the
    // bottom.
    return layout.plot.bottom -
           height * (elevation_m - layout.elevation.low) / (layout.elevation.high - layout.elevation.low);
}

PixelPoint FigureVertex(const FigureLayout& layout, const ElevationProfile& profile, std::size_t i)
{
    const std::size_t n = profile.samples.size();
    // Samples count as evenly spaced along the path. A single sample lies at 0, which avoids
    // dividing by n - 1 = 0. The index must be less than the number of samples.
    const double distance_km = n > 1 ? profile.length_km * static_cast<double>(i) / static_cast<double>(n - 1) : 0.0;
    return {Rounded(FigureX(layout, distance_km)), Rounded(FigureY(layout, profile.samples[i].elevation_m))};
}

FigureNames NamesForFigure(const Gazetteer& g, const ElevationProfile& profile)
{
    FigureNames names;
    if (g.count == 0 || profile.samples.empty())
        return names;
    const GeoPoint a = {profile.samples.front().lon, profile.samples.front().lat};
    const GeoPoint b = {profile.samples.back().lon, profile.samples.back().lat};
    const std::int32_t holding_a = FeatureHolding(g, a);
    const std::int32_t holding_b = FeatureHolding(g, b);
    if (holding_a >= 0)
        names.a = FeatureAt(g, static_cast<std::uint32_t>(holding_a)).name;
    if (holding_b >= 0)
        names.b = FeatureAt(g, static_cast<std::uint32_t>(holding_b)).name;
    std::vector<PathCrossing> crossings;
    FeaturesCrossed(g, a, b, CROSSING_MIN_DIAMETER_KM, crossings);
    // The order of the crossings is kept, because AddFigureNames places earlier entries first and
    // drops later ones that collide with them.
    names.crossed.reserve(crossings.size());
    for (const PathCrossing& c : crossings)
        names.crossed.push_back({FeatureAt(g, c.feature).name, c.distance_km});
    return names;
}

namespace {

// Two rectangles closer than the gap, or overlapping: their texts would run together.
bool TooClose(const PixelRect& p, const PixelRect& q, std::int32_t gap)
{
    return p.left < q.right + gap && q.left < p.right + gap && p.top < q.bottom && q.top < p.bottom;
}

}  // namespace

bool AddFigureNames(FigureLayout& layout, const ElevationProfile& profile, const FigureNames& names,
                    std::int32_t elevation_title_width, FigureTextWidth width, const void* context)
{
    if (profile.samples.empty())
        return true;
    const std::int32_t pad = AtDpi(layout, 2);
    const std::int32_t gap = AtDpi(layout, 6);
    const std::int32_t row_bottom = layout.plot.top - AtDpi(layout, 2);
    const std::int32_t row_top = row_bottom - AtDpi(layout, 20);
    // Only the part of the rectangle that the text fills blocks labels. The test is needed because
    // the rows overlap: at 96 DPI this title spans 56 to 84 and the labels 70 to 90. A negative
    // width counts as zero.
    const PixelRect title = {layout.elevation_title_rect.left, layout.elevation_title_rect.top,
                             layout.elevation_title_rect.left + std::max(elevation_title_width, 0),
                             layout.elevation_title_rect.bottom};
    // Labels gather here and reach the layout only after the loop, so a failed measurement can
    // return with the layout untouched.
    std::vector<FigureTick> placed;
    for (const FigurePlace& place : names.crossed) {
        if (placed.size() >= FIGURE_MOST_PLACES)
            break;
        const std::int32_t x = Rounded(FigureX(layout, place.distance_km));
        // A label centred on a place off the plot's ends, or under a label already placed,
        // cannot fit whatever its width: it is not measured (a long path crosses hundreds).
        if (x <= layout.plot.left || x >= layout.plot.right)
            continue;
        if (std::any_of(placed.begin(), placed.end(), [&](const FigureTick& t) {
                return x >= t.label_rect.left - gap && x < t.label_rect.right + gap;
            }))
            continue;
        const std::int32_t w = width(context, place.name);
        if (w < 0)
            return false;
        const std::int32_t left = x - (w + 1) / 2 - pad;
        const PixelRect rect = {left, row_top, left + w + 2 * pad, row_bottom};
        if (rect.left < layout.plot.left || rect.right > layout.plot.right || TooClose(rect, title, gap))
            continue;
        const bool free = std::none_of(placed.begin(), placed.end(),
                                       [&](const FigureTick& t) { return TooClose(rect, t.label_rect, gap); });
        if (free)
            placed.push_back({x, place.name, rect});
    }
    layout.title = FigureTitle(profile, names.a.c_str(), names.b.c_str());
    for (FigureTick& t : placed)
        layout.distance_ticks.push_back(std::move(t));
    // The places were appended behind the numeric ticks, so the list has to be put back in order.
    // The stable sort keeps a numeric tick before a place at the same x.
    std::stable_sort(layout.distance_ticks.begin(), layout.distance_ticks.end(),
                     [](const FigureTick& p, const FigureTick& q) { return p.at < q.at; });
    return true;
}

std::wstring SunMomentText(UtcSeconds moment)
{
    std::wstring words = LocalizedText(TXT_FIGURE_SUNLIGHT);
    const std::size_t at = words.find(L"{0}");
    // Three is the length of the placeholder. A text without it is used as it stands, and the
    // moment then does not appear.
    if (at != std::wstring::npos)
        words.replace(at, 3, MomentText(moment));
    return L" \u00b7 " + words;
}

std::vector<std::wstring> BreakFigureTitle(const std::wstring& title, std::int32_t room, FigureTextWidth width,
                                           const void* context)
{
    const std::int32_t whole = width(context, title);
    if (whole < 0 || whole <= room)
        return {title};
    // Each break: where the first line ends and where the second begins.
    const std::wstring dot = L" \u00b7 ";
    const std::wstring dash = L" \u2013 ";
    std::vector<std::pair<std::size_t, std::size_t>> breaks;
    for (std::size_t at = title.find(dash); at != std::wstring::npos; at = title.find(dash, at + 1))
        breaks.push_back({at, at + 1});
    for (std::size_t at = title.find(dot); at != std::wstring::npos; at = title.find(dot, at + 1))
        breaks.push_back({at, at + dot.size()});
    // The dashes were all found before the dots; sorting merges them into title order, so that
    // walking backwards tries the longest first line first.
    std::sort(breaks.begin(), breaks.end());
    std::vector<std::wstring> fallback = {title};
    for (auto b = breaks.rbegin(); b != breaks.rend(); ++b) {
        std::vector<std::wstring> lines = {title.substr(0, b->first), title.substr(b->second)};
        const std::int32_t first = width(context, lines[0]);
        const std::int32_t second = width(context, lines[1]);
        if (first < 0 || second < 0)
            return {title};
        if (first > room)
            continue;
        if (second <= room)
            return lines;
        // Kept only once: this is the latest break whose first line fits, so it leaves the
        // shortest second line, though one still wider than the room.
        if (fallback.size() == 1)
            fallback = std::move(lines);
    }
    return fallback;
}

void AddFigureLight(FigureLayout& layout, const ElevationProfile& profile, const std::vector<SampleSun>& light,
                    UtcSeconds moment)
{
    layout.title += SunMomentText(moment);
    // The key's row is the exaggeration's: the swatch of a label's height and the key's text
    // take its left, up to where the exaggeration then starts.
    layout.unlit_key_moment = MomentText(moment) + L" UTC";
    layout.unlit_swatch_rect = Scaled96(layout, 24, 579, 36, 591);
    layout.unlit_key_rect = Scaled96(layout, 42, 574, 376, 596);
    layout.exaggeration_rect.left = AtDpi(layout, 388);
    const std::size_t n = profile.samples.size();
    // The vertices' own columns, as the area's polygon has them.
    std::vector<std::int32_t> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = FigureVertex(layout, profile, i).x;
    // The area's pen is a pixel of the figure at 96 DPI, scaled as the figure is.
    const std::int32_t pen_reach = layout.width / FIGURE_WIDTH + 2;
    layout.unlit = UnlitRuns(
        n, [&](std::size_t i) { return x[i]; }, light, layout.plot.left, layout.plot.right, pen_reach);
}

void AddFigureSpan(FigureLayout& layout, const ElevationProfile& profile, const std::vector<SampleSpanStats>& stats,
                   UtcSeconds start, UtcSeconds end)
{
    layout.title += L" \u00b7 " + MomentText(start) + L" \u2013 " + MomentText(end) + L" UTC";
    const PixelRect& plot = layout.plot;
    const double height = plot.bottom - plot.top;
    const std::size_t n = profile.samples.size() < stats.size() ? profile.samples.size() : stats.size();
    // The line and the ticks are replaced on each call, whereas the title grows, so a layout
    // should get its span once.
    layout.sunlit_line.clear();
    for (std::size_t i = 0; i < n; ++i) {
        // At 96 DPI the plot is 416 units high with its bottom at 508, so 25 % lies at 508 - 104 =
        // 404.
        const double share = stats[i].sunlit_percent / 100.0;
        layout.sunlit_line.push_back({FigureVertex(layout, profile, i).x, Rounded(plot.bottom - share * height)});
    }
    const std::int32_t label_left = plot.right + layout.tick_length + AtDpi(layout, 4);
    layout.sunlit_ticks.clear();
    for (int percent = 0; percent <= 100; percent += 20) {
        const std::int32_t y = Rounded(plot.bottom - percent / 100.0 * height);
        layout.sunlit_ticks.push_back(
            {y,
             std::to_wstring(percent),
             {label_left, y - AtDpi(layout, 12), layout.width - AtDpi(layout, 4), y + AtDpi(layout, 12)}});
    }
    layout.sunlit_title_rect = {FIGURE_WIDTH / 2 * layout.width / FIGURE_WIDTH, AtDpi(layout, 56),
                                layout.width - AtDpi(layout, 8), AtDpi(layout, 84)};
}
