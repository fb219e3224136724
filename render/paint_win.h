// The GDI half of rendering: what the window procedure calls to lay out and paint.
#pragma once

#include <windows.h>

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
