// The frame's texts that the program adds, measured in the font they are drawn in (the
// platform's fallback for Segoe UI where it is missing) at the default window size, in
// every language: each fits its place whole.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "render/frame_layout.h"
#include "render/paint_win.h"
#include "render/status_line.h"
#include "render/status_message.h"
#include "shell/app_state.h"
#include "shell/texts.h"
#include "tests/support/test_terrain.h"

namespace {

// The default window's panels (client area 800 x 582 at 96 DPI).
constexpr PixelRect DEFAULT_MAP = {20, 114, 780, 406};
constexpr PixelRect DEFAULT_PROFILE = {20, 449, 780, 544};

const char* const LANGUAGES[4] = {"English", "Spanish", "French", "German"};

// The width of text in the frame's font of that size and weight, as DrawTextW lays it out.
std::int32_t Width(const std::wstring& text, int size, int weight)
{
    const HDC dc = CreateCompatibleDC(nullptr);
    const HFONT font = CreateUiFont(size, weight, L"Segoe UI");
    const HGDIOBJ kept = SelectObject(dc, font);
    RECT r = {0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    SelectObject(dc, kept);
    DeleteObject(font);
    DeleteDC(dc);
    return r.right - r.left;
}

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (const wchar_t c : text)
        out.push_back(c >= 32 && c < 127 ? static_cast<char>(c) : '?');
    return out;
}

class TextFit : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetSharedState();
        MapRect = DEFAULT_MAP;
        ProfileRect = DEFAULT_PROFILE;
    }
    void TearDown() override
    {
        UiLanguage = 0;
        ClearStatusMessage();
    }
};

}  // namespace

std::int32_t MeasureIn(const void* context, const std::wstring& text)
{
    const int* size = static_cast<const int*>(context);
    return Width(text, *size, 400);
}

// A refused paste's message over the band's whole width: whole with three suggestions of
// names as long as the usual ones; one with names too long for it keeps the first of them.
TEST_F(TextFit, RefusedPasteMessagesFitTheBand)
{
    const PixelRect band = FrameTextRect(FrameText::Message, 582);
    const std::int32_t room = band.right - band.left;
    ASSERT_EQ(room, 760);
    const StatusMessage whole[] = {
        {PasteRefusal::UnknownName, L"Hadley Rille", {L"Rima Hadley", L"Mons Hadley", L"Mons Hadley Delta"}},
        {PasteRefusal::UnknownName, L"Copernicuss", {L"Copernicus", L"Copernicus B", L"Copernicus N"}},
        {PasteRefusal::UnknownName, L"Plato crater", {L"Plato", L"Plato A", L"Plato B"}},
        {PasteRefusal::UnknownName, std::wstring(40, L'x'), {}},
        {PasteRefusal::NotATransect, L"", {}},
        {PasteRefusal::NoSuchMoment, L"", {}},
        {PasteRefusal::MomentForm, L"", {}},
        {PasteRefusal::ClipboardBusy, L"", {}},
        {PasteRefusal::NoText, L"", {}},
        {PasteRefusal::TooLong, L"", {}},
        {PasteRefusal::LatitudeOutOfRange, L"", {}},
        {PasteRefusal::LocalTimeNotConverted, L"", {}},
    };
    const StatusMessage too_long = {PasteRefusal::UnknownName,
                                    std::wstring(40, L'W'),
                                    {L"Promontorium Archerusia", L"Rimae Theaetetus", L"Mare Tranquillitatis"}};
    int size = 15;
    for (int language = 0; language < 4; ++language) {
        UiLanguage = language;
        for (const StatusMessage& m : whole) {
            const std::wstring text = StatusMessageText(m);
            EXPECT_LE(Width(text, 15, 400), room) << LANGUAGES[language] << ": " << Narrow(text);
            EXPECT_EQ(FittedStatusMessageText(m, room, MeasureIn, &size), text) << LANGUAGES[language];
        }
        const std::wstring fitted = FittedStatusMessageText(too_long, room, MeasureIn, &size);
        EXPECT_LE(Width(fitted, 15, 400), room) << LANGUAGES[language] << ": " << Narrow(fitted);
        EXPECT_NE(fitted.find(L"Promontorium Archerusia"), std::wstring::npos) << Narrow(fitted);
    }
}

// The status line while a sample is hovered with light on, the widest numbers it can show.
TEST_F(TextFit, HoveredLightFitsTheStatusLine)
{
    const PixelRect status = FrameTextRect(FrameText::Status, 582);
    const std::int32_t room = status.right - status.left;
    Profile.length_km = 5458.9;  // half the Moon's circumference
    Profile.min_m = -9130.0;
    Profile.max_m = 10780.0;
    Profile.samples = {{-179.99, -89.99, -9130.0}, {-179.99, -89.99, 10780.0}};
    HoverIndex = 1;
    LightOn = true;
    for (int language = 0; language < 4; ++language) {
        UiLanguage = language;
        for (const SampleLight light : {SampleLight::Lit, SampleLight::Shadow, SampleLight::Night}) {
            ProfileSun = {{-10.5, light}, {-10.5, light}};
            wchar_t buffer[STATUS_CAPACITY];
            const std::wstring text = StatusLineText(buffer);
            EXPECT_LE(Width(text, 15, 400), room) << LANGUAGES[language] << ": " << Narrow(text);
        }
    }
}

// The help line with light on, which says what the map's dark means, at the widest moment and
// colongitude it can show, in the help line's own font.
TEST_F(TextFit, LightHelpLineFitsItsPlace)
{
    const PixelRect help = FrameTextRect(FrameText::Help, 582);
    const std::int32_t room = help.right - help.left;
    ASSERT_EQ(room, 760);
    LightOn = true;
    LightMoment = 1798718400;  // 2026-12-31 12:00 UTC
    Sun.colongitude = 358.8;
    for (int language = 0; language < 4; ++language) {
        UiLanguage = language;
        wchar_t buffer[HELP_CAPACITY];
        const std::wstring text = HelpLineText(buffer);
        EXPECT_LE(Width(text, 14, 400), room) << LANGUAGES[language] << ": " << Narrow(text);
    }
}
