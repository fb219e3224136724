#include "shell/history_keys_win.h"

#include "shell/app_state.h"
#include "shell/paste_message_win.h"

namespace {

// Ctrl down and Alt up, so that AltGr (which is Ctrl and Alt) stays a character.
bool ControlOnly()
{
    return GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0;
}

}  // namespace

bool IsUndoKey(WPARAM key)
{
    // The key first: every other key passes without a look at the keyboard state.
    return key == 'Z' && ControlOnly() && GetKeyState(VK_SHIFT) >= 0;
}

bool IsRedoKey(WPARAM key)
{
    if (key == 'Y')
        return ControlOnly();
    return key == 'Z' && ControlOnly() && GetKeyState(VK_SHIFT) < 0;
}

void OnHistoryKey(WPARAM key)
{
    const bool done = IsUndoKey(key) ? UndoTransect() : RedoTransect();
    EndPasteMessage();
    if (!done)
        MessageBeep(MB_ICONWARNING);
}
