// One instance at a time, the notification icon (refused, accepted, announced again) and
// the starts beside it.
#include "tests/e2e/cases.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "tests/e2e/driver_common.h"

namespace {

// A stand-in for the notification area: a "Shell_TrayWnd" window of the driver that the
// platform's Shell_NotifyIconW finds first and that refuses or accepts the icon.
bool TrayAccepts = false;
int TrayAdds = 0;
int TrayDeletes = 0;

LRESULT CALLBACK FakeTrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (data->dwData == NIM_ADD && TrayAccepts)
            ++TrayAdds;
        if (data->dwData == NIM_DELETE)
            ++TrayDeletes;
        return TrayAccepts ? TRUE : FALSE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND CreateFakeTray()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = FakeTrayProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"Shell_TrayWnd";
    RegisterClassW(&wc);
    return CreateWindowExW(WS_EX_TOPMOST, L"Shell_TrayWnd", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance,
                           nullptr);
}

// The adds refused so far and when they came (GetTickCount64), for a stand-in that
// counts them.
int TrayRefusals = 0;
std::vector<ULONGLONG> TrayRefusalTimes;

LRESULT CALLBACK CountingTrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA && !TrayAccepts && reinterpret_cast<const COPYDATASTRUCT*>(lParam)->dwData == NIM_ADD) {
        ++TrayRefusals;
        TrayRefusalTimes.push_back(GetTickCount64());
    }
    return FakeTrayProc(window, message, wParam, lParam);
}

// A notification area whose answer to the first add is lost, as when Shell_NotifyIconW's
// wait for the answer times out on a busy machine: it keeps every icon it is given but
// reports the first add as a failure. Like the real one it refuses to add an icon that it
// already has. TrayAdds counts the icons it took, TrayDeletes every delete.
bool TrayKeepsIcon = false;
int TrayAddRequests = 0;

LRESULT CALLBACK LateAnswerTrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_COPYDATA)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (reinterpret_cast<const COPYDATASTRUCT*>(lParam)->dwData) {
    case NIM_ADD:
        ++TrayAddRequests;
        if (TrayKeepsIcon)
            return FALSE;
        TrayKeepsIcon = true;
        ++TrayAdds;
        return TrayAddRequests == 1 ? FALSE : TRUE;
    case NIM_DELETE: {
        ++TrayDeletes;
        const bool had = TrayKeepsIcon;
        TrayKeepsIcon = false;
        return had ? TRUE : FALSE;
    }
    default: return TRUE;
    }
}

}  // namespace

// A second start shows, restores and activates the first window, also when hidden.
void CaseSingleInstance()
{
    ScopedProgram first;
    if (!StartFocused(first.p))
        return;
    const HWND w = first.p.window;
    const HWND out = GetDlgItem(w, 102);
    const struct {
        const char* what;
        int show;
    } states[] = {{"minimized", SW_MINIMIZE}, {"hidden", -1}, {"maximized", SW_MAXIMIZE}};
    for (const auto& state : states) {
        // The focus on a button before it goes: when it comes back, the main window has it.
        SetForegroundWindow(w);
        TypeKey(VK_TAB);
        CHECK(WaitUntil([&] { return FocusOf(first.p) == out; }, EFFECT_MS), "before %s: Tab does not focus -",
              state.what);
        if (state.show >= 0)
            ShowWindow(w, state.show);
        else
            PostMessageW(w, WM_CLOSE, 0, 0);  // closing hides it behind the icon
        WaitUntil(
            [&] {
                return state.show < 0 ? !IsWindowVisible(w)
                                      : (state.show == SW_MINIMIZE ? IsIconic(w) != FALSE : IsZoomed(w) != FALSE);
            },
            EFFECT_MS);
        Program second;
        if (!Launch(second, L"pattern", L""))
            return;
        DWORD code = 99;
        const bool ended = WaitExit(second, EFFECT_MS, &code);
        CHECK(ended && code == 0, "second start while %s: %s, exit code %lu", state.what,
              ended ? "ended" : "still runs", code);
        StopProgram(second);
        CHECK(WaitUntil([&] { return IsWindowVisible(w) && !IsIconic(w) && !IsZoomed(w); }, EFFECT_MS),
              "the first window is not shown and restored after a second start while %s", state.what);
        CHECK(WaitUntil([&] { return GetForegroundWindow() == w; }, EFFECT_MS),
              "the first window is not in front after a second start while %s", state.what);
        CHECK(WaitUntil([&] { return FocusOf(first.p) == w; }, EFFECT_MS),
              "the main window does not have the focus after a second start while %s", state.what);
        // And a key typed now reaches it: a view step moves the map.
        const Image before = SettledClient(w);
        TypeKey(VK_RIGHT);
        CHECK(FrameChanges(w, before), "after a second start while %s a key does not reach the window", state.what);
        TypeKey(VK_HOME);
        CHECK(Running(first.p), "the first instance ended");
    }
}

