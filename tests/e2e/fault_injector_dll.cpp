// The fault injector: loaded into Marovik.exe by the end-to-end driver before the program's
// first instruction runs (the driver starts it suspended and loads this library into it),
// it rewrites the program's import table entries of the calls in fault_plan.h so that they
// come here first. A call fails as the plan in the shared block says, with the platform's
// failure value and a fitting last error, and never reaches the platform then; every
// object the program makes and gives back through these calls is counted, since under Wine
// GetGuiResources does not answer.
//
// The program is statically linked against its runtime and imports only system libraries,
// so its own import table holds every call it makes to them. A call that it does not import
// (yet) is skipped.
#include <windows.h>
#include <shellapi.h>

#include <oleacc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "tests/e2e/fault_plan.h"
#include "tests/support/live_set.h"

namespace {

FaultBlock LocalBlock;  // when the driver made none
FaultBlock* Block = &LocalBlock;
void* Original[FAULT_CALL_COUNT] = {};

// ---------------------------------------------------------------------------------------
// The plan

std::uint64_t RandomState = 0;

std::uint64_t NextRandom()
{
    // splitmix64: one step per decision, from the seed the driver printed.
    std::uint64_t z = (RandomState += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

LONG64 SeedInUse = -1;

bool ShouldFail(int i)
{
    InterlockedIncrement(&Block->calls[i]);
    const LONG n = InterlockedIncrement(&Block->since_plan[i]);
    bool fail = false;
    switch (Block->mode) {
    case FAULTS_AT_ORDINAL: fail = Block->target == i && n == Block->ordinal; break;
    case FAULTS_RANDOM:
        if (FAULT_CALLS[i].kind == FAULT_RUNNING) {
            if (SeedInUse != Block->seed) {
                SeedInUse = Block->seed;
                RandomState = static_cast<std::uint64_t>(SeedInUse);
            }
            fail = static_cast<LONG>(NextRandom() % 1000) < Block->per_mille;
        }
        break;
    default: break;
    }
    if (fail)
        InterlockedIncrement(&Block->failed[i]);
    return fail;
}

// ---------------------------------------------------------------------------------------
// The objects the program holds: handles made through a counted creator, until the
// matching deletion succeeds. Stock objects and handles made before the library came are
// not in the set, so deleting them counts nothing.

constexpr std::size_t LIVE_SLOTS = 1 << 14;
std::uintptr_t LiveSlots[LIVE_SLOTS] = {};
LiveSet Live{LiveSlots, LIVE_SLOTS};

void AddLive(ULONG_PTR h, volatile LONG* counter)
{
    if (LiveAdd(Live, h))
        InterlockedIncrement(counter);
}

void RemoveLive(ULONG_PTR h, volatile LONG* counter)
{
    if (LiveRemove(Live, h))
        InterlockedDecrement(counter);
}

// ---------------------------------------------------------------------------------------
// The replacements. One template per call: the call's number, its type, and what a made
// object is counted as.

enum Made { MAKES_NOTHING, MAKES_GDI, MAKES_USER, MAKES_MEMORY };

template <typename R>
R FailureValue()
{
    return R{};
}

template <int I, Made M, typename F>
struct Hook;

template <int I, Made M, typename R, typename... A>
struct Hook<I, M, R(WINAPI*)(A...)> {
    static R WINAPI Call(A... args)
    {
        if (ShouldFail(I)) {
            SetLastError(FAULT_CALLS[I].error);
            return FailureValue<R>();
        }
        const R result = reinterpret_cast<R(WINAPI*)(A...)>(Original[I])(args...);
        if constexpr (M == MAKES_GDI)
            AddLive(reinterpret_cast<ULONG_PTR>(result), &Block->gdi_objects);
        if constexpr (M == MAKES_USER)
            AddLive(reinterpret_cast<ULONG_PTR>(result), &Block->user_objects);
        if constexpr (M == MAKES_MEMORY)
            AddLive(reinterpret_cast<ULONG_PTR>(result), &Block->memory_blocks);
        return result;
    }
};

// A failed BeginPaint leaves no paint information behind.
HDC WINAPI BeginPaintHook(HWND window, PAINTSTRUCT* paint)
{
    constexpr int I = FaultCallIndex("BeginPaint");
    if (ShouldFail(I)) {
        if (paint != nullptr)
            std::memset(paint, 0, sizeof *paint);
        SetLastError(FAULT_CALLS[I].error);
        return nullptr;
    }
    return reinterpret_cast<HDC(WINAPI*)(HWND, PAINTSTRUCT*)>(Original[I])(window, paint);
}

// LoadImageW makes an object only for what the program must destroy (not shared images).
HANDLE WINAPI LoadImageHook(HINSTANCE instance, LPCWSTR name, UINT type, int cx, int cy, UINT flags)
{
    constexpr int I = FaultCallIndex("LoadImageW");
    if (ShouldFail(I)) {
        SetLastError(FAULT_CALLS[I].error);
        return nullptr;
    }
    const HANDLE image = reinterpret_cast<HANDLE(WINAPI*)(HINSTANCE, LPCWSTR, UINT, int, int, UINT)>(Original[I])(
        instance, name, type, cx, cy, flags);
    if ((flags & LR_SHARED) == 0)
        AddLive(reinterpret_cast<ULONG_PTR>(image), &Block->user_objects);
    return image;
}

// COM's calls fail with an HRESULT; the ids are spelled out, so that no COM library is
// needed here.
constexpr LONG FAILED_FOR_MEMORY = static_cast<LONG>(0x8007000Eu);  // E_OUTOFMEMORY

// ---------------------------------------------------------------------------------------
// The annotation service's stand-in: in front of the platform's object, it writes down
// every call the program makes and passes it on, or answers it as Windows does where the
// plan says so.

const GUID CLSID_ACC_PROP_SERVICES = {0xb5f8350b, 0x0548, 0x48b1, {0xa6, 0xee, 0x88, 0xbd, 0x00, 0xb4, 0xa5, 0xe7}};
const GUID IID_ACC_PROP_SERVICES = {0x6e26e776, 0x04f0, 0x495d, {0x80, 0xe4, 0x33, 0x30, 0x35, 0x2e, 0x31, 0x69}};
const GUID IID_UNKNOWN = {0x00000000, 0x0000, 0x0000, {0xc0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

AnnotationCall* NextAnnotation(LONG method, HWND window, DWORD object, DWORD child)
{
    const LONG n = InterlockedIncrement(&Block->annotation_count) - 1;
    if (n >= ANNOTATION_CALLS)
        return nullptr;
    AnnotationCall* c = &Block->annotations[n];
    c->method = method;
    c->window = static_cast<LONG64>(reinterpret_cast<std::intptr_t>(window));
    c->object = object;
    c->child = child;
    c->window_exists = IsWindow(window) ? 1 : 0;
    return c;
}

HRESULT Answered(AnnotationCall* c, HRESULT answer)
{
    if (c != nullptr)
        c->answer = answer;
    return answer;
}

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"
#endif
struct AnnotationStandIn final : IAccPropServices {
    LONG references = 1;
    IAccPropServices* platform;

    explicit AnnotationStandIn(IAccPropServices* p) : platform(p) { }

    HRESULT WINAPI QueryInterface(REFIID riid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        *out = nullptr;
        if (!IsEqualGUID(riid, IID_UNKNOWN) && !IsEqualGUID(riid, IID_ACC_PROP_SERVICES))
            return E_NOINTERFACE;
        *out = static_cast<IAccPropServices*>(this);
        AddRef();
        return S_OK;
    }
    ULONG WINAPI AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references)); }
    ULONG WINAPI Release() override
    {
        const LONG left = InterlockedDecrement(&references);
        if (left == 0) {
            platform->Release();
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    HRESULT WINAPI SetHwndProp(HWND hwnd, DWORD object, DWORD child, MSAAPROPID property, VARIANT value) override
    {
        AnnotationCall* c = NextAnnotation(ANNOTATION_SET_VALUE, hwnd, object, child);
        if (c != nullptr) {
            c->property = property;
            c->value_type = value.vt;
            c->value = value.vt == VT_I4 ? value.lVal : 0;
        }
        if ((Block->annotation_plan & ANNOTATIONS_LIVE_TAKEN) != 0)
            return Answered(c, S_OK);
        return Answered(c, platform->SetHwndProp(hwnd, object, child, property, value));
    }
    HRESULT WINAPI SetHwndPropStr(HWND hwnd, DWORD object, DWORD child, MSAAPROPID property, LPCWSTR text) override
    {
        AnnotationCall* c = NextAnnotation(ANNOTATION_SET_STRING, hwnd, object, child);
        if (c != nullptr) {
            c->property = property;
            if (text != nullptr)
                lstrcpynW(c->text, text, ANNOTATION_TEXT);
        }
        if ((Block->annotation_plan & ANNOTATIONS_NAMES_TAKEN) != 0)
            return Answered(c, S_OK);
        return Answered(c, platform->SetHwndPropStr(hwnd, object, child, property, text));
    }
    HRESULT WINAPI ClearHwndProps(HWND hwnd, DWORD object, DWORD child, const MSAAPROPID* properties,
                                  int count) override
    {
        AnnotationCall* c = NextAnnotation(ANNOTATION_CLEAR, hwnd, object, child);
        if (c != nullptr) {
            c->properties = count;
            if (properties != nullptr && count > 0)
                c->property = properties[0];
        }
        return Answered(c, platform->ClearHwndProps(hwnd, object, child, properties, count));
    }

    // The rest, which the program does not use, pass on unrecorded.
    HRESULT WINAPI SetPropValue(const BYTE* id, DWORD length, MSAAPROPID property, VARIANT value) override
    {
        return platform->SetPropValue(id, length, property, value);
    }
    HRESULT WINAPI SetPropServer(const BYTE* id, DWORD length, const MSAAPROPID* properties, int count,
                                 IAccPropServer* server, AnnoScope scope) override
    {
        return platform->SetPropServer(id, length, properties, count, server, scope);
    }
    HRESULT WINAPI ClearProps(const BYTE* id, DWORD length, const MSAAPROPID* properties, int count) override
    {
        return platform->ClearProps(id, length, properties, count);
    }
    HRESULT WINAPI SetHwndPropServer(HWND hwnd, DWORD object, DWORD child, const MSAAPROPID* properties, int count,
                                     IAccPropServer* server, AnnoScope scope) override
    {
        return platform->SetHwndPropServer(hwnd, object, child, properties, count, server, scope);
    }
    HRESULT WINAPI ComposeHwndIdentityString(HWND hwnd, DWORD object, DWORD child, BYTE** id, DWORD* length) override
    {
        return platform->ComposeHwndIdentityString(hwnd, object, child, id, length);
    }
    HRESULT WINAPI DecomposeHwndIdentityString(const BYTE* id, DWORD length, HWND* hwnd, DWORD* object,
                                               DWORD* child) override
    {
        return platform->DecomposeHwndIdentityString(id, length, hwnd, object, child);
    }
    HRESULT WINAPI SetHmenuProp(HMENU menu, DWORD child, MSAAPROPID property, VARIANT value) override
    {
        return platform->SetHmenuProp(menu, child, property, value);
    }
    HRESULT WINAPI SetHmenuPropStr(HMENU menu, DWORD child, MSAAPROPID property, LPCWSTR text) override
    {
        return platform->SetHmenuPropStr(menu, child, property, text);
    }
    HRESULT WINAPI SetHmenuPropServer(HMENU menu, DWORD child, const MSAAPROPID* properties, int count,
                                      IAccPropServer* server, AnnoScope scope) override
    {
        return platform->SetHmenuPropServer(menu, child, properties, count, server, scope);
    }
    HRESULT WINAPI ClearHmenuProps(HMENU menu, DWORD child, const MSAAPROPID* properties, int count) override
    {
        return platform->ClearHmenuProps(menu, child, properties, count);
    }
    HRESULT WINAPI ComposeHmenuIdentityString(HMENU menu, DWORD child, BYTE** id, DWORD* length) override
    {
        return platform->ComposeHmenuIdentityString(menu, child, id, length);
    }
    HRESULT WINAPI DecomposeHmenuIdentityString(const BYTE* id, DWORD length, HMENU* menu, DWORD* child) override
    {
        return platform->DecomposeHmenuIdentityString(id, length, menu, child);
    }
};
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

LONG WINAPI CoCreateInstanceHook(const GUID& clsid, void* outer, DWORD context, const GUID& iid, void** out)
{
    constexpr int I = FaultCallIndex("CoCreateInstance");
    if (ShouldFail(I)) {
        if (out != nullptr)
            *out = nullptr;
        SetLastError(FAULT_CALLS[I].error);
        return FAILED_FOR_MEMORY;
    }
    const LONG hr = reinterpret_cast<LONG(WINAPI*)(const GUID&, void*, DWORD, const GUID&, void**)>(Original[I])(
        clsid, outer, context, iid, out);
    if (hr >= 0 && out != nullptr && *out != nullptr && IsEqualGUID(clsid, CLSID_ACC_PROP_SERVICES) &&
        IsEqualGUID(iid, IID_ACC_PROP_SERVICES))
        *out = static_cast<IAccPropServices*>(new AnnotationStandIn(static_cast<IAccPropServices*>(*out)));
    return hr;
}

LONG WINAPI CoInitializeExHook(void* reserved, DWORD flags)
{
    constexpr int I = FaultCallIndex("CoInitializeEx");
    if (ShouldFail(I)) {
        SetLastError(FAULT_CALLS[I].error);
        return FAILED_FOR_MEMORY;
    }
    return reinterpret_cast<LONG(WINAPI*)(void*, DWORD)>(Original[I])(reserved, flags);
}

LRESULT WINAPI LresultFromObjectHook(const GUID& riid, WPARAM wParam, void* object)
{
    constexpr int I = FaultCallIndex("LresultFromObject");
    if (ShouldFail(I)) {
        SetLastError(FAULT_CALLS[I].error);
        return FAILED_FOR_MEMORY;  // negative: the failure's HRESULT
    }
    return reinterpret_cast<LRESULT(WINAPI*)(const GUID&, WPARAM, void*)>(Original[I])(riid, wParam, object);
}

// An event that fails is one that no client hears of.
void WINAPI NotifyWinEventHook(DWORD event, HWND window, LONG object, LONG child)
{
    constexpr int I = FaultCallIndex("NotifyWinEvent");
    if (ShouldFail(I)) {
        SetLastError(FAULT_CALLS[I].error);
        return;
    }
    reinterpret_cast<void(WINAPI*)(DWORD, HWND, LONG, LONG)>(Original[I])(event, window, object, child);
}

// The clock has no way to fail: a failed read is a clock that says 1601-01-01, the first
// moment a FILETIME holds.
void WINAPI GetSystemTimeAsFileTimeHook(FILETIME* now)
{
    constexpr int I = FaultCallIndex("GetSystemTimeAsFileTime");
    if (ShouldFail(I)) {
        if (now != nullptr)
            *now = FILETIME{0, 0};
        return;
    }
    reinterpret_cast<void(WINAPI*)(FILETIME*)>(Original[I])(now);
}

// Closing a metafile's recorder gives back its device context and makes the metafile.
HENHMETAFILE WINAPI CloseEnhMetaFileHook(HDC dc)
{
    constexpr int I = FaultCallIndex("CloseEnhMetaFile");
    if (ShouldFail(I)) {
        SetLastError(FAULT_CALLS[I].error);
        return nullptr;
    }
    const HENHMETAFILE picture = reinterpret_cast<HENHMETAFILE(WINAPI*)(HDC)>(Original[I])(dc);
    if (picture != nullptr) {
        RemoveLive(reinterpret_cast<ULONG_PTR>(dc), &Block->gdi_objects);
        AddLive(reinterpret_cast<ULONG_PTR>(picture), &Block->gdi_objects);
    }
    return picture;
}

// Data the clipboard takes is the clipboard's from then on: a metafile or a memory block.
HANDLE WINAPI SetClipboardDataHook(UINT format, HANDLE data)
{
    constexpr int I = FaultCallIndex("SetClipboardData");
    if (ShouldFail(I)) {
        SetLastError(FAULT_CALLS[I].error);
        return nullptr;
    }
    const HANDLE taken = reinterpret_cast<HANDLE(WINAPI*)(UINT, HANDLE)>(Original[I])(format, data);
    if (taken != nullptr)
        RemoveLive(reinterpret_cast<ULONG_PTR>(data),
                   format == CF_ENHMETAFILE ? &Block->gdi_objects : &Block->memory_blocks);
    return taken;
}

// GlobalFree gives back nothing (NULL) when it freed the block.
HGLOBAL WINAPI GlobalFreeHook(HGLOBAL block)
{
    constexpr int I = FaultCallIndex("GlobalFree");
    ShouldFail(I);  // counted, never failed
    const HGLOBAL left = reinterpret_cast<HGLOBAL(WINAPI*)(HGLOBAL)>(Original[I])(block);
    if (left == nullptr)
        RemoveLive(reinterpret_cast<ULONG_PTR>(block), &Block->memory_blocks);
    return left;
}

// The map light's storage and threads: counted until freed and closed.
LPVOID WINAPI VirtualAllocHook(LPVOID address, SIZE_T size, DWORD type, DWORD protection)
{
    constexpr int I = FaultCallIndex("VirtualAlloc");
    if (ShouldFail(I)) {
        SetLastError(FAULT_CALLS[I].error);
        return nullptr;
    }
    const LPVOID made =
        reinterpret_cast<LPVOID(WINAPI*)(LPVOID, SIZE_T, DWORD, DWORD)>(Original[I])(address, size, type, protection);
    if (made != nullptr)
        AddLive(reinterpret_cast<ULONG_PTR>(made), &Block->page_blocks);
    return made;
}

BOOL WINAPI VirtualFreeHook(LPVOID address, SIZE_T size, DWORD type)
{
    constexpr int I = FaultCallIndex("VirtualFree");
    ShouldFail(I);  // counted, never failed
    const BOOL ok = reinterpret_cast<BOOL(WINAPI*)(LPVOID, SIZE_T, DWORD)>(Original[I])(address, size, type);
    if (ok && (type & MEM_RELEASE) != 0)
        RemoveLive(reinterpret_cast<ULONG_PTR>(address), &Block->page_blocks);
    return ok;
}

HANDLE WINAPI CreateThreadHook(LPSECURITY_ATTRIBUTES security, SIZE_T stack, LPTHREAD_START_ROUTINE start,
                               LPVOID parameter, DWORD flags, LPDWORD id)
{
    constexpr int I = FaultCallIndex("CreateThread");
    if (ShouldFail(I)) {
        SetLastError(FAULT_CALLS[I].error);
        return nullptr;
    }
    const HANDLE made =
        reinterpret_cast<HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD,
                                         LPDWORD)>(Original[I])(security, stack, start, parameter, flags, id);
    if (made != nullptr)
        AddLive(reinterpret_cast<ULONG_PTR>(made), &Block->threads);
    return made;
}

// Every handle the program closes passes here; only the threads' are counted.
BOOL WINAPI CloseHandleHook(HANDLE handle)
{
    constexpr int I = FaultCallIndex("CloseHandle");
    ShouldFail(I);  // counted, never failed
    const BOOL ok = reinterpret_cast<BOOL(WINAPI*)(HANDLE)>(Original[I])(handle);
    if (ok)
        RemoveLive(reinterpret_cast<ULONG_PTR>(handle), &Block->threads);
    return ok;
}

template <int I, Made M, typename H>
BOOL WINAPI DeleteHook(H handle)
{
    ShouldFail(I);  // counted, never failed
    const BOOL ok = reinterpret_cast<BOOL(WINAPI*)(H)>(Original[I])(handle);
    if (ok)
        RemoveLive(reinterpret_cast<ULONG_PTR>(handle), M == MAKES_GDI ? &Block->gdi_objects : &Block->user_objects);
    return ok;
}

// A crash ends the program at once with its exception code, as a crash on Windows does
// without its error reporting, instead of waiting in the platform's debugger: the
// program's own filter (its runtime sets one) runs first, then the process ends.
LPTOP_LEVEL_EXCEPTION_FILTER ProgramFilter = nullptr;

LONG WINAPI EndOnCrash(EXCEPTION_POINTERS* exception)
{
    if (ProgramFilter != nullptr) {
        const LONG verdict = ProgramFilter(exception);
        if (verdict != EXCEPTION_CONTINUE_SEARCH)
            return verdict;
    }
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

LPTOP_LEVEL_EXCEPTION_FILTER WINAPI SetFilterHook(LPTOP_LEVEL_EXCEPTION_FILTER filter)
{
    ShouldFail(FaultCallIndex("SetUnhandledExceptionFilter"));  // counted, never failed
    const LPTOP_LEVEL_EXCEPTION_FILTER previous = ProgramFilter;
    ProgramFilter = filter;
    return previous;
}

// The replacement of each call, found by its name.
struct Replacement {
    const char* name;
    void* call;
};

#define HOOK(name, made)                                                                                               \
    {                                                                                                                  \
#name, reinterpret_cast < void*>(&Hook <FaultCallIndex(#name), made, decltype(&name)>::Call)                   \
    }

const Replacement REPLACEMENTS[] = {
    HOOK(CreateMutexW, MAKES_NOTHING),
    HOOK(FindResourceW, MAKES_NOTHING),
    HOOK(SizeofResource, MAKES_NOTHING),
    HOOK(LoadResource, MAKES_NOTHING),
    HOOK(LockResource, MAKES_NOTHING),
    HOOK(RegisterClassExW, MAKES_NOTHING),
    HOOK(RegisterClassW, MAKES_NOTHING),
    HOOK(CreateWindowExW, MAKES_NOTHING),
    HOOK(LoadIconW, MAKES_NOTHING),
    HOOK(SetThreadPreferredUILanguages, MAKES_NOTHING),
    HOOK(CreateCompatibleDC, MAKES_GDI),
    HOOK(CreateCompatibleBitmap, MAKES_GDI),
    HOOK(CreateFontW, MAKES_GDI),
    HOOK(CreatePen, MAKES_GDI),
    HOOK(CreateSolidBrush, MAKES_GDI),
    HOOK(SelectObject, MAKES_NOTHING),
    HOOK(SaveDC, MAKES_NOTHING),
    HOOK(BitBlt, MAKES_NOTHING),
    HOOK(SetDIBitsToDevice, MAKES_NOTHING),
    HOOK(MoveToEx, MAKES_NOTHING),
    HOOK(LineTo, MAKES_NOTHING),
    HOOK(Ellipse, MAKES_NOTHING),
    HOOK(Polygon, MAKES_NOTHING),
    HOOK(DrawTextW, MAKES_NOTHING),
    HOOK(OpenClipboard, MAKES_NOTHING),
    HOOK(EmptyClipboard, MAKES_NOTHING),
    HOOK(GetClipboardData, MAKES_NOTHING),
    HOOK(GlobalAlloc, MAKES_MEMORY),
    HOOK(GlobalLock, MAKES_NOTHING),
    HOOK(CreatePopupMenu, MAKES_USER),
    HOOK(AppendMenuW, MAKES_NOTHING),
    HOOK(TrackPopupMenu, MAKES_NOTHING),
    HOOK(SetTimer, MAKES_NOTHING),
    HOOK(KillTimer, MAKES_NOTHING),
    HOOK(TrackMouseEvent, MAKES_NOTHING),
    HOOK(SetCapture, MAKES_NOTHING),
    HOOK(Shell_NotifyIconW, MAKES_NOTHING),
    HOOK(GetKeyState, MAKES_NOTHING),
    HOOK(MessageBeep, MAKES_NOTHING),
    HOOK(CreateEnhMetaFileW, MAKES_GDI),
    HOOK(CreateDIBSection, MAKES_GDI),
    HOOK(GdiFlush, MAKES_NOTHING),
    HOOK(TzSpecificLocalTimeToSystemTime, MAKES_NOTHING),
    {"GetSystemTimeAsFileTime", reinterpret_cast<void*>(&GetSystemTimeAsFileTimeHook)},
    {"SetClipboardData", reinterpret_cast<void*>(&SetClipboardDataHook)},
    {"CloseEnhMetaFile", reinterpret_cast<void*>(&CloseEnhMetaFileHook)},
    {"GlobalFree", reinterpret_cast<void*>(&GlobalFreeHook)},
    {"VirtualAlloc", reinterpret_cast<void*>(&VirtualAllocHook)},
    {"VirtualFree", reinterpret_cast<void*>(&VirtualFreeHook)},
    {"CreateThread", reinterpret_cast<void*>(&CreateThreadHook)},
    {"CloseHandle", reinterpret_cast<void*>(&CloseHandleHook)},
    {"DeleteEnhMetaFile",
     reinterpret_cast<void*>(&DeleteHook<FaultCallIndex("DeleteEnhMetaFile"), MAKES_GDI, HENHMETAFILE>)},
    {"BeginPaint", reinterpret_cast<void*>(&BeginPaintHook)},
    {"SetUnhandledExceptionFilter", reinterpret_cast<void*>(&SetFilterHook)},
    {"LoadImageW", reinterpret_cast<void*>(&LoadImageHook)},
    {"CoInitializeEx", reinterpret_cast<void*>(&CoInitializeExHook)},
    {"CoCreateInstance", reinterpret_cast<void*>(&CoCreateInstanceHook)},
    {"LresultFromObject", reinterpret_cast<void*>(&LresultFromObjectHook)},
    {"NotifyWinEvent", reinterpret_cast<void*>(&NotifyWinEventHook)},
    {"DeleteObject", reinterpret_cast<void*>(&DeleteHook<FaultCallIndex("DeleteObject"), MAKES_GDI, HGDIOBJ>)},
    {"DeleteDC", reinterpret_cast<void*>(&DeleteHook<FaultCallIndex("DeleteDC"), MAKES_GDI, HDC>)},
    {"DestroyMenu", reinterpret_cast<void*>(&DeleteHook<FaultCallIndex("DestroyMenu"), MAKES_USER, HMENU>)},
    {"DestroyIcon", reinterpret_cast<void*>(&DeleteHook<FaultCallIndex("DestroyIcon"), MAKES_USER, HICON>)},
};
static_assert(sizeof REPLACEMENTS / sizeof REPLACEMENTS[0] == FAULT_CALL_COUNT, "one replacement per call");

void* ReplacementOf(const char* name)
{
    for (const Replacement& r : REPLACEMENTS)
        if (FaultCallIndex(r.name) == FaultCallIndex(name))
            return r.call;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// The import table of the program

void RewriteImports()
{
    auto* base = reinterpret_cast<std::uint8_t*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0)
        return;
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name != 0; ++d) {
        // The names are in the lookup table; the address table holds the bound addresses.
        const auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(
            base + (d->OriginalFirstThunk != 0 ? d->OriginalFirstThunk : d->FirstThunk));
        auto* addresses = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++addresses) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal))
                continue;
            const auto* by_name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            const int i = FaultCallIndex(reinterpret_cast<const char*>(by_name->Name));
            if (i < 0)
                continue;
            DWORD protection = 0;
            if (!VirtualProtect(&addresses->u1.Function, sizeof addresses->u1.Function, PAGE_READWRITE, &protection))
                continue;
            Original[i] = reinterpret_cast<void*>(addresses->u1.Function);
            addresses->u1.Function = reinterpret_cast<ULONG_PTR>(ReplacementOf(FAULT_CALLS[i].name));
            VirtualProtect(&addresses->u1.Function, sizeof addresses->u1.Function, protection, &protection);
            Block->patched[i] = 1;
        }
    }
}

