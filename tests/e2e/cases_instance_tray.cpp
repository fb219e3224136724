// One instance at a time, the notification icon (refused, accepted, announced again) and
// the starts beside it.
#include "tests/e2e/cases.h"

#include <windows.h>
#include <shellapi.h>

#include <algorithm>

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
    return CreateWindowExW(WS_EX_TOPMOST, L"Shell_TrayWnd", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
}

// The adds refused so far, for a stand-in that counts them.
int TrayRefusals = 0;

LRESULT CALLBACK CountingTrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA && !TrayAccepts &&
        reinterpret_cast<const COPYDATASTRUCT*>(lParam)->dwData == NIM_ADD)
        ++TrayRefusals;
    return FakeTrayProc(window, message, wParam, lParam);
}

}  // namespace

// A second start shows, restores and activates the first window, also when hidden.
void CaseSingleInstance()
{
    ScopedProgram first;
    if (!StartShown(first.p))
        return;
    const HWND w = first.p.window;
    const struct {
        const char* what;
        int show;
    } states[] = {{"minimized", SW_MINIMIZE}, {"hidden", -1}, {"maximized", SW_MAXIMIZE}};
    for (const auto& state : states) {
        if (state.show >= 0)
            ShowWindow(w, state.show);
        else
            PostMessageW(w, WM_CLOSE, 0, 0);  // closing hides it behind the icon
        WaitUntil([&] { return state.show < 0 ? !IsWindowVisible(w) : (state.show == SW_MINIMIZE ? IsIconic(w) != FALSE : IsZoomed(w) != FALSE); }, 3000);
        Program second;
        if (!Launch(second, L"pattern", L""))
            return;
        DWORD code = 99;
        const bool ended = WaitExit(second, 10000, &code);
        CHECK(ended && code == 0, "second start while %s: %s, exit code %lu", state.what, ended ? "ended" : "still runs",
              code);
        StopProgram(second);
        CHECK(WaitUntil([&] { return IsWindowVisible(w) && !IsIconic(w) && !IsZoomed(w); }, 3000),
              "the first window is not shown and restored after a second start while %s", state.what);
        CHECK(WaitUntil([&] { return GetForegroundWindow() == w; }, 3000), "the first window is not in front after a second start while %s",
              state.what);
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
            CHECK(WaitUntil([&] { return IsWindowVisible(s.p.window) != FALSE; }, 5000), "%s: the window stays hidden",
                  start.what);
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
        const bool ended = WaitExit(s.p, 5000, &code);
        CHECK(ended && code == 0, "closing without an icon: %s, exit code %lu", ended ? "ended" : "still runs", code);
    }
    {
        ScopedProgram s;
        if (!Start(s.p, L"pattern", L" --tray"))
            return;
        CHECK(WaitUntil([&] { return IsWindowVisible(s.p.window) != FALSE; }, 5000),
              "--tray with the icon refused: the window stays hidden");
        WaitPainted(s.p);
        TrayAccepts = true;
        CHECK(WaitUntil([&] { return TrayAdds > 0; }, 5000), "no retry within 3 s of the refusal");
        ShowWindow(s.p.window, SW_MINIMIZE);
        PostMessageW(s.p.window, WM_CLOSE, 0, 0);
        CHECK(WaitUntil([&] { return !IsWindowVisible(s.p.window); }, 3000), "closing with the icon does not hide");
        Pump(300);
        CHECK(Running(s.p), "closing with the icon ended the program");

        PostMessageW(s.p.window, WM_TRAYICON, 1, WM_LBUTTONUP);
        CHECK(WaitUntil([&] { return IsWindowVisible(s.p.window) && !IsIconic(s.p.window); }, 3000),
              "the icon's click does not show and restore the window");
        PostMessageW(s.p.window, WM_TRAYICON, 1, WM_LBUTTONDBLCLK);
        Pump(200);

        const int adds = TrayAdds;
        const UINT taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
        PostMessageW(s.p.window, taskbar_created, 0, 0);
        CHECK(WaitUntil([&] { return TrayAdds > adds; }, 3000), "\"TaskbarCreated\" does not add the icon again");
        CHECK(IsWindowVisible(s.p.window), "\"TaskbarCreated\" changed the window's visibility");

        // The menu at the pointer; its second item quits.
        const int deletes = TrayDeletes;
        SetForegroundWindow(s.p.window);
        PostMessageW(s.p.window, WM_TRAYICON, 1, WM_RBUTTONUP);
        HWND menu = nullptr;
        CHECK(WaitUntil([&] { return (menu = TopWindowOf(s.p.pi.dwProcessId, L"#32768")) != nullptr && IsWindowVisible(menu); }, 3000),
              "no menu on the icon's right click");
        if (menu != nullptr) {
            TypeKey(VK_DOWN);
            TypeKey(VK_DOWN);
            TypeKey(VK_RETURN);
        }
        DWORD code = 99;
        const bool ended = WaitExit(s.p, 5000, &code);
        CHECK(ended && code == 0, "menu Quit: %s, exit code %lu", ended ? "ended" : "still runs", code);
        CHECK(TrayDeletes > deletes, "menu Quit did not remove the icon");
    }
    DestroyWindow(tray);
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
        CHECK(WaitUntil([&] { return !IsWindowVisible(w) || !Running(s.p); }, 3000), "closing does nothing");
        Pump(300);
        CHECK(Running(s.p), "after \"TaskbarCreated\" %d, closing ended the program: it had lost track of its icon",
              round);
        if (!Running(s.p))
            return;
        PostMessageW(w, WM_TRAYICON, 1, WM_LBUTTONUP);
        CHECK(WaitUntil([&] { return IsWindowVisible(w) != FALSE; }, 3000), "the icon's click does not show the window");
    }
    PostMessageW(w, WM_COMMAND, 101, 0);
    DWORD code = 99;
    const bool ended = WaitExit(s.p, 5000, &code);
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
        WaitUntil([&] {
            shown = std::max(shown, VisibleWindowsOf(p.pi.dwProcessId));
            return !Running(p);
        }, 10000);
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
    {
        ScopedProgram s;
        if (!Start(s.p, L"pattern", L" --tray"))
            return;
        const HWND w = s.p.window;
        CHECK(WaitUntil([&] { return IsWindowVisible(w) != FALSE; }, 5000), "--tray with the icon refused: the window stays hidden");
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
        const double refused_for = static_cast<double>(GetTickCount64() - start) / 1000.0;
        const int refusals = TrayRefusals;
        // One add at creation, then one every 3 s.
        const int expected = 1 + static_cast<int>(refused_for / 3.0);
        CHECK(refusals >= expected - 2 && refusals <= expected + 1, "%d refused adds in %.0f s, not about %d", refusals,
              refused_for, expected);
        CHECK(Running(s.p) && IsWindowVisible(w), "the program did not keep its window while the icon was refused");

        TrayAccepts = true;
        const ULONGLONG accepted_at = GetTickCount64();
        CHECK(WaitUntil([&] { return TrayAdds > 0; }, 4000), "no add within 3 s after the notification area accepts");
        const double took = static_cast<double>(GetTickCount64() - accepted_at) / 1000.0;
        PostMessageW(w, WM_CLOSE, 0, 0);
        CHECK(WaitUntil([&] { return !IsWindowVisible(w); }, 3000), "closing with the icon does not hide");
        Pump(7000);  // two more retry periods: none may come
        CHECK(TrayAdds == 1 && TrayRefusals == refusals, "the retries go on after the icon was added (%d adds)", TrayAdds);
        CHECK(Running(s.p), "closing with the icon ended the program");
        PostMessageW(w, WM_TRAYICON, 1, WM_LBUTTONUP);
        CHECK(WaitUntil([&] { return IsWindowVisible(w) != FALSE; }, 3000), "the icon's click does not show the window");
        PointerAway();
        PostKey(w, VK_HOME);
        Pump(200);
        CheckStartFrame(SettledClient(w), "after the icon was accepted");
        Figure("tray_minute", "%d adds refused in %.1f s, added %.1f s after the notification area accepted", refusals,
               refused_for, took);
        PostMessageW(w, WM_COMMAND, 101, 0);
        DWORD code = 99;
        const bool ended = WaitExit(s.p, 5000, &code);
        CHECK(ended && code == 0, "Quit: %s, exit code %lu", ended ? "ended" : "still runs", code);
        CHECK(TrayDeletes > 0, "Quit did not remove the icon");
    }
    DestroyWindow(tray);
}
