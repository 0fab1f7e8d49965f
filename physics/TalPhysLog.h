#pragma once
// The rigid-body library's only way out: two log sinks (information and errors) that the owner
// points at its own logger. Unset sinks fall back to standard output.
#include <string>

namespace talPhys {

/// Receives one finished line (prefix included).
using LogSink = void (*)(const std::string& text);

/// Stores both sinks; null restores the standard-output fallback for that level.
void SetLogCallbacks(LogSink info, LogSink error);
/// "[TalPhys]: " + text to the information sink.
void Log(const std::string& text);
/// "[TalPhys ERROR]: " + text to the error sink.
void LogError(const std::string& text);

}  // namespace talPhys
