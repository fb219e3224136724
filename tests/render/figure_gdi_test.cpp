// The copied figure's drawing routine into a bitmap and into an enhanced metafile, whose
// records and playback are read back.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "exchange/figure_layout.h"
#include "render/figure_win.h"
#include "shell/app_state.h"
#include "shell/texts.h"
#include "tests/support/capture_win.h"
#include "tests/support/test_terrain.h"

namespace {

constexpr std::uint32_t Pixel(COLORREF c)
{
    return (std::uint32_t{GetRValue(c)} << 16) | (std::uint32_t{GetGValue(c)} << 8) | GetBValue(c);
}

struct Records {
    int gdi_comments = 0;
    std::vector<POINTS> polygon;
    int texts = 0;
    std::vector<BYTE> font_qualities;
};

int CALLBACK Collect(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data)
{
    auto* r = reinterpret_cast<Records*>(data);
    if (record->iType == EMR_GDICOMMENT)
        ++r->gdi_comments;
    if (record->iType == EMR_EXTTEXTOUTW)
        ++r->texts;
    if (record->iType == EMR_EXTCREATEFONTINDIRECTW)
        r->font_qualities.push_back(
            reinterpret_cast<const EMREXTCREATEFONTINDIRECTW*>(record)->elfw.elfLogFont.lfQuality);
    if (record->iType == EMR_POLYGON16) {
        const auto* p = reinterpret_cast<const EMRPOLYGON16*>(record);
        r->polygon.assign(p->apts, p->apts + p->cpts);
    }
    return 1;
}

class Figure : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        SampleTransect(Profile, PointA, PointB, Terrain);
        layout_ = ComputeFigureLayout(Profile, Dpi);
        ASSERT_TRUE(OpenSurface(surface_, layout_.width, layout_.height));
    }
    void TearDown() override { CloseSurface(surface_); }
    std::uint32_t At(std::int32_t x, std::int32_t y) const
    {
        GdiFlush();
        return surface_.bits[y * layout_.width + x] & 0xFFFFFFu;
    }

    FigureLayout layout_;
    Surface surface_;
};

TEST_F(Figure, DrawsTheAreaTheFrameAndTheGridAndKeepsTheObjects)
{
    const HDC dc = surface_.dc;
    const HGDIOBJ pen = GetCurrentObject(dc, OBJ_PEN);
    const HGDIOBJ brush = GetCurrentObject(dc, OBJ_BRUSH);
    const HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
    ASSERT_TRUE(DrawProfileFigure(dc, layout_, Profile));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_FONT), font);

    const PixelRect& plot = layout_.plot;
    EXPECT_EQ(At(0, 0), 0xFFFFFFu);
    EXPECT_EQ(At(layout_.width - 1, layout_.height / 2), 0xFFFFFFu);
    EXPECT_EQ(At(plot.left, (plot.top + plot.bottom) / 2), Pixel(COLOR_DARK_TEAL));  // frame
    EXPECT_EQ(At(plot.right, (plot.top + plot.bottom) / 2), Pixel(COLOR_DARK_TEAL));
    EXPECT_EQ(At((plot.left + plot.right) / 2, plot.top), Pixel(COLOR_DARK_TEAL));

    // Below every sample's vertex the fill, just above it the plot's white or a grid line.
    const std::vector<PixelPoint> v = FigureVertices(layout_, Profile);
    int under = 0, over = 0;
    for (std::size_t i = 0; i + 2 < v.size(); i += 7) {
        const std::int32_t x = v[i].x;
        if (x <= plot.left + 1 || x >= plot.right - 1)
            continue;
        // The outline's highest and lowest points in this column and the two either side (a
        // steep step between samples runs through the columns between them).
        std::int32_t top = v[i].y, low = v[i].y;
        for (std::size_t j = 0; j + 2 < v.size(); ++j)
            if (v[j].x >= x - 2 && v[j].x <= x + 2) {
                top = std::min(top, v[j].y);
                low = std::max(low, v[j].y);
            }
        under += At(x, low + 3) == Pixel(COLOR_CHART_FILL) || low + 3 >= plot.bottom ? 0 : 1;
        const std::uint32_t above = At(x, top - 3);
        over += above == 0xFFFFFFu || above == 0xDAE2DAu || top - 3 <= plot.top ? 0 : 1;
    }
    EXPECT_EQ(under, 0);
    EXPECT_EQ(over, 0);
    // A grid line between two distance ticks' columns, above the area.
    const FigureTick& tick = layout_.elevation_ticks[layout_.elevation_ticks.size() - 2];
    EXPECT_EQ(At(plot.right - 2, tick.at), 0xDAE2DAu);
}

