// The globe view in the real window: G from the window and from a focused button, every
// pixel of the globe against the inverse worked out here by the core's projection, with
// the overlay's pixels left out (the path, the markers and the cross, drawn where the
// driver's own projection puts them), at zoom 1, after a drag that takes A behind the limb,
// after two picks, and at the north pole at zoom 8; the map view's every pixel back after
// G; the map title and the map's accessible value.
#include "tests/e2e/cases.h"

#include <oleacc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "terrain/globe_view.h"
#include "tests/e2e/driver_common.h"
#include "tools/data/test_pattern.h"

namespace {

// The map's pixels that the overlay may cover: within 2 pixels of the path's visible
// pieces, the markers' boxes and the cross.
std::vector<bool> OverlayMask(const ElevationProfile& profile, bool b_shown)
{
    const int w = MAP.right - MAP.left;
    const int h = MAP.bottom - MAP.top;
    std::vector<bool> mask(static_cast<std::size_t>(w * h), false);
    const auto cover = [&](int cx, int cy, int r) {
        for (int y = cy - r; y <= cy + r; ++y)
            for (int x = cx - r; x <= cx + r; ++x)
                if (x >= MAP.left && x < MAP.right && y >= MAP.top && y < MAP.bottom)
                    mask[static_cast<std::size_t>((y - MAP.top) * w + (x - MAP.left))] = true;
    };
    bool previous_shown = false;
    PixelPoint previous = {0, 0};
    for (const ProfileSample& s : profile.samples) {
        const bool shown = PointVisible({s.lon, s.lat});
        const PixelPoint p = GeoToScreen({s.lon, s.lat});
        if (shown && previous_shown) {
            const int steps = 2 * (std::abs(p.x - previous.x) + std::abs(p.y - previous.y)) + 1;
            for (int k = 0; k <= steps; ++k)
                cover(previous.x + (p.x - previous.x) * k / steps, previous.y + (p.y - previous.y) * k / steps, 2);
        }
        previous_shown = shown;
        previous = p;
    }
    const auto marker = [&](GeoPoint g) {
        if (PointVisible(g)) {
            const PixelPoint p = GeoToScreen(g);
            cover(p.x, p.y, 10);
        }
    };
    marker({profile.samples.front().lon, profile.samples.front().lat});
    if (b_shown)
        marker({profile.samples.back().lon, profile.samples.back().lat});
    const PixelPoint c = MapCenterPoint();
    for (int d = -7; d <= 7; ++d) {
        cover(c.x + d, c.y, 1);
        cover(c.x, c.y + d, 1);
    }
    return mask;
}

// Every map pixel outside the overlay is the texel of the point that the core's inverse
// gives for it (the globe's or the map's, as GlobeOn says here), or the background off the
// globe; the path's colour shows where the path is drawn.
void CheckPanel(const Image& image, const ElevationProfile& profile, bool b_shown, const char* what,
                int least_path = 40)
{
    const std::vector<bool> mask = OverlayMask(profile, b_shown);
    const int w = MAP.right - MAP.left;
    int relief = 0, background = 0, wrong = 0, path = 0;
    for (int y = MAP.top; y < MAP.bottom; ++y)
        for (int x = MAP.left; x < MAP.right; ++x) {
            if (mask[static_cast<std::size_t>((y - MAP.top) * w + (x - MAP.left))]) {
                path += image.At(x, y) == AMBER;
                continue;
            }
            const GeoHit hit = ScreenToGeo({x, y});
            const std::uint32_t expected = hit.valid ? TestPatternRelief(GridColumn(hit.point.lon, RELIEF_COLUMNS),
                                                                         GridRow(hit.point.lat, RELIEF_ROWS))
                                                     : MAP_BACKGROUND;
            (hit.valid ? relief : background)++;
            if (image.At(x, y) != expected && wrong++ < 3)
                Fail("%s: map pixel (%d, %d) is %06x, not %06x", what, x, y, image.At(x, y), expected);
        }
    CHECK(wrong == 0, "%s: %d map pixels are not the texels of their points", what, wrong);
    CHECK(relief > 20000 && path >= least_path, "%s: %d relief pixels and %d of the path's checked", what, relief,
          path);
    std::printf("%s: %d relief and %d background pixels as the inverse says, %d path pixels\n", what, relief,
                background, path);
}

std::wstring MapValue(HWND window)
{
    IAccessible* acc = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                          reinterpret_cast<void**>(&acc))) ||
        acc == nullptr)
        return L"(no object)";
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = 1;  // the map
    BSTR text = nullptr;
    const HRESULT hr = acc->get_accValue(child, &text);
    std::wstring value = SUCCEEDED(hr) && text != nullptr ? std::wstring(text, SysStringLen(text)) : L"(none)";
    SysFreeString(text);
    acc->Release();
    return value;
}

// The map title's band above the map panel, left of the buttons.
bool SameTitleBand(const Image& a, const Image& b)
{
    for (int y = 64; y < MAP.top; ++y)
        for (int x = 0; x < 400; ++x)
            if (a.At(x, y) != b.At(x, y))
                return false;
    return true;
}

Image NextFrame(HWND w, const Image& before, const char* what)
{
    CHECK(FrameChanges(w, before), "%s changed nothing", what);
    return SettledClient(w);
}

}  // namespace

