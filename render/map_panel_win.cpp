#include "render/map_raster.h"
#include "render/overlay_geometry.h"
#include "render/paint_win.h"
#include "shell/app_state.h"

namespace {

// Marker labels: centred both ways on the disc, one line, no ampersands.
constexpr UINT LABEL_FLAGS = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS;

RECT ToRect(const PixelRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

HBRUSH DcBrush()
{
    return static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
}

}  // namespace

void DrawMapRaster(HDC dc)
{
    if (!PrepareMapPixels())
        return;
    const LONG width = MapRect.right - MapRect.left;
    const LONG height = MapRect.bottom - MapRect.top;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // row 0 at the top
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    info.bmiHeader.biSizeImage = 0;
    info.bmiHeader.biXPelsPerMeter = 0;
    info.bmiHeader.biYPelsPerMeter = 0;
    info.bmiHeader.biClrUsed = 0;
    info.bmiHeader.biClrImportant = 0;
    SetDIBitsToDevice(dc, MapRect.left, MapRect.top, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                      static_cast<UINT>(height), MapPixels.data(), &info, DIB_RGB_COLORS);
}

void DrawMarker(HDC dc, GeoPoint point, const wchar_t* label, COLORREF colour)
{
    const MarkerPlace place = MarkerAt(point);
    if (!place.drawn)
        return;
    RECT box = ToRect(place.box);

    const HGDIOBJ previous_brush = SelectObject(dc, GetStockObject(DC_BRUSH));
    SetDCBrushColor(dc, colour);
    const HGDIOBJ previous_pen = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    SelectObject(dc, previous_pen);
    SelectObject(dc, previous_brush);

    const HFONT font = CreateUiFont(12, 700, L"Segoe UI");
    const HGDIOBJ previous_font = SelectObject(dc, font);
    SetTextColor(dc, COLOR_DARK_TEAL);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, label, -1, &box, LABEL_FLAGS);
    SelectObject(dc, previous_font);
    DeleteObject(font);
}

void DrawMapOverlay(HDC dc)
{
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, MapRect.left, MapRect.top, MapRect.right, MapRect.bottom);

    if (!Profile.samples.empty()) {
        const HPEN pen = CreatePen(PS_SOLID, ScaleToDpi(2), COLOR_AMBER);
        const HGDIOBJ previous = SelectObject(dc, pen);
        TraceMapPath([dc](PixelPoint p) { MoveToEx(dc, p.x, p.y, nullptr); },
                     [dc](PixelPoint p) { LineTo(dc, p.x, p.y); });
        SelectObject(dc, previous);
        DeleteObject(pen);
    }

    const CrossArms cross = CentreCross();
    DrawLine(dc, cross.horizontal_from, cross.horizontal_to, COLOR_CREAM, 1);
    DrawLine(dc, cross.vertical_from, cross.vertical_to, COLOR_CREAM, 1);

    DrawMarker(dc, PointA, L"A", COLOR_AMBER);
    if (AwaitingB == 0)
        DrawMarker(dc, PointB, L"B", COLOR_CREAM);

    if (HoverIndex >= 0) {
        const ProfileSample& s = Profile.samples[static_cast<std::size_t>(HoverIndex)];
        const RECT square = ToRect(HoverSquare(GeoToScreen({s.lon, s.lat})));
        SetDCBrushColor(dc, COLOR_MINT);
        FillRect(dc, &square, DcBrush());
    }

    RestoreDC(dc, saved);
}

void DrawMapPanel(HDC dc)
{
    if (std::int64_t{MapRect.right} - MapRect.left < 1 || std::int64_t{MapRect.bottom} - MapRect.top < 1)
        return;
    DrawMapRaster(dc);
    DrawMapOverlay(dc);
}