// "--tray" exactly, after any number of blanks, starts hidden; anything else shows the window.
void CaseTrayStart()
{
    const struct {
        const wchar_t* after_name;
        bool hidden;
        const char* what;
    } starts[] = {
        {L" --tray", true, "--tray"},         {L"     --tray", true, "blanks before --tray"},
        {L" --tray ", false, "--tray blank"}, {L" --TRAY", false, "--TRAY"},
        {L" -tray", false, "-tray"},          {L"", false, "no argument"},
    };
    for (const auto& start : starts) {
        ScopedProgram s;
        if (!Start(s.p, L"pattern", start.after_name))
            continue;
        if (start.hidden) {
            WaitForInputIdle(s.p.pi.hProcess, 5000);
            Pump(800);
            CHECK(!IsWindowVisible(s.p.window), "%s: the window is shown", start.what);
            CHECK(Running(s.p), "%s: the program ended", start.what);
        } else {
            CHECK(WaitUntil([&] { return IsWindowVisible(s.p.window) != FALSE; }, EFFECT_MS),
                  "%s: the window stays hidden", start.what);
        }
    }
}

// A refused icon: closing ends the program; after a retry succeeds closing hides it; the
// icon's click restores; "TaskbarCreated" re-adds; menu Quit ends with 0.
void CaseTrayRefused()
{
    HWND tray = CreateFakeTray();
    TrayAccepts = false;
    {
        ScopedProgram s;
        if (!StartShown(s.p))
            return;
        PostMessageW(s.p.window, WM_CLOSE, 0, 0);
        DWORD code = 99;
        const bool ended = WaitExit(s.p, EFFECT_MS, &code);
        CHECK(ended && code == 0, "closing without an icon: %s, exit code %lu", ended ? "ended" : "still runs", code);
    }
    {
        ScopedProgram s;
        if (!Start(s.p, L"pattern", L" --tray"))
            return;
        CHECK(WaitUntil([&] { return IsWindowVisible(s.p.window) != FALSE; }, EFFECT_MS),
              "--tray with the icon refused: the window stays hidden");
        WaitPainted(s.p);
        TrayAccepts = true;
        CHECK(WaitUntil([&] { return TrayAdds > 0; }, EFFECT_MS),
              "the refused icon is not added once the notification area accepts");
        ShowWindow(s.p.window, SW_MINIMIZE);
        PostMessageW(s.p.window, WM_CLOSE, 0, 0);
        CHECK(WaitUntil([&] { return !IsWindowVisible(s.p.window); }, EFFECT_MS),
              "closing with the icon does not hide");
        Pump(300);
        CHECK(Running(s.p), "closing with the icon ended the program");

        PostMessageW(s.p.window, WM_TRAYICON, 1, WM_LBUTTONUP);
        CHECK(WaitUntil([&] { return IsWindowVisible(s.p.window) && !IsIconic(s.p.window); }, EFFECT_MS),
              "the icon's click does not show and restore the window");
        PostMessageW(s.p.window, WM_TRAYICON, 1, WM_LBUTTONDBLCLK);
        Pump(200);

        const int adds = TrayAdds;
        const UINT taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
        PostMessageW(s.p.window, taskbar_created, 0, 0);
        CHECK(WaitUntil([&] { return TrayAdds > adds; }, EFFECT_MS), "\"TaskbarCreated\" does not add the icon again");
        CHECK(IsWindowVisible(s.p.window), "\"TaskbarCreated\" changed the window's visibility");

        // The menu at the pointer; its second item quits.
        const int deletes = TrayDeletes;
        SetForegroundWindow(s.p.window);
        PostMessageW(s.p.window, WM_TRAYICON, 1, WM_RBUTTONUP);
        HWND menu = nullptr;
        CHECK(
            WaitUntil(
                [&] { return (menu = TopWindowOf(s.p.pi.dwProcessId, L"#32768")) != nullptr && IsWindowVisible(menu); },
                EFFECT_MS),
            "no menu on the icon's right click");
        if (menu != nullptr) {
            TypeKey(VK_DOWN);
            TypeKey(VK_DOWN);
            TypeKey(VK_RETURN);
        }
        DWORD code = 99;
        const bool ended = WaitExit(s.p, EFFECT_MS, &code);
        CHECK(ended && code == 0, "menu Quit: %s, exit code %lu", ended ? "ended" : "still runs", code);
        CHECK(TrayDeletes > deletes, "menu Quit did not remove the icon");
    }
    DestroyWindow(tray);
}