// The metafile holds plain records only, one polygon whose points are the layout's vertices
// and a text record for every text; played into a bitmap of the figure's size it is the
// bitmap, but for the glyphs' edges.
TEST_F(Figure, MetafileMatchesTheBitmap)
{
    ASSERT_TRUE(DrawProfileFigure(surface_.dc, layout_, Profile));
    const HDC reference = CreateCompatibleDC(nullptr);
    const RECT frame = {
        0, 0, MulDiv(layout_.width, GetDeviceCaps(reference, HORZSIZE) * 100, GetDeviceCaps(reference, HORZRES)),
        MulDiv(layout_.height, GetDeviceCaps(reference, VERTSIZE) * 100, GetDeviceCaps(reference, VERTRES))};
    const HDC recorder = CreateEnhMetaFileW(reference, nullptr, &frame, nullptr);
    ASSERT_NE(recorder, nullptr);
    EXPECT_TRUE(DrawProfileFigure(recorder, layout_, Profile));
    const HENHMETAFILE picture = CloseEnhMetaFile(recorder);
    ASSERT_NE(picture, nullptr);

    Records records;
    EnumEnhMetaFile(nullptr, picture, Collect, &records, nullptr);
    EXPECT_EQ(records.gdi_comments, 0);
    const std::vector<PixelPoint> v = FigureVertices(layout_, Profile);
    ASSERT_EQ(records.polygon.size(), v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_EQ(records.polygon[i].x, v[i].x);
        EXPECT_EQ(records.polygon[i].y, v[i].y);
    }
    // The title, both axes' titles, the credit and the exaggeration.
    const std::size_t texts = layout_.distance_ticks.size() + layout_.elevation_ticks.size() + 5;
    EXPECT_EQ(static_cast<std::size_t>(records.texts), texts);
    // Grey-scale smoothing in every font of the picture, not the window's ClearType.
    EXPECT_FALSE(records.font_qualities.empty());
    for (const BYTE quality : records.font_qualities)
        EXPECT_EQ(quality, ANTIALIASED_QUALITY);

    Surface played;
    ASSERT_TRUE(OpenSurface(played, layout_.width, layout_.height));
    const RECT whole = {0, 0, layout_.width, layout_.height};
    EXPECT_TRUE(PlayEnhMetaFile(played.dc, picture, &whole));
    GdiFlush();
    int differ = 0;
    for (std::int32_t y = layout_.plot.top; y <= layout_.plot.bottom; ++y)
        for (std::int32_t x = layout_.plot.left; x <= layout_.plot.right; ++x)
            differ += (played.bits[y * layout_.width + x] & 0xFFFFFFu) != At(x, y) ? 1 : 0;
    EXPECT_EQ(differ, 0);
    CloseSurface(played);
    DeleteEnhMetaFile(picture);
    DeleteDC(reference);
}

