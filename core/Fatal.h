#pragma once
#include <string>

#include "core/ErrorPopup.h"

/// Ends the current operation through the fatal path: logs the text at error level, shows the
/// blocking error popup "OrvEngine : Crash" with the error history, then throws
/// std::runtime_error carrying the text. The program's entry turns it into Crash Log.txt.
/// On a worker thread the popup goes to standard error only; the worker loop hands the text to
/// the main thread (orv::CrashLog::PostFatal).
[[noreturn]] void FatalError(const std::string& text);

namespace orv {
/// The fatal path without the log line, for a text that was already logged (a worker's fatal
/// error raised again on the main thread): shows the "OrvEngine : Crash" popup, then throws
/// std::runtime_error carrying the text.
[[noreturn]] void RaiseFatal(const std::string& text);
}  // namespace orv
