// The status line above the chart: the prompt for B, the transect's summary or the
// hovered sample.
#pragma once

#include <cstddef>

constexpr std::size_t STATUS_CAPACITY = 128;

// The status text for the current profile and HoverIndex: a shown message
// (render/status_message.h) while there is one, otherwise TXT_CHOOSE_B in the current
// language while the profile is empty, otherwise FMT_SUMMARY (no sample hovered) or
// FMT_HOVER formatted into buffer, which is then returned.
const wchar_t* StatusLineText(wchar_t (&buffer)[STATUS_CAPACITY]);
