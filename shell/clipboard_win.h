// The copy keys: the profile as a table of text on the clipboard.
#pragma once

#include <windows.h>

// Ctrl+C (Alt up, so that AltGr+C stays a character) and Ctrl+Insert, by the keyboard state
// of the key message being handled.
bool IsCopyKey(WPARAM key);

// Puts the profile's table (ProfileTableText) on the clipboard as CF_UNICODETEXT, owned by
// MainWindow. Nothing while the profile is empty. A clipboard that another program holds
// is asked again for about 100 ms, then the copy is dropped silently.
void CopyProfileToClipboard();
