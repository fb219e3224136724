#include "shell/accessible_win.h"

#include <ole2.h>
#include <oleacc.h>

#include <cstdint>
#include <string>
#include <utility>

#include "render/accessible_text.h"
#include "render/frame_layout.h"
#include "render/status_line.h"
#include "render/status_message.h"
#include "shell/app_state.h"
#include "shell/gazetteer_win.h"
#include "terrain/light_over_time_state.h"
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

// A refused paste's message is drawn over the band's whole width, and so is where it is.
PixelRect StatusRect()
{
    RECT client = {};
    GetClientRect(MainWindow, &client);
    return FrameTextRect(StatusMessageShown() ? FrameText::Message : FrameText::Status, client.bottom);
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
    const MapLight light = {LightMoment, Sun, true, {Earth.sub_lon, Earth.sub_lat}};
    return MapValueText(View, PointA, b, places, LightOn ? &light : nullptr);
}

std::wstring ChartValue(Places with)
{
    std::wstring place;
    if (HoverIndex >= 0 && static_cast<std::size_t>(HoverIndex) < Profile.samples.size()) {
        const ProfileSample& s = Profile.samples[static_cast<std::size_t>(HoverIndex)];
        place = PlaceFor({s.lon, s.lat}, with);
        const bool lit_known = LightOn && ProfileSun.size() == Profile.samples.size();
        const auto at = static_cast<std::size_t>(HoverIndex);
        const bool earth_known = LightOn && ProfileEarth.size() == Profile.samples.size();
        const bool span_known = LightOn && ShownSpan.shown && ShownSpan.samples.size() == Profile.samples.size();
        return ChartValueText(Profile, HoverIndex, place.c_str(), {}, lit_known ? &ProfileSun[at] : nullptr,
                              earth_known ? &ProfileEarth[at] : nullptr, span_known ? &ShownSpan.samples[at] : nullptr);
    }
    if (Profile.samples.empty())
        return ChartValueText(Profile, HoverIndex);
    const std::wstring a_place = PlaceFor(PointA, with);
    const std::wstring b_place = PlaceFor(PointB, with);
    EndPlaceNames ends;
    ends.a = a_place.c_str();
    ends.b = b_place.c_str();
    const bool span_known = LightOn && ShownSpan.shown && ShownSpan.samples.size() == Profile.samples.size();
    return ChartValueText(Profile, HoverIndex, nullptr, ends, nullptr, nullptr, nullptr,
                          span_known ? &ShownSpan : nullptr);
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
// number or a VARIANT of another type. Taken as the platform's own objects take it, since
// calls by name hand the argument on as the script wrote it: a 2-byte or a 4-byte integer, a
// reference to a VARIANT that holds one, and nothing (VT_EMPTY, or an optional argument
// left out, which comes as VT_ERROR with DISP_E_PARAMNOTFOUND) for the object itself.
LONG ChildOf(const VARIANT& v)
{
    const VARIANT& held = v.vt == (VT_BYREF | VT_VARIANT) && v.pvarVal != nullptr ? *v.pvarVal : v;
    LONG child = -1;
    switch (held.vt) {
    case VT_I4: child = held.lVal; break;
    case VT_I2: child = held.iVal; break;
    case VT_EMPTY: child = CHILDID_SELF; break;
    case VT_ERROR: child = held.scode == DISP_E_PARAMNOTFOUND ? CHILDID_SELF : -1; break;
    default: break;
    }
    return child < CHILDID_SELF || child > ACC_CHILD_COUNT ? -1 : child;
}

// The system's own objects of a button. Its window object (OBJID_WINDOW) is what a child
// window is among its parent's children, as the system's own client objects hand them out,
// so that the way down and the way up (the window object's parent is this client object)
// meet. Its client object (OBJID_CLIENT) is the push button itself: name, role, state and
// default action.
HRESULT ButtonObject(LONG child, LONG object, REFIID riid, void** out)
{
    *out = nullptr;
    const HWND button = ButtonOf(child);
    if (button == nullptr)
        return E_INVALIDARG;
    return AccessibleObjectFromWindow(button, static_cast<DWORD>(object), riid, out);
}

HRESULT ButtonWindowObject(LONG child, IDispatch** out)
{
    return ButtonObject(child, OBJID_WINDOW, __uuidof(IDispatch), reinterpret_cast<void**>(out));
}

// A question about a button goes to the button's own object, about itself.
template <typename Ask>
HRESULT AskButton(LONG child, Ask ask)
{
    IAccessible* button = nullptr;
    const HRESULT hr = ButtonObject(child, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&button));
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
        const HRESULT hr = ButtonWindowObject(child, &button);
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
// The platform's description of IAccessible, for the clients that call by name: read from
// the accessibility type library on the first such call, kept until the window goes.

const GUID LIBID_ACCESSIBILITY = {0x1ea4dbf0, 0x3c3b, 0x11cf, {0x81, 0x0c, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

ITypeInfo* TypeInfo = nullptr;
bool TypeInfoAsked = false;

ITypeInfo* AccessibleTypeInfo()
{
    if (!TypeInfoAsked) {
        TypeInfoAsked = true;
        ITypeLib* library = nullptr;
        if (SUCCEEDED(LoadRegTypeLib(LIBID_ACCESSIBILITY, 1, 1, LOCALE_NEUTRAL, &library)) && library != nullptr) {
            if (FAILED(library->GetTypeInfoOfGuid(__uuidof(IAccessible), &TypeInfo)))
                TypeInfo = nullptr;
            library->Release();
        }
    }
    return TypeInfo;
}

void ForgetTypeInfo()
{
    if (TypeInfo != nullptr)
        TypeInfo->Release();
    TypeInfo = nullptr;
    TypeInfoAsked = false;
}

// ---------------------------------------------------------------------------------------
// Dynamic Annotation: what the platform's own objects tell beside what they know of
// themselves. The − and + buttons are named by what they do, their captions being mere
// signs; the status line is a polite live region, without which readers built on UI
// Automation ignore its live-region events. The annotations hold from WM_CREATE, before any
// client can ask, to WM_DESTROY, before the buttons go; a failure leaves the platform's
// own answers, and nothing else depends on them.

const GUID CLSID_ACC_PROP_SERVICES = {0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
const GUID IID_ACC_PROP_SERVICES = {0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
const GUID PROPID_NAME = {0x608d3df8, 0x8128, 0x4aa7, {0xa4, 0x28, 0xf5, 0x5e, 0x49, 0x26, 0x72, 0x91}};
const GUID PROPID_LIVE_SETTING = {0xc12bcd8e, 0x2a8e, 0x4950, {0x8a, 0xe7, 0x36, 0x25, 0x11, 0x1d, 0x58, 0xeb}};
constexpr LONG LIVE_SETTING_POLITE = 1;

IAccPropServices* Annotations = nullptr;

bool SetUpCom()
{
    if (!ComReady && SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)))
        ComReady = true;
    return ComReady;
}

constexpr DWORD CLIENT_OBJECT = static_cast<DWORD>(OBJID_CLIENT);

// In the language shown; again when it changes.
void NameZoomButtons()
{
    if (Annotations == nullptr)
        return;
    Annotations->SetHwndPropStr(ZoomOutButton, CLIENT_OBJECT, CHILDID_SELF, PROPID_NAME,
                                LocalizedText(TXT_ACC_ZOOM_OUT));
    Annotations->SetHwndPropStr(ZoomInButton, CLIENT_OBJECT, CHILDID_SELF, PROPID_NAME, LocalizedText(TXT_ACC_ZOOM_IN));
}

void Annotate()
{
    if (!SetUpCom())
        return;
    if (FAILED(CoCreateInstance(CLSID_ACC_PROP_SERVICES, nullptr, CLSCTX_INPROC_SERVER, IID_ACC_PROP_SERVICES,
                                reinterpret_cast<void**>(&Annotations)))) {
        Annotations = nullptr;
        return;
    }
    NameZoomButtons();
    VARIANT polite;
    VariantInit(&polite);
    polite.vt = VT_I4;
    polite.lVal = LIVE_SETTING_POLITE;
    Annotations->SetHwndProp(MainWindow, CLIENT_OBJECT, static_cast<DWORD>(ACC_CHILD_STATUS), PROPID_LIVE_SETTING,
                             polite);
}

void ClearAnnotations()
{
    if (Annotations == nullptr)
        return;
    Annotations->ClearHwndProps(ZoomOutButton, CLIENT_OBJECT, CHILDID_SELF, &PROPID_NAME, 1);
    Annotations->ClearHwndProps(ZoomInButton, CLIENT_OBJECT, CHILDID_SELF, &PROPID_NAME, 1);
    Annotations->ClearHwndProps(MainWindow, CLIENT_OBJECT, static_cast<DWORD>(ACC_CHILD_STATUS), &PROPID_LIVE_SETTING,
                                1);
    Annotations->Release();
    Annotations = nullptr;
}

// ---------------------------------------------------------------------------------------
// The client object

// What every method starts with. The answer's places are cleared first, so that a client
// never reads what they held before; nothing of the window is read once it is gone; every
// place must be given; and a child must be one of ours.
struct Opening {
    HRESULT refused;  // S_OK when the method may answer
    LONG child;       // the child asked about, CHILDID_SELF for a method without one
};

void Clear(BSTR* out)
{
    *out = nullptr;
}
void Clear(VARIANT* out)
{
    VariantInit(out);
}
void Clear(IDispatch** out)
{
    *out = nullptr;
}
void Clear(ITypeInfo** out)
{
    *out = nullptr;
}
void Clear(long* out)
{
    *out = 0;
}
void Clear(UINT* out)
{
    *out = 0;
}

template <typename... Out>
HRESULT OpenPlaces(Out*... out)
{
    ((out != nullptr ? Clear(out) : void()), ...);
    if (!Connected)
        return CO_E_OBJNOTCONNECTED;
    if (((out == nullptr) || ...))
        return E_POINTER;
    return S_OK;
}

template <typename... Out>
Opening Open(Out*... out)
{
    return {OpenPlaces(out...), CHILDID_SELF};
}

template <typename... Out>
Opening Open(const VARIANT& childId, Out*... out)
{
    const HRESULT hr = OpenPlaces(out...);
    if (FAILED(hr))
        return {hr, -1};
    const LONG child = ChildOf(childId);
    return {child < 0 ? E_INVALIDARG : S_OK, child};
}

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

    // Late-bound clients and scripts read the tree by name, through the platform's own
    // description of IAccessible; without it, only the direct calls are offered.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        const Opening o = Open(count);
        if (FAILED(o.refused))
            return o.refused;
        *count = AccessibleTypeInfo() != nullptr ? 1 : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override
    {
        const Opening o = Open(info);
        if (FAILED(o.refused))
            return o.refused;
        ITypeInfo* type = AccessibleTypeInfo();
        if (type == nullptr)
            return E_NOTIMPL;
        if (index != 0)
            return DISP_E_BADINDEX;
        type->AddRef();
        *info = type;
        return S_OK;
    }
    // What a call by name needs first: a connected object, the type information and the
    // interface that every IDispatch call names (IID_NULL).
    static HRESULT OpenByName(REFIID riid, ITypeInfo*& type)
    {
        type = nullptr;
        const Opening o = Open();
        if (FAILED(o.refused))
            return o.refused;
        type = AccessibleTypeInfo();
        if (type == nullptr)
            return E_NOTIMPL;
        return IsEqualIID(riid, GUID{}) ? S_OK : DISP_E_UNKNOWNINTERFACE;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        ITypeInfo* type = nullptr;
        const HRESULT opened = OpenByName(riid, type);
        return FAILED(opened) ? opened : DispGetIDsOfNames(type, names, count, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO* exception, UINT* wrong_argument) override
    {
        ITypeInfo* type = nullptr;
        const HRESULT opened = OpenByName(riid, type);
        return FAILED(opened) ? opened
                              : DispInvoke(static_cast<IAccessible*>(this), type, member, flags, params, result,
                                           exception, wrong_argument);
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override
    {
        const Opening o = Open(parent);
        if (FAILED(o.refused))
            return o.refused;
        return AccessibleObjectFromWindow(MainWindow, static_cast<DWORD>(OBJID_WINDOW), __uuidof(IDispatch),
                                          reinterpret_cast<void**>(parent));
    }

    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        const Opening o = Open(count);
        if (FAILED(o.refused))
            return o.refused;
        *count = ACC_CHILD_COUNT;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT childId, IDispatch** child) override
    {
        const Opening o = Open(childId, child);
        if (FAILED(o.refused) || o.child == CHILDID_SELF)
            return FAILED(o.refused) ? o.refused : E_INVALIDARG;
        if (!IsButton(o.child))
            return S_FALSE;  // a simple element: the client asks this object about it
        return ButtonWindowObject(o.child, child);
    }

    HRESULT STDMETHODCALLTYPE get_accName(VARIANT childId, BSTR* name) override
    {
        const Opening o = Open(childId, name);
        if (FAILED(o.refused))
            return o.refused;
        switch (o.child) {
        case CHILDID_SELF: {
            wchar_t title[128] = {};
            GetWindowTextW(MainWindow, title, 128);
            return PutText(title, name);
        }
        case ACC_CHILD_MAP: return PutText(LocalizedText(TXT_MAP_TITLE), name);
        case ACC_CHILD_CHART: return PutText(LocalizedText(TXT_PROFILE_TITLE), name);
        case ACC_CHILD_STATUS: return PutText(StatusText(), name);
        default: return AskButton(o.child, [&](IAccessible* b, VARIANT self) { return b->get_accName(self, name); });
        }
    }

    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT childId, BSTR* value) override
    {
        const Opening o = Open(childId, value);
        if (FAILED(o.refused))
            return o.refused;
        switch (o.child) {
        case CHILDID_SELF:
        case ACC_CHILD_STATUS: return S_FALSE;  // the status line's text is its name
        case ACC_CHILD_MAP: return PutText(MapValue(Places::Named), value);
        case ACC_CHILD_CHART: return PutText(ChartValue(Places::Named), value);
        default: return AskButton(o.child, [&](IAccessible* b, VARIANT self) { return b->get_accValue(self, value); });
        }
    }

    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT childId, BSTR* text) override { return NoText(childId, text); }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT childId, BSTR* text) override { return NoText(childId, text); }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT childId, BSTR* text) override
    {
        return NoText(childId, text);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT childId, BSTR* text) override
    {
        const Opening o = Open(childId, text);
        if (FAILED(o.refused) || !IsButton(o.child))
            return FAILED(o.refused) ? o.refused : S_FALSE;
        return AskButton(o.child, [&](IAccessible* b, VARIANT self) { return b->get_accDefaultAction(self, text); });
    }

    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT childId, long* topic) override
    {
        const Opening o = Open(childId, file, topic);
        return FAILED(o.refused) ? o.refused : DISP_E_MEMBERNOTFOUND;
    }

    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT childId, VARIANT* role) override
    {
        const Opening o = Open(childId, role);
        if (FAILED(o.refused))
            return o.refused;
        LONG value = 0;
        switch (o.child) {
        case CHILDID_SELF: value = ROLE_SYSTEM_CLIENT; break;
        case ACC_CHILD_MAP: value = ROLE_SYSTEM_GRAPHIC; break;
        case ACC_CHILD_CHART: value = ROLE_SYSTEM_CHART; break;
        case ACC_CHILD_STATUS: value = ROLE_SYSTEM_STATICTEXT; break;
        default: return AskButton(o.child, [&](IAccessible* b, VARIANT self) { return b->get_accRole(self, role); });
        }
        role->vt = VT_I4;
        role->lVal = value;
        return S_OK;
    }

    HRESULT STDMETHODCALLTYPE get_accState(VARIANT childId, VARIANT* state) override
    {
        const Opening o = Open(childId, state);
        if (FAILED(o.refused))
            return o.refused;
        if (IsButton(o.child))
            return AskButton(o.child, [&](IAccessible* b, VARIANT self) { return b->get_accState(self, state); });
        LONG value = IsWindowVisible(MainWindow) ? 0 : STATE_SYSTEM_INVISIBLE;
        if (o.child == ACC_CHILD_MAP || o.child == ACC_CHILD_STATUS)
            value |= STATE_SYSTEM_READONLY;
        if (o.child == ACC_CHILD_CHART) {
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
        const Opening o = Open(focus);
        if (FAILED(o.refused))
            return o.refused;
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
        const Opening o = Open(selection);
        return FAILED(o.refused) ? o.refused : S_FALSE;
    }

    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT childId) override
    {
        const Opening o = Open(childId);
        if (FAILED(o.refused))
            return o.refused;
        if (IsButton(o.child))
            return AskButton(o.child, [&](IAccessible* b, VARIANT self) { return b->accSelect(flags, self); });
        // The chart has the focus along with the window. The platform may refuse it (the
        // window is not in the foreground's thread, or a hook vetoes it): the client hears so.
        if (o.child == ACC_CHILD_CHART && flags == SELFLAG_TAKEFOCUS) {
            SetFocus(MainWindow);
            return GetFocus() == MainWindow ? S_OK : E_FAIL;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT childId) override
    {
        const Opening o = Open(childId, left, top, width, height);
        if (FAILED(o.refused))
            return o.refused;
        switch (o.child) {
        case CHILDID_SELF: return PutScreenRect(ClientRect(), left, top, width, height);
        case ACC_CHILD_MAP: return PutScreenRect(MapRect, left, top, width, height);
        case ACC_CHILD_CHART: return PutScreenRect(ProfileRect, left, top, width, height);
        case ACC_CHILD_STATUS: return PutScreenRect(StatusRect(), left, top, width, height);
        default:
            return AskButton(
                o.child, [&](IAccessible* b, VARIANT self) { return b->accLocation(left, top, width, height, self); });
        }
    }

    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        const Opening o = Open(start, end);
        if (FAILED(o.refused))
            return o.refused;
        if (direction < NAVDIR_UP || direction > NAVDIR_LASTCHILD)
            return E_INVALIDARG;
        if (o.child == CHILDID_SELF) {
            // The client's siblings are the window's business, its children are ours.
            if (direction == NAVDIR_FIRSTCHILD)
                return PutChild(ACC_CHILD_MAP, end);
            if (direction == NAVDIR_LASTCHILD)
                return PutChild(ACC_CHILD_FULL_MAP, end);
            return S_FALSE;
        }
        if (direction == NAVDIR_NEXT && o.child < ACC_CHILD_COUNT)
            return PutChild(o.child + 1, end);
        if (direction == NAVDIR_PREVIOUS && o.child > ACC_CHILD_MAP)
            return PutChild(o.child - 1, end);
        return S_FALSE;  // no element that way
    }

    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* hit) override
    {
        const Opening o = Open(hit);
        if (FAILED(o.refused))
            return o.refused;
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
        const Opening o = Open(childId);
        if (FAILED(o.refused) || !IsButton(o.child))
            return FAILED(o.refused) ? o.refused : DISP_E_MEMBERNOTFOUND;
        return AskButton(o.child, [&](IAccessible* b, VARIANT self) { return b->accDoDefaultAction(self); });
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
        const Opening o = Open(childId, text);
        return FAILED(o.refused) ? o.refused : S_FALSE;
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
    bool span;  // a span's statistics shown
};

