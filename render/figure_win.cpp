#include "render/figure_win.h"

#include <string>
#include <vector>

#include "render/text_pieces.h"
#include "render/gdi_win.h"
#include "render/paint_win.h"
#include "shell/app_state.h"

namespace {

constexpr COLORREF FIGURE_BACKGROUND = RGB(255, 255, 255);
// The fonts of the distance labels and of the axes' titles, which the names are measured in.
constexpr int LABEL_SIZE = 13;
constexpr int AXIS_TITLE_SIZE = 15;
constexpr int TITLE_SIZE = 20;
constexpr int TITLE_WEIGHT = 600;
constexpr COLORREF FIGURE_GRID = RGB(218, 226, 218);

// Unlike a frame of the window, whose next frame mends what one failed call spoiled, a
// picture handed to another program stays as it was made: every call is looked at, and
// one failure spoils the whole picture.
struct Figure {
    HDC dc;
    int dpi;
    bool ok;
};

// The figure's fonts are smoothed in grey, not with the window's ClearType: a picture
// goes into reports and slides and onto other screens, where ClearType's colour fringes,
// baked into its pixels for this screen's sub-pixel order, would show.
HFONT CreateFigureFont(int dpi, int size, int weight)
{
    return CreateFontW(-MulDivRounded(size, dpi, 96), 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, L"Segoe UI");
}

void Fill(Figure& f, const PixelRect& r, COLORREF colour)
{
    const RECT rect = ToRect(r);
    f.ok = SetDCBrushColor(f.dc, colour) != CLR_INVALID && f.ok;
    f.ok = FillRect(f.dc, &rect, DcBrush()) != 0 && f.ok;
}

struct Segment {
    PixelPoint from;
    PixelPoint to;
};

// Lines in one new pen of ScaleToDpi(1) pixels, each up to, not including, its end.
void DrawSegments(Figure& f, const std::vector<Segment>& segments, COLORREF colour)
{
    if (segments.empty())
        return;
    const HPEN pen = CreatePen(PS_SOLID, ScaleToDpi(1), colour);
    if (pen == nullptr) {
        f.ok = false;
        return;
    }
    const HGDIOBJ previous = SelectObject(f.dc, pen);
    if (Selected(previous)) {
        for (const Segment& s : segments) {
            f.ok = MoveToEx(f.dc, s.from.x, s.from.y, nullptr) != FALSE && f.ok;
            f.ok = LineTo(f.dc, s.to.x, s.to.y) != FALSE && f.ok;
        }
        f.ok = Selected(SelectObject(f.dc, previous)) && f.ok;
    } else {
        f.ok = false;
    }
    DeleteObject(pen);
}

struct Line {
    const wchar_t* text;
    PixelRect rect;
};

// Texts in one new font, one line each with a transparent background, no ampersand
// processing and an ellipsis when too wide.
void DrawTexts(Figure& f, const std::vector<Line>& lines, UINT flags, int size, int weight, COLORREF colour)
{
    const HFONT font = CreateFigureFont(f.dpi, size, weight);
    if (font == nullptr) {
        f.ok = false;
        return;
    }
    const HGDIOBJ previous = SelectObject(f.dc, font);
    if (Selected(previous)) {
        f.ok = SetTextColor(f.dc, colour) != CLR_INVALID && f.ok;
        f.ok = SetBkMode(f.dc, TRANSPARENT) != 0 && f.ok;
        for (const Line& line : lines) {
            RECT rect = ToRect(line.rect);
            f.ok = DrawTextW(f.dc, line.text, -1, &rect, flags) != 0 && f.ok;
        }
        f.ok = Selected(SelectObject(f.dc, previous)) && f.ok;
    } else {
        f.ok = false;
    }
    DeleteObject(font);
}

// While light is on, the runs of samples in shadow or at night painted over as in the
// window's chart: the area again in the darker fill, cut down to each run's samples and
// clipped to its columns, with the area's pen and the DC brush selected.
void DrawUnlitRuns(Figure& f, const FigureLayout& layout, const std::vector<POINT>& vertices)
{
    if (layout.unlit.empty())
        return;
    f.ok = SetDCBrushColor(f.dc, COLOR_CHART_UNLIT) != CLR_INVALID && f.ok;
    std::vector<POINT> piece;
    for (const UnlitRun& run : layout.unlit) {
        piece.assign(vertices.begin() + static_cast<std::ptrdiff_t>(run.first),
                     vertices.begin() + static_cast<std::ptrdiff_t>(run.last) + 1);
        piece.push_back({piece.back().x, layout.plot.bottom});
        piece.push_back({piece.front().x, layout.plot.bottom});
        const int saved = SaveDC(f.dc);
        f.ok = saved != 0 && f.ok;
        f.ok = IntersectClipRect(f.dc, run.left, layout.plot.top, run.right, layout.plot.bottom + 1) != ERROR && f.ok;
        f.ok = Polygon(f.dc, piece.data(), static_cast<int>(piece.size())) != FALSE && f.ok;
        f.ok = saved != 0 && RestoreDC(f.dc, saved) != FALSE && f.ok;
    }
}

void DrawArea(Figure& f, const FigureLayout& layout, const ElevationProfile& profile)
{
    const std::vector<POINT> vertices = FigureVertices<POINT>(layout, profile);
    const HPEN pen = CreatePen(PS_SOLID, ScaleToDpi(1), COLOR_DARK_TEAL);
    if (pen == nullptr) {
        f.ok = false;
        return;
    }
    const HGDIOBJ previous_pen = SelectObject(f.dc, pen);
    const HGDIOBJ previous_brush = Selected(previous_pen) ? SelectObject(f.dc, DcBrush()) : nullptr;
    if (Selected(previous_brush)) {
        f.ok = SetDCBrushColor(f.dc, COLOR_CHART_FILL) != CLR_INVALID && f.ok;
        f.ok = Polygon(f.dc, vertices.data(), static_cast<int>(vertices.size())) != FALSE && f.ok;
        DrawUnlitRuns(f, layout, vertices);
        f.ok = Selected(SelectObject(f.dc, previous_brush)) && f.ok;
    } else {
        f.ok = false;
    }
    if (Selected(previous_pen))
        f.ok = Selected(SelectObject(f.dc, previous_pen)) && f.ok;
    DeleteObject(pen);
}

// A span's sunlit_percent over the area, 2 units wide (scaled as the figure is), in the
// sun mark's colour.
void DrawSunlitLine(Figure& f, const FigureLayout& layout)
{
    if (layout.sunlit_line.size() < 2)
        return;
    std::vector<POINT> points;
    for (const PixelPoint& p : layout.sunlit_line)
        points.push_back({p.x, p.y});
    const HPEN pen = CreatePen(PS_SOLID, 2 * layout.width / FIGURE_WIDTH, COLOR_SUNLIT_LINE);
    if (pen == nullptr) {
        f.ok = false;
        return;
    }
    const HGDIOBJ previous = SelectObject(f.dc, pen);
    if (Selected(previous)) {
        f.ok = Polyline(f.dc, points.data(), static_cast<int>(points.size())) != FALSE && f.ok;
        f.ok = Selected(SelectObject(f.dc, previous)) && f.ok;
    } else {
        f.ok = false;
    }
    DeleteObject(pen);
}

// The title's lines as its font measures them (BreakFigureTitle); one line, cut by the
// drawing's ellipsis, when the font cannot be had.
std::vector<std::wstring> TitleLines(Figure& f, const FigureLayout& layout)
{
    const HFONT font = CreateFigureFont(f.dpi, TITLE_SIZE, TITLE_WEIGHT);
    if (font == nullptr)
        return {layout.title};
    std::vector<std::wstring> lines = {layout.title};
    const HGDIOBJ previous = SelectObject(f.dc, font);
    if (Selected(previous)) {
        lines =
            BreakFigureTitle(layout.title, layout.title_rect.right - layout.title_rect.left, SelectedFontWidth, f.dc);
        f.ok = Selected(SelectObject(f.dc, previous)) && f.ok;
    }
    DeleteObject(font);
    return lines;
}

}  // namespace

