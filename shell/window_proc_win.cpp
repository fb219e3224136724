#include "render/gdi_win.h"
#include "render/map_light.h"
#include "render/paint_win.h"
#include "shell/accessible_win.h"
#include "shell/app_state.h"
#include "shell/paste_message_win.h"
#include "shell/shell_win.h"
#include "shell/span_stats_win.h"
#include "terrain/datasets.h"
#include "terrain/light_over_time_state.h"
#include "terrain/globe_view.h"
#include "terrain/light_state.h"
#include "terrain/load_dataset_win.h"

#include <cstdlib>

namespace {

// Registered "TaskbarCreated" message id; 0 until WM_CREATE registers it.
UINT TaskbarCreatedMessage = 0;

// Press, drag and click state of the map.
bool MapPressed = false;
bool MapDragging = false;
POINT PressPoint = {0, 0};
POINT DragPoint = {0, 0};

// Mouse coordinates are signed 16-bit values: left of or above the window they are negative.
POINT PointFromLParam(LPARAM lParam)
{
    POINT p;
    p.x = static_cast<short>(LOWORD(lParam));
    p.y = static_cast<short>(HIWORD(lParam));
    return p;
}

PixelPoint ToPixel(POINT p)
{
    return {p.x, p.y};
}

bool InRect(const PixelRect& r, POINT p)
{
    const RECT rect = ToRect(r);
    return PtInRect(&rect, p) != FALSE;
}

void InvalidateMainWindow()
{
    InvalidateRect(MainWindow, nullptr, FALSE);
}

LRESULT OnCreate(HWND window)
{
    MainWindow = window;
    RepaintRequest = InvalidateMainWindow;

    Terrain.relief = LoadDataset(IDR_RELIEF_IMAGE, RELIEF_IMAGE_BYTES);
    Terrain.elevation = LoadDataset(IDR_ELEVATION_GRID, ELEVATION_GRID_BYTES);
    if (Terrain.relief.empty() || Terrain.elevation.empty())
        return -1;

    SampleTransect(Profile, PointA, PointB, Terrain);

    UiFont = CreateUiFont(15, 400, L"Segoe UI");
    ZoomOutButton = CreateButton(CMD_ZOOM_OUT, TXT_ZOOM_OUT_CAPTION);
    ZoomInButton = CreateButton(CMD_ZOOM_IN, TXT_ZOOM_IN_CAPTION);
    FullMapButton = CreateButton(CMD_FULL_MAP, LocalizedText(TXT_FULL_MAP));

    TaskbarCreatedMessage = RegisterWindowMessageW(L"TaskbarCreated");
    LayoutPanels();
    // Before the icon: adding it exchanges messages with the shell, and a client asking for
    // the object meanwhile must be given the window's own.
    ConnectAccessible();
    AddTrayIcon();
    return 0;
}

void OnDestroy()
{
    DisconnectAccessible();
    EndSpanStatistics();
    KillTimer(MainWindow, TIMER_PASTE_MESSAGE);
    RemoveTrayIcon();
    DeleteObject(UiFont);
    UiFont = nullptr;
    PostQuitMessage(0);
}

void OnSize(WPARAM kind)
{
    // A minimized window has no client area to lay out; restoring lays it out again.
    if (kind != SIZE_MINIMIZED)
        LayoutPanels();
}

void OnClose(HWND window)
{
    // With the icon there is a way back, so closing only hides the window.
    if (TrayIconAdded)
        ShowWindow(window, SW_HIDE);
    else
        DestroyWindow(window);
}

void OnSettingChange()
{
    SelectUiLanguage();
    SetWindowTextW(FullMapButton, LocalizedText(TXT_FULL_MAP));
    AskForRepaint();
}

void OnGetMinMaxInfo(LPARAM lParam)
{
    MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
    info->ptMinTrackSize.x = ScaleToDpi(620);
    info->ptMinTrackSize.y = ScaleToDpi(470);
}

// The long step with Shift, a single sample without.
std::int32_t HoverKeyStep()
{
    return GetKeyState(VK_SHIFT) < 0 ? HoverPageStep(static_cast<std::int32_t>(Profile.samples.size())) : 1;
}

// The system clock as a moment: FILETIME counts 100 ns steps from 1601-01-01 UTC.
UtcSeconds NowUtc()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
    return static_cast<UtcSeconds>(ticks / 10000000ULL) - 11644473600LL;
}

