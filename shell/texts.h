// The program's localized texts and the language they are shown in. Platform-free: only
// asking for the user's display language and setting the thread's language are Windows code.
#pragma once

#include <cstdint>

// 0 English, 1 Spanish, 2 French, 3 German; the column of every row of the text table.
extern int UiLanguage;

enum TextKey {
    TXT_MAP_TITLE,
    TXT_PROFILE_TITLE,
    TXT_CHOOSE_B,
    TXT_HELP,
    TXT_CLICK_TO_FINISH,
    TXT_FULL_MAP,
    TXT_OPEN,
    TXT_QUIT,
    TXT_OPEN_FAILED,
    // The words of what the window tells a screen reader (render/accessible_text.h).
    // "{0}", "{1}", ... stand for the pieces that are filled in, in any order.
    TXT_ACC_MAP_VIEW,     // the view: {0} the centre's position, {1} the zoom factor
    TXT_ACC_POINT_A,      // {0} the position of A
    TXT_ACC_POINT_B,      // {0} the position of B
    TXT_ACC_SUMMARY,      // {0} the length in km, {1} the lowest and {2} the highest elevation in m
    TXT_ACC_SAMPLE,       // {0} the sample's number, {1} the count, {2} km from A, {3} elevation, {4} position
    TXT_ACC_HEMISPHERES,  // the four letters for north, south, east and west, in this order
    TXT_ACC_IN_PLACE,     // {0} the name of the feature that holds a position
    TXT_ACC_ZOOM_OUT,     // what the "−" button is called
    TXT_ACC_ZOOM_IN,      // what the "+" button is called
    TXT_FIGURE_DISTANCE,
    TXT_FIGURE_ELEVATION,
    TXT_FIGURE_DISTANCE_M,    // the distance axis's title for a path below 1 km
    TXT_FIGURE_EXAGGERATION,  // before the ratio of the vertical to the horizontal scale, "×130"
    TXT_FIGURE_SUNLIGHT,      // the end of the figure's title while light is on: {0} the moment in UTC
    TXT_FIGURE_UNLIT,         // the key of the unlit runs, {0} the moment in UTC
    // The light mode's texts (render/light_text.h): the help line, the light at a sample
    // (status line and accessible sample) and the moment in the map's accessible value.
    TXT_LIGHT_HELP,     // {0} the moment in UTC (first: no word before a date to read as a weekday),
                        // {1} the colongitude; then what the map's dark means
    TXT_SUN_AT_SAMPLE,  // {0} the Sun's elevation in degrees, {1} TXT_SUN_LIT, _SHADOW or _NIGHT
    TXT_SUN_LIT,
    TXT_SUN_SHADOW,
    TXT_SUN_NIGHT,
    // The light at a hovered sample as the status line has room for it: {0} the Sun's
    // elevation in degrees, the word saying lit, in shadow or at night.
    TXT_STATUS_SUN_LIT,
    TXT_STATUS_SUN_SHADOW,
    TXT_STATUS_SUN_NIGHT,
    TXT_ACC_SUN_MOMENT,  // {0} the moment in UTC, {1} the colongitude, {2} the subsolar point
    // Why a paste was refused, shown in the status line for a moment (render/status_message.h).
    TXT_PASTE_NO_TEXT,
    TXT_PASTE_CLIPBOARD_BUSY,
    TXT_PASTE_TOO_LONG,  // {0} the most characters a paste looks at
    TXT_PASTE_NOT_A_TRANSECT,
    TXT_PASTE_LATITUDE,
    TXT_PASTE_NO_SUCH_MOMENT,
    TXT_PASTE_MOMENT_FORM,      // the form to write a moment in, by example
    TXT_PASTE_UNKNOWN_NAME,     // {0} the name as pasted
    TXT_PASTE_SUGGESTED_NAMES,  // {0} the text of TXT_PASTE_UNKNOWN_NAME, {1} the names offered
    TXT_PASTE_NOT_CONVERTED,    // a local time that the platform's time zone could not convert
    // The globe view: what follows the map's title, and the map's accessible view.
    TXT_GLOBE_TITLE_SUFFIX,
    TXT_ACC_GLOBE_VIEW,  // {0} the centre's position, {1} the zoom factor
    // The light over time (render/light_text.h): the Earth at a sample, the next change of
    // light, the statistics of a pasted span, and why a span was refused.
    TXT_EARTH_AT_SAMPLE,  // {0} the Earth's elevation in degrees, {1} TXT_EARTH_IN_VIEW, _HIDDEN or _BELOW
    TXT_EARTH_IN_VIEW,
    TXT_EARTH_HIDDEN,
    TXT_EARTH_BELOW,
    TXT_NEXT_SUNRISE,      // {0} the moment in UTC
    TXT_NEXT_SUNSET,       // {0} the moment in UTC
    TXT_NO_LIGHT_CHANGE,   // no change of light within 30 days
    TXT_HOVER_LIGHT_HELP,  // {0} TXT_EARTH_AT_SAMPLE, {1} the next change, then the keys
    TXT_SPAN_PROGRESS,     // {0} the span's hours, grouped, {1} the share done in per cent
    TXT_SPAN_HELP,         // {0} start, {1} end in UTC, {2} the hours, {3} lowest, {4} highest sunlit_percent
    TXT_SPAN_AT_SAMPLE,    // {0} sunlit_percent, {1} longest_dark_h, {2} earth_in_view_percent
    TXT_FIGURE_SUNLIT,     // the figure's right-hand axis
    TXT_ACC_SUB_EARTH,     // {0} the sub-Earth point
    TXT_SPAN_REVERSED,
    TXT_SPAN_TOO_SHORT,
    TXT_SPAN_TOO_LONG,
    TXT_SPAN_NO_THREAD,
    TXT_SPAN_NO_MEMORY,
    TXT_STATUS_SPAN,  // the status line's shorter TXT_SPAN_AT_SAMPLE: {0} sunlit_percent, {1} longest_dark_h, {2}
                      // earth_in_view_percent
    TXT_ACC_SPAN,     // the chart's summary of a span: {0} start, {1} end in UTC, {2} the hours, {3} lowest, {4}
                      // highest sunlit_percent
    TEXT_KEY_COUNT
};

// The text of key in the current UiLanguage: a constant string that lives for the whole run.
const wchar_t* LocalizedText(TextKey key);

// The language index for a Windows language identifier (as the user's display language
// comes): only its primary language, the low 10 bits, decides, so every regional variant
// of German, Spanish or French gives that language and any other language English.
int UiLanguageForLanguageId(std::uint32_t language_id);
// The locale name that the thread's UI language is set to for a language index.
const wchar_t* UiLocaleName(int language);

// Texts that are the same in every language.
inline constexpr const wchar_t* FMT_SUMMARY = L"A\u2013B   %.1f km     |     %+.0f \u2026 %+.0f m";
inline constexpr const wchar_t* FMT_HOVER = L"%.1f km   \u00b7   %+.0f m    |    %.2f\u00b0 N,  %.2f\u00b0 E";
inline constexpr const wchar_t* TXT_PROGRAM_NAME = L"Marovik";
inline constexpr const wchar_t* TXT_DATA_CREDIT = L"NASA  /  LRO";
// The elevation model the grid is made from, named beside the data credit in the copied figure.
inline constexpr const wchar_t* TXT_ELEVATION_MODEL = L"LROC WAC GLD100";
inline constexpr const wchar_t* TXT_ZOOM_OUT_CAPTION = L"\u2212";
inline constexpr const wchar_t* TXT_ZOOM_IN_CAPTION = L"+";
