#include "shell/accessible_win.h"

#include <ole2.h>
#include <oleacc.h>

#include <cstdint>
#include <string>
#include <utility>

#include "render/accessible_text.h"
#include "render/frame_layout.h"
#include "render/status_line.h"
#include "shell/app_state.h"
#include "shell/gazetteer_win.h"
#include "terrain/light_state.h"

namespace {

// The interfaces' ids are taken with __uuidof: the import library of oleacc binds the
// named IID_IAccessible to a code thunk of the DLL, not to the id.

// The platform's number of the live-region event, not in every SDK's headers.
constexpr DWORD EVENT_LIVE_REGION_CHANGED = 0x8019;

// True from the end of WM_CREATE to WM_DESTROY: only then does the object read the window.
bool Connected = false;
// COM was set up by the first request for the object and is ended after the loop.
bool ComReady = false;

// ---------------------------------------------------------------------------------------
// What the children show

PixelRect StatusRect()
{
    RECT client = {};
    GetClientRect(MainWindow, &client);
    return FrameTextRect(FrameText::Status, client.bottom);
}

// What a client is given names the places of the positions; the texts that changes are
// told by leave them out. So the names are read from their resource only when a client
// first asks for a value, never at start-up nor for an event, and a change is told when
// the state changes as before (the places follow from the positions).
enum class Places { Named, Without };

std::wstring PlaceFor(GeoPoint p, Places places)
{
    return places == Places::Named ? PlacePhrase(PlaceNames(), p) : std::wstring();
}

std::wstring MapValue(Places with)
{
    const GeoPoint* b = AwaitingB == 0 ? &PointB : nullptr;
    const std::wstring a_place = PlaceFor(PointA, with);
    const std::wstring b_place = b != nullptr ? PlaceFor(*b, with) : std::wstring();
    MapPlaceNames places;
    places.a = a_place.c_str();
    places.b = b_place.c_str();
    const MapLight light = {LightMoment, Sun};
    return MapValueText(View, PointA, b, places, LightOn ? &light : nullptr);
}

std::wstring ChartValue(Places with)
{
    std::wstring place;
    if (HoverIndex >= 0 && static_cast<std::size_t>(HoverIndex) < Profile.samples.size()) {
        const ProfileSample& s = Profile.samples[static_cast<std::size_t>(HoverIndex)];
        place = PlaceFor({s.lon, s.lat}, with);
        const bool lit_known = LightOn && ProfileSun.size() == Profile.samples.size();
        return ChartValueText(Profile, HoverIndex, place.c_str(), {},
                              lit_known ? &ProfileSun[static_cast<std::size_t>(HoverIndex)] : nullptr);
    }
    if (Profile.samples.empty())
        return ChartValueText(Profile, HoverIndex);
    const std::wstring a_place = PlaceFor(PointA, with);
    const std::wstring b_place = PlaceFor(PointB, with);
    EndPlaceNames ends;
    ends.a = a_place.c_str();
    ends.b = b_place.c_str();
    return ChartValueText(Profile, HoverIndex, nullptr, ends);
}

std::wstring StatusText()
{
    wchar_t buffer[STATUS_CAPACITY];
    return StatusLineText(buffer);
}

HWND ButtonOf(LONG child)
{
    switch (child) {
    case ACC_CHILD_ZOOM_OUT: return ZoomOutButton;
    case ACC_CHILD_ZOOM_IN: return ZoomInButton;
    case ACC_CHILD_FULL_MAP: return FullMapButton;
    default: return nullptr;
    }
}

LONG ChildOfButton(HWND window)
{
    for (LONG child = ACC_CHILD_ZOOM_OUT; child <= ACC_CHILD_FULL_MAP; ++child) {
        if (window != nullptr && ButtonOf(child) == window)
            return child;
    }
    return -1;
}

bool IsButton(LONG child)
{
    return child >= ACC_CHILD_ZOOM_OUT && child <= ACC_CHILD_FULL_MAP;
}

// The child id that a client named: CHILDID_SELF or one of the six; -1 for any other
// number or a VARIANT of another type.
LONG ChildOf(const VARIANT& v)
{
    if (v.vt != VT_I4 || v.lVal < CHILDID_SELF || v.lVal > ACC_CHILD_COUNT)
        return -1;
    return v.lVal;
}

// The system's own object of a button: that of its client area, which is the push button
// itself (name, role, state, default action), whatever the system makes of the window
// around it.
HRESULT ButtonAccessible(LONG child, REFIID riid, void** out)
{
    *out = nullptr;
    const HWND button = ButtonOf(child);
    if (button == nullptr)
        return E_INVALIDARG;
    return AccessibleObjectFromWindow(button, static_cast<DWORD>(OBJID_CLIENT), riid, out);
}

// A question about a button goes to the button's own object, about itself.
template <typename Ask>
HRESULT AskButton(LONG child, Ask ask)
{
    IAccessible* button = nullptr;
    const HRESULT hr = ButtonAccessible(child, __uuidof(IAccessible), reinterpret_cast<void**>(&button));
    if (FAILED(hr) || button == nullptr)
        return FAILED(hr) ? hr : E_FAIL;
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    const HRESULT answer = ask(button, self);
    button->Release();
    return answer;
}

// A child as a VARIANT: the number of a simple element, the object of a button.
HRESULT PutChild(LONG child, VARIANT* out)
{
    if (IsButton(child)) {
        IDispatch* button = nullptr;
        const HRESULT hr = ButtonAccessible(child, __uuidof(IDispatch), reinterpret_cast<void**>(&button));
        if (FAILED(hr) || button == nullptr)
            return FAILED(hr) ? hr : E_FAIL;
        out->vt = VT_DISPATCH;
        out->pdispVal = button;
        return S_OK;
    }
    out->vt = VT_I4;
    out->lVal = child;
    return S_OK;
}

HRESULT PutText(const std::wstring& text, BSTR* out)
{
    *out = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    return *out != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT PutScreenRect(PixelRect r, long* left, long* top, long* width, long* height)
{
    POINT corner = {r.left, r.top};
    ClientToScreen(MainWindow, &corner);
    *left = corner.x;
    *top = corner.y;
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return S_OK;
}

PixelRect ClientRect()
{
    RECT client = {};
    GetClientRect(MainWindow, &client);
    return {client.left, client.top, client.right, client.bottom};
}

// ---------------------------------------------------------------------------------------
// The client object

// A COM object is deleted by its own Release, never through the interface, so the
// interface's plain destructor is right here.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif
struct ClientAccessible final : IAccessible {
    LONG references = 1;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (IsEqualIID(riid, __uuidof(IUnknown)) || IsEqualIID(riid, __uuidof(IDispatch)) ||
            IsEqualIID(riid, __uuidof(IAccessible))) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        return E_NOINTERFACE;
    }

    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references)); }

    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG left = InterlockedDecrement(&references);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    // Clients call the methods directly; nothing is offered by name.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        if (!Connected)
            return CO_E_OBJNOTCONNECTED;
        if (count == nullptr)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info != nullptr)
            *info = nullptr;
        return Connected ? E_NOTIMPL : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override
    {
        return Connected ? E_NOTIMPL : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return Connected ? E_NOTIMPL : CO_E_OBJNOTCONNECTED;
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override
    {
        if (!Connected)
            return CO_E_OBJNOTCONNECTED;
        if (parent == nullptr)
            return E_POINTER;
        *parent = nullptr;
        return AccessibleObjectFromWindow(MainWindow, static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
                                          reinterpret_cast<void**>(parent));
    }

    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        if (!Connected)
            return CO_E_OBJNOTCONNECTED;
        if (count == nullptr)
            return E_POINTER;
        *count = ACC_CHILD_COUNT;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT childId, IDispatch** child) override
    {
        if (!Connected)
            return CO_E_OBJNOTCONNECTED;
        if (child == nullptr)
            return E_POINTER;
        *child = nullptr;
        const LONG id = ChildOf(childId);
        if (id <= CHILDID_SELF)
            return E_INVALIDARG;
        if (!IsButton(id))
            return S_FALSE;  // a simple element: the client asks this object about it
        return ButtonAccessible(id, __uuidof(IDispatch), reinterpret_cast<void**>(child));
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT childId, BSTR* name) override
    {
        if (!Connected)
            return CO_E_OBJNOTCONNECTED;
        if (name == nullptr)
            return E_POINTER;
        *name = nullptr;
        const LONG id = ChildOf(childId);
        switch (id) {
        case CHILDID_SELF: {
            wchar_t title[128] = {};
            GetWindowTextW(MainWindow, title, 128);
            return PutText(title, name);
        }
        case ACC_CHILD_MAP: return PutText(LocalizedText(TXT_MAP_TITLE), name);
        case ACC_CHILD_CHART: return PutText(LocalizedText(TXT_PROFILE_TITLE), name);
        case ACC_CHILD_STATUS: return PutText(StatusText(), name);
        default: break;
        }
        if (IsButton(id))
            return AskButton(id, [&](IAccessible* b, VARIANT self) { return b->get_accName(self, name); });
        return E_INVALIDARG;
    }

    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT childId, BSTR* value) override
    {
        if (!Connected)
            return CO_E_OBJNOTCONNECTED;
        if (value == nullptr)
            return E_POINTER;
        *value = nullptr;
        const LONG id = ChildOf(childId);
        switch (id) {
        case CHILDID_SELF:
        case ACC_CHILD_STATUS: return S_FALSE;  // the status line's text is its name
        case ACC_CHILD_MAP: return PutText(MapValue(Places::Named), value);
        case ACC_CHILD_CHART: return PutText(ChartValue(Places::Named), value);
        default: break;
        }
        if (IsButton(id))
            return AskButton(id, [&](IAccessible* b, VARIANT self) { return b->get_accValue(self, value); });
        return E_INVALIDARG;
    }

    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT childId, BSTR* text) override { return NoText(childId, text); }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT childId, BSTR* text) override { return NoText(childId, text); }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT childId, BSTR* text) override
    {
        return NoText(childId, text);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT childId, BSTR* text) override
    {
        if (Connected && text != nullptr && IsButton(ChildOf(childId))) {
            *text = nullptr;
            return AskButton(ChildOf(childId),
                             [&](IAccessible* b, VARIANT self) { return b->get_accDefaultAction(self, text); });
        }
        return NoText(childId, text);
    }

    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT childId, long* topic) override
    {
        if (file != nullptr)
            *file = nullptr;
        if (topic != nullptr)
            *topic = 0;
        if (!Connected)
            return CO_E_OBJNOTCONNECTED;
        if (file == nullptr || topic == nullptr)
            return E_POINTER;
        return ChildOf(childId) < 0 ? E_INVALIDARG : DISP_E_MEMBERNOTFOUND;
    }

    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT childId, VARIANT* role) override
    {
        if (!Connected)
            return CO_E_OBJNOTCONNECTED;
        if (role == nullptr)
            return E_POINTER;
        VariantInit(role);
        const LONG id = ChildOf(childId);
        LONG value = 0;
        switch (id) {
        case CHILDID_SELF: value = ROLE_SYSTEM_CLIENT; break;
        case ACC_CHILD_MAP: value = ROLE_SYSTEM_GRAPHIC; break;
        case ACC_CHILD_CHART: value = ROLE_SYSTEM_CHART; break;
        case ACC_CHILD_STATUS: value = ROLE_SYSTEM_STATICTEXT; break;
        default:
            if (IsButton(id))
                return AskButton(id, [&](IAccessible* b, VARIANT self) { return b->get_accRole(self, role); });
            return E_INVALIDARG;
        }
        role->vt = VT_I4;
        role->lVal = value;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accState(VARIANT childId, VARIANT* state) override
    {
        if (!Connected)
            return CO_E_OBJNOTCONNECTED;
        if (state == nullptr)
            return E_POINTER;
        VariantInit(state);
        const LONG id = ChildOf(childId);
        if (id < 0)
            return E_INVALIDARG;
        if (IsButton(id))
            return AskButton(id, [&](IAccessible* b, VARIANT self) { return b->get_accState(self, state); });
        LONG value = IsWindowVisible(MainWindow) ? 0 : STATE_SYSTEM_INVISIBLE;
        if (id == ACC_CHILD_MAP || id == ACC_CHILD_STATUS)
            value |= STATE_SYSTEM_READONLY;
        if (id == ACC_CHILD_CHART) {
            value |= STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_READONLY;
            if (GetFocus() == MainWindow)
                value |= STATE_SYSTEM_FOCUSED;
        }
        state->vt = VT_I4;
        state->lVal = value;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override
    {
        if (!Connected)
            return CO_E_OBJNOTCONNECTED;
        if (focus == nullptr)
            return E_POINTER;
        VariantInit(focus);
        const HWND window = GetFocus();
        if (window == MainWindow)
            return PutChild(ACC_CHILD_CHART, focus);
        const LONG button = ChildOfButton(window);
        if (button > 0)
            return PutChild(button, focus);
        return S_FALSE;  // the focus is in no child of this window
    }

    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override
    {
        if (!Connected)
            return CO_E_OBJNOTCONNECTED;
        if (selection == nullptr)
            return E_POINTER;
        VariantInit(selection);
        return S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT childId) override
    {
        if (!Connected)
            return CO_E_OBJNOTCONNECTED;
        const LONG id = ChildOf(childId);
        if (id < 0)
            return E_INVALIDARG;
        if (IsButton(id))
            return AskButton(id, [&](IAccessible* b, VARIANT self) { return b->accSelect(flags, self); });
        // The chart has the focus along with the window.
        if (id == ACC_CHILD_CHART && flags == SELFLAG_TAKEFOCUS) {
            SetFocus(MainWindow);
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT childId) override
    {
        if (!Connected)
            return CO_E_OBJNOTCONNECTED;
        if (left == nullptr || top == nullptr || width == nullptr || height == nullptr)
            return E_POINTER;
        *left = *top = *width = *height = 0;
        const LONG id = ChildOf(childId);
        switch (id) {
        case CHILDID_SELF: return PutScreenRect(ClientRect(), left, top, width, height);
        case ACC_CHILD_MAP: return PutScreenRect(MapRect, left, top, width, height);
        case ACC_CHILD_CHART: return PutScreenRect(ProfileRect, left, top, width, height);
        case ACC_CHILD_STATUS: return PutScreenRect(StatusRect(), left, top, width, height);
        default: break;
        }
        if (IsButton(id))
            return AskButton(
                id, [&](IAccessible* b, VARIANT self) { return b->accLocation(left, top, width, height, self); });
        return E_INVALIDARG;
    }

    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        if (!Connected)
            return CO_E_OBJNOTCONNECTED;
        if (end == nullptr)
            return E_POINTER;
        VariantInit(end);
        const LONG id = ChildOf(start);
        if (id < 0 || direction < NAVDIR_UP || direction > NAVDIR_LASTCHILD)
            return E_INVALIDARG;
        if (id == CHILDID_SELF) {
            // The client's siblings are the window's business, its children are ours.
            if (direction == NAVDIR_FIRSTCHILD)
                return PutChild(ACC_CHILD_MAP, end);
            if (direction == NAVDIR_LASTCHILD)
                return PutChild(ACC_CHILD_FULL_MAP, end);
            return S_FALSE;
        }
        if (direction == NAVDIR_NEXT && id < ACC_CHILD_COUNT)
            return PutChild(id + 1, end);
        if (direction == NAVDIR_PREVIOUS && id > ACC_CHILD_MAP)
            return PutChild(id - 1, end);
        return S_FALSE;  // no element that way
    }

    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override
    {
        if (!Connected)
            return CO_E_OBJNOTCONNECTED;
        if (hit == nullptr)
            return E_POINTER;
        VariantInit(hit);
        for (LONG child = ACC_CHILD_ZOOM_OUT; child <= ACC_CHILD_FULL_MAP; ++child) {
            RECT r = {};
            const HWND button = ButtonOf(child);
            if (IsWindowVisible(button) && GetWindowRect(button, &r) && r.left <= x && x < r.right && r.top <= y &&
                y < r.bottom)
                return PutChild(child, hit);
        }
        POINT p = {x, y};
        ScreenToClient(MainWindow, &p);
        const PixelPoint q = {p.x, p.y};
        if (!PointInRect(ClientRect(), q))
            return S_FALSE;  // outside the client area
        if (PointInRect(MapRect, q))
            return PutChild(ACC_CHILD_MAP, hit);
        if (PointInRect(ProfileRect, q))
            return PutChild(ACC_CHILD_CHART, hit);
        if (PointInRect(StatusRect(), q))
            return PutChild(ACC_CHILD_STATUS, hit);
        return PutChild(CHILDID_SELF, hit);
    }

    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT childId) override
    {
        if (!Connected)
            return CO_E_OBJNOTCONNECTED;
        const LONG id = ChildOf(childId);
        if (id < 0)
            return E_INVALIDARG;
        if (IsButton(id))
            return AskButton(id, [&](IAccessible* b, VARIANT self) { return b->accDoDefaultAction(self); });
        return DISP_E_MEMBERNOTFOUND;
    }

    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override
    {
        return Connected ? E_NOTIMPL : CO_E_OBJNOTCONNECTED;
    }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override
    {
        return Connected ? E_NOTIMPL : CO_E_OBJNOTCONNECTED;
    }

private:
    // The texts that no element here has.
    static HRESULT NoText(const VARIANT& childId, BSTR* text)
    {
        if (!Connected)
            return CO_E_OBJNOTCONNECTED;
        if (text == nullptr)
            return E_POINTER;
        *text = nullptr;
        return ChildOf(childId) < 0 ? E_INVALIDARG : S_FALSE;
    }
};
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// The one client object, made on the first request; the window holds one reference.
ClientAccessible* ClientObject = nullptr;

