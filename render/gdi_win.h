// Small GDI steps that every drawing routine shares. Each keeps the drawing-object rule of
// the whole program: an object is made right before its use, selected, used, the previous
// object selected back, and deleted at once; no brush is ever created.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "terrain/geo_types.h"

// Texts are one line, vertically centred, without ampersand processing, with an ellipsis
// when too wide.
constexpr UINT TEXT_LEFT = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
constexpr UINT TEXT_RIGHT = TEXT_LEFT | DT_RIGHT;
constexpr UINT TEXT_CENTRED = TEXT_LEFT | DT_CENTER;

inline RECT ToRect(const PixelRect& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

// The stock DC brush: every solid fill uses it after SetDCBrushColor.
inline HBRUSH DcBrush()
{
    return static_cast<HBRUSH>(GetStockObject(DC_BRUSH));
}

// A SelectObject result that is an object (the one replaced), not a failure.
inline bool Selected(HGDIOBJ previous)
{
    return previous != nullptr && previous != reinterpret_cast<HGDIOBJ>(static_cast<LONG_PTR>(-1));  // HGDI_ERROR
}

void FillSolid(HDC dc, const RECT& rect, COLORREF colour);

// text in a new font of the given size (96-DPI pixels), weight and face, with a
// transparent background; the font is deleted again before the call returns.
void DrawTextLine(HDC dc, const wchar_t* text, RECT rect, UINT flags, int size, int weight, const wchar_t* face,
                  COLORREF colour);

// A solid line of ScaleToDpi(width) pixels from `from` up to, not including, `to`.
void DrawLine(HDC dc, PixelPoint from, PixelPoint to, COLORREF colour, int width);

// The width of a text in the font selected into the DC, passed as the context of the
// platform-free layouts' width callbacks; -1 when it fails.
std::int32_t SelectedFontWidth(const void* context, const std::wstring& text);