bool SameSources(const TextSources& x, const TextSources& y)
{
    return x.hover == y.hover && x.samples == y.samples && x.completed == y.completed && x.awaiting == y.awaiting &&
           x.language == y.language && x.view.centre_lon == y.view.centre_lon &&
           x.view.centre_lat == y.view.centre_lat && x.view.zoom == y.view.zoom && x.a.lon == y.a.lon &&
           x.a.lat == y.a.lat && x.b.lon == y.b.lon && x.b.lat == y.b.lat && x.light == y.light &&
           x.moment == y.moment && x.span == y.span;
}

TextSources CurrentSources()
{
    return {
        HoverIndex,  Profile.samples.size(), TransectsCompleted, AwaitingB, UiLanguage, View, PointA, PointB, LightOn,
        LightMoment, ShownSpan.shown};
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
    if (!SetUpCom())
        return DefWindowProcW(window, WM_GETOBJECT, wParam, lParam);
    if (ClientObject == nullptr)
        ClientObject = new ClientAccessible();
    const LRESULT answer = LresultFromObject(__uuidof(IAccessible), wParam, static_cast<IAccessible*>(ClientObject));
    if (answer < 0)  // a failure's HRESULT
        return DefWindowProcW(window, WM_GETOBJECT, wParam, lParam);
    return answer;
}