bool LayOutFigure(HDC dc, const ElevationProfile& profile, const FigureNames& names, FigureLayout& layout,
                  bool sunlit_axis)
{
    layout = ComputeFigureLayout(profile, Dpi, sunlit_axis);
    if (names.a.empty() && names.b.empty() && names.crossed.empty())
        return true;
    if (names.crossed.empty())
        return AddFigureNames(layout, profile, names, 0, SelectedFontWidth, dc);

    // The elevation axis's title in its own font, then the labels in theirs.
    std::int32_t title_width = -1;
    const HFONT title_font = CreateFigureFont(layout.dpi, AXIS_TITLE_SIZE, 400);
    if (title_font == nullptr)
        return false;
    HGDIOBJ previous = SelectObject(dc, title_font);
    if (Selected(previous)) {
        title_width = SelectedFontWidth(dc, LocalizedText(TXT_FIGURE_ELEVATION));
        if (!Selected(SelectObject(dc, previous)))
            title_width = -1;
    }
    DeleteObject(title_font);
    if (title_width < 0)
        return false;

    const HFONT label_font = CreateFigureFont(layout.dpi, LABEL_SIZE, 400);
    if (label_font == nullptr)
        return false;
    bool ok = false;
    previous = SelectObject(dc, label_font);
    if (Selected(previous)) {
        ok = AddFigureNames(layout, profile, names, title_width, SelectedFontWidth, dc);
        ok = Selected(SelectObject(dc, previous)) && ok;
    }
    DeleteObject(label_font);
    return ok;
}

