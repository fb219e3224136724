// The Windows side of the program: entry point, window procedure, notification icon and
// the choice of the UI language.
#pragma once

#include <windows.h>

#include <cstdint>

// Icon 1 at the small-icon size: the picture of the notification icon.
extern HICON SmallIcon;

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void HandleCommand(int id);

// The window shown again, restored, in front and with the keyboard focus on the main window:
// whenever it comes back (the icon's click or menu, a second start, which asks for it with
// CMD_OPEN).
void BringWindowBack();

// The window's keys that act the same while one of its buttons has the focus: the message
// loop hands them from the button to the window. The arrows, Enter, Tab and Space stay the
// button's (or the loop's).
bool ButtonForwardsKey(WPARAM key);

// The light mode's key L (Shift or not, Ctrl and Alt up), by the keyboard state of the key
// message being handled: the main window's also while a button has the focus.
bool IsLightKey(WPARAM key);

// The characters that step the light's moment (WM_CHAR, whichever keys typed them): `.` and
// `,` an hour, `>` and `<` a day, not with Ctrl alone (AltGr may type them). The main
// window's also while a button has the focus.
bool IsMomentChar(WPARAM typed);

// G alone switches the map panel between the map and the globe.
bool IsGlobeKey(WPARAM key);

// The modal start-up error dialog; returns when the user has dismissed it, also when a
// quit request was pending.
void ShowStartupError(HINSTANCE instance);

// UiLanguage and the thread's UI language from the user's display language.
void SelectUiLanguage();

// Adds the notification icon; on refusal retries every 3000 ms.
void AddTrayIcon();
// Deletes the icon (whether or not it exists) and stops the retry.
void RemoveTrayIcon();
// The notification icon's callback: lParam is the plain notification code.
void HandleTrayNotification(LPARAM code);
