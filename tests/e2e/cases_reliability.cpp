// Reliability: a long run, and hostile starts (junk arguments, high display resolutions).
// The random input has a file of its own. Figures that the harness puts in its report are
// printed as "FIGURE <name> <value>" lines.
#include "tests/e2e/cases.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/e2e/driver_common.h"
#include "tests/support/memory_growth.h"

namespace {

struct Memory {
    double resident_mib;   // VmRSS
    double anonymous_mib;  // RssAnon: the heap and every object made at run time
};

// Memory is sampled every SAMPLE_FRAMES frames; the later half of the samples is looked at
// in GROWTH_PARTS parts, and a part grows when it gained GROWTH_BOUND_KIB per interval
// (8 bytes a frame, a fraction of what a frame allocates).
constexpr int SAMPLE_FRAMES = 500;
constexpr int GROWTH_PARTS = 4;
constexpr double GROWTH_BOUND_KIB = 4;

Memory MemoryOf(unsigned pid)
{
    const std::string status = ReadWholeFile(ProcEntry(pid, L"status"));
    return {static_cast<double>(StatusKib(status, "VmRSS:")) / 1024.0,
            static_cast<double>(StatusKib(status, "RssAnon:")) / 1024.0};
}

// Twenty arguments of junk: quotes that do not pair, escapes, switches of other programs,
// "--tray" among others, characters beyond ASCII and a surrogate pair, control characters
// and one argument of 4,000 characters. The window shows as after a plain start.
std::wstring JunkArguments(bool tray_first)
{
    const std::wstring junk[] = {
        L"\"unbalanced", L"\\\"",       L"--tray",   L"%PATH%",       L"-tray",
        L"/?",           L"--TRAY",     L"\"\"",     L"^&|<>",        L"\u00e9\u00df\u00f8",
        L"\u65e5\u672c", L"\U0001F315", L"a\tb",     L"--tray=1",     L"'single'",
        L"\\\\?\\C:\\",  L"-- --",      L"\x7f\x01", L"\u2212\u2013", std::wstring(4000, L'x'),
    };
    std::wstring text = tray_first ? L" --tray" : L"";
    for (std::size_t i = tray_first ? 1 : 0; i < sizeof junk / sizeof junk[0]; ++i)
        text += L" " + junk[i];
    return text;
}

}  // namespace

