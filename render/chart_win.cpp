#include "render/chart_geometry.h"
#include "render/gdi_win.h"
#include "render/paint_win.h"
#include "shell/app_state.h"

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

    const ChartHover hover = ChartHoverMarks(vertices);
    if (hover.shown) {
        DrawLine(hdc, hover.line_from, hover.line_to, COLOR_DARK_TEAL, 1);
        FillSolid(hdc, ToRect(hover.square), COLOR_AMBER);
    }
}
