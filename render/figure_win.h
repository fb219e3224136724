// The copied figure's drawing calls: one routine for every device context it goes into
// (the enhanced metafile's and the bitmap's).
#pragma once

#include <windows.h>

#include "exchange/figure_layout.h"

// The figure of a non-empty profile in the given layout, into dc with one logical unit per
// figure unit (the default mapping mode) and its origin at the figure's top-left corner:
// a white background, light grid lines at the ticks, the area filled and outlined in the
// chart's colours, the frame with its ticks and labels, the axis titles in the current
// UiLanguage, the title line and the data credit; with a span's statistics, their line over
// the area and the right-hand axis "Sunlit (%)". Plain GDI calls, by the program's
// drawing rules; the DC's objects are as before when it returns. False when any of its
// calls failed: the picture is then not whole.
bool DrawProfileFigure(HDC dc, const FigureLayout& layout, const ElevationProfile& profile);

// The layout of a non-empty profile's figure with its names (AddFigureNames), the labels'
// widths measured in dc in the fonts they are drawn in; without names ComputeFigureLayout's
// alone, with no call made. False when a call failed: the figure is then not to be made.
// With sunlit_axis, room for a span's right-hand axis (ComputeFigureLayout).
bool LayOutFigure(HDC dc, const ElevationProfile& profile, const FigureNames& names, FigureLayout& layout,
                  bool sunlit_axis = false);