// ---------------------------------------------------------------------------------------
// Events

// What the told texts come from; while it stays the same, no text is built.
struct TextSources {
    std::int32_t hover;
    std::size_t samples;
    std::uint32_t completed;
    std::int32_t awaiting;
    int language;
    MapView view;
    GeoPoint a;
    GeoPoint b;
    bool light;
    UtcSeconds moment;
};

bool SameSources(const TextSources& x, const TextSources& y)
{
    return x.hover == y.hover && x.samples == y.samples && x.completed == y.completed && x.awaiting == y.awaiting &&
           x.language == y.language && x.view.centre_lon == y.view.centre_lon &&
           x.view.centre_lat == y.view.centre_lat && x.view.zoom == y.view.zoom && x.a.lon == y.a.lon &&
           x.a.lat == y.a.lat && x.b.lon == y.b.lon && x.b.lat == y.b.lat && x.light == y.light && x.moment == y.moment;
}

TextSources CurrentSources()
{
    return {
        HoverIndex, Profile.samples.size(), TransectsCompleted, AwaitingB, UiLanguage, View, PointA, PointB, LightOn,
        LightMoment};
}

TextSources ToldSources = {};
std::wstring ToldMapValue;
std::wstring ToldChartValue;
std::wstring ToldStatus;

void Notify(DWORD event, LONG child)
{
    NotifyWinEvent(event, MainWindow, OBJID_CLIENT, child);
}

}  // namespace