void ConnectAccessible()
{
    Annotate();
    Connected = true;
    ToldSources = CurrentSources();
    ToldMapValue = MapValue(Places::Without);
    ToldChartValue = ChartValue(Places::Without);
    ToldStatus = StatusText();
}

void DisconnectAccessible()
{
    Connected = false;
    ClearAnnotations();
    ForgetTypeInfo();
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
        NameZoomButtons();
        Notify(EVENT_OBJECT_NAMECHANGE, ACC_CHILD_MAP);
        Notify(EVENT_OBJECT_NAMECHANGE, ACC_CHILD_CHART);
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, ZoomOutButton, OBJID_CLIENT, CHILDID_SELF);
        NotifyWinEvent(EVENT_OBJECT_NAMECHANGE, ZoomInButton, OBJID_CLIENT, CHILDID_SELF);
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

void AnnounceStatusLine()
{
    if (!Connected)
        return;
    // A message is told every time it comes, also the same one again after another refusal.
    std::wstring status = StatusText();
    const bool message = StatusMessageShown();
    if (status == ToldStatus && !message)
        return;
    ToldStatus = std::move(status);
    Notify(EVENT_OBJECT_NAMECHANGE, ACC_CHILD_STATUS);
    if (message)
        Notify(EVENT_LIVE_REGION_CHANGED, ACC_CHILD_STATUS);
}
