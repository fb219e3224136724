#include <cmath>

#include "render/chart_geometry.h"
#include "render/gdi_win.h"
#include "render/paint_win.h"
#include "shell/app_state.h"
#include "terrain/light_over_time_state.h"

namespace {

// While light is on, the samples in shadow or at night: the area again in the darker fill
// over each run's columns, with the outline's pen, so that the outline stays as it was. The
// area's pen and the DC brush are selected.
void DrawUnlitRuns(HDC hdc, const std::vector<POINT>& vertices)
{
    const std::vector<UnlitRun> runs = ChartUnlitRuns(vertices);
    if (runs.empty())
        return;
    SetDCBrushColor(hdc, COLOR_CHART_UNLIT);
    const LONG bottom = ProfileRect.bottom - 1;
    std::vector<POINT> piece;
    piece.reserve(vertices.size());
    for (const UnlitRun& run : runs) {
        piece.assign(vertices.begin() + static_cast<std::ptrdiff_t>(run.first),
                     vertices.begin() + static_cast<std::ptrdiff_t>(run.last) + 1);
        piece.push_back({piece.back().x, bottom});
        piece.push_back({piece.front().x, bottom});
        const int saved = SaveDC(hdc);
        IntersectClipRect(hdc, run.left, ProfileRect.top, run.right, ProfileRect.bottom);
        Polygon(hdc, piece.data(), static_cast<int>(piece.size()));
        RestoreDC(hdc, saved);
    }
}

// A span's sunlit_percent as a line through the samples' columns: 0 % on the panel's
// bottom row, 100 % on its top row.
void DrawSunlitLine(HDC hdc, const std::vector<POINT>& vertices)
{
    if (!LightOn || !ShownSpan.shown || vertices.size() != ShownSpan.samples.size() + 2)
        return;
    std::vector<POINT> line(ShownSpan.samples.size());
    const double top = static_cast<double>(ProfileRect.top);
    const double span = static_cast<double>(ProfileRect.bottom - 1 - ProfileRect.top);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const double share = ShownSpan.samples[i].sunlit_percent / 100.0;
        line[i] = {vertices[i].x, static_cast<LONG>(std::lround(top + (1.0 - share) * span))};
    }
    const HPEN pen = CreatePen(PS_SOLID, ScaleToDpi(2), COLOR_SUNLIT_LINE);
    const HGDIOBJ previous = SelectObject(hdc, pen);
    const int saved = SaveDC(hdc);
    IntersectClipRect(hdc, ProfileRect.left, ProfileRect.top, ProfileRect.right, ProfileRect.bottom);
    Polyline(hdc, line.data(), static_cast<int>(line.size()));
    RestoreDC(hdc, saved);
    SelectObject(hdc, previous);
    DeleteObject(pen);
}

}  // namespace

void DrawProfileChart(HDC hdc)
{
    const RECT panel = ToRect(ProfileRect);
    FillSolid(hdc, panel, COLOR_CHART_BACKGROUND);

    if (Profile.samples.empty()) {
        DrawTextLine(hdc, LocalizedText(TXT_CLICK_TO_FINISH), panel, TEXT_CENTRED, 16, 400, L"Segoe UI",
                     COLOR_MUTED_TEXT);
        return;
    }

    const std::vector<POINT> vertices = ChartVertices<POINT>();
    const HPEN pen = CreatePen(PS_SOLID, ScaleToDpi(1), COLOR_DARK_TEAL);
    const HGDIOBJ previous_pen = SelectObject(hdc, pen);
    const HGDIOBJ previous_brush = SelectObject(hdc, DcBrush());
    SetDCBrushColor(hdc, COLOR_CHART_FILL);
    Polygon(hdc, vertices.data(), static_cast<int>(vertices.size()));
    DrawUnlitRuns(hdc, vertices);
    SelectObject(hdc, previous_brush);
    SelectObject(hdc, previous_pen);
    DeleteObject(pen);
    DrawSunlitLine(hdc, vertices);

    const ChartHover hover = ChartHoverMarks(vertices);
    if (hover.shown) {
        DrawLine(hdc, hover.line_from, hover.line_to, COLOR_DARK_TEAL, 1);
        FillSolid(hdc, ToRect(hover.square), COLOR_AMBER);
    }
}