// Twenty thousand frames of pointer sweeps over the chart and pans over the map. Each
// frame is one handled message and one paint. Wine's handle table holds 16,384 GDI
// objects per process, so a frame that leaked even one object would have run out of
// handles long before the end, and the frame bitmap, fonts and pens made afterwards would
// fail: the pixel checks at the end then fail too. Memory is sampled every 500 frames
// (GetGuiResources gives 0 under Wine) and must not grow steadily in the later half.
void CaseLongRun(int frames_wanted)
{
    ScopedProgram s;
    if (!StartShown(s.p))
        return;
    const HWND w = s.p.window;
    SettledClient(w);
    const ULONGLONG start_ms = GetTickCount64();
    Memory at_1000 = {0, 0};
    Memory peak = {0, 0};
    const unsigned pid = LinuxPidOf(ProgramPath(L"pattern"));
    if (pid == 0) {
        Fail("the program's Linux process is not found under Z:\\proc");
        return;
    }
    const Memory at_start = MemoryOf(pid);
    std::vector<double> anonymous_kib = {at_start.anonymous_mib * 1024};  // at frame 0, 500, 1000, ...
    int next_sample = SAMPLE_FRAMES;
    int frames = 0;
    int messages = 0;
    int sweeps = 0;
    int pans = 0;
    bool pressed = false;
    int step = 0;
    int block = 0;
    constexpr int BLOCK = 250;  // frames of one kind in a row
    while (frames < frames_wanted && Running(s.p)) {
        const bool sweeping = block % 2 == 0;
        bool sent = true;
        if (sweeping) {
            if (step == 0) {
                // The pointer rests over the chart, so that the hover's leave tracking
                // does not end every hover at once.
                PointerTo(w, CHART.left + 100, CHART.top + 40);
                Pump(50);
                ++sweeps;
            }
            // There and back over the whole chart, one pixel a frame.
            const int width = CHART.right - CHART.left;
            const int t = step % (2 * width - 2);
            const int x = CHART.left + (t < width ? t : 2 * width - 2 - t);
            sent = SendTo(w, WM_MOUSEMOVE, 0, ClientPoint(x, CHART.top + 40));
        } else {
            if (step == 0) {
                PointerAway();
                // The pans alternate between the full map and a view zoomed in 4 and 16 times.
                SendTo(w, WM_KEYDOWN, VK_HOME, 1);
                for (int z = 0; z < (block / 2) % 3 * 2; ++z)
                    SendTo(w, WM_KEYDOWN, VK_ADD, 1);
                sent = SendTo(w, WM_LBUTTONDOWN, MK_LBUTTON, ClientPoint(400, 260));
                pressed = true;
                ++pans;
                messages += 2 + (block / 2) % 3 * 2;
            }
            // A Lissajous figure about the press point: the drag wraps the longitude and
            // runs into both poles.
            const double a = step * 0.031;
            const int x = 400 + static_cast<int>(std::lround(300 * std::sin(a)));
            const int y = 260 + static_cast<int>(std::lround(120 * std::sin(a * 1.7)));
            sent = sent && SendTo(w, WM_MOUSEMOVE, MK_LBUTTON, ClientPoint(x, y));
        }
        ++messages;
        if (!sent) {
            Fail("the window did not answer after %d frames", frames);
            break;
        }
        // Every step asks for a repaint (a new hovered sample, or a pan), and every step
        // begins with nothing left to repaint: a step that ends with nothing to repaint
        // has had its frame painted, by the program itself or by the sent WM_PAINT.
        UpdateWindow(w);
        if (GetUpdateRect(w, nullptr, FALSE) == FALSE)
            ++frames;
        if (frames == next_sample) {
            const Memory m = MemoryOf(pid);
            anonymous_kib.push_back(m.anonymous_mib * 1024);
            peak.resident_mib = std::max(peak.resident_mib, m.resident_mib);
            peak.anonymous_mib = std::max(peak.anonymous_mib, m.anonymous_mib);
            if (frames == 1000)
                at_1000 = m;
            next_sample += SAMPLE_FRAMES;
        }
        if (++step == BLOCK) {
            if (pressed) {
                SendTo(w, WM_LBUTTONUP, 0, ClientPoint(400, 260));
                pressed = false;
                ++messages;
            }
            step = 0;
            ++block;
        }
    }
    if (pressed)
        SendTo(w, WM_LBUTTONUP, 0, ClientPoint(400, 260));
    const double seconds = static_cast<double>(GetTickCount64() - start_ms) / 1000.0;
    const Memory at_end = MemoryOf(pid);
    Figure("long_run.frames", "%d", frames);
    Figure("long_run.messages", "%d", messages);
    Figure("long_run.blocks", "%d chart sweeps, %d pans", sweeps, pans);
    Figure("long_run.seconds", "%.1f", seconds);
    Figure("long_run.resident_mib", "start %.1f, 1000 frames %.1f, %d frames %.1f, highest %.1f", at_start.resident_mib,
           at_1000.resident_mib, frames, at_end.resident_mib, peak.resident_mib);
    Figure("long_run.anonymous_mib", "start %.1f, 1000 frames %.1f, %d frames %.1f, highest %.1f",
           at_start.anonymous_mib, at_1000.anonymous_mib, frames, at_end.anonymous_mib, peak.anonymous_mib);
    std::string listed;
    for (std::size_t i = 0; i < anonymous_kib.size(); i += 2) {
        if (!listed.empty())
            listed += ' ';
        listed += std::to_string(std::lround(anonymous_kib[i]));
    }
    Figure("long_run.anonymous_kib", "every 1000 frames: %s", listed.c_str());
    // The resident size is no measure of a leak: it also counts the pages of the embedded
    // datasets, mapped from the executable, that the pans have read so far. RssAnon is,
    // but under Wine it takes one step of a frame bitmap's size at a moment of the
    // platform's choosing (docs/RELIABILITY.md): a leak is growth in most parts of the
    // later half, a step is growth in one.
    const MemoryGrowth growth = LaterGrowth(anonymous_kib, GROWTH_PARTS, GROWTH_BOUND_KIB);
    std::string parts;
    for (const double kib : growth.part_growth) {
        if (!parts.empty())
            parts += ", ";
        parts += std::to_string(std::lround(kib));
    }
    const double per_frame = 1024.0 / SAMPLE_FRAMES;
    Figure("long_run.later_half",
           "growth by part %s KiB (a part grows at %.0f bytes a frame); Theil-Sen slope %.1f bytes a frame; largest "
           "step %.0f KiB",
           parts.c_str(), GROWTH_BOUND_KIB * per_frame, growth.theil_sen_slope * per_frame, growth.largest_step);
    CHECK(Running(s.p), "the program ended during the run");
    CHECK(frames >= frames_wanted, "only %d frames were painted", frames);
    if (!Running(s.p))
        return;
    CHECK(!growth.steady,
          "anonymous memory grows steadily: %d of %zu parts of the later half grew by %.0f bytes a frame or more (%s "
          "KiB)",
          growth.parts_at_bound, growth.part_growth.size(), GROWTH_BOUND_KIB * per_frame, parts.c_str());

    // Still drawing correctly: the start view with its texts, path and chart, and a hover.
    // A move over the help line ends the hover of the last sweep.
    PointerTo(w, 400, 570);
    Pump(100);
    PointerAway();
    PostKey(w, VK_HOME);
    const Image image = SettledStartFrame(w);
    CheckStartFrame(image, "after the long run");
    UseStartView();
    LoadPatternTerrain();
    ElevationProfile first;
    SampleTransect(first, DEFAULT_POINT_A, DEFAULT_POINT_B, Terrain);
    CheckHoverMarks(s.p, first, 300, "after the long run");
    PostMessageW(w, WM_COMMAND, 101, 0);
    DWORD code = 99;
    const bool ended = WaitExit(s.p, EFFECT_MS, &code);
    CHECK(ended && code == 0, "Quit after the long run: %s, exit code %lu", ended ? "ended" : "still runs", code);
}

