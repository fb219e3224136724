// The window's accessible object in the program's own process: the real window procedure
// with the test pattern's datasets, asked as a client in the same apartment asks, so that
// each call reaches the object itself rather than a proxy that answers for it. The object
// is the window's own while the notification icon is being added, it answers by name
// through the platform's type information, its buttons are handed out as their window
// objects, and once the window is destroyed every method refuses and the last reference
// deletes it.
#include <windows.h>

#include <ole2.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <string>

#include "shell/accessible_win.h"
#include "shell/app_state.h"
#include "shell/shell_win.h"

namespace {

constexpr wchar_t TEST_CLASS[] = L"Marovik.AccessibleTest";
constexpr wchar_t TRAY_CLASS[] = L"Shell_TrayWnd";

// What a client asking while the icon is added got: the children of the object the window
// handed out then (the platform's standard object counts the three buttons).
long ChildrenDuringAdd = -1;

LRESULT CALLBACK TrayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        // The notification area is asked synchronously from inside WM_CREATE.
        IAccessible* acc = nullptr;
        if (MainWindow != nullptr &&
            SUCCEEDED(AccessibleObjectFromWindow(MainWindow, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                                 reinterpret_cast<void**>(&acc))) &&
            acc != nullptr) {
            acc->get_accChildCount(&ChildrenDuringAdd);
            acc->Release();
        }
        return TRUE;  // the icon is taken
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

struct Com {
    bool ok = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    ~Com()
    {
        if (ok)
            CoUninitialize();
    }
};

VARIANT Child(LONG id)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = id;
    return v;
}

