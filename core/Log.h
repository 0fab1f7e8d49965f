#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "core/RingBuffer.h"

/// Print levels: 0 plain, 1 error, 2 success, 3 warning.
enum PrintLevel : int { PrintLevel_Plain = 0, PrintLevel_Error = 1, PrintLevel_Success = 2, PrintLevel_Warning = 3 };

/// One print made off the main thread, waiting for the main loop's flush.
struct PrintQueueEntry {
    int level;
    std::string text;
    PrintQueueEntry(int level, const std::string& text) : level(level), text(text) {}
};

/// The four print functions every message goes through. On the main thread they write a
/// time-stamped, coloured line to standard output and a tagged line to the console log; on any
/// other thread (or before the main thread is registered) the line is queued for FlushPrintQueue.
void Log(const std::string& text);
void LogError(const std::string& text);
void LogSuccess(const std::string& text);
void LogWarning(const std::string& text);

void Print(const std::string& text);
void PrintError(const std::string& text);
void PrintSuccess(const std::string& text);
void PrintWarning(const std::string& text);

/// Writes "[h:m:s] " (12-hour clock, no zero padding) to standard output.
void PrintTimestamp();

/// Main thread, once per frame and at shutdown: writes every queued line, oldest first, with the
/// flush's time stamp, and empties the queue.
void FlushPrintQueue();

namespace orv {

/// The time-of-day prefix for a local time: "[h:m:s] ", hours 1..12 (0 and 12 both read 12).
std::string FormatTimestamp(int hour24, int minute, int second);

/// The console's colour tag of a level ("" for plain) and the tag that closes it.
const char* PrintLevelConsoleTag(int level);

/// Gates read by every thread; the debug tools' start-up sets them from the configuration.
void SetErrorsEnabled(bool enabled);
void SetWarningsEnabled(bool enabled);
bool AreErrorsEnabled();
bool AreWarningsEnabled();

/// Number of lines waiting in the print queue (for tests and shutdown checks).
size_t PrintQueueSize();

/// Tests only: empties the print queue, the error history and the console's print history, and
/// opens both gates, as at program start. Any thread, while no other thread prints.
void ResetLogForTests();

namespace commands {
/// The console commands' error print.
void LogError(const std::string& text);
}  // namespace commands

namespace CommandConsole {
/// Pushes a printed line (colour tags applied) into the console's print history (128 lines).
/// Main thread only.
void AppendLog(const std::string& line);
/// The console's print history, oldest first. Main thread only.
RingBuffer<std::string>& PrintHistory();
/// Whether the print history changed since ClearLogDirty.
bool IsLogDirty();
void ClearLogDirty();
}  // namespace CommandConsole

namespace Debug {
/// Texts of the last 10 logged errors, oldest first. Pushed by every thread that logs an error,
/// always under the print mutex; read it only through CopyErrorHistory or while holding
/// LockErrorHistory(). Never destroyed, so it stays usable while static destructors run.
extern RingBuffer<std::string>& errorHistory;
/// Locks the print mutex, which guards errorHistory.
std::unique_lock<std::mutex> LockErrorHistory();
/// A consistent copy of errorHistory.
RingBuffer<std::string> CopyErrorHistory();
}  // namespace Debug

}  // namespace orv
