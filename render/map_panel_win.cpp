/*
 * Paints the map panel in two layers: the pixels of MapPixels, which PrepareMapPixels first
 * rebuilds when they are marked dirty, then the overlay of marks, path and cross. Later drawing
 * covers earlier, so the order of the calls in DrawMapOverlay decides what stays visible where
 * shapes meet. The drawing functions select the previous GDI objects back before they return.
 */
#include "render/gdi_win.h"
#include "render/map_raster.h"
#include "render/overlay_geometry.h"
#include "render/paint_win.h"
#include "shell/app_state.h"
#include "terrain/light_state.h"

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
    // At 32 bits a pixel the rows need no padding, so MapPixels is passed as it lies; BI_RGB takes
    // each value as 0x00RRGGBB, the order in which the raster packs its texels.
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
    const RECT box = ToRect(place.box);

    const HGDIOBJ previous_brush = SelectObject(dc, GetStockObject(DC_BRUSH));
    SetDCBrushColor(dc, colour);
    // The null pen leaves the disc without an outline. Pen and brush are both stock objects here,
    // so there is nothing to delete afterwards.
    const HGDIOBJ previous_pen = SelectObject(dc, GetStockObject(NULL_PEN));
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    SelectObject(dc, previous_pen);
    SelectObject(dc, previous_brush);

    // The label is centred both ways on the disc.
    DrawTextLine(dc, label, box, TEXT_CENTRED, 12, 700, L"Segoe UI", COLOR_DARK_TEAL);
}

namespace {

// While light is on, the Sun's disc over the subsolar point, under the path and markers.
void DrawSunMark(HDC dc)
{
    if (!LightOn)
        return;
    const MarkerPlace place = SunMarkAt({Sun.subsolar_lon, Sun.subsolar_lat});
    if (!place.drawn)
        return;
    const RECT box = ToRect(place.box);
    const HPEN pen = CreatePen(PS_SOLID, ScaleToDpi(1), COLOR_DARK_TEAL);
    const HGDIOBJ previous_pen = SelectObject(dc, pen);
    const HGDIOBJ previous_brush = SelectObject(dc, DcBrush());
    SetDCBrushColor(dc, COLOR_SUN_MARK);
    Ellipse(dc, box.left, box.top, box.right, box.bottom);
    SelectObject(dc, previous_brush);
    // The pen has to leave the context before DeleteObject, which fails on a pen that is still
    // selected.
    SelectObject(dc, previous_pen);
    DeleteObject(pen);
}

}  // namespace

void DrawMapOverlay(HDC dc)
{
    // The saved state brings back the caller's clip region at the end; without it, later drawing
    // outside the map would be cut off.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, MapRect.left, MapRect.top, MapRect.right, MapRect.bottom);

    DrawSunMark(dc);

    if (!Profile.samples.empty()) {
        const HPEN pen = CreatePen(PS_SOLID, ScaleToDpi(2), COLOR_AMBER);
        const HGDIOBJ previous = SelectObject(dc, pen);
        // The first callback moves without drawing and the second draws a line from the current
        // position, so the trace can start a new stretch without joining it to the last.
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
        // A negative HoverIndex means no hovered sample; any other value must be below the number
        // of samples, as it is used unchecked.
        const ProfileSample& s = Profile.samples[static_cast<std::size_t>(HoverIndex)];
        if (PointVisible({s.lon, s.lat}))
            FillSolid(dc, ToRect(HoverSquare(GeoToScreen({s.lon, s.lat}))), COLOR_MINT);
    }

    RestoreDC(dc, saved);
}

void DrawMapPanel(HDC dc)
{
    // Widened to 64 bits so that the subtraction cannot overflow a LONG. PrepareMapPixels makes
    // the same test, but its refusal stops only the raster, not the overlay.
    if (std::int64_t{MapRect.right} - MapRect.left < 1 || std::int64_t{MapRect.bottom} - MapRect.top < 1)
        return;
    DrawMapRaster(dc);
    DrawMapOverlay(dc);
}
