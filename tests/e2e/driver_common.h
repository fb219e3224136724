// What the end-to-end cases share: reporting, waiting, the program under test, input,
// and the driver's own expectations of the frame (palette, layout, the test pattern). A
// black-box test keeps these expectations to itself: they are written here again rather
// than taken from the program's sources, so that a wrong value there shows up as a
// failure here.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "terrain/datasets.h"
#include "terrain/gazetteer.h"
#include "terrain/map_view.h"
#include "terrain/sunlight.h"
#include "terrain/transect.h"
#include "terrain/transect_edit.h"
#include "terrain/window_state.h"
#include "tests/support/capture_win.h"
#include "tests/support/input_win.h"
#include "tests/support/linux_proc_win.h"
#include "tests/support/program_win.h"
#include "tests/support/window_search_win.h"

// ---------------------------------------------------------------------------------------
// Reporting

extern std::wstring ProgramsFolder;
extern std::wstring ShotsFolder;
extern std::string CaseName;
extern int Failures;

// Prints "FAIL <case>: ..."; the first failure of a case also saves a screenshot.
void Fail(const char* format, ...);

#define CHECK(cond, ...)                                                                                               \
    do {                                                                                                               \
        if (!(cond))                                                                                                   \
            Fail(__VA_ARGS__);                                                                                         \
    } while (0)

// A figure for the harness's report: a "FIGURE <name> <value>" line.
void Figure(const char* name, const char* format, ...);

// ---------------------------------------------------------------------------------------
// Waiting: the driver's own window (the stand-in notification area) needs its messages
// handled while the driver waits.

void Pump(DWORD ms);
bool WaitUntil(const std::function<bool()>& condition, DWORD timeout_ms);

// How long a check waits for something that comes at once on an idle machine: a frame, a
// window shown or hidden, an exit, a retry that is due, an answer to a sent message. A
// wait ends as soon as the effect is there, so a right program costs no time; the limit
// only tells a missing effect from a slow one on a loaded machine (two cores, builds and
// other Wine runs beside it). Waits that must not see something (no retry after the icon
// was added, no end after closing) keep their own short times: a loaded machine can only
// make them pass, never fail.
constexpr DWORD EFFECT_MS = 15000;

// ---------------------------------------------------------------------------------------
// Pixels, as 0x00RRGGBB

constexpr std::uint32_t Rgb(int r, int g, int b)
{
    return static_cast<std::uint32_t>(r << 16 | g << 8 | b);
}

constexpr std::uint32_t WINDOW_BACKGROUND = Rgb(242, 246, 237);
constexpr std::uint32_t HEADER_BAND = Rgb(20, 57, 60);
constexpr std::uint32_t CREAM = Rgb(246, 244, 219);
constexpr std::uint32_t AMBER = Rgb(255, 225, 130);
constexpr std::uint32_t MINT = Rgb(113, 242, 212);
constexpr std::uint32_t CHART_BACKGROUND = Rgb(225, 237, 224);
constexpr std::uint32_t CHART_FILL = Rgb(85, 145, 129);
constexpr std::uint32_t MAP_BACKGROUND = 0x153E41;

void SaveScreenshot(const std::wstring& path);

// Captures in a row that agree over a tenth of a second and more: the frame has settled.
Image SettledClient(HWND window);

// Waits (EFFECT_MS at most) for the client area to differ from `before`.
bool FrameChanges(HWND w, const Image& before);

// The start view without a hover, once it is on the screen (after Home and the pointer
// moved away; both take a while on a loaded machine), settled; the caller checks it.
Image SettledStartFrame(HWND window);

// ---------------------------------------------------------------------------------------
// The test pattern: every map pixel names the texel it shows.

struct Texel {
    bool valid;
    int col;
    int row;
};

Texel TexelAt(const Image& image, int x, int y);

// The same texel or a neighbour (a pixel on the edge between two texels may round either
// way after a view change); columns wrap around the globe, rows are known in pairs.
bool NearTexel(Texel a, Texel b);