// The light's moment steps go by the characters typed, whichever keys type them on the
// user's layout: `.` and `,` an hour forward and back, `>` and `<` a day (on a US layout
// Shift+. and Shift+, type them). A step that would leave the moments' range beeps.
void StepMomentChar(wchar_t typed)
{
    if (!LightOn)
        return;
    const std::int64_t step = typed == L'.' ? 3600 : typed == L',' ? -3600 : typed == L'>' ? 86400 : -86400;
    if (!StepLightMoment(step))
        MessageBeep(MB_ICONWARNING);
}

// The clock is read only when light first comes on: later it keeps its moment.
void ToggleLightKey()
{
    ToggleLight(LightOn || LightMomentSet ? LightMoment : NowUtc());
    // The map's light is kept only while light is on: off, the program holds what it did
    // before light.
    if (!LightOn)
        ReleaseCellLight();
}

// The light over time's keys: Ctrl+. and Ctrl+, (Alt up) to the next and the previous change
// of light of the hovered sample, or of A; N (Ctrl and Alt up) to the present.
bool IsLightChangeKey(WPARAM key)
{
    if (key != VK_OEM_PERIOD && key != VK_OEM_COMMA)
        return false;
    return GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0;
}

// Shift+G (Ctrl and Alt up): the globe centred on the sub-Earth point, the Moon as the Earth
// sees it at the light's moment.
bool IsEarthGlobeKey(WPARAM key)
{
    return key == 'G' && GetKeyState(VK_SHIFT) < 0 && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
}

// The globe comes on when it is off; with light off there is no Earth to turn to: a beep.
void EarthGlobeKey()
{
    if (!LightOn) {
        MessageBeep(MB_ICONWARNING);
        return;
    }
    if (!GlobeOn)
        ToggleGlobe();
    CentreGlobeOn({Earth.sub_lon, Earth.sub_lat});
}

bool IsNowKey(WPARAM key)
{
    return key == 'N' && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
}

// The sample whose light the change keys follow: the hovered one, else A (while B is
// awaited, A as picked, at the grid's elevation there).
ProfileSample LightChangeSample()
{
    if (HoverIndex >= 0 && static_cast<std::size_t>(HoverIndex) < Profile.samples.size())
        return Profile.samples[static_cast<std::size_t>(HoverIndex)];
    if (!Profile.samples.empty())
        return Profile.samples.front();
    return {PointA.lon, PointA.lat, ElevationAt(Terrain.elevation, PointA.lon, PointA.lat)};
}

// No change within 30 days, or one outside the moments' range: a beep, nothing changes.
void LightChangeKey(int direction)
{
    if (!LightOn)
        return;
    UtcSeconds next = 0;
    bool becomes_lit = false;
    if (!NextLightChange(LightChangeSample(), LightMoment, direction, LightMaxima(), LightMaxElevation(), next,
                         becomes_lit) ||
        !SetLightMoment(next))
        MessageBeep(MB_ICONWARNING);
}

void NowKey()
{
    const UtcSeconds now = NowUtc();
    SetLightMoment(now < MOMENT_FIRST ? MOMENT_FIRST : now > MOMENT_LAST ? MOMENT_LAST : now);
}

