// The copy and paste keys: the profile as a table of text and a figure on the clipboard,
// and a transect taken from it.
#pragma once

#include <windows.h>

#include <string>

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
// table, four numbers or two feature names), as two picks would; or else shows the moment it
// gives (PasteMomentText). A text that gives none, an empty or missing one, or a clipboard
// that stays held changes nothing, sounds the warning beep and says why in the status line
// (ShowPasteMessage).
void PasteTransectFromClipboard();

// What a pasted text did as a moment: Placed (the moment is shown, light on, the transect
// kept), or why nothing changed: it is not a moment's text, its date or time does not exist
// (also a local time the clock skips) or its instant lies outside the range (also once
// converted from local time), or the platform could not convert the local time.
enum class PasteMomentResult { Placed, NotMoment, NoSuchMoment, NotConverted };

// The text as a moment (ParseMomentText); a moment without a zone is the computer's local
// time, converted by its time zone's present rules (TzSpecificLocalTimeToSystemTime) and
// back again (SystemTimeToTzSpecificLocalTime), so that a time the clock skips is refused.
PasteMomentResult PasteMomentText(const std::wstring& text);