LRESULT AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam)
{
    // The id comes as a 32-bit value, sign-extended or not.
    if (static_cast<DWORD>(lParam) != static_cast<DWORD>(OBJID_CLIENT) || !Connected)
        return DefWindowProcW(window, WM_GETOBJECT, wParam, lParam);
    if (!ComReady) {
        if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
            return DefWindowProcW(window, WM_GETOBJECT, wParam, lParam);
        ComReady = true;
    }
    if (ClientObject == nullptr)
        ClientObject = new ClientAccessible();
    const LRESULT answer = LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(ClientObject));
    if (answer < 0)  // a failure's HRESULT
        return DefWindowProcW(window, WM_GETOBJECT, wParam, lParam);
    return answer;
}

void ConnectAccessible()
{
    Connected = true;
    ToldSources = CurrentSources();
    ToldMapValue = MapValue(Places::Without);
    ToldChartValue = ChartValue(Places::Without);
    ToldStatus = StatusText();
}

void DisconnectAccessible()
{
    Connected = false;
    if (ClientObject != nullptr) {
        // The clients' connections go; a client's next call gets an error from its proxy.
        CoDisconnectObject(static_cast<IAccessible*>(ClientObject), 0);
        ClientObject->Release();
        ClientObject = nullptr;
    }
}

