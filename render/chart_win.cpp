#include "render/chart_geometry.h"
#include "render/paint_win.h"
#include "shell/app_state.h"

namespace {

constexpr UINT PROMPT_FLAGS = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;

}  // namespace

void DrawLine(HDC hdc, PixelPoint from, PixelPoint to, COLORREF colour, int width)
{
    const HPEN pen = CreatePen(PS_SOLID, ScaleToDpi(width), colour);
    const HGDIOBJ previous = SelectObject(hdc, pen);
    MoveToEx(hdc, from.x, from.y, nullptr);
    LineTo(hdc, to.x, to.y);
    SelectObject(hdc, previous);
    DeleteObject(pen);
}

void DrawProfileChart(HDC hdc)
{
    const HBRUSH dc_brush = static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
    RECT panel = {ProfileRect.left, ProfileRect.top, ProfileRect.right, ProfileRect.bottom};
    SetDCBrushColor(hdc, COLOR_CHART_BACKGROUND);
    FillRect(hdc, &panel, dc_brush);

    if (Profile.samples.empty()) {
        const HFONT font = CreateUiFont(16, 400, L"Segoe UI");
        const HGDIOBJ previous = SelectObject(hdc, font);
        SetTextColor(hdc, COLOR_MUTED_TEXT);
        SetBkMode(hdc, TRANSPARENT);
        DrawTextW(hdc, LocalizedText(TXT_CLICK_TO_FINISH), -1, &panel, PROMPT_FLAGS);
        SelectObject(hdc, previous);
        DeleteObject(font);
        return;
    }

    const std::vector<POINT> vertices = ChartVertices<POINT>();
    const HPEN pen = CreatePen(PS_SOLID, ScaleToDpi(1), COLOR_DARK_TEAL);
    const HGDIOBJ previous_pen = SelectObject(hdc, pen);
    const HGDIOBJ previous_brush = SelectObject(hdc, dc_brush);
    SetDCBrushColor(hdc, COLOR_CHART_FILL);
    Polygon(hdc, vertices.data(), static_cast<int>(vertices.size()));
    SelectObject(hdc, previous_brush);
    SelectObject(hdc, previous_pen);
    DeleteObject(pen);

    const ChartHover hover = ChartHoverMarks(vertices);
    if (hover.shown) {
        DrawLine(hdc, hover.line_from, hover.line_to, COLOR_DARK_TEAL, 1);
        const RECT square = {hover.square.left, hover.square.top, hover.square.right, hover.square.bottom};
        SetDCBrushColor(hdc, COLOR_AMBER);
        FillRect(hdc, &square, dc_brush);
    }
}