std::string Describe(Texel t);

// The elevation grid of the test pattern as the core's Terrain, for computing the profile
// the program should show.
void LoadPatternTerrain();

// The feature names that the pattern program carries (its resource 103), read from its file
// as data at the first call; an empty gazetteer (and a failure) when they cannot be read.
// The driver looks places up in them with the core's gazetteer, which the program's
// answers are compared against.
const Gazetteer& PatternProgramNames();

// ---------------------------------------------------------------------------------------
// The program under test

constexpr wchar_t WINDOW_CLASS[] = L"Marovik.Profile.1";
// The callback message of the program's notification icon.
constexpr UINT WM_TRAYICON = WM_APP + 3;

std::wstring ProgramPath(const wchar_t* variant);

// Starts a variant with the given text after the quoted program name (the argument text
// starts after the blanks that follow the name).
bool Launch(Program& p, const wchar_t* variant, const std::wstring& after_name);

// Starts the program and waits until its window exists (shown or not).
bool Start(Program& p, const wchar_t* variant = L"pattern", const std::wstring& after_name = L"");

// Waits until the first frame is on the screen: the header band and the map.
bool WaitPainted(const Program& p);

bool StartShown(Program& p, const wchar_t* variant = L"pattern");

bool WaitExit(Program& p, DWORD timeout_ms, DWORD* code);

std::wstring WindowText(HWND window);

// A child window's rectangle in its parent's client coordinates.
RECT ChildRect(HWND parent, int id);

// The prefix's display resolution, which programs started afterwards take.
void SetLogPixels(DWORD dpi);

