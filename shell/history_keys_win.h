// The keys that take back the last change of the transect and give it again.
#pragma once

#include <windows.h>

// Ctrl+Z (Shift and Alt up) undoes; Ctrl+Y and Ctrl+Shift+Z (Alt up) redo; by the keyboard
// state of the key message being handled.
bool IsUndoKey(WPARAM key);
bool IsRedoKey(WPARAM key);

// Undoes or redoes (UndoTransect, RedoTransect); with nothing to undo or redo, the warning
// beep. Either way a paste's message goes, as at any key.
void OnHistoryKey(WPARAM key);
