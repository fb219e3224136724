// A moment brought in as text: a date and a time of day, perhaps with its zone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "terrain/civil_time.h"
#include "terrain/sun.h"

// What a text is as a moment. A text of a moment's form whose date or time does not exist
// (2026-02-30, 24:01, 10:60, an offset of +24:00) or whose instant lies outside
// MOMENT_FIRST ... MOMENT_LAST (after its offset: 1899-12-31T23:30-01:00 is in the range) is
// told apart from a text of another form, so that a refusal can say which it was. A local
// time is refused here only when no zone could bring it into the range (more than a day
// outside it); the platform's conversion decides the rest.
enum class MomentReading : std::uint8_t { NotMoment, NoSuchMoment, Moment };

struct PastedMoment {
    MomentReading reading;
    // No zone was written: `civil` is the computer's local time, which only the platform
    // can turn into a moment (its daylight-saving rules); `moment` is not set then.
    bool local;
    CivilTime civil;     // the fields as written
    int offset_minutes;  // the zone's offset east of UTC: 0 for Z and UTC
    UtcSeconds moment;   // the instant, for a text with a zone
};

// Accepts only, with blanks (spaces, no-break spaces, tabs, line breaks) around it:
// YYYY-MM-DD, a space or a T, HH:MM and optionally :SS (digits 0-9, each field exactly of
// that length), then optionally Z, " UTC" (one space) or an offset +HH:MM or -HH:MM (the
// minus also as U+2212). Seconds run to 59: the moments count no leap seconds.
PastedMoment ParseMomentText(const wchar_t* text, std::size_t length);

// A text that a person meant as a date or a time but did not write in one of the forms
// above, so that a refusal can show the form: it holds a time of day (one or two digits, a
// colon, two digits), a date of numbers (four digits, two of one separator among - . /
// with one or two digits after each; or one or two digits twice, each followed by the same
// one of - . /, then four digits), or a month's name or its usual short form in English,
// Spanish, French or German beside a number of four digits. Runs of digits count whole: a
// digit next to one of these makes it none. A text without a digit is never one, so no
// feature's name is.
bool LooksLikeMoment(const wchar_t* text, std::size_t length);
