// The GDI half of rendering: what the window procedure calls to lay out and paint, and
// the drawing steps of a frame.
#pragma once

#include <windows.h>

#include <cstdint>

#include "terrain/geo_types.h"

// A new font of character height ScaleToDpi(size) pixels; the caller selects, uses and
// deletes it.
HFONT CreateUiFont(int size, int weight, const wchar_t* face);

// One of the three push buttons, child of MainWindow, with UiFont.
HWND CreateButton(int id, const wchar_t* caption);

// MapRect, ProfileRect and the buttons from the client size; sets MapDirty and asks for
// a repaint. Below the minimum client size nothing changes.
void LayoutPanels();

// WM_PAINT of MainWindow: the whole frame off-screen, then one copy to the screen.
void PaintFrame();

// The frame of a W x H client area composed off-screen and copied to (0, 0) of
// window_dc; PaintFrame's work between BeginPaint and EndPaint.
void ComposeFrame(HDC window_dc, std::int32_t W, std::int32_t H);

// The cached relief raster at MapRect, rebuilt first while MapDirty is set.
void DrawMapRaster(HDC dc);

// Lends the map's light the platform's storage and threads; called once, before the first frame.
void InstallMapLightPlatform();

// Lends the globe's rebuild the platform's threads; called once, before the first frame.
void InstallGlobeRasterPlatform();

// The sun mark while light is on, then path, centre cross, markers and hovered-sample
// square, clipped to MapRect; the DC's clip region, objects, text colour and background
// mode are left as found.
void DrawMapOverlay(HDC dc);

// A labelled disc at point, or nothing when its pixel lies outside MapRect.
void DrawMarker(HDC dc, GeoPoint point, const wchar_t* label, COLORREF colour);

// The raster and its overlay; nothing while MapRect is empty.
void DrawMapPanel(HDC dc);

// The chart panel: the filled profile with its hover marks, or the prompt for B.
void DrawProfileChart(HDC hdc);
