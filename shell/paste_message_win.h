// The message of a refused paste in the status line, for PASTE_MESSAGE_MS on the timer
// TIMER_PASTE_MESSAGE, or until what the status line shows changes.
#pragma once

#include <windows.h>

#include "render/status_message.h"

// Shows the message and starts its timer; without the timer the message is not shown (the
// beep that comes with every refusal is then the only sign), and one shown before goes.
void ShowPasteMessage(StatusMessage message);

// Takes the message away (if one is shown) and stops its timer: the status line shows its
// own text again.
void EndPasteMessage();

// A message taken from the queue for the main window or one of its buttons: a key pressed
// (not a modifier alone, nor the repeat of one held) or a mouse button pressed ends a
// shown message before the message is handled. It was read, or the user has gone on.
void EndPasteMessageOnInput(const MSG& msg, HWND main_window);

// WM_TIMER with TIMER_PASTE_MESSAGE: the message's time is up.
void OnPasteMessageTimer();