// MAROVIK_FAULTS, when no driver made a block: "<call>@<k>" or "running@<per mille>@<seed>".
void PlanFromEnvironment()
{
    char text[128] = {};
    const DWORD n = GetEnvironmentVariableA("MAROVIK_FAULTS", text, sizeof text);
    if (n == 0 || n >= sizeof text)
        return;
    char* at = std::strchr(text, '@');
    if (at == nullptr)
        return;
    *at = '\0';
    if (std::strcmp(text, "running") == 0) {
        char* second = std::strchr(at + 1, '@');
        Block->per_mille = std::atoi(at + 1);
        Block->seed = second != nullptr ? std::atoll(second + 1) : 0;
        Block->mode = FAULTS_RANDOM;
        return;
    }
    const int i = FaultCallIndex(text);
    if (i < 0)
        return;
    Block->target = i;
    Block->ordinal = std::atoi(at + 1);
    Block->mode = FAULTS_AT_ORDINAL;
}

void Attach()
{
    wchar_t name[64];
    std::swprintf(name, 64, L"Marovik.E2E.Faults.%lu", GetCurrentProcessId());
    const HANDLE mapping = OpenFileMappingW(FILE_MAP_READ | FILE_MAP_WRITE, FALSE, name);
    if (mapping != nullptr) {
        void* view = MapViewOfFile(mapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(FaultBlock));
        if (view != nullptr)
            Block = static_cast<FaultBlock*>(view);
        // The view keeps the mapping for the life of the process.
        CloseHandle(mapping);
    }
    if (Block == &LocalBlock)
        PlanFromEnvironment();
    SetUnhandledExceptionFilter(EndOnCrash);
    RewriteImports();
    Block->loaded = 1;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        Attach();
    return TRUE;
}
