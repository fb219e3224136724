#include "render/chart_geometry.h"
#include "render/gdi_win.h"
#include "render/paint_win.h"
#include "shell/app_state.h"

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
    SelectObject(hdc, previous_brush);
    SelectObject(hdc, previous_pen);
    DeleteObject(pen);

    const ChartHover hover = ChartHoverMarks(vertices);
    if (hover.shown) {
        DrawLine(hdc, hover.line_from, hover.line_to, COLOR_DARK_TEAL, 1);
        FillSolid(hdc, ToRect(hover.square), COLOR_AMBER);
    }
}
