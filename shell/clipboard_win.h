// The copy and paste keys: the profile as a table of text and a figure on the clipboard,
// and a transect taken from it.
#pragma once

#include <windows.h>

// Ctrl+C (Alt up, so that AltGr+C stays a character) and Ctrl+Insert, by the keyboard state
// of the key message being handled.
bool IsCopyKey(WPARAM key);

// Puts the profile's table (ProfileTableText) on the clipboard as CF_UNICODETEXT, owned by
// MainWindow, and beside it in the same opening the profile's figure (DrawProfileFigure)
// as CF_ENHMETAFILE and as a 24-bit CF_DIB, both made before the clipboard is opened; a
// figure that cannot be made leaves the table alone. Nothing while the profile is empty.
// A clipboard that another program holds is asked again for about 100 ms, then the copy
// is dropped silently.
void CopyProfileToClipboard();

// Ctrl+V (Alt up) and Shift+Insert (Ctrl and Alt up), by the keyboard state of the key
// message being handled.
bool IsPasteKey(WPARAM key);

// Places the transect that the clipboard's Unicode text gives (ParsePastedTransect: the
// table, four numbers or two feature names), as two picks would. A text that gives none, an
// empty or missing one, or a clipboard that stays held changes nothing, sounds the warning
// beep and says why in the status line (ShowPasteMessage).
void PasteTransectFromClipboard();
