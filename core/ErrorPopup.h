#pragma once
#include <cstdint>
#include <string>

#include "core/RingBuffer.h"

namespace orv::Debug {

/// How FormatErrorHistory lays out the entries (any other code formats like HistoryStyle_Plain).
enum HistoryStyle : uint8_t {
    HistoryStyle_Plain = 0,    ///< entries one per line, no prefix
    HistoryStyle_Bullets = 1,  ///< "- " before every entry (the popup's style)
    HistoryStyle_Story = 2,    ///< "> be me" first, "> " before each entry, "> tfw " before the last
};

/// The ring's entries, oldest first, one per line with the style's prefixes; no line break
/// after the last entry; empty for an empty ring.
std::string FormatErrorHistory(const RingBuffer<std::string>& history, uint8_t style);

/// Shows `message`, followed by the error history (when there is any) under the line
/// "---------- error history ----------", in a blocking error box captioned `title`
/// (Platform::ShowError: headless or off the main thread it only goes to standard error).
/// Any thread may call it.
void ErrorPopup(const std::string& message, const std::string& title);

}  // namespace orv::Debug
