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

void OnPasteMessageTimer()
{
    // Also when the message went before and its timer could not be stopped then.
    KillTimer(MainWindow, TIMER_PASTE_MESSAGE);
    EndPasteMessage();
}