// False for keys that are not the window's.
bool OnKeyDown(WPARAM key)
{
    if (IsLightChangeKey(key)) {
        LightChangeKey(key == VK_OEM_PERIOD ? 1 : -1);
        return true;
    }
    if (IsNowKey(key)) {
        NowKey();
        return true;
    }
    if (IsEarthGlobeKey(key)) {
        EarthGlobeKey();
        return true;
    }
    if (IsLightKey(key)) {
        ToggleLightKey();
        return true;
    }
    if (IsGlobeKey(key)) {
        ToggleGlobe();
        return true;
    }
    switch (key) {
    case VK_NEXT: StepHover(HoverKeyStep()); return true;
    case VK_PRIOR: StepHover(-HoverKeyStep()); return true;
    case VK_ESCAPE:
        // A span's statistics go first; then a half-placed A is taken back; otherwise the
        // hover goes.
        if (!DropSpanStatisticsKey() && !CancelPick())
            ClearHover();
        return true;
    case VK_RETURN: PickPoint({View.centre_lon, View.centre_lat}); return true;
    case VK_HOME: ResetView(); return true;
    case VK_LEFT: StepView(ArrowKey::Left); return true;
    case VK_UP: StepView(ArrowKey::Up); return true;
    case VK_RIGHT: StepView(ArrowKey::Right); return true;
    case VK_DOWN: StepView(ArrowKey::Down); return true;
    case VK_ADD:
    case VK_OEM_PLUS: ZoomAt(2.0, MapCenterPoint()); return true;
    case VK_SUBTRACT:
    case VK_OEM_MINUS: ZoomAt(0.5, MapCenterPoint()); return true;
    default: return false;
    }
}

}  // namespace

bool ButtonForwardsKey(WPARAM key)
{
    switch (key) {
    case VK_NEXT:
    case VK_PRIOR:
    case VK_ESCAPE:
    case 'L':
    case 'N':
    case 'G': return true;
    // Only as the change-of-light chords: the plain keys' characters are the button loop's.
    case VK_OEM_PERIOD:
    case VK_OEM_COMMA: return GetKeyState(VK_CONTROL) < 0 && GetKeyState(VK_MENU) >= 0;
    default: return false;
    }
}

namespace {

void OnTimer()
{
    // An add that reported failure may still have been taken by the notification area (its
    // answer can time out on a busy machine), and a second add of an icon it has is refused:
    // without the delete every retry would fail and the icon would never be known. The
    // delete also stops the timer; a failing add starts it again.
    if (!TrayIconAdded) {
        RemoveTrayIcon();
        AddTrayIcon();
    }
}

void OnMouseMove(HWND window, POINT p)
{
    if (MapPressed) {
        if (!MapDragging) {
            // The vertical threshold is asked for only when the horizontal one is not reached.
            if (std::abs(p.x - PressPoint.x) >= GetSystemMetrics(SM_CXDRAG))
                MapDragging = true;
            else if (std::abs(p.y - PressPoint.y) >= GetSystemMetrics(SM_CYDRAG))
                MapDragging = true;
            else
                return;
        }
        PanView(p.x - DragPoint.x, p.y - DragPoint.y);
        DragPoint = p;
        return;
    }
    if (InRect(ProfileRect, p) && !Profile.samples.empty()) {
        UpdateHover(p.x);
        // Renewed on every move, so that leaving the window clears the hovered sample.
        TRACKMOUSEEVENT track = {};
        track.cbSize = sizeof(track);
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = window;
        track.dwHoverTime = 0;
        TrackMouseEvent(&track);
    } else {
        ClearHover();
    }
}

void OnLButtonDown(HWND window, POINT p)
{
    if (!InRect(MapRect, p))
        return;
    PressPoint = p;
    DragPoint = p;
    MapPressed = true;
    MapDragging = false;
    SetCapture(window);
    SetFocus(window);
}

void OnLButtonUp(HWND window, POINT p)
{
    const bool click = MapPressed && !MapDragging;
    // Cleared before the capture goes: its release delivers WM_CAPTURECHANGED at once.
    MapPressed = false;
    if (GetCapture() == window)
        ReleaseCapture();
    if (click) {
        const GeoHit hit = ScreenToGeo(ToPixel(p));
        if (hit.valid)
            PickPoint(hit.point);
    }
}

void OnMouseWheel(HWND window, WPARAM wParam, LPARAM lParam)
{
    POINT p = PointFromLParam(lParam);  // screen coordinates
    ScreenToClient(window, &p);
    if (!InRect(MapRect, p))
        return;
    ZoomAt(WheelZoomFactor(static_cast<short>(HIWORD(wParam))), ToPixel(p));
}

}  // namespace

bool IsLightKey(WPARAM key)
{
    // The key first: every other key passes without a look at the keyboard state.
    if (key != 'L')
        return false;
    return GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
}

bool IsGlobeKey(WPARAM key)
{
    // Shift, Ctrl and Alt with G are left to other commands.
    return key == 'G' && GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_MENU) >= 0;
}

