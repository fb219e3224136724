/*
 * Puts one message at a time in the status line and ends it on the timer, a key press or a mouse
 * press. Showing and ending both finish with a repaint request and an announcement, so what is
 * drawn and what is announced change together. Ending returns early when no message is shown, so
 * the ways out may follow one another.
 */
#include "shell/paste_message_win.h"

#include <utility>

#include "shell/accessible_win.h"
#include "shell/app_state.h"

void ShowPasteMessage(StatusMessage message)
{
    // The same id again restarts the timer of a message already shown.
    if (SetTimer(MainWindow, TIMER_PASTE_MESSAGE, PASTE_MESSAGE_MS, nullptr) == 0) {
        EndPasteMessage();
        return;
    }
    ShowStatusMessage(std::move(message));
    AskForRepaint();
    AnnounceStatusLine();
}

void EndPasteMessage()
{
    if (!StatusMessageShown())
        return;
    KillTimer(MainWindow, TIMER_PASTE_MESSAGE);
    ClearStatusMessage();
    AskForRepaint();
    AnnounceStatusLine();
}

namespace {

bool IsModifierKey(WPARAM key)
{
    switch (key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN: return true;
    default: return false;
    }
}

}  // namespace

void EndPasteMessageOnInput(const MSG& msg, HWND main_window)
{
    if (!StatusMessageShown() || (msg.hwnd != main_window && GetParent(msg.hwnd) != main_window))
        return;
    // Bit 30 of a key-down's lParam is set when the key was already down. Without this test, the
    // auto-repeat of a key still held would end the message at once.
    constexpr LPARAM REPEAT_BIT = LPARAM{1} << 30;
    bool ends = false;
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: ends = (msg.lParam & REPEAT_BIT) == 0 && !IsModifierKey(msg.wParam); break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_XBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: ends = true; break;
    default: break;
    }
    if (ends)
        EndPasteMessage();
}

void OnPasteMessageTimer()
{
    // Also when the message went before and its timer could not be stopped then.
    KillTimer(MainWindow, TIMER_PASTE_MESSAGE);
    EndPasteMessage();
}
