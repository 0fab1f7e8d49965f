#pragma once
#include <string>

/// Ends the current operation through the fatal path: logs the text at error level, shows the
/// blocking error popup "OrvEngine : Crash" with the error history, then throws
/// std::runtime_error carrying the text. The program's entry turns it into Crash Log.txt.
[[noreturn]] void FatalError(const std::string& text);

namespace orv::Debug {
/// Shows `message` followed by the error history in a blocking error box titled `title`.
/// Until the platform dialogs are installed this writes to standard error.
void ErrorPopup(const std::string& message, const std::string& title);
}  // namespace orv::Debug