bool IsMomentChar(WPARAM typed)
{
    if (typed != L'.' && typed != L',' && typed != L'>' && typed != L'<')
        return false;
    // With Ctrl alone it is a shortcut's key; Ctrl with Alt is AltGr, which types characters.
    return GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0;
}

void BringWindowBack()
{
    ShowWindow(MainWindow, SW_RESTORE);
    SetForegroundWindow(MainWindow);
    // The keys go where the focus was when the window went, a button perhaps, or, for a
    // window that was only behind others, nowhere until it is minimized and restored.
    SetFocus(MainWindow);
}

void HandleCommand(int id)
{
    switch (id) {
    case CMD_OPEN: BringWindowBack(); break;
    case CMD_QUIT: DestroyWindow(MainWindow); break;
    case CMD_ZOOM_OUT: ZoomAt(0.5, MapCenterPoint()); break;
    case CMD_ZOOM_IN: ZoomAt(2.0, MapCenterPoint()); break;
    case CMD_FULL_MAP: ResetView(); break;
    default: break;
    }
}

namespace {

LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A re-created taskbar has forgotten the icon; the registered id is not a constant,
    // so it is tested before the table. The message also comes when the notification
    // area kept its icons, and it refuses to add an icon that it still has: without the
    // delete the program would believe it had none, closing would end it and the retry
    // would fail every 3 s for good.
    if (TaskbarCreatedMessage != 0 && message == TaskbarCreatedMessage) {
        TrayIconAdded = false;
        RemoveTrayIcon();
        AddTrayIcon();
        return 0;
    }
    switch (message) {
    case WM_CREATE: return OnCreate(window);
    case WM_DESTROY: OnDestroy(); return 0;
    case WM_SIZE: OnSize(wParam); return 0;
    case WM_PAINT: PaintFrame(); return 0;
    case WM_CLOSE: OnClose(window); return 0;
    case WM_ERASEBKGND: return 1;  // every frame covers the whole client area
    case WM_SETTINGCHANGE: OnSettingChange(); return 0;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(lParam); return 0;
    case WM_KEYDOWN:
        if (OnKeyDown(wParam)) {
            EndPasteMessage();  // any key the window acts on ends a paste's message
            return 0;
        }
        break;
    case WM_CHAR:
        if (IsMomentChar(wParam)) {
            StepMomentChar(static_cast<wchar_t>(wParam));
            EndPasteMessage();
            return 0;
        }
        break;
    case WM_COMMAND: HandleCommand(LOWORD(wParam)); return 0;
    case WM_TIMER:
        if (wParam == TIMER_PASTE_MESSAGE)
            OnPasteMessageTimer();
        else if (wParam == TIMER_SPAN_PROGRESS)
            OnSpanProgressTimer();
        else
            OnTimer();
        return 0;
    case WM_MOUSEMOVE: OnMouseMove(window, PointFromLParam(lParam)); return 0;
    case WM_LBUTTONDOWN: OnLButtonDown(window, PointFromLParam(lParam)); return 0;
    case WM_LBUTTONUP: OnLButtonUp(window, PointFromLParam(lParam)); return 0;
    case WM_MOUSEWHEEL: OnMouseWheel(window, wParam, lParam); return 0;
    case WM_CAPTURECHANGED: MapPressed = false; return 0;
    case WM_MOUSELEAVE: ClearHover(); return 0;
    case WM_TRAYICON: HandleTrayNotification(lParam); return 0;
    case WM_SPAN_DONE: OnSpanDone(wParam, lParam); return 0;
    case WM_GETOBJECT: return AnswerGetObject(window, wParam, lParam);
    case WM_SETFOCUS: AnnounceFocus(); break;  // the platform's handling follows
    default: break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = HandleMessage(window, message, wParam, lParam);
    // A paste's message stands until what the status line shows has changed (a hover, a
    // pick), first, so that clients are told of the status line's own text.
    if (StatusMessageOutlived())
        EndPasteMessage();
    // Every change of state comes through a message of this window (at the latest the
    // repaint it asks for), so accessibility clients hear of it here, once it is complete.
    AnnounceChanges();
    return result;
}