// The first add reported as failed although the notification area took the icon: the
// retry must leave the program knowing that it has its icon, so closing hides the window,
// the retries stop, and Quit deletes the one icon and ends with 0.
void CaseTrayLateAnswer()
{
    HWND tray = CreateFakeTray();
    SetWindowLongPtrW(tray, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LateAnswerTrayProc));
    TrayKeepsIcon = false;
    TrayAddRequests = 0;
    TrayAdds = 0;
    TrayDeletes = 0;
    {
        ScopedProgram s;
        if (!StartShown(s.p))
            return;
        const HWND w = s.p.window;
        CHECK(TrayAddRequests == 1 && TrayKeepsIcon, "the first add did not reach the notification area (%d adds)",
              TrayAddRequests);
        // One retry period (3 s), with room for a loaded machine.
        CHECK(WaitUntil([&] { return TrayAddRequests >= 2; }, EFFECT_MS), "no retry after the failed add");
        PostMessageW(w, WM_CLOSE, 0, 0);
        CHECK(WaitUntil([&] { return !IsWindowVisible(w) || !Running(s.p); }, EFFECT_MS), "closing does nothing");
        Pump(300);
        CHECK(Running(s.p) && !IsWindowVisible(w),
              "after the retry, closing ended the program: it does not know the notification area has its icon");
        if (!Running(s.p))
            return;
        const int requests = TrayAddRequests;
        Pump(7000);  // two more retry periods: none may come
        CHECK(TrayAddRequests == requests, "%d more adds after the icon was known: the retries go on",
              TrayAddRequests - requests);
        CHECK(TrayKeepsIcon && TrayAdds == TrayDeletes + 1, "the notification area has no icon (%d taken, %d deleted)",
              TrayAdds, TrayDeletes);

        const int deletes = TrayDeletes;
        PostMessageW(w, WM_COMMAND, 101, 0);
        DWORD code = 99;
        const bool ended = WaitExit(s.p, EFFECT_MS, &code);
        CHECK(ended && code == 0, "Quit: %s, exit code %lu", ended ? "ended" : "still runs", code);
        CHECK(TrayDeletes == deletes + 1 && !TrayKeepsIcon, "Quit made %d deletes and left %s icon",
              TrayDeletes - deletes, TrayKeepsIcon ? "the" : "no");
    }
    DestroyWindow(tray);
}

