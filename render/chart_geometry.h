// The profile chart's shape in client pixels: the filled area through the samples and
// the hover marks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "terrain/geo_types.h"
#include "exchange/unlit_runs.h"
#include "terrain/light_state.h"
#include "terrain/transect.h"
#include "terrain/transect_edit.h"
#include "terrain/window_state.h"

// How the current profile maps into ProfileRect.
struct ChartScale {
    std::int32_t left;
    std::int32_t right;
    std::int32_t bottom;
    std::int64_t last_column;  // right - left - 1
    std::int64_t last_sample;  // n - 1
    double drawable_height;    // panel height less the top and bottom margins
    double range_m;            // max - min, but at least 1 m
    std::int32_t bottom_margin;
};
ChartScale CurrentChartScale();

// The vertex of sample i: x spread evenly over the panel's columns (truncated), y rising
// from bottom_margin above the panel's bottom with the elevation above min_m.
PixelPoint ChartSampleVertex(const ChartScale& scale, std::int64_t i, double elevation_m);

// The area's outline for the current profile inside ProfileRect: one vertex per sample
// in sample order (sample 0 at the left edge, the last at the right-most column), then
// the bottom-right and bottom-left corners. Reserved for exactly that many points before
// the first one is added, so it is allocated once. Empty for an empty profile. Point is
// any record of two 32-bit integers x and y (the drawing layer's own point type).
template <typename Point = PixelPoint>
std::vector<Point> ChartVertices()
{
    std::vector<Point> vertices;
    const std::vector<ProfileSample>& samples = Profile.samples;
    if (samples.empty())
        return vertices;
    vertices.reserve(samples.size() + 2);
    const ChartScale scale = CurrentChartScale();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const PixelPoint v = ChartSampleVertex(scale, static_cast<std::int64_t>(i), samples[i].elevation_m);
        vertices.push_back({v.x, v.y});
    }
    vertices.push_back({scale.right - 1, scale.bottom - 1});
    vertices.push_back({scale.left, scale.bottom - 1});
    return vertices;
}

// The hover line (from the panel's top to its bottom, the end not drawn) and square at
// the hovered sample's vertex, taken from the polygon's own vertices; shown is false
// while no sample is hovered.
struct ChartHover {
    bool shown;
    PixelPoint line_from;
    PixelPoint line_to;
    PixelRect square;
};
ChartHover ChartHoverAt(PixelPoint vertex);

template <typename Point>
ChartHover ChartHoverMarks(const std::vector<Point>& vertices)
{
    if (HoverIndex < 0 || vertices.empty())
        return {false, {0, 0}, {0, 0}, {0, 0, 0, 0}};
    const Point& v = vertices[static_cast<std::size_t>(HoverIndex)];
    return ChartHoverAt({v.x, v.y});
}

// The chart's unlit runs while light is on, from the polygon's vertices (ChartVertices);
// none while light is off.
template <typename Point>
std::vector<UnlitRun> ChartUnlitRuns(const std::vector<Point>& vertices)
{
    if (!LightOn || vertices.size() < 2)
        return {};
    const std::size_t n = vertices.size() - 2;
    // A pen wider than a pixel reaches past its line on either side.
    return UnlitRuns(
        n, [&](std::size_t i) { return static_cast<std::int32_t>(vertices[i].x); }, ProfileSun, ProfileRect.left,
        ProfileRect.right, ScaleToDpi(1) + 1);
}