bool DrawProfileFigure(HDC dc, const FigureLayout& layout, const ElevationProfile& profile)
{
    Figure f{dc, layout.dpi, !profile.samples.empty()};
    if (!f.ok)
        return false;
    const PixelRect& plot = layout.plot;
    Fill(f, {0, 0, layout.width, layout.height}, FIGURE_BACKGROUND);

    // The grid inside the frame, under the area: lines on the frame itself are the frame's.
    std::vector<Segment> grid;
    for (const FigureTick& t : layout.distance_ticks)
        if (t.at > plot.left && t.at < plot.right)
            grid.push_back({{t.at, plot.top + 1}, {t.at, plot.bottom}});
    for (const FigureTick& t : layout.elevation_ticks)
        if (t.at > plot.top && t.at < plot.bottom)
            grid.push_back({{plot.left + 1, t.at}, {plot.right, t.at}});
    DrawSegments(f, grid, FIGURE_GRID);

    DrawArea(f, layout, profile);
    DrawSunlitLine(f, layout);

    // The frame, closed, and the ticks outward from it.
    std::vector<Segment> frame = {
        {{plot.left, plot.top}, {plot.right, plot.top}},
        {{plot.right, plot.top}, {plot.right, plot.bottom}},
        {{plot.right, plot.bottom}, {plot.left, plot.bottom}},
        {{plot.left, plot.bottom}, {plot.left, plot.top}},
    };
    for (const FigureTick& t : layout.distance_ticks)
        frame.push_back({{t.at, plot.bottom}, {t.at, plot.bottom + layout.tick_length}});
    for (const FigureTick& t : layout.elevation_ticks)
        frame.push_back({{plot.left, t.at}, {plot.left - layout.tick_length, t.at}});
    for (const FigureTick& t : layout.sunlit_ticks)
        frame.push_back({{plot.right, t.at}, {plot.right + layout.tick_length, t.at}});
    DrawSegments(f, frame, COLOR_DARK_TEAL);
    if (!layout.sunlit_ticks.empty()) {
        std::vector<Line> sunlit_labels;
        for (const FigureTick& t : layout.sunlit_ticks)
            sunlit_labels.push_back({t.label.c_str(), t.label_rect});
        DrawTexts(f, sunlit_labels, TEXT_LEFT, 13, 400, COLOR_DARK_TEAL);
        DrawTexts(f, {{LocalizedText(TXT_FIGURE_SUNLIT), layout.sunlit_title_rect}}, TEXT_RIGHT, AXIS_TITLE_SIZE, 400,
                  COLOR_DARK_TEAL);
    }

    std::vector<Line> distance_labels;
    for (const FigureTick& t : layout.distance_ticks)
        distance_labels.push_back({t.label.c_str(), t.label_rect});
    DrawTexts(f, distance_labels, TEXT_CENTRED, LABEL_SIZE, 400, COLOR_DARK_TEAL);
    std::vector<Line> elevation_labels;
    for (const FigureTick& t : layout.elevation_ticks)
        elevation_labels.push_back({t.label.c_str(), t.label_rect});
    DrawTexts(f, elevation_labels, TEXT_RIGHT, 13, 400, COLOR_DARK_TEAL);

    const TextKey distance_title = layout.distance.in_metres ? TXT_FIGURE_DISTANCE_M : TXT_FIGURE_DISTANCE;
    DrawTexts(f, {{LocalizedText(distance_title), layout.distance_title_rect}}, TEXT_CENTRED, AXIS_TITLE_SIZE, 400,
              COLOR_DARK_TEAL);
    DrawTexts(f, {{LocalizedText(TXT_FIGURE_ELEVATION), layout.elevation_title_rect}}, TEXT_LEFT, AXIS_TITLE_SIZE, 400,
              COLOR_DARK_TEAL);
    const std::vector<std::wstring> title = TitleLines(f, layout);
    if (title.size() == 2)
        DrawTexts(f, {{title[0].c_str(), layout.title_line_rects[0]}, {title[1].c_str(), layout.title_line_rects[1]}},
                  TEXT_LEFT, TITLE_SIZE, TITLE_WEIGHT, COLOR_DARK_TEAL);
    else
        DrawTexts(f, {{layout.title.c_str(), layout.title_rect}}, TEXT_LEFT, TITLE_SIZE, TITLE_WEIGHT, COLOR_DARK_TEAL);
    const std::wstring credit = std::wstring(TXT_DATA_CREDIT) + L"  \u00b7  " + TXT_ELEVATION_MODEL;
    DrawTexts(f, {{credit.c_str(), layout.credit_rect}}, TEXT_RIGHT, 12, 400, COLOR_MUTED_TEXT);
    // The exaggeration in the credit's size and colour, in the same row at the other end.
    const std::wstring exaggeration = std::wstring(LocalizedText(TXT_FIGURE_EXAGGERATION)) + L" " + layout.exaggeration;
    DrawTexts(f, {{exaggeration.c_str(), layout.exaggeration_rect}}, TEXT_LEFT, 12, 400, COLOR_MUTED_TEXT);
    // While light is on, the key of the unlit runs left of it: what the darker fill means.
    if (!layout.unlit_key_moment.empty()) {
        const PixelRect& s = layout.unlit_swatch_rect;
        Fill(f, s, COLOR_CHART_UNLIT);
        const std::wstring pieces[] = {layout.unlit_key_moment};
        const std::wstring key = FillTemplate(LocalizedText(TXT_FIGURE_UNLIT), pieces);
        DrawTexts(f, {{key.c_str(), layout.unlit_key_rect}}, TEXT_LEFT, 12, 400, COLOR_MUTED_TEXT);
    }
    return f.ok;
}
