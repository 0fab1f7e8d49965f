#pragma once
#include <string>

// Hand-off of a fatal error from a thread that cannot end the program itself (a worker thread
// has no crash-log path) to the main thread, which raises it through FatalError.
namespace orv {

/// Any thread: records `text` as a fatal error waiting for the main thread. When one is
/// already waiting, the first text is kept (it is the cause; later ones are consequences).
void PostPendingFatal(const std::string& text);

/// Main thread: when a fatal text is waiting, clears it and raises it through FatalError
/// (which does not return). Returns at once when nothing is waiting.
void RaisePendingFatal();

/// Whether a fatal text is waiting for RaisePendingFatal.
bool HasPendingFatal();

/// Drops a waiting text without raising it (tests only).
void ClearPendingFatalForTests();

}  // namespace orv
