// What the fault injector (e2e_faults.dll, loaded into Marovik.exe) and the driver share:
// the calls it can fail, and the block of shared memory through which the driver tells it
// what to fail and reads what it failed and which objects the program holds.
//
// The block is the named file mapping "Marovik.E2E.Faults.<process id>", made by the
// driver before the library is loaded. Without it the library takes its plan from the
// environment variable MAROVIK_FAULTS, in the form "<call>@<k>" (fail the k-th call of
// that function) or "running@<per mille>@<seed>" (fail each running call with that
// probability), and keeps its counts to itself.
#pragma once

#include <windows.h>

#include <cstdint>

// When a call is made: the start-up calls run before the first frame, the running ones
// while the program is in use; the counted ones (deletions) are never failed.
enum FaultKind : std::int32_t { FAULT_STARTUP = 0, FAULT_RUNNING = 1, FAULT_COUNTED = 2 };

struct FaultCall {
    const char* dll;
    const char* name;
    FaultKind kind;
    DWORD error;  // the last error a failed call leaves
};

constexpr DWORD ERROR_NOT_ENOUGH_MEMORY_CODE = 8;
constexpr DWORD ERROR_ACCESS_DENIED_CODE = 5;
constexpr DWORD ERROR_TIMEOUT_CODE = 1460;
constexpr DWORD ERROR_INVALID_PARAMETER_CODE = 87;

