/*
 * Maps the current profile into its panel one sample at a time, and builds the hover marks from a
 * vertex already placed.
 */
#include "render/chart_geometry.h"

#include "render/overlay_geometry.h"

ChartScale CurrentChartScale()
{
    const double spread = Profile.max_m - Profile.min_m;
    return {
        ProfileRect.left,
        ProfileRect.right,
        ProfileRect.bottom,
        std::int64_t{ProfileRect.right} - ProfileRect.left - 1,
        static_cast<std::int64_t>(Profile.samples.size()) - 1,
        static_cast<double>(std::int64_t{ProfileRect.bottom} - ProfileRect.top - ScaleToDpi(16)),
        // A flat or nearly flat profile keeps its true height instead of filling the panel.
        1.0 > spread ? 1.0 : spread,
        ScaleToDpi(8),
    };
}

PixelPoint ChartSampleVertex(const ChartScale& scale, std::int64_t i, double elevation_m)
{
    // Multiplying before dividing, in 64 bits, spreads the remainder: last_column 100 with
    // last_sample 3 gives offsets 0, 33, 66 and 100.
    const auto x = static_cast<std::int32_t>(scale.left + scale.last_column * i / scale.last_sample);
    // With a spread of 0.4 m, range_m is 1 and the highest sample rises 40 % of drawable_height.
    const double rise = scale.drawable_height * (elevation_m - Profile.min_m) / scale.range_m;
    return {x, scale.bottom - static_cast<std::int32_t>(rise) - scale.bottom_margin};
}

ChartHover ChartHoverAt(PixelPoint vertex)
{
    return {true, {vertex.x, ProfileRect.top}, {vertex.x, ProfileRect.bottom}, HoverSquare(vertex)};
}