void CaseGlobe()
{
    CoInitialize(nullptr);
    {
        ScopedProgram s;
        if (!StartFocused(s.p)) {
            CoUninitialize();
            return;
        }
        const HWND w = s.p.window;
        UseStartView();
        LoadPatternTerrain();
        ElevationProfile profile;
        SampleTransect(profile, DEFAULT_POINT_A, DEFAULT_POINT_B, Terrain);
        const Image map = SettledStartFrame(w);
        const std::wstring map_value = MapValue(w);

        // G in a fresh start: the globe of the start view, its title and its value.
        TypeKey('G');
        const Image globe = NextFrame(w, map, "G");
        GlobeOn = true;
        CheckPanel(globe, profile, true, "G at zoom 1");
        CHECK(!SameTitleBand(map, globe), "the map title did not change with the globe");
        const std::size_t rest = map_value.find(L';');
        const std::wstring expected_value = L"Globe view centred on 0.00\u00b0 N 0.00\u00b0 E, zoom 1\u00d7" +
                                            (rest == std::wstring::npos ? std::wstring() : map_value.substr(rest));
        CHECK(WaitUntil([&] { return MapValue(w) == expected_value; }, EFFECT_MS),
              "the map's value on the globe is \"%ls\", not \"%ls\"", MapValue(w).c_str(), expected_value.c_str());

        // G again: every pixel of the map view, then the globe once more.
        TypeKey('G');
        const Image again = NextFrame(w, globe, "G again");
        int differ = 0;
        for (int y = 0; y < map.h; ++y)
            for (int x = 0; x < map.w; ++x)
                if (again.At(x, y) != map.At(x, y) && differ++ < 3)
                    Fail("G again: pixel (%d, %d) is %06x, not %06x", x, y, again.At(x, y), map.At(x, y));
        CHECK(again.w == map.w && again.h == map.h && differ == 0, "G again: %d pixels differ from the map view",
              differ);
        CHECK(MapValue(w) == map_value, "G again: the map's value is \"%ls\"", MapValue(w).c_str());
        TypeKey('G');
        Image frame = NextFrame(w, again, "G the third time");

        // A drag of 214 pixels up: the centre 84 degrees south, A behind the limb and B before it,
        // the path along the top of the disc and broken where it meets the limb. One move, one
        // pan, the same as here.
        PostMouse(w, WM_LBUTTONDOWN, 400, 330);
        PostDragMove(w, 400, 116);
        PostMouse(w, WM_LBUTTONUP, 400, 116);
        frame = NextFrame(w, frame, "the drag");
        PanView(0, 116 - 330);
        CHECK(!PointVisible(DEFAULT_POINT_A) && PointVisible(DEFAULT_POINT_B),
              "the drag does not take A behind the limb");
        CheckPanel(frame, profile, true, "after a drag", 10);

        // A click off the globe picks nothing; two on it pick the points the inverse names.
        const PixelPoint p1 = {470, 300};
        const PixelPoint p2 = {330, 190};
        Click(w, 30, 120);
        Click(w, p1.x, p1.y);
        Click(w, p2.x, p2.y);
        frame = NextFrame(w, frame, "the picks");
        const GeoHit a = ScreenToGeo(p1);
        const GeoHit b = ScreenToGeo(p2);
        CHECK(a.valid && b.valid && !ScreenToGeo({30, 120}).valid, "the clicks are not where they should be");
        SampleTransect(profile, a.point, b.point, Terrain);
        WaitUntil([&] { return !ChartIsEmpty(CaptureClient(w)); }, EFFECT_MS);
        frame = SettledClient(w);
        CheckChartShows(frame, profile, "the picked transect");
        CheckPanel(frame, profile, true, "after the picks");

        // A transect out of sight near the north pole brings the globe there; zoom 8 about it.
        CHECK(PutClipboardText(L"170 85, -10 85"), "the driver cannot put the transect on the clipboard");
        TypeChord(VK_CONTROL, 'V');
        frame = NextFrame(w, frame, "the paste");
        PlaceTransect({170, 85}, {-10, 85});
        SampleTransect(profile, {170, 85}, {-10, 85}, Terrain);
        CHECK(View.zoom == 1.0 && View.centre_lat > 89.9, "the pasted transect's middle is at %.6f, %.6f",
              View.centre_lon, View.centre_lat);
        for (int i = 0; i < 3; ++i) {
            TypeKey(VK_ADD);
            frame = NextFrame(w, frame, "+");
            ZoomAt(2.0, MapCenterPoint());
        }
        CheckPanel(frame, profile, true, "at the north pole at zoom 8");

        // G from a focused button: the map view of the same centre and zoom.
        TypeKey(VK_TAB);
        CHECK(WaitUntil([&] { return FocusOf(s.p) != w && FocusOf(s.p) != nullptr; }, EFFECT_MS),
              "Tab did not move the focus to a button");
        TypeKey('G');
        frame = NextFrame(w, frame, "G on a focused button");
        GlobeOn = false;
        CheckPanel(frame, profile, true, "the map again from a button");
        CHECK(SameTitleBand(map, frame), "the map title is not the map's again");
        GlobeOn = false;
    }
    CoUninitialize();
}