void CaseJunkArguments()
{
    for (const bool tray_first : {false, true}) {
        const char* what = tray_first ? "--tray and 19 arguments of junk" : "20 arguments of junk";
        ScopedProgram s;
        if (!Start(s.p, L"pattern", JunkArguments(tray_first)))
            continue;
        CHECK(WaitUntil([&] { return IsWindowVisible(s.p.window) != FALSE; }, EFFECT_MS), "%s: the window stays hidden",
              what);
        if (!WaitPainted(s.p))
            continue;
        PointerAway();
        CheckStartFrame(SettledClient(s.p.window), what);
        PostMessageW(s.p.window, WM_COMMAND, 101, 0);
        DWORD code = 99;
        const bool ended = WaitExit(s.p, EFFECT_MS, &code);
        CHECK(ended && code == 0, "%s: Quit: %s, exit code %lu", what, ended ? "ended" : "still runs", code);
    }
}

// A prefix at 144 or 192 DPI: the window, its layout, the globe and the markers scale.
void CaseHostileDpi(int dpi)
{
    SetLogPixels(static_cast<DWORD>(dpi));
    Dpi = dpi;
    {
        ScopedProgram s;
        if (Start(s.p) && WaitUntil([&] { return IsWindowVisible(s.p.window) != FALSE; }, EFFECT_MS)) {
            const HWND w = s.p.window;
            const int W = ScaleToDpi(800);
            const int H = ScaleToDpi(582);
            RECT client;
            GetClientRect(w, &client);
            CHECK(client.right == W && client.bottom == H, "client %ldx%ld at %d DPI, not %dx%d", client.right,
                  client.bottom, dpi, W, H);
            const int m = ScaleToDpi(20);
            const RECT b = ChildRect(w, 104);
            CHECK(b.left == W - m - ScaleToDpi(90) && b.top == ScaleToDpi(73) && b.right == W - m &&
                      b.bottom == ScaleToDpi(73) + ScaleToDpi(30),
                  "full-map button at (%ld, %ld, %ld, %ld) at %d DPI", b.left, b.top, b.right, b.bottom, dpi);
            MapRect = {m, ScaleToDpi(114), W - m, H - ScaleToDpi(176)};
            ProfileRect = {m, MapRect.bottom + ScaleToDpi(43), W - m, H - ScaleToDpi(38)};
            View = MapView{};
            WaitUntil([&] { return CaptureClient(w).At(2, 2) == HEADER_BAND; }, EFFECT_MS);
            PointerAway();
            const Image image = SettledClient(w);
            const int band = ScaleToDpi(64);
            CHECK(image.At(W / 2, band - 1) == HEADER_BAND && image.At(W / 2, band) == WINDOW_BACKGROUND,
                  "the header band does not end at row %d", band);
            // The globe's left edge: background, then the texel of the column's longitude.
            // Its first column lies half a globe left of the centre; whether that column
            // itself passes the globe test depends on the last bit of 180 times the pixels
            // per degree, so the edge may come one pixel later.
            const int y = MapRect.top + 5;
            const int globe_left =
                static_cast<int>(std::lround((MapRect.left + MapRect.right) * 0.5 - 180.0 * PixelsPerDegree()));
            const int x0 = TexelAt(image, globe_left, y).valid ? globe_left : globe_left + 1;
            const Texel edge = TexelAt(image, x0, y);
            const int expected_col = GridColumn(ScreenToGeo({x0, y}).point.lon, RELIEF_COLUMNS);
            CHECK(image.At(globe_left - 1, y) == MAP_BACKGROUND && edge.valid && edge.col == expected_col,
                  "the globe does not start at x %d with column %d (%s)", globe_left, expected_col,
                  Describe(edge).c_str());
            const PixelPoint a = GeoToScreen(DEFAULT_POINT_A);
            const PixelPoint bp = GeoToScreen(DEFAULT_POINT_B);
            CHECK(image.At(a.x - ScaleToDpi(6), a.y) == AMBER && image.At(bp.x + ScaleToDpi(6), bp.y) == CREAM,
                  "the markers are not at A (%d, %d) and B (%d, %d)", a.x, a.y, bp.x, bp.y);
            CHECK(image.At(ProfileRect.left + ScaleToDpi(5), ProfileRect.bottom - ScaleToDpi(3)) == CHART_FILL &&
                      image.At(ProfileRect.left + ScaleToDpi(3), ProfileRect.top + ScaleToDpi(3)) == CHART_BACKGROUND,
                  "the chart is not filled below its outline");
            const int title_ink = InkIn(image, {m, ScaleToDpi(4), m + ScaleToDpi(180), ScaleToDpi(55)}, HEADER_BAND);
            const int help_ink = InkIn(image, {m, ProfileRect.bottom, W - m, H}, WINDOW_BACKGROUND);
            CHECK(title_ink >= 40 * dpi * dpi / (96 * 96) && help_ink >= 100,
                  "too little text: title %d, help %d pixels", title_ink, help_ink);
            Figure(dpi == 144 ? "dpi_144" : "dpi_192", "client %ldx%ld, title %d and help line %d pixels of ink",
                   client.right, client.bottom, title_ink, help_ink);
            PostMessageW(w, WM_COMMAND, 101, 0);
            DWORD code = 99;
            const bool ended = WaitExit(s.p, EFFECT_MS, &code);
            CHECK(ended && code == 0, "Quit at %d DPI: %s, exit code %lu", dpi, ended ? "ended" : "still runs", code);
        } else {
            Fail("no window shown at %d DPI", dpi);
        }
    }
    SetLogPixels(96);
    Dpi = 96;
}