// While light is on, the unlit runs are the area again in the darker fill, clipped to their
// columns, in the bitmap and in the metafile alike; the outline stays as it was.
TEST_F(Figure, UnlitRunsInTheDarkerFill)
{
    ASSERT_TRUE(DrawProfileFigure(surface_.dc, layout_, Profile));
    std::vector<std::uint32_t> unlit_off(surface_.bits, surface_.bits + layout_.width * layout_.height);
    // Runs of 100 samples in shadow every 250 samples, the first sample at night.
    std::vector<SampleSun> light(Profile.samples.size(), {10.0, SampleLight::Lit});
    light[0].light = SampleLight::Night;
    for (std::size_t i = 120; i < light.size(); i += 250)
        for (std::size_t j = i; j < std::min(light.size(), i + 100); ++j)
            light[j].light = SampleLight::Shadow;
    AddFigureLight(layout_, Profile, light, 1797595200);
    ASSERT_GE(layout_.unlit.size(), 3u);
    ASSERT_TRUE(DrawProfileFigure(surface_.dc, layout_, Profile));

    const PixelRect& plot = layout_.plot;
    const auto in_run = [&](std::int32_t x) {
        return std::any_of(layout_.unlit.begin(), layout_.unlit.end(),
                           [x](const UnlitRun& r) { return x >= r.left && x < r.right; });
    };
    // Inside the plot, below the title: the fill turned dark exactly in the runs' columns.
    int wrong = 0, darkened = 0;
    for (std::int32_t y = plot.top + 1; y < plot.bottom; ++y)
        for (std::int32_t x = plot.left + 1; x < plot.right; ++x) {
            const std::uint32_t before = unlit_off[static_cast<std::size_t>(y * layout_.width + x)] & 0xFFFFFFu;
            const std::uint32_t expected =
                before == Pixel(COLOR_CHART_FILL) && in_run(x) ? Pixel(COLOR_CHART_UNLIT) : before;
            darkened += expected != before ? 1 : 0;
            wrong += At(x, y) != expected ? 1 : 0;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(darkened, 1000);
    // The runs' key: its swatch in the darker fill where the exaggeration began without light,
    // and its text beside it.
    const PixelRect& swatch = layout_.unlit_swatch_rect;
    int swatch_wrong = 0, key_ink = 0;
    for (std::int32_t y = swatch.top; y < swatch.bottom; ++y)
        for (std::int32_t x = swatch.left; x < swatch.right; ++x)
            swatch_wrong += At(x, y) != Pixel(COLOR_CHART_UNLIT) ? 1 : 0;
    const PixelRect& key = layout_.unlit_key_rect;
    for (std::int32_t y = key.top; y < key.bottom; ++y)
        for (std::int32_t x = key.left; x < key.right; ++x)
            key_ink += At(x, y) != (unlit_off[static_cast<std::size_t>(y * layout_.width + x)] & 0xFFFFFFu) ? 1 : 0;
    EXPECT_GT(swatch.right - swatch.left, 0);
    EXPECT_EQ(swatch_wrong, 0);
    EXPECT_GT(key_ink, 100);

    const HDC reference = CreateCompatibleDC(nullptr);
    const RECT frame = {
        0, 0, MulDiv(layout_.width, GetDeviceCaps(reference, HORZSIZE) * 100, GetDeviceCaps(reference, HORZRES)),
        MulDiv(layout_.height, GetDeviceCaps(reference, VERTSIZE) * 100, GetDeviceCaps(reference, VERTRES))};
    const HDC recorder = CreateEnhMetaFileW(reference, nullptr, &frame, nullptr);
    ASSERT_NE(recorder, nullptr);
    EXPECT_TRUE(DrawProfileFigure(recorder, layout_, Profile));
    const HENHMETAFILE picture = CloseEnhMetaFile(recorder);
    ASSERT_NE(picture, nullptr);
    Surface played;
    ASSERT_TRUE(OpenSurface(played, layout_.width, layout_.height));
    const RECT whole = {0, 0, layout_.width, layout_.height};
    EXPECT_TRUE(PlayEnhMetaFile(played.dc, picture, &whole));
    GdiFlush();
    int differ = 0;
    for (std::int32_t y = plot.top; y <= plot.bottom; ++y)
        for (std::int32_t x = plot.left; x <= plot.right; ++x)
            differ += (played.bits[y * layout_.width + x] & 0xFFFFFFu) != At(x, y) ? 1 : 0;
    EXPECT_EQ(differ, 0);
    CloseSurface(played);
    DeleteEnhMetaFile(picture);
    DeleteDC(reference);
}

}  // namespace

