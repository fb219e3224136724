/*
 * Splits a text at its only join, has ParseMomentText read each side and merges the two readings
 * into one. Length limits are left to CheckSpan, which takes instants, so a local side must be
 * converted first.
 */
#include "exchange/span_paste.h"

namespace {

constexpr PastedMoment NO_MOMENT = {MomentReading::NotMoment, false, {}, 0, 0};
constexpr PastedSpan NOT_SPAN = {SpanReading::NotSpan, NO_MOMENT, NO_MOMENT};

// The length of the join at `at`, 0 where none starts.
std::size_t JoinAt(const wchar_t* text, std::size_t length, std::size_t at)
{
    if (text[at] == L'/')
        return 1;
    // The hyphens within 2027-01-01 have no spaces around them, so they are no join.
    if (text[at] != L' ' || at + 2 >= length || text[at + 2] != L' ')
        return 0;
    const wchar_t dash = text[at + 1];
    return dash == L'\u2013' || dash == L'\u2014' || dash == L'-' ? 3 : 0;
}

}  // namespace

PastedSpan ParseSpanText(const wchar_t* text, std::size_t length)
{
    if (text == nullptr)
        return NOT_SPAN;
    std::size_t join = length;
    std::size_t join_length = 0;
    for (std::size_t at = 0; at < length; ++at) {
        const std::size_t found = JoinAt(text, length, at);
        if (found == 0)
            continue;
        if (join_length != 0)
            return NOT_SPAN;  // a second join: not two moments
        join = at;
        join_length = found;
        // With the loop's own ++at this passes the whole join, so its closing space cannot begin a
        // second one.
        at += found - 1;
    }
    if (join_length == 0)
        return NOT_SPAN;
    PastedSpan span = {SpanReading::Span, ParseMomentText(text, join),
                       ParseMomentText(text + join + join_length, length - join - join_length)};
    // NotMoment outranks NoSuchMoment: 2026-02-30 joined to a plain word is no span at all.
    if (span.start.reading == MomentReading::NotMoment || span.end.reading == MomentReading::NotMoment)
        return NOT_SPAN;
    if (span.start.reading == MomentReading::NoSuchMoment || span.end.reading == MomentReading::NoSuchMoment)
        span.reading = SpanReading::NoSuchMoment;
    return span;
}

SpanCheck CheckSpan(UtcSeconds start, UtcSeconds end)
{
    // Equal moments count as Reversed too.
    if (end <= start)
        return SpanCheck::Reversed;
    const std::int64_t seconds = end - start;
    if (seconds < SPAN_SHORTEST_S)
        return SpanCheck::TooShort;
    if (seconds > SPAN_LONGEST_S)
        return SpanCheck::TooLong;
    return SpanCheck::Fine;
}

std::int64_t SpanHours(UtcSeconds start, UtcSeconds end)
{
    // A part hour is dropped: 5400 s gives 1.
    return end > start ? (end - start) / 3600 : 0;
}
