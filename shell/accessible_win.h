// What the main window tells the platform's accessibility interface (MSAA): its own
// accessible object for the client area, whose children are the map, the chart, the status
// line and the three buttons, and the events that report changes of them.
#pragma once

#include <windows.h>

// Child ids of the client object, in their order.
constexpr LONG ACC_CHILD_MAP = 1;
constexpr LONG ACC_CHILD_CHART = 2;
constexpr LONG ACC_CHILD_STATUS = 3;
constexpr LONG ACC_CHILD_ZOOM_OUT = 4;
constexpr LONG ACC_CHILD_ZOOM_IN = 5;
constexpr LONG ACC_CHILD_FULL_MAP = 6;
constexpr LONG ACC_CHILD_COUNT = 6;

// The answer to WM_GETOBJECT: the client object for OBJID_CLIENT, made on the first such
// request (COM is set up then if WM_CREATE could not); DefWindowProcW's answer for every
// other id, before the object is connected, after it is destroyed and when anything of the
// set-up fails.
LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam);

// In WM_CREATE, once the buttons exist and before the notification icon is added (whose
// exchange with the shell lets other programs' requests in): COM is set up, the buttons and
// the status line are annotated, the object may answer from now on, and the texts it
// reports are taken as the start from which changes are told.
void ConnectAccessible();

// WM_DESTROY: from now on every method of the object answers CO_E_OBJNOTCONNECTED and
// reads nothing of the window; clients that still hold it keep only that. The annotations
// are cleared while the buttons still exist.
void DisconnectAccessible();

// After the message loop: COM is ended if the first request set it up.
void EndAccessibility();

// The chart takes the focus along with the window (WM_SETFOCUS).
void AnnounceFocus();

// Tells accessibility clients what changed since the last call: the map's value (view and
// points), the chart's value and the status line's text (a hover, a pick, a paste, a
// language), and a completed transect. Nothing is told when nothing changed; the texts are
// built only when the state they come from changed. Called after every message.
void AnnounceChanges();

// The status line's text changed without a change of what AnnounceChanges looks at (a
// paste's message came or went): its name is told, and a message that came is also told
// as the live region's change, so that a reader speaks it.
void AnnounceStatusLine();
