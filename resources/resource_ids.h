// Resource ids shared by the resource script and the program.
#pragma once

#define IDI_MAROVIK 1          // icon group: window icon and notification icon
#define IDD_STARTUP_ERROR 500  // the start-up error dialog
#define IDC_ERROR_TEXT 501     // its message text

// The feature names (terrain/gazetteer.h), read by the program and by the tests that look
// into a built program.
#define IDR_GAZETTEER 103

// The datasets' ids are C++ constants of terrain/datasets.h; the resource compiler needs
// them as macros, which C++ code must not see.
#ifdef RC_INVOKED
#define IDR_RELIEF_IMAGE 101
#define IDR_ELEVATION_GRID 102
#endif