namespace {

struct TitleText {
    std::wstring text;
    LONG y;
};

int CALLBACK CollectTexts(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM data)
{
    if (record->iType == EMR_EXTTEXTOUTW) {
        const auto* t = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
        const auto* chars =
            reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(record) + t->emrtext.offString);
        reinterpret_cast<std::vector<TitleText>*>(data)->push_back(
            {std::wstring(chars, t->emrtext.nChars), t->emrtext.ptlReference.y});
    }
    return 1;
}

std::int32_t TitleWidth(const std::wstring& text)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    const HFONT font = CreateFontW(-20, 0, 0, 0, 600, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, 0, L"Segoe UI");
    const HGDIOBJ kept = SelectObject(dc, font);
    SIZE size = {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, kept);
    DeleteObject(font);
    DeleteDC(dc);
    return size.cx;
}

}  // namespace

// With light on, the titles of the start transect and of Copernicus – Tycho are drawn whole
// in every language, on two lines where one is too narrow, each line within the title's
// width in the font's real extents.
TEST_F(Figure, TitlesWithTheMomentAreDrawnWhole)
{
    const struct {
        ProfileSample a;
        ProfileSample b;
        double length_km;
        double min_m;
        double max_m;
        const wchar_t* a_name;
        const wchar_t* b_name;
    } paths[] = {
        {{-18.0, 7.0, 0.0}, {9.0, 4.0, 0.0}, 819.857, -1179.4, 672.4, L"Oceanus Procellarum", nullptr},
        {{-20.08, 9.62, 0.0}, {-11.22, -43.3, 0.0}, 1603.9, -4012.0, 1988.0, L"Copernicus", L"Tycho"},
    };
    const std::int32_t room = layout_.title_rect.right - layout_.title_rect.left;
    int broken = 0;
    for (int language = 0; language < 4; ++language) {
        UiLanguage = language;
        for (const auto& p : paths) {
            ElevationProfile named;
            named.samples = {p.a, p.b};
            named.length_km = p.length_km;
            named.min_m = p.min_m;
            named.max_m = p.max_m;
            FigureLayout layout = layout_;
            layout.title = FigureTitle(named, p.a_name, p.b_name) + SunMomentText(1797595200);

            const HDC reference = CreateCompatibleDC(nullptr);
            const HDC recorder = CreateEnhMetaFileW(reference, nullptr, nullptr, nullptr);
            ASSERT_NE(recorder, nullptr);
            EXPECT_TRUE(DrawProfileFigure(recorder, layout, Profile));
            const HENHMETAFILE picture = CloseEnhMetaFile(recorder);
            DeleteDC(reference);
            ASSERT_NE(picture, nullptr);
            std::vector<TitleText> texts;
            EnumEnhMetaFile(nullptr, picture, CollectTexts, &texts, nullptr);
            DeleteEnhMetaFile(picture);

            std::vector<std::wstring> lines;
            for (const TitleText& t : texts)
                if (t.y < layout.elevation_title_rect.top)
                    lines.push_back(t.text);
            ASSERT_FALSE(lines.empty()) << language;
            EXPECT_LE(lines.size(), 2u) << language;
            std::wstring joined;
            for (const std::wstring& line : lines) {
                EXPECT_LE(TitleWidth(line), room) << language << " " << std::string(line.begin(), line.end());
                if (!joined.empty())
                    joined += line.compare(0, 1, L"\u2013") == 0 ? L" " : L" \u00b7 ";
                joined += line;
            }
            EXPECT_EQ(joined, layout.title) << language;
            broken += lines.size() == 2 ? 1 : 0;
        }
    }
    UiLanguage = 0;
    EXPECT_GT(broken, 0);  // the case the two lines are for is among these
}
