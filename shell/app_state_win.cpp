/*
 * Defines the shared window state, null or false at program start.
 */
#include "shell/app_state.h"

HWND MainWindow = nullptr;
HWND ZoomOutButton = nullptr;
HWND ZoomInButton = nullptr;
HWND FullMapButton = nullptr;
HFONT UiFont = nullptr;
bool TrayIconAdded = false;
