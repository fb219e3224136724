// The Windows side of the program: entry point, window procedure, notification icon and
// the choice of the UI language.
#pragma once

#include <windows.h>

#include <cstdint>

// Handle of the named mutex that marks a running instance; never waited on.
extern HANDLE InstanceMutex;
// Icon 1 at the small-icon size: the picture of the notification icon.
extern HICON SmallIcon;

// Registered "TaskbarCreated" message id; 0 until WM_CREATE registers it.
extern UINT TaskbarCreatedMessage;

// Press, drag and click state of the map.
extern bool MapPressed;
extern bool MapDragging;
extern POINT PressPoint;
extern POINT DragPoint;

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void HandleCommand(int id);

INT_PTR CALLBACK StartupErrorDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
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