HWND CreateTestWindow()
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = TEST_CLASS;
    RegisterClassW(&wc);
    return CreateWindowExW(0, TEST_CLASS, L"Marovik", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 816, 621, nullptr,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

// Every method of the interfaces, with places for its answers.
void ExpectEveryMethodRefuses(IAccessible* acc)
{
    const HRESULT gone = CO_E_OBJNOTCONNECTED;
    VARIANT self = Child(CHILDID_SELF);
    VARIANT status = Child(ACC_CHILD_STATUS);
    VARIANT out;
    VariantInit(&out);
    BSTR text = nullptr;
    long a = 0, b = 0, c = 0, d = 0;
    UINT count = 0;
    ITypeInfo* info = nullptr;
    IDispatch* dispatch = nullptr;
    DISPID id = 0;
    wchar_t name_text[] = L"accName";
    LPOLESTR names[] = {name_text};
    DISPPARAMS none = {};

    EXPECT_EQ(acc->GetTypeInfoCount(&count), gone);
    EXPECT_EQ(acc->GetTypeInfo(0, 0, &info), gone);
    EXPECT_EQ(acc->GetIDsOfNames(GUID{}, names, 1, 0, &id), gone);
    EXPECT_EQ(acc->Invoke(DISPID_ACC_CHILDCOUNT, GUID{}, 0, DISPATCH_PROPERTYGET, &none, &out, nullptr, nullptr), gone);
    EXPECT_EQ(acc->get_accParent(&dispatch), gone);
    EXPECT_EQ(acc->get_accChildCount(&a), gone);
    EXPECT_EQ(acc->get_accChild(Child(ACC_CHILD_ZOOM_OUT), &dispatch), gone);
    EXPECT_EQ(acc->get_accName(status, &text), gone);
    EXPECT_EQ(acc->get_accValue(Child(ACC_CHILD_CHART), &text), gone);
    EXPECT_EQ(acc->get_accDescription(self, &text), gone);
    EXPECT_EQ(acc->get_accRole(self, &out), gone);
    EXPECT_EQ(acc->get_accState(Child(ACC_CHILD_CHART), &out), gone);
    EXPECT_EQ(acc->get_accHelp(self, &text), gone);
    EXPECT_EQ(acc->get_accHelpTopic(&text, self, &a), gone);
    EXPECT_EQ(acc->get_accKeyboardShortcut(self, &text), gone);
    EXPECT_EQ(acc->get_accFocus(&out), gone);
    EXPECT_EQ(acc->get_accSelection(&out), gone);
    EXPECT_EQ(acc->get_accDefaultAction(Child(ACC_CHILD_FULL_MAP), &text), gone);
    EXPECT_EQ(acc->accSelect(SELFLAG_TAKEFOCUS, Child(ACC_CHILD_CHART)), gone);
    EXPECT_EQ(acc->accLocation(&a, &b, &c, &d, self), gone);
    EXPECT_EQ(acc->accNavigate(NAVDIR_FIRSTCHILD, self, &out), gone);
    EXPECT_EQ(acc->accHitTest(10, 10, &out), gone);
    EXPECT_EQ(acc->accDoDefaultAction(Child(ACC_CHILD_ZOOM_IN)), gone);
    EXPECT_EQ(acc->put_accName(self, nullptr), gone);
    EXPECT_EQ(acc->put_accValue(self, nullptr), gone);
    // Nothing was handed out on the way.
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(dispatch, nullptr);
    EXPECT_EQ(info, nullptr);
    EXPECT_EQ(out.vt, VT_EMPTY);
}

// The buttons as their window objects: the one each window gives for OBJID_WINDOW, which
// names the button it belongs to.
void ExpectButtonsAsWindowObjects(IAccessible* acc)
{
    const struct {
        LONG child;
        HWND button;
    } buttons[] = {
        {ACC_CHILD_ZOOM_OUT, ZoomOutButton}, {ACC_CHILD_ZOOM_IN, ZoomInButton}, {ACC_CHILD_FULL_MAP, FullMapButton}};
    for (const auto& b : buttons) {
        IDispatch* child = nullptr;
        ASSERT_EQ(acc->get_accChild(Child(b.child), &child), S_OK) << "child " << b.child;
        ASSERT_NE(child, nullptr);
        HWND window = nullptr;
        IAccessible* object = nullptr;
        ASSERT_EQ(child->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&object)), S_OK);
        EXPECT_EQ(WindowFromAccessibleObject(object, &window), S_OK);
        EXPECT_EQ(window, b.button) << "child " << b.child;
        // Not the button's client object, which the platform makes a client or a push button.
        VARIANT role;
        VariantInit(&role);
        const HRESULT asked = object->get_accRole(Child(CHILDID_SELF), &role);
        EXPECT_FALSE(SUCCEEDED(asked) && role.vt == VT_I4 &&
                     (role.lVal == ROLE_SYSTEM_CLIENT || role.lVal == ROLE_SYSTEM_PUSHBUTTON))
            << "child " << b.child << " is the button's client object (role " << role.lVal << ")";
        VariantClear(&role);
        object->Release();
        child->Release();
    }
}

// The way up from the client object: the main window's window object, whose own questions
// are the platform's.
void ExpectParentIsTheWindowObject(IAccessible* acc, HWND window)
{
    IDispatch* parent = nullptr;
    ASSERT_EQ(acc->get_accParent(&parent), S_OK);
    ASSERT_NE(parent, nullptr);
    IAccessible* object = nullptr;
    ASSERT_EQ(parent->QueryInterface(__uuidof(IAccessible), reinterpret_cast<void**>(&object)), S_OK);
    // Asked first: the way up from the client object itself would never end.
    long children = 0;
    const bool itself = SUCCEEDED(object->get_accChildCount(&children)) && children == ACC_CHILD_COUNT;
    EXPECT_FALSE(itself) << "the parent is the client object itself";
    HWND named = nullptr;
    if (!itself) {
        EXPECT_EQ(WindowFromAccessibleObject(object, &named), S_OK);
        EXPECT_EQ(named, window);
    }
    object->Release();
    parent->Release();
}

