// The main window's state shared by the rendering and shell code (Windows side), the
// command ids and the palette. The platform-free state (panels, DPI, view, transect,
// language) is in the core's headers included here.
#pragma once

#include <windows.h>

#include "shell/texts.h"
#include "terrain/datasets.h"
#include "terrain/map_view.h"
#include "terrain/transect.h"
#include "terrain/transect_edit.h"
#include "terrain/window_state.h"

// Command ids of the buttons, the notification menu and HandleCommand.
constexpr int CMD_OPEN = 100;
constexpr int CMD_QUIT = 101;
constexpr int CMD_ZOOM_OUT = 102;
constexpr int CMD_ZOOM_IN = 103;
constexpr int CMD_FULL_MAP = 104;

constexpr UINT WM_TRAYICON = WM_APP + 3;  // 0x8003
constexpr UINT_PTR TIMER_TRAY_RETRY = 1;
// How long a refused paste's message stands in the status line, on a timer of its own.
constexpr UINT_PTR TIMER_PASTE_MESSAGE = 2;
constexpr UINT PASTE_MESSAGE_MS = 8000;

// Written first thing in WM_CREATE; every repaint request invalidates its whole client area.
extern HWND MainWindow;
extern HWND ZoomOutButton;
extern HWND ZoomInButton;
extern HWND FullMapButton;
extern HFONT UiFont;

// True while the notification icon is present.
extern bool TrayIconAdded;

// Palette.
constexpr COLORREF COLOR_WINDOW_BACKGROUND = RGB(242, 246, 237);
constexpr COLORREF COLOR_DARK_TEAL = RGB(20, 57, 60);  // header band, titles, status, chart outline, labels
constexpr COLORREF COLOR_CREAM = RGB(246, 244, 219);   // header title, centre cross, marker B
constexpr COLORREF COLOR_CREDIT = RGB(182, 211, 192);
constexpr COLORREF COLOR_AMBER = RGB(255, 225, 130);  // path, marker A, chart hover square
constexpr COLORREF COLOR_MINT = RGB(113, 242, 212);   // hover square on the map
constexpr COLORREF COLOR_CHART_BACKGROUND = RGB(225, 237, 224);
constexpr COLORREF COLOR_CHART_FILL = RGB(85, 145, 129);
constexpr COLORREF COLOR_MUTED_TEXT = RGB(64, 99, 91);   // chart prompt, help line
constexpr COLORREF COLOR_SUN_MARK = RGB(255, 214, 10);   // the subsolar point on the map, light on
constexpr COLORREF COLOR_CHART_UNLIT = RGB(42, 72, 64);  // the chart fill halved: samples in shadow or at night