// In this order in both programs: an index into the table is the call's number in the
// shared block.
constexpr FaultCall FAULT_CALLS[] = {
    // Start-up
    {"kernel32.dll", "CreateMutexW", FAULT_STARTUP, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"kernel32.dll", "FindResourceW", FAULT_STARTUP, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"kernel32.dll", "SizeofResource", FAULT_STARTUP, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"kernel32.dll", "LoadResource", FAULT_STARTUP, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"kernel32.dll", "LockResource", FAULT_STARTUP, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"user32.dll", "RegisterClassExW", FAULT_STARTUP, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"user32.dll", "RegisterClassW", FAULT_STARTUP, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"user32.dll", "CreateWindowExW", FAULT_STARTUP, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"user32.dll", "LoadIconW", FAULT_STARTUP, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"user32.dll", "LoadImageW", FAULT_STARTUP, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"kernel32.dll", "SetThreadPreferredUILanguages", FAULT_STARTUP, ERROR_NOT_ENOUGH_MEMORY_CODE},
    // The window sets up COM as it is made, for its annotations (CoCreateInstance of the
    // annotation service) and its accessible object.
    {"ole32.dll", "CoInitializeEx", FAULT_STARTUP, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"ole32.dll", "CoCreateInstance", FAULT_STARTUP, ERROR_NOT_ENOUGH_MEMORY_CODE},
    // Running
    {"gdi32.dll", "CreateCompatibleDC", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"gdi32.dll", "CreateCompatibleBitmap", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"gdi32.dll", "CreateFontW", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"gdi32.dll", "CreatePen", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"gdi32.dll", "CreateSolidBrush", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"gdi32.dll", "SelectObject", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"gdi32.dll", "SaveDC", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"gdi32.dll", "BitBlt", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"gdi32.dll", "SetDIBitsToDevice", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"gdi32.dll", "MoveToEx", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"gdi32.dll", "LineTo", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"gdi32.dll", "Ellipse", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"gdi32.dll", "Polygon", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"user32.dll", "DrawTextW", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"user32.dll", "BeginPaint", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"user32.dll", "OpenClipboard", FAULT_RUNNING, ERROR_ACCESS_DENIED_CODE},
    {"user32.dll", "EmptyClipboard", FAULT_RUNNING, ERROR_ACCESS_DENIED_CODE},
    {"user32.dll", "SetClipboardData", FAULT_RUNNING, ERROR_ACCESS_DENIED_CODE},
    {"user32.dll", "GetClipboardData", FAULT_RUNNING, ERROR_ACCESS_DENIED_CODE},
    {"kernel32.dll", "GlobalAlloc", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"kernel32.dll", "GlobalLock", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"shell32.dll", "Shell_NotifyIconW", FAULT_RUNNING, ERROR_TIMEOUT_CODE},
    {"user32.dll", "CreatePopupMenu", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"user32.dll", "AppendMenuW", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"user32.dll", "TrackPopupMenu", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"user32.dll", "SetTimer", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"user32.dll", "KillTimer", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"user32.dll", "TrackMouseEvent", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"user32.dll", "SetCapture", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    // An accessibility client's request is answered through LresultFromObject; NotifyWinEvent
    // tells of changes.
    {"oleacc.dll", "LresultFromObject", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"user32.dll", "NotifyWinEvent", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    // Running: the light mode's clock (read when light first comes on; a failed read gives a
    // time of long before the moments' range) and the local time of a pasted moment
    {"kernel32.dll", "GetSystemTimeAsFileTime", FAULT_RUNNING, 0},
    {"kernel32.dll", "TzSpecificLocalTimeToSystemTime", FAULT_RUNNING, ERROR_INVALID_PARAMETER_CODE},
    // Running: the copied figure's own calls
    {"gdi32.dll", "CreateEnhMetaFileW", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"gdi32.dll", "CloseEnhMetaFile", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"gdi32.dll", "CreateDIBSection", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"gdi32.dll", "GdiFlush", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    // Running: the map's light, its storage while light is on and the threads that light the
    // cells in view; the statistics of a pasted span, its worker threads and its results' memory
    {"kernel32.dll", "VirtualAlloc", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    {"kernel32.dll", "CreateThread", FAULT_RUNNING, ERROR_NOT_ENOUGH_MEMORY_CODE},
    // Counted only: what the program gives back
    {"gdi32.dll", "DeleteObject", FAULT_COUNTED, 0},
    {"gdi32.dll", "DeleteDC", FAULT_COUNTED, 0},
    {"user32.dll", "DestroyMenu", FAULT_COUNTED, 0},
    {"user32.dll", "DestroyIcon", FAULT_COUNTED, 0},
    {"gdi32.dll", "DeleteEnhMetaFile", FAULT_COUNTED, 0},
    {"kernel32.dll", "GlobalFree", FAULT_COUNTED, 0},
    {"kernel32.dll", "VirtualFree", FAULT_COUNTED, 0},
    {"kernel32.dll", "CloseHandle", FAULT_COUNTED, 0},
    // Counted only: the message loop asks for Ctrl when a copy key arrives
    {"user32.dll", "GetKeyState", FAULT_COUNTED, 0},
    // Counted only: the warning beep of a refused paste, which the driver cannot hear
    {"user32.dll", "MessageBeep", FAULT_COUNTED, 0},
    // Kept by the library: a crash ends the program at once (below)
    {"kernel32.dll", "SetUnhandledExceptionFilter", FAULT_COUNTED, 0},
};
constexpr int FAULT_CALL_COUNT = static_cast<int>(sizeof FAULT_CALLS / sizeof FAULT_CALLS[0]);

// What to fail.
enum FaultMode : std::int32_t {
    FAULTS_OFF = 0,
    FAULTS_AT_ORDINAL = 1,  // the call `target` fails at its `ordinal`-th call since the plan was set
    FAULTS_RANDOM = 2,      // every running call fails with probability per_mille / 1000
};

// One call the program made to the annotation service (IAccPropServices), as the library's
// stand-in in front of the platform's object saw it.
enum AnnotationMethod : std::int32_t { ANNOTATION_SET_STRING = 1, ANNOTATION_SET_VALUE = 2, ANNOTATION_CLEAR = 3 };

constexpr int ANNOTATION_TEXT = 32;

struct AnnotationCall {
    LONG method;  // AnnotationMethod
    LONG64 window;
    DWORD object;
    DWORD child;
    GUID property;       // the first one, for a clearing
    LONG properties;     // how many a clearing names
    LONG window_exists;  // IsWindow at the time of the call
    LONG value_type;     // SetHwndProp's VARIANT
    LONG value;
    wchar_t text[ANNOTATION_TEXT];  // SetHwndPropStr's
    LONG answer;                    // the HRESULT the program got
};
constexpr int ANNOTATION_CALLS = 16;

// Which annotation calls the stand-in answers S_OK itself, as Windows does, instead of
// passing them on to this Wine's service, which refuses them (E_NOTIMPL).
enum AnnotationPlan : std::int32_t {
    ANNOTATIONS_PASSED_ON = 0,
    ANNOTATIONS_NAMES_TAKEN = 1,
    ANNOTATIONS_LIVE_TAKEN = 2
};

struct FaultBlock {
    // The plan, written by the driver while the program waits for input (or before it
    // runs): mode last, so that the library never sees half of a plan.
    volatile LONG mode;
    volatile LONG target;
    volatile LONG ordinal;
    volatile LONG per_mille;
    volatile LONG64 seed;
    // Written by the library.
    volatile LONG loaded;                        // 1 once the import table is rewritten
    volatile LONG patched[FAULT_CALL_COUNT];     // 1 where the program imports the call
    volatile LONG calls[FAULT_CALL_COUNT];       // every call since start
    volatile LONG since_plan[FAULT_CALL_COUNT];  // calls since the driver last set the plan (it zeroes them)
    volatile LONG failed[FAULT_CALL_COUNT];      // calls made to fail
    // Objects the program made through the calls above and has not given back.
    volatile LONG gdi_objects;
    volatile LONG user_objects;   // menus and loaded icons
    volatile LONG memory_blocks;  // GlobalAlloc's, until freed or taken by the clipboard
    volatile LONG page_blocks;    // VirtualAlloc's, until freed
    volatile LONG threads;        // CreateThread's handles, until closed
    // The annotations: the plan, set with the plan above, and the calls in their order.
    volatile LONG annotation_plan;  // AnnotationPlan bits
    volatile LONG annotation_count;
    AnnotationCall annotations[ANNOTATION_CALLS];
};

constexpr int FaultCallIndex(const char* name)
{
    for (int i = 0; i < FAULT_CALL_COUNT; ++i) {
        const char* a = FAULT_CALLS[i].name;
        const char* b = name;
        while (*a != '\0' && *a == *b) {
            ++a;
            ++b;
        }
        if (*a == '\0' && *b == '\0')
            return i;
    }
    return -1;
}
