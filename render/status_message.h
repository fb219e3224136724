// A message that stands in the status line in place of its own text for a while: why a
// paste was refused. The shell shows it with a timer of its own and takes it away when the
// timer ends or when what the status line shows changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "exchange/transect_paste.h"

struct StatusMessage {
    PasteRefusal refusal;
    std::wstring name;                      // for UnknownName: the name as pasted
    std::vector<std::wstring> suggestions;  // for UnknownName: names offered instead
};

// At most this many characters of an unknown name are quoted; a longer one is cut and ends
// in an ellipsis.
constexpr std::size_t QUOTED_NAME_LIMIT = 40;

// The message in the current UiLanguage.
std::wstring StatusMessageText(const StatusMessage& message);

// From now on the status line reads the message. What its own text comes from (the hover,
// the profile, the two clicks) is noted, so that a change of it can end the message.
void ShowStatusMessage(StatusMessage message);
void ClearStatusMessage();
bool StatusMessageShown();

// A message is shown and the status line's own text has had a reason to change since it
// came: a hover, a pick, a placed transect.
bool StatusMessageOutlived();

// The shown message's text, valid until the next call; nullptr when none is shown.
const wchar_t* ShownStatusMessageText();

// The width of a text in the font the message is drawn in; negative when it cannot be
// measured. `context` is the caller's own.
using MessageTextWidth = std::int32_t (*)(const void* context, const std::wstring& text);

// The message as it is drawn into `room`: whole when it fits; otherwise with fewer of the
// names offered (the last first, down to one), then with the quoted name cut shorter (down
// to 12 characters); the shortest of these when none fits, or when a width cannot be
// measured the whole text (the drawing's ellipsis then ends it).
std::wstring FittedStatusMessageText(const StatusMessage& message, std::int32_t room, MessageTextWidth width,
                                     const void* context);

// The shown message, valid until the next call to ShowStatusMessage or ClearStatusMessage;
// nullptr when none is shown.
const StatusMessage* ShownStatusMessage();
