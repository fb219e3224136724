/*
 * Places panels and buttons at scaled distances from the client area's edges, and texts relative
 * to MapRect and ProfileRect, so a new layout must be stored in those two before the texts follow
 * it.
 */
#include "render/frame_layout.h"

#include "terrain/window_state.h"

bool ComputeLayout(std::int32_t W, std::int32_t H, PanelLayout& layout)
{
    if (W < ScaleToDpi(300) || H < ScaleToDpi(280))
        return false;
    const std::int32_t m = ScaleToDpi(20);
    layout.map = {m, ScaleToDpi(114), W - m, H - ScaleToDpi(176)};
    // Before scaling, H = 600 puts the map at 114 to 424 and the profile at 467 to 562; the 43
    // between them hold the chart's title and the status line.
    layout.profile = {m, layout.map.bottom + ScaleToDpi(43), W - m, H - ScaleToDpi(38)};
    const std::int32_t y = ScaleToDpi(73);
    const std::int32_t height = ScaleToDpi(30);
    // Before scaling, the buttons start 174, 133 and 90 left of the map's right edge; the map's
    // title ends at 210, clear of them.
    layout.zoom_out = {W - ScaleToDpi(174) - m, y, ScaleToDpi(37), height};
    layout.zoom_in = {W - ScaleToDpi(133) - m, y, ScaleToDpi(37), height};
    layout.full_map = {W - ScaleToDpi(90) - m, y, ScaleToDpi(90), height};
    return true;
}

PixelRect FrameTextRect(FrameText text, std::int32_t H)
{
    switch (text) {
    case FrameText::Title: return {MapRect.left, ScaleToDpi(4), MapRect.right, ScaleToDpi(55)};
    case FrameText::Credit: return {MapRect.right - ScaleToDpi(150), ScaleToDpi(10), MapRect.right, ScaleToDpi(54)};
    case FrameText::MapTitle:
        return {MapRect.left, ScaleToDpi(68), MapRect.right - ScaleToDpi(210), MapRect.top - ScaleToDpi(3)};
    case FrameText::ChartTitle: return {MapRect.left, MapRect.bottom, MapRect.right, ProfileRect.top};
    case FrameText::Status: return {MapRect.left + ScaleToDpi(185), MapRect.bottom, MapRect.right, ProfileRect.top};
    case FrameText::Help: return {MapRect.left, ProfileRect.bottom, MapRect.right, H};
    case FrameText::Message: return {MapRect.left, MapRect.bottom, MapRect.right, ProfileRect.top};
    }
    return {0, 0, 0, 0};
}
