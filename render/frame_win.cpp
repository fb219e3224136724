/*
 * Arranges the main window and paints it. LayoutPanels stores the panels' rectangles, moves the
 * buttons and requests a repaint; PaintFrame later has ComposeFrame draw everything into a bitmap
 * in memory and copy it to the window in one step, so no half-drawn frame is seen. The two halves
 * meet only in MapRect and ProfileRect, which the drawing reads, so a layout must have succeeded
 * before a frame can come out right.
 */
#include <string>

#include "render/frame_layout.h"
#include "render/gdi_win.h"
#include "render/paint_win.h"
#include "render/status_line.h"
#include "render/status_message.h"
#include "shell/app_state.h"
#include "terrain/globe_view.h"

namespace {

// Holds a place rather than a rectangle, so the styles can be constants while the rectangle is
// worked out anew at each drawing.
struct FrameTextStyle {
    FrameText place;
    const wchar_t* face;
    int size;
    int weight;
    COLORREF colour;
    UINT flags;
};

constexpr FrameTextStyle TITLE = {FrameText::Title, L"Georgia", 30, 400, COLOR_CREAM, TEXT_LEFT};
constexpr FrameTextStyle CREDIT = {FrameText::Credit, L"Segoe UI", 14, 600, COLOR_CREDIT, TEXT_RIGHT};
constexpr FrameTextStyle MAP_TITLE = {FrameText::MapTitle, L"Segoe UI", 21, 600, COLOR_DARK_TEAL, TEXT_LEFT};
constexpr FrameTextStyle CHART_TITLE = {FrameText::ChartTitle, L"Segoe UI", 18, 600, COLOR_DARK_TEAL, TEXT_LEFT};
constexpr FrameTextStyle STATUS = {FrameText::Status, L"Segoe UI", 15, 400, COLOR_DARK_TEAL, TEXT_RIGHT};
constexpr FrameTextStyle MESSAGE = {FrameText::Message, L"Segoe UI", 15, 400, COLOR_DARK_TEAL, TEXT_RIGHT};
constexpr FrameTextStyle HELP = {FrameText::Help, L"Segoe UI", 14, 400, COLOR_MUTED_TEXT, TEXT_LEFT};

void DrawFrameText(HDC dc, const wchar_t* text, const FrameTextStyle& style, std::int32_t H)
{
    DrawTextLine(dc, text, ToRect(FrameTextRect(style.place, H)), style.flags, style.size, style.weight, style.face,
                 style.colour);
}

// A refused paste's message, shortened to its band's width if it must be.
void DrawMessage(HDC dc, const StatusMessage& message, std::int32_t H)
{
    const PixelRect band = FrameTextRect(MESSAGE.place, H);
    std::wstring text;
    // This font only measures; it has the same size, weight and face as the one the text is drawn
    // in, so the fitted width holds. Without it the full text is drawn.
    const HFONT font = CreateUiFont(MESSAGE.size, MESSAGE.weight, MESSAGE.face);
    const HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
    if (Selected(previous)) {
        text = FittedStatusMessageText(message, band.right - band.left, SelectedFontWidth, dc);
        // GDI does not delete a font properly while it is selected, so the previous one goes back
        // first.
        SelectObject(dc, previous);
    } else {
        text = StatusMessageText(message);
    }
    if (font != nullptr)
        DeleteObject(font);
    DrawFrameText(dc, text.c_str(), MESSAGE, H);
}

void MoveButton(HWND button, const ButtonPlace& place)
{
    MoveWindow(button, place.x, place.y, place.width, place.height, TRUE);
}

}  // namespace

HFONT CreateUiFont(int size, int weight, const wchar_t* face)
{
    // A negative height asks for the height of the characters, not of the whole cell with its
    // internal leading.
    return CreateFontW(-ScaleToDpi(size), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, 0, face);
}

HWND CreateButton(int id, const wchar_t* caption)
{
    // The 10 x 10 size is provisional until LayoutPanels moves the button. For a child window the
    // menu argument carries the control's id.
    const HWND button =
        CreateWindowExW(0, L"BUTTON", caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 10, MainWindow,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
    // The button uses UiFont without owning it, so the font must exist by now and outlive the
    // button.
    SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont), 0);
    return button;
}

void LayoutPanels()
{
    RECT client = {};
    GetClientRect(MainWindow, &client);
    PanelLayout layout;
    // A minimised window's empty client area also ends here, keeping the last good rectangles.
    if (!ComputeLayout(client.right, client.bottom, layout))
        return;
    MapRect = layout.map;
    ProfileRect = layout.profile;
    MoveButton(ZoomOutButton, layout.zoom_out);
    MoveButton(ZoomInButton, layout.zoom_in);
    MoveButton(FullMapButton, layout.full_map);
    MapDirty = true;
    // No background erase is asked for, since the composed frame covers the whole client area and
    // erasing first would flicker.
    InvalidateRect(MainWindow, nullptr, FALSE);
}

void ComposeFrame(HDC window_dc, std::int32_t W, std::int32_t H)
{
    const HDC dc = CreateCompatibleDC(window_dc);
    // Made from the window's DC because a new memory DC holds a 1 x 1 monochrome bitmap, and a
    // bitmap compatible with that would have no colours.
    const HBITMAP frame = CreateCompatibleBitmap(window_dc, W, H);
    const HGDIOBJ kept = SelectObject(dc, frame);

    FillSolid(dc, {0, 0, W, H}, COLOR_WINDOW_BACKGROUND);
    FillSolid(dc, {0, 0, W, ScaleToDpi(64)}, COLOR_DARK_TEAL);
    DrawFrameText(dc, TXT_PROGRAM_NAME, TITLE, H);
    DrawFrameText(dc, TXT_DATA_CREDIT, CREDIT, H);
    if (GlobeOn)
        DrawFrameText(dc, (std::wstring(LocalizedText(TXT_MAP_TITLE)) + LocalizedText(TXT_GLOBE_TITLE_SUFFIX)).c_str(),
                      MAP_TITLE, H);
    else
        DrawFrameText(dc, LocalizedText(TXT_MAP_TITLE), MAP_TITLE, H);
    DrawMapPanel(dc);
    // A refused paste's message may take the chart title's room too, which it hides for
    // its short while.
    if (const StatusMessage* message = ShownStatusMessage()) {
        DrawMessage(dc, *message, H);
    } else {
        DrawFrameText(dc, LocalizedText(TXT_PROFILE_TITLE), CHART_TITLE, H);
        wchar_t status[STATUS_CAPACITY];
        DrawFrameText(dc, StatusLineText(status), STATUS, H);
    }
    DrawProfileChart(dc);
    wchar_t help[HELP_CAPACITY];
    DrawFrameText(dc, HelpLineText(help), HELP, H);

    BitBlt(window_dc, 0, 0, W, H, dc, 0, 0, SRCCOPY);
    // The bitmap must leave the DC before it is deleted.
    SelectObject(dc, kept);
    DeleteObject(frame);
    DeleteDC(dc);
}

void PaintFrame()
{
    PAINTSTRUCT paint;
    const HDC window_dc = BeginPaint(MainWindow, &paint);
    RECT client = {};
    GetClientRect(MainWindow, &client);
    // An empty client area needs no bitmap, but BeginPaint and EndPaint still run: they validate
    // the update region, without which WM_PAINT would keep coming.
    if (client.right > 0 && client.bottom > 0)
        ComposeFrame(window_dc, client.right, client.bottom);
    EndPaint(MainWindow, &paint);
}
