/*
 * Fills rectangles, draws text and lines and measures text on the caller's DC; fonts and pens live
 * for one call, but the colours and background mode set stay changed.
 */
#include "render/gdi_win.h"

#include "render/paint_win.h"
#include "terrain/window_state.h"

void FillSolid(HDC dc, const RECT& rect, COLORREF colour)
{
    SetDCBrushColor(dc, colour);
    FillRect(dc, &rect, DcBrush());
}

void DrawTextLine(HDC dc, const wchar_t* text, RECT rect, UINT flags, int size, int weight, const wchar_t* face,
                  COLORREF colour)
{
    const HFONT font = CreateUiFont(size, weight, face);
    const HGDIOBJ previous = SelectObject(dc, font);
    SetTextColor(dc, colour);
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text, -1, &rect, flags);
    // Deselected first, because DeleteObject fails on a font still selected into a DC, and the
    // handle would leak.
    SelectObject(dc, previous);
    DeleteObject(font);
}

void DrawLine(HDC dc, PixelPoint from, PixelPoint to, COLORREF colour, int width)
{
    const HPEN pen = CreatePen(PS_SOLID, ScaleToDpi(width), colour);
    const HGDIOBJ previous = SelectObject(dc, pen);
    MoveToEx(dc, from.x, from.y, nullptr);
    LineTo(dc, to.x, to.y);
    SelectObject(dc, previous);
    DeleteObject(pen);
}

// The width of a text in the font selected into the DC (the context); -1 when it fails.
std::int32_t SelectedFontWidth(const void* context, const std::wstring& text)
{
    SIZE size = {};
    const HDC dc = static_cast<HDC>(const_cast<void*>(context));
    // The length is passed explicitly, so characters after an embedded null are measured too,
    // where DrawTextW with -1 stops at the null.
    if (GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size) == FALSE)
        return -1;
    return static_cast<std::int32_t>(size.cx);
}