void EndAccessibility()
{
    if (ComReady) {
        CoUninitialize();
        ComReady = false;
    }
}

void AnnounceFocus()
{
    if (Connected)
        Notify(EVENT_OBJECT_FOCUS, ACC_CHILD_CHART);
}

void AnnounceChanges()
{
    if (!Connected)
        return;
    const TextSources now = CurrentSources();
    if (SameSources(now, ToldSources))
        return;
    const TextSources before = ToldSources;
    ToldSources = now;

    std::wstring map = MapValue(Places::Without);
    std::wstring chart = ChartValue(Places::Without);
    std::wstring status = StatusText();
    if (now.language != before.language) {
        Notify(EVENT_OBJECT_NAMECHANGE, ACC_CHILD_MAP);
        Notify(EVENT_OBJECT_NAMECHANGE, ACC_CHILD_CHART);
    }
    // The light changes what both tell of, whether or not the chart's words change with it.
    const bool light_changed = now.light != before.light || now.moment != before.moment;
    if (map != ToldMapValue || light_changed)
        Notify(EVENT_OBJECT_VALUECHANGE, ACC_CHILD_MAP);
    if (chart != ToldChartValue || light_changed)
        Notify(EVENT_OBJECT_VALUECHANGE, ACC_CHILD_CHART);
    if (status != ToldStatus)
        Notify(EVENT_OBJECT_NAMECHANGE, ACC_CHILD_STATUS);
    // After the name, so that a reader that speaks the region reads the new summary.
    if (now.completed != before.completed && now.samples > 0)
        Notify(EVENT_LIVE_REGION_CHANGED, ACC_CHILD_STATUS);
    ToldMapValue = std::move(map);
    ToldChartValue = std::move(chart);
    ToldStatus = std::move(status);
}