// The icon's callbacks and its menu, each on a hidden, minimized window: a press, the
// double-click notification and other notifications do nothing; a release (also the ones
// of a double click, which the platform sends as press, release, double click, release),
// the keyboard's selection and the menu's Open show, restore and activate the window;
// Escape on the menu changes nothing.
void CaseTrayCallbacks()
{
    ScopedProgram s;
    if (!StartFocused(s.p))
        return;
    const HWND w = s.p.window;
    const HWND out = GetDlgItem(w, 102);
    const LPARAM MENU = -1;         // not a notification: open the menu and choose Open
    const LPARAM MENU_ESCAPE = -2;  // open the menu and dismiss it
    const struct {
        const char* what;
        LPARAM codes[4];
        int count;
        bool shows;
    } steps[] = {
        {"a press", {WM_LBUTTONDOWN}, 1, false},
        {"a release", {WM_LBUTTONUP}, 1, true},
        {"the double-click notification", {WM_LBUTTONDBLCLK}, 1, false},
        {"a double click", {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}, 4, true},
        {"a move, a right press, a select notification", {WM_MOUSEMOVE, WM_RBUTTONDOWN, NIN_SELECT}, 3, false},
        {"the keyboard's selection", {NIN_KEYSELECT}, 1, true},
        {"the menu dismissed with Escape", {MENU_ESCAPE}, 1, false},
        {"the menu's Open", {MENU}, 1, true},
    };
    for (const auto& step : steps) {
        if (IsWindowVisible(w)) {
            // The focus on a button before it goes: when it comes back, the main window has it.
            SetForegroundWindow(w);
            TypeKey(VK_TAB);
            CHECK(WaitUntil([&] { return FocusOf(s.p) == out; }, EFFECT_MS), "before %s: Tab does not focus -",
                  step.what);
            ShowWindow(w, SW_MINIMIZE);
            PostMessageW(w, WM_CLOSE, 0, 0);
            CHECK(WaitUntil([&] { return !IsWindowVisible(w); }, EFFECT_MS),
                  "closing does not hide the window before %s", step.what);
        }
        for (int i = 0; i < step.count; ++i) {
            const LPARAM code = step.codes[i];
            if (code != MENU && code != MENU_ESCAPE) {
                PostMessageW(w, WM_TRAYICON, 1, code);
                continue;
            }
            PostMessageW(w, WM_TRAYICON, 1, code == MENU ? WM_CONTEXTMENU : WM_RBUTTONUP);
            HWND menu = nullptr;
            CHECK(WaitUntil([&] { return (menu = OpenMenuOf(s.p)) != nullptr; }, EFFECT_MS),
                  "%s: no menu on the hidden window", step.what);
            if (menu == nullptr)
                continue;
            std::vector<MenuItem> items;
            const bool open_first = ReadMenuItems(menu, &items) && !items.empty() && items[0].id == 100;
            CHECK(open_first, "%s: the menu's first item is not Open (100)", step.what);
            if (code == MENU && open_first) {
                TypeKey(VK_DOWN);
                TypeKey(VK_RETURN);
            } else {
                TypeKey(VK_ESCAPE);
            }
            CHECK(WaitUntil([&] { return OpenMenuOf(s.p) == nullptr; }, EFFECT_MS), "%s: the menu stays open",
                  step.what);
        }
        CHECK(WorkedThroughPosted(w, EFFECT_MS), "%s: the program does not answer", step.what);
        if (step.shows) {
            CHECK(
                WaitUntil([&] { return IsWindowVisible(w) && !IsIconic(w) && GetForegroundWindow() == w; }, EFFECT_MS),
                "%s: the window is %s, %s, %s", step.what, IsWindowVisible(w) ? "shown" : "hidden",
                IsIconic(w) ? "minimized" : "not minimized", GetForegroundWindow() == w ? "in front" : "not in front");
            CHECK(WaitUntil([&] { return FocusOf(s.p) == w; }, EFFECT_MS),
                  "%s: the main window does not have the focus", step.what);
        } else {
            Pump(300);
            CHECK(!IsWindowVisible(w), "%s shows the window", step.what);
        }
        CHECK(Running(s.p), "%s ended the program", step.what);
        if (!Running(s.p))
            return;
    }
    PostMessageW(w, WM_COMMAND, 101, 0);
    DWORD code = 99;
    const bool ended = WaitExit(s.p, EFFECT_MS, &code);
    CHECK(ended && code == 0, "Quit: %s, exit code %lu", ended ? "ended" : "still runs", code);
}

