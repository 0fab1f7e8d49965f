#pragma once
#include <string>

// Logging entry points under orv::Debug. They only forward to the global print functions, plus
// the "optional crash": a loud error print that a developer can turn into a hard failure.

namespace orv::Debug {

/// The developers' switch: when true, OptionalCrash throws after printing. Nothing in the
/// engine changes it.
extern bool optionalCrashes;

/// Forwards to ::Log (plain level).
void Log(const std::string& text);
/// Forwards to ::LogSuccess.
void Success(const std::string& text);
/// Forwards to ::LogWarning.
void Warning(const std::string& text);
/// Forwards to ::LogError.
void Error(const std::string& text);
/// Forwards to ::FatalError; does not return.
[[noreturn]] void Crash(const std::string& text);
/// Forwards to PrintOptionalCrash.
void OptionalCrash(const std::string& text);
/// Prints `text` in red with a hint about optionalCrashes to standard output, and `text` in the
/// error colour to the console. Bypasses the error print: never silenced, not recorded in the
/// error history. When optionalCrashes is set it then throws std::runtime_error(text), which
/// reaches the entry's guard and the crash log like a fatal error. Main thread only.
void PrintOptionalCrash(const std::string& text);

}  // namespace orv::Debug