// A hook that refuses every focus change, as the platform's own rules can.
LRESULT CALLBACK RefuseFocus(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_SETFOCUS)
        return 1;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Selecting the chart takes the focus for the window, and says so when it cannot.
void ExpectSelectTellsOfTheFocus(IAccessible* acc, HWND window)
{
    SetFocus(ZoomOutButton);
    ASSERT_EQ(GetFocus(), ZoomOutButton);
    const HHOOK hook = SetWindowsHookExW(WH_CBT, RefuseFocus, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    EXPECT_TRUE(FAILED(acc->accSelect(SELFLAG_TAKEFOCUS, Child(ACC_CHILD_CHART))))
        << "a refused focus was reported as taken";
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(GetFocus(), ZoomOutButton);
    EXPECT_EQ(acc->accSelect(SELFLAG_TAKEFOCUS, Child(ACC_CHILD_CHART)), S_OK);
    EXPECT_EQ(GetFocus(), window);
}

// Late binding: the names of the interface's members and a call by its number.
void ExpectCallsByName(IAccessible* acc)
{
    UINT count = 9;
    ASSERT_EQ(acc->GetTypeInfoCount(&count), S_OK);
    ASSERT_EQ(count, 1u) << "no type information for IAccessible";
    ITypeInfo* info = nullptr;
    ASSERT_EQ(acc->GetTypeInfo(0, 0, &info), S_OK);
    ASSERT_NE(info, nullptr);
    info->Release();
    EXPECT_EQ(acc->GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);

    const struct {
        const wchar_t* name;
        DISPID id;
    } members[] = {{L"accName", DISPID_ACC_NAME},
                   {L"accChildCount", DISPID_ACC_CHILDCOUNT},
                   {L"accRole", DISPID_ACC_ROLE},
                   {L"accLocation", DISPID_ACC_LOCATION}};
    for (const auto& m : members) {
        std::wstring text = m.name;
        LPOLESTR names[] = {text.data()};
        DISPID id = 0;
        EXPECT_EQ(acc->GetIDsOfNames(GUID{}, names, 1, 0, &id), S_OK) << text.c_str();
        EXPECT_EQ(id, m.id);
    }

    // accName(3): the status line's text, as the direct call gives it.
    VARIANT arg = Child(ACC_CHILD_STATUS);
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(acc->Invoke(DISPID_ACC_NAME, GUID{}, 0, DISPATCH_PROPERTYGET, &params, &result, nullptr, nullptr), S_OK);
    BSTR direct = nullptr;
    ASSERT_EQ(acc->get_accName(Child(ACC_CHILD_STATUS), &direct), S_OK);
    EXPECT_EQ(result.vt, VT_BSTR);
    if (result.vt == VT_BSTR) {
        EXPECT_EQ(std::wstring(result.bstrVal), std::wstring(direct));
    }
    SysFreeString(direct);
    VariantClear(&result);

    // The child as scripts hand it on, as the platform's own objects take it: a 2-byte
    // integer, a reference to a VARIANT, and for the object itself nothing or no argument.
    BSTR self_name = nullptr;
    ASSERT_EQ(acc->get_accName(Child(CHILDID_SELF), &self_name), S_OK);
    BSTR status_name = nullptr;
    ASSERT_EQ(acc->get_accName(Child(ACC_CHILD_STATUS), &status_name), S_OK);
    VARIANT i2;
    VariantInit(&i2);
    i2.vt = VT_I2;
    i2.iVal = ACC_CHILD_STATUS;
    VARIANT held = Child(ACC_CHILD_STATUS);
    VARIANT by_reference;
    VariantInit(&by_reference);
    by_reference.vt = VT_BYREF | VT_VARIANT;
    by_reference.pvarVal = &held;
    VARIANT empty;
    VariantInit(&empty);
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = nullptr;
    const struct {
        const char* what;
        VARIANT* arg;  // none: the optional argument left out
        HRESULT hr;
        BSTR name;
    } forms[] = {
        {"VT_I2", &i2, S_OK, status_name},         {"VT_BYREF | VT_VARIANT", &by_reference, S_OK, status_name},
        {"VT_EMPTY", &empty, S_OK, self_name},     {"no argument", nullptr, S_OK, self_name},
        {"VT_BSTR", &text, E_INVALIDARG, nullptr},
    };
    for (const auto& f : forms) {
        DISPPARAMS form = {f.arg, nullptr, f.arg != nullptr ? 1u : 0u, 0};
        VariantInit(&result);
        const HRESULT hr =
            acc->Invoke(DISPID_ACC_NAME, GUID{}, 0, DISPATCH_PROPERTYGET, &form, &result, nullptr, nullptr);
        if (f.name == nullptr) {
            EXPECT_TRUE(FAILED(hr)) << f.what;
            BSTR name = nullptr;
            EXPECT_EQ(acc->get_accName(*f.arg, &name), E_INVALIDARG) << f.what << ", called directly";
            continue;
        }
        EXPECT_EQ(hr, S_OK) << f.what;
        EXPECT_TRUE(result.vt == VT_BSTR && std::wstring(result.bstrVal) == std::wstring(f.name)) << f.what;
        VariantClear(&result);
        if (f.arg != nullptr) {
            BSTR name = nullptr;
            EXPECT_EQ(acc->get_accName(*f.arg, &name), S_OK) << f.what << ", called directly";
            EXPECT_TRUE(name != nullptr && std::wstring(name) == std::wstring(f.name)) << f.what << ", called directly";
            SysFreeString(name);
        }
    }
    SysFreeString(self_name);
    SysFreeString(status_name);

    DISPPARAMS none = {};
    ASSERT_EQ(acc->Invoke(DISPID_ACC_CHILDCOUNT, GUID{}, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, ACC_CHILD_COUNT);
    VariantClear(&result);
    IID other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_EQ(acc->Invoke(DISPID_ACC_CHILDCOUNT, other, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
              DISP_E_UNKNOWNINTERFACE);
}

TEST(AccessibleObject, OwnFromCreationAnswersByNameAndRefusesOnceTheWindowIsGone)
{
    Com com;
    ASSERT_TRUE(com.ok);
    // A notification area of the test's own, found before the platform's: it takes the icon
    // and, while it is asked, asks for the window's object as a screen reader would.
    WNDCLASSW tray_class = {};
    tray_class.lpfnWndProc = TrayProc;
    tray_class.hInstance = GetModuleHandleW(nullptr);
    tray_class.lpszClassName = TRAY_CLASS;
    RegisterClassW(&tray_class);
    const HWND tray =
        CreateWindowExW(0, TRAY_CLASS, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(tray, nullptr);

    const HWND window = CreateTestWindow();
    ASSERT_NE(window, nullptr);
    DestroyWindow(tray);
    EXPECT_TRUE(TrayIconAdded) << "the test's notification area was not asked";
    EXPECT_EQ(ChildrenDuringAdd, ACC_CHILD_COUNT) << "while the icon was added the window gave another object";

    IAccessible* acc = nullptr;
    ASSERT_EQ(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&acc)),
              S_OK);
    ASSERT_NE(acc, nullptr);
    long children = 0;
    EXPECT_EQ(acc->get_accChildCount(&children), S_OK);
    EXPECT_EQ(children, ACC_CHILD_COUNT);

    ExpectButtonsAsWindowObjects(acc);
    ExpectParentIsTheWindowObject(acc, window);
    ExpectCallsByName(acc);
    ExpectSelectTellsOfTheFocus(acc, window);

    DestroyWindow(window);
    MSG quit;
    while (PeekMessageW(&quit, nullptr, 0, 0, PM_REMOVE)) {
    }
    ExpectEveryMethodRefuses(acc);
    // The window let go of its reference: this one was the last.
    EXPECT_EQ(acc->Release(), 0u);
}

}  // namespace