// "TaskbarCreated" while the icon is still there (a notification area that kept its
// icons when it announced itself again): the notification area refuses a second add of
// the same icon, so the icon is deleted before it is added again. Afterwards the program
// knows that it has its icon: closing hides the window, and no retry runs.
void CaseTaskbarCreatedAgain()
{
    ScopedProgram s;
    if (!StartShown(s.p))
        return;
    const HWND w = s.p.window;
    const UINT taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
    for (int round = 1; round <= 2; ++round) {
        PostMessageW(w, taskbar_created, 0, 0);
        Pump(500);
        PostMessageW(w, WM_CLOSE, 0, 0);
        CHECK(WaitUntil([&] { return !IsWindowVisible(w) || !Running(s.p); }, EFFECT_MS), "closing does nothing");
        Pump(300);
        CHECK(Running(s.p), "after \"TaskbarCreated\" %d, closing ended the program: it had lost track of its icon",
              round);
        if (!Running(s.p))
            return;
        PostMessageW(w, WM_TRAYICON, 1, WM_LBUTTONUP);
        CHECK(WaitUntil([&] { return IsWindowVisible(w) != FALSE; }, EFFECT_MS),
              "the icon's click does not show the window");
    }
    PostMessageW(w, WM_COMMAND, 101, 0);
    DWORD code = 99;
    const bool ended = WaitExit(s.p, EFFECT_MS, &code);
    CHECK(ended && code == 0, "Quit: %s, exit code %lu", ended ? "ended" : "still runs", code);
}

// The instance mutex held by another process that has no window of the class: the start
// finds "an instance", shows nothing, adds no icon and ends with 0.
void CaseMutexHeld()
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Marovik.Profile.Instance");
    const bool ours = mutex != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
    CHECK(ours, "the instance mutex could not be taken first (an instance is running?)");
    HWND tray = CreateFakeTray();
    TrayAccepts = true;
    TrayAdds = 0;
    for (const wchar_t* after_name : {L"", L" --tray"}) {
        Program p;
        if (!Launch(p, L"pattern", after_name))
            break;
        int shown = 0;
        WaitUntil(
            [&] {
                shown = std::max(shown, VisibleWindowsOf(p.pi.dwProcessId));
                return !Running(p);
            },
            EFFECT_MS);
        DWORD code = 99;
        const bool ended = WaitExit(p, 100, &code);
        CHECK(ended && code == 0, "start%s beside the held mutex: %s, exit code %lu", Narrow(after_name).c_str(),
              ended ? "ended" : "still runs", code);
        CHECK(shown == 0, "start%s beside the held mutex showed %d windows", Narrow(after_name).c_str(), shown);
        CHECK(TopWindowOf(p.pi.dwProcessId, WINDOW_CLASS) == nullptr, "a main window was made beside the held mutex");
        StopProgram(p);
    }
    CHECK(TrayAdds == 0, "%d icons were added beside the held mutex", TrayAdds);
    DestroyWindow(tray);
    if (mutex != nullptr)
        CloseHandle(mutex);
}