// A sent message, so that it has been handled when the call returns; false when the window
// did not answer.
bool SendTo(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Waits until the program has handled everything posted to its windows before the call
// (window is its main window): they share one queue, so a pushed state posted to the
// full-map button, which changes only that button's look, shows once all of it has been
// handled; the state is then posted away again. Waits up to timeout_ms for each.
bool WorkedThroughPosted(HWND window, DWORD timeout_ms);

// ---------------------------------------------------------------------------------------
// The popup menu of the notification icon (open_menu.cpp)

// The process's open popup menu, a visible window of class "#32768", or none.
HWND OpenMenuOf(const Program& p);

struct MenuItem {
    UINT id;
    UINT type;   // MFT_ flags: 0 for a plain text item
    UINT state;  // MFS_ flags
    std::wstring text;
};

// The items of an open popup menu in their order, read inside the program that shows it
// (a process cannot read another one's menu): the driver hooks the menu's thread with its
// reader library, e2e_menu_reader.dll. False when they could not be read.
bool ReadMenuItems(HWND menu_window, std::vector<MenuItem>* items);

// ---------------------------------------------------------------------------------------
// Input. Mouse presses, moves and keys for the window procedure are posted (client
// coordinates); hovering moves the real pointer, since leaving is tracked by the platform;
// keys that the message loop or the focus must see are real input.

void PostMouse(HWND window, UINT message, int x, int y);
void PostDragMove(HWND window, int x, int y);
void Click(HWND window, int x, int y);
void PostWheel(HWND window, int x, int y, int delta);
void PostKey(HWND window, WPARAM key);
void TypeKey(WORD key, bool shift = false);
// A key pressed and released while `modifier` (VK_CONTROL, VK_SHIFT) is held, as real
// input: the program reads the modifier from its keyboard state.
void TypeChord(WORD modifier, WORD key);
HWND FocusOf(const Program& p);

// Starts the variant shown, with the pointer away from it and the focus on its main window
// (a failure when the focus does not come); false when it did not start.
bool StartFocused(Program& p, const wchar_t* variant = L"pattern");

// ---------------------------------------------------------------------------------------
// The clipboard, as any other program uses it

// What the driver puts on the clipboard before a copy, so that a copy that did not happen
// shows.
constexpr wchar_t DRIVER_TEXT[] = L"the driver's own text";

// A hidden window of the driver's own: only an owner window can put data on the clipboard.
HWND ClipboardWindow();

// The program, or the platform's bridge to the X selection, may have the clipboard open
// for a moment: asked again within the common limit for effects.
bool OpenClipboardSoon(HWND owner);

bool PutClipboardText(const std::wstring& text);

// The clipboard's Unicode text; "(the clipboard stays held)" when it cannot be opened.
std::wstring ClipboardText();

// The clipboard's text once the program has copied: it then owns the clipboard, which the
// driver took before, so a copy of the same text as before still shows.
std::wstring AwaitCopyBy(HWND program_window);

// A copied table as its lines (ended by CR LF) of tab-separated fields.
std::vector<std::vector<std::wstring>> SplitTable(const std::wstring& text);

// v with the given number of decimals, as the copied table writes it.
std::wstring Decimals(double v, int decimals);

// ---------------------------------------------------------------------------------------
// Geometry of the first frame at 96 DPI (800 x 582 client)

constexpr PixelRect MAP = {20, 114, 780, 406};
constexpr PixelRect CHART = {20, 449, 780, 544};

// The view the program starts with, for the core's projection in the driver.
void UseStartView();

// The chart's vertex of sample i.
PixelPoint ChartVertex(const ElevationProfile& profile, int i);

// The chart shows this profile: the fill starts just below the outline of every column and
// the panel's background just above it.
void CheckChartShows(const Image& image, const ElevationProfile& profile, const char* what);

bool ChartIsEmpty(const Image& image);

// The hover line stands in the chart: a sample is hovered.
bool ShowsHoverLine(const Image& image);

// Every probe of `before`, moved by (dx, dy), shows the same texel in `after`.
void CheckShifted(const Image& before, const Image& after, int dx, int dy, const char* what);

// A zoom by `factor` about anchor: the probe at anchor + d before is at anchor + d * factor after.
void CheckZoomed(const Image& before, const Image& after, PixelPoint anchor, double factor, const char* what);

// Pixels of a text: anything in its rectangle that is not the plain fill behind it.
int InkIn(const Image& image, PixelRect r, std::uint32_t fill);

// Every text of the frame is there (titles, credit, status and help line) in the layout
// of an 800 x 582 client area.
void CheckTexts(const Image& image, const char* what);

// The start frame's pixels: header, layout, the full globe's edges and texels, the cross,
// the markers and the path of the first transect, and a chart that follows its profile.
void CheckStartFrame(const Image& image, const char* what);

// Hovering chart column x marks its sample with the mint square on the map, at the pixel
// where the core's projection puts it.
void CheckHoverMarks(const Program& p, const ElevationProfile& profile, int x, const char* what);

// The status line's band in the client area at the start size.
constexpr PixelRect STATUS_BAND = {205, 406, 780, 449};
// The whole band between the map and the chart, which a refused paste's message takes over
// the chart's title.
constexpr PixelRect MESSAGE_BAND = {20, 406, 780, 449};

// A text as the frame paints the status line: right-aligned in its band, in the frame's
// font and colour, drawn here by the same platform text renderer, so that a capture of the
// band can be compared with it pixel for pixel.
Image PaintedStatus(const std::wstring& text, const PixelRect& band = STATUS_BAND);
// A line of text in Segoe UI of the given size and colour, aligned DT_LEFT or DT_RIGHT and
// centred up and down over the window's background, as the frame paints its lines.
Image PaintedLine(const std::wstring& text, const PixelRect& band, int size, COLORREF colour, UINT align);

// The width of a text in the status line's font, as the platform's text renderer measures it.
LONG StatusTextWidth(const std::wstring& text);

// The light of every sample of profile at moment on the loaded Terrain, as the program
// computes it.
std::vector<SampleSun> LightOf(const ElevationProfile& profile, UtcSeconds moment);
