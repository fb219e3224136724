/*
 * Holds the window state's definitions with their values before start-up.
 */
#include "terrain/window_state.h"

PixelRect MapRect = {0, 0, 0, 0};
PixelRect ProfileRect = {0, 0, 0, 0};
int Dpi = 96;
bool MapDirty = true;
void (*RepaintRequest)() = nullptr;