// A notification area that refuses the icon for a minute, then takes it. Meanwhile the
// "--tray" start shows the window, which keeps working, and the add is retried every
// 3 s without end; the first accepted add stops the retries and closing then hides.
void CaseTrayMinute(int seconds)
{
    HWND tray = CreateFakeTray();
    SetWindowLongPtrW(tray, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingTrayProc));
    TrayAccepts = false;
    TrayAdds = 0;
    TrayDeletes = 0;
    TrayRefusals = 0;
    TrayRefusalTimes.clear();
    {
        ScopedProgram s;
        if (!Start(s.p, L"pattern", L" --tray"))
            return;
        const HWND w = s.p.window;
        CHECK(WaitUntil([&] { return IsWindowVisible(w) != FALSE; }, EFFECT_MS),
              "--tray with the icon refused: the window stays hidden");
        WaitPainted(s.p);
        const ULONGLONG start = GetTickCount64();
        int round = 0;
        while (GetTickCount64() - start < static_cast<ULONGLONG>(seconds) * 1000 && Running(s.p)) {
            // The window goes on answering input meanwhile: a step to the east and back.
            const Image before = CaptureClient(w);
            PostKey(w, round % 2 == 0 ? VK_RIGHT : VK_LEFT);
            CHECK(FrameChanges(w, before), "while the icon is refused, an arrow key changes nothing (after %llu s)",
                  (GetTickCount64() - start) / 1000);
            ++round;
            Pump(2000);
        }
        const ULONGLONG end = GetTickCount64();
        const double refused_for = static_cast<double>(end - start) / 1000.0;
        const int refusals = TrayRefusals;
        // One add at creation, then one every 3 s. A timer never comes early, so more adds
        // than that are a fault on any machine; a loaded machine delays timers, so fewer
        // are a fault only when the retries stop: fewer than half of them, or none in the
        // last quarter of the minute.
        const int expected = 1 + static_cast<int>(refused_for / 3.0);
        double longest_gap = 0;
        for (std::size_t i = 1; i < TrayRefusalTimes.size(); ++i)
            longest_gap =
                std::max(longest_gap, static_cast<double>(TrayRefusalTimes[i] - TrayRefusalTimes[i - 1]) / 1000.0);
        const double since_last =
            TrayRefusalTimes.empty() ? refused_for : static_cast<double>(end - TrayRefusalTimes.back()) / 1000.0;
        CHECK(refusals <= expected + 1, "%d refused adds in %.0f s: more than one every 3 s (%d)", refusals,
              refused_for, expected);
        CHECK(2 * refusals >= expected && since_last <= std::max(refused_for / 4, 6.0),
              "the retries stop: %d refused adds in %.0f s (about %d due), the last %.1f s before the end", refusals,
              refused_for, expected, since_last);
        CHECK(Running(s.p) && IsWindowVisible(w), "the program did not keep its window while the icon was refused");

        TrayAccepts = true;
        const ULONGLONG accepted_at = GetTickCount64();
        CHECK(WaitUntil([&] { return TrayAdds > 0; }, EFFECT_MS), "no add after the notification area accepts");
        const double took = static_cast<double>(GetTickCount64() - accepted_at) / 1000.0;
        PostMessageW(w, WM_CLOSE, 0, 0);
        CHECK(WaitUntil([&] { return !IsWindowVisible(w); }, EFFECT_MS), "closing with the icon does not hide");
        Pump(7000);  // two more retry periods: none may come
        CHECK(TrayAdds == 1 && TrayRefusals == refusals, "the retries go on after the icon was added (%d adds)",
              TrayAdds);
        CHECK(Running(s.p), "closing with the icon ended the program");
        PostMessageW(w, WM_TRAYICON, 1, WM_LBUTTONUP);
        CHECK(WaitUntil([&] { return IsWindowVisible(w) != FALSE; }, EFFECT_MS),
              "the icon's click does not show the window");
        PointerAway();
        PostKey(w, VK_HOME);
        CheckStartFrame(SettledStartFrame(w), "after the icon was accepted");
        Figure("tray_minute",
               "%d adds refused in %.1f s (longest gap %.1f s), added %.1f s after the notification area accepted",
               refusals, refused_for, longest_gap, took);
        // Every retry deletes before it adds: only a delete after this count is Quit's.
        const int deletes = TrayDeletes;
        PostMessageW(w, WM_COMMAND, 101, 0);
        DWORD code = 99;
        const bool ended = WaitExit(s.p, EFFECT_MS, &code);
        CHECK(ended && code == 0, "Quit: %s, exit code %lu", ended ? "ended" : "still runs", code);
        CHECK(TrayDeletes > deletes, "Quit did not remove the icon");
    }
    DestroyWindow(tray);
}
