/*
 * Builds the text of the error popup: the message, then the error history formatted one entry per
 * line. The history is copied under the print mutex before formatting.
 */
#include "core/ErrorPopup.h"

#include "core/Log.h"
#include "core/platform/MessageBox.h"

namespace orv::Debug {

// For example, Story style on the entries "a", "b" gives "> be me\n> a\n> tfw b"; a single entry
// gives "> be me\n> tfw a".
std::string FormatErrorHistory(const RingBuffer<std::string>& history, uint8_t style) {
    std::string text;
    const uint32_t count = history.Count();
    for (uint32_t i = 0; i < count; ++i) {
        const bool last = i + 1 == count;
        if (style == HistoryStyle_Bullets) {
            text += "- ";
        } else if (style == HistoryStyle_Story) {
            if (i == 0) text += "> be me\n";
            text += last ? "> tfw " : "> ";
        }
        text += history.At(i);
        if (!last) text += "\n";
    }
    return text;
}

void ErrorPopup(const std::string& message, const std::string& title) {
    std::string text = message;
    // A copy taken under the print mutex: another thread may be logging an error right now.
    std::string history = FormatErrorHistory(CopyErrorHistory(), HistoryStyle_Bullets);
    // The separator is left out when no error was logged.
    if (!history.empty()) text += "\n---------- error history ----------\n" + history;
    Platform::ShowError(text, title);
}

}  // namespace orv::Debug
