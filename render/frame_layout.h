// The window's fixed arrangement as a function of the client size and Dpi: the two
// panels, the three buttons and the rectangles of the frame's texts.
#pragma once

#include <cstdint>

#include "terrain/geo_types.h"

struct ButtonPlace {
    std::int32_t x;
    std::int32_t y;
    std::int32_t width;
    std::int32_t height;
};

struct PanelLayout {
    PixelRect map;
    PixelRect profile;
    ButtonPlace zoom_out;
    ButtonPlace zoom_in;
    ButtonPlace full_map;
};

// The layout of a client area of W x H pixels; false (and layout untouched) when the
// area is below the minimum, in which case the previous layout stays in force.
bool ComputeLayout(std::int32_t W, std::int32_t H, PanelLayout& layout);

// Message: a refused paste's message, which takes the band of the chart's title and the
// status line whole while it is shown.
enum class FrameText { Title, Credit, MapTitle, ChartTitle, Status, Help, Message };

// Where a text of the frame goes for the current MapRect and ProfileRect in a client
// area of height H.
PixelRect FrameTextRect(FrameText text, std::int32_t H);
