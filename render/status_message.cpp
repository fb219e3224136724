/*
 * Keeps at most one message about a refused paste and turns it into text in the current language.
 * ShowStatusMessage stores the message with a snapshot of the state behind the ordinary status
 * text, and StatusMessageOutlived compares that snapshot with the present state. It only reports
 * the difference: the message stays until ClearStatusMessage is called or another one replaces it.
 * The fitted text is built by the same helper as the full one, with tighter limits.
 */
#include "render/status_message.h"

#include <algorithm>
#include <utility>

#include "render/text_pieces.h"
#include "shell/texts.h"
#include "terrain/transect.h"
#include "terrain/transect_edit.h"

namespace {

// What the status line's own text comes from.
struct StatusSources {
    std::int32_t hover;
    std::size_t samples;
    std::uint32_t completed;
    std::int32_t awaiting;
};

StatusSources CurrentSources()
{
    return {HoverIndex, Profile.samples.size(), TransectsCompleted, AwaitingB};
}

bool Shown = false;
StatusMessage Message;
StatusSources SourcesWhenShown = {};
std::wstring ShownText;

// Shortening for width stops at this limit, counted in code units with the ellipsis.
constexpr std::size_t FITTED_NAME_LEAST = 12;

std::wstring Quoted(const std::wstring& name, std::size_t limit = QUOTED_NAME_LIMIT)
{
    if (name.size() <= limit)
        return name;
    // One place goes to the ellipsis: a limit of 12 keeps 11 code units, or 10 when the 11th is
    // the first half of a pair. The limit must be at least 2 for the index below.
    std::size_t keep = limit - 1;
    // Never half of a character written as two code units.
    if (name[keep - 1] >= 0xD800 && name[keep - 1] <= 0xDBFF)
        --keep;
    return name.substr(0, keep) + L"\u2026";
}

TextKey KeyOf(PasteRefusal refusal)
{
    switch (refusal) {
    case PasteRefusal::NoText: return TXT_PASTE_NO_TEXT;
    case PasteRefusal::ClipboardBusy: return TXT_PASTE_CLIPBOARD_BUSY;
    case PasteRefusal::TooLong: return TXT_PASTE_TOO_LONG;
    case PasteRefusal::LatitudeOutOfRange: return TXT_PASTE_LATITUDE;
    case PasteRefusal::NoSuchMoment: return TXT_PASTE_NO_SUCH_MOMENT;
    case PasteRefusal::MomentForm: return TXT_PASTE_MOMENT_FORM;
    case PasteRefusal::UnknownName: return TXT_PASTE_UNKNOWN_NAME;
    case PasteRefusal::LocalTimeNotConverted: return TXT_PASTE_NOT_CONVERTED;
    // These share the general text after the switch, which also serves any value not listed.
    case PasteRefusal::None:
    case PasteRefusal::NotATransect: break;
    }
    return TXT_PASTE_NOT_A_TRANSECT;
}

}  // namespace

namespace {

// The two limits affect only the unknown-name text; zero suggestions leaves out the sentence that
// offers names.
std::wstring MessageText(const StatusMessage& message, std::size_t suggestions, std::size_t quoted_limit)
{
    const TextKey key = KeyOf(message.refusal);
    if (key == TXT_PASTE_TOO_LONG) {
        const std::wstring limit[] = {std::to_wstring(PASTE_TEXT_LIMIT)};
        return FillTemplate(LocalizedText(key), limit);
    }
    if (key != TXT_PASTE_UNKNOWN_NAME)
        return LocalizedText(key);
    const std::wstring name[] = {Quoted(message.name, quoted_limit)};
    std::wstring text = FillTemplate(LocalizedText(key), name);
    if (message.suggestions.empty() || suggestions == 0)
        return text;
    std::wstring offered;
    for (std::size_t i = 0; i < message.suggestions.size() && i < suggestions; ++i)
        offered += (offered.empty() ? L"" : L", ") + message.suggestions[i];
    const std::wstring pieces[] = {text, offered};
    return FillTemplate(LocalizedText(TXT_PASTE_SUGGESTED_NAMES), pieces);
}

}  // namespace

std::wstring StatusMessageText(const StatusMessage& message)
{
    return MessageText(message, message.suggestions.size(), QUOTED_NAME_LIMIT);
}

std::wstring FittedStatusMessageText(const StatusMessage& message, std::int32_t room, MessageTextWidth width,
                                     const void* context)
{
    std::wstring text = StatusMessageText(message);
    std::int32_t w = width(context, text);
    // A negative width means that the text could not be measured, so the full text is returned.
    if (w < 0)
        return text;
    std::size_t suggestions = message.suggestions.size();
    std::size_t limit = QUOTED_NAME_LIMIT;
    // Suggestions go first, down to one, and only then is the name shortened. Each pass lowers one
    // of the two, so the loop ends, though the last text may still be wider than room.
    while (w > room) {
        if (suggestions > 1)
            --suggestions;
        else if (limit > FITTED_NAME_LEAST && message.name.size() > FITTED_NAME_LEAST)
            limit = std::max(FITTED_NAME_LEAST, std::min(limit, message.name.size()) - 4);
        else
            break;
        text = MessageText(message, suggestions, limit);
        w = width(context, text);
        if (w < 0)
            return StatusMessageText(message);
    }
    return text;
}

const StatusMessage* ShownStatusMessage()
{
    // Points at the stored message itself, whose content changes with the next show or clear.
    return Shown ? &Message : nullptr;
}

void ShowStatusMessage(StatusMessage message)
{
    Message = std::move(message);
    Shown = true;
    // Taken at the moment of showing, so changes made before this call do not count against the
    // message, while later ones do.
    SourcesWhenShown = CurrentSources();
}

void ClearStatusMessage()
{
    Shown = false;
    Message = StatusMessage{};
    // Ends the validity of a pointer got earlier from ShownStatusMessageText.
    ShownText.clear();
}

bool StatusMessageShown()
{
    return Shown;
}

bool StatusMessageOutlived()
{
    if (!Shown)
        return false;
    const StatusSources now = CurrentSources();
    // One difference is enough: a hover moving from sample 3 to 4 outlives the message.
    return now.hover != SourcesWhenShown.hover || now.samples != SourcesWhenShown.samples ||
           now.completed != SourcesWhenShown.completed || now.awaiting != SourcesWhenShown.awaiting;
}

const wchar_t* ShownStatusMessageText()
{
    if (!Shown)
        return nullptr;
    // Built afresh, so that it follows a change of the language while it is shown.
    ShownText = StatusMessageText(Message);
    // Valid until the next call or ClearStatusMessage, as both change the string it points into.
    return ShownText.c_str();
}
