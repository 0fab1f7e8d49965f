/*
 * Routes every print by thread. On the registered main thread a line is written at once to
 * standard output and to the console's print history; on any other thread, or before registration,
 * it is queued under printMutex and written later by FlushPrintQueue on the main thread. Error
 * lines also enter a ten-entry error history under the same mutex, read through CopyErrorHistory
 * or LockErrorHistory. The error and warning gates drop lines before either path. The queue and
 * both histories are heap objects that are never freed.
 */
#include "core/Log.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>

#include "core/EngineState.h"

namespace {

// The print state is made on first use and never destroyed: objects destroyed at exit (buffers
// left over after a failed start-up) log through it while static destructors run, in whatever
// order, and static initialisers may log before this file's globals exist. The mutex and flags
// are constant-initialised and trivially destroyed.
std::mutex printMutex;
// Atomic because every thread reads the gates; GateOpen's relaxed loads only need the latest
// value.
std::atomic<bool> errorsEnabled{true};
std::atomic<bool> warningsEnabled{true};
// Plain bool: AppendLog, IsLogDirty and ClearLogDirty are main-thread only.
bool consoleLogDirty = false;

std::vector<PrintQueueEntry>& PrintQueue() {
    static auto& queue = *new std::vector<PrintQueueEntry>;
    return queue;
}
orv::RingBuffer<std::string>& ConsolePrintHistory() {
    static auto& history = *new orv::RingBuffer<std::string>(128);
    return history;
}
orv::RingBuffer<std::string>& ErrorHistory() {
    static auto& history = *new orv::RingBuffer<std::string>(10);
    return history;
}

struct LevelStyle {
    const char* ansi;        // colour sequence for standard output, "" for none
    const char* consoleTag;  // colour tag for the console line, "" for none
};

// Indexed by PrintLevel (plain, error, success, warning); WriteLine indexes it directly, so a
// level written must be 0..3, while PrintLevelConsoleTag checks the range.
const LevelStyle kLevelStyles[] = {
    {"", ""},
    {"\x1b[31m", "<c(1, .5, .5)>"},
    {"\x1b[32m", "<c(0, 1, .5)>"},
    {"\x1b[33m", "<c(1, 1, .3)>"},
};
constexpr const char* kConsoleResetTag = "<c(1, 1, 1)>";
constexpr const char* kAnsiReset = "\x1b[0m";

// Plain and success lines always pass.
bool GateOpen(int level) {
    if (level == PrintLevel_Error) return errorsEnabled.load(std::memory_order_relaxed);
    if (level == PrintLevel_Warning) return warningsEnabled.load(std::memory_order_relaxed);
    return true;
}

// Standard output and console line of one print; main thread only.
void WriteLine(int level, const std::string& text) {
    const LevelStyle& style = kLevelStyles[level];
    PrintTimestamp();
    // Plain lines carry no colour, so neither the ANSI codes nor the console tags are added.
    if (level == PrintLevel_Plain) {
        std::fputs(text.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
        orv::CommandConsole::AppendLog(text);
        return;
    }
    std::fputs(style.ansi, stdout);
    std::fputs(text.c_str(), stdout);
    std::fputs(kAnsiReset, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    orv::CommandConsole::AppendLog(std::string(style.consoleTag) + text + kConsoleResetTag);
}

void PrintAt(int level, const std::string& text) {
    if (!GateOpen(level)) return;
    if (Orv::IsMainThread()) {
        // The lock covers only the history push, because workers may push errors at the same
        // moment; the write itself needs no lock on the main thread.
        if (level == PrintLevel_Error) {
            std::lock_guard<std::mutex> lock(printMutex);
            ErrorHistory().Push(text);
        }
        WriteLine(level, text);
        return;
    }
    // The queued entry holds its own copy of the text, so the caller's string may go away.
    std::lock_guard<std::mutex> lock(printMutex);
    PrintQueue().emplace_back(level, text);
    if (level == PrintLevel_Error) ErrorHistory().Push(text);
    // The pause while holding the mutex throttles chatty workers so the main thread keeps up.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

namespace orv::Debug {
// Bound at static initialisation; ErrorHistory creates the ring on first call, so the reference is
// valid whatever order globals are initialised in.
RingBuffer<std::string>& errorHistory = ErrorHistory();

// The mutex stays locked until the returned lock is destroyed; reading errorHistory is only
// consistent while it lives.
std::unique_lock<std::mutex> LockErrorHistory() { return std::unique_lock<std::mutex>(printMutex); }

RingBuffer<std::string> CopyErrorHistory() {
    std::lock_guard<std::mutex> lock(printMutex);
    // The copy is made while the lock is held and returned by value, so the caller reads it
    // without the lock.
    return ErrorHistory();
}
}  // namespace orv::Debug

void Print(const std::string& text) { PrintAt(PrintLevel_Plain, text); }
void PrintError(const std::string& text) { PrintAt(PrintLevel_Error, text); }
void PrintSuccess(const std::string& text) { PrintAt(PrintLevel_Success, text); }
void PrintWarning(const std::string& text) { PrintAt(PrintLevel_Warning, text); }

void Log(const std::string& text) { Print(text); }
void LogError(const std::string& text) { PrintError(text); }
void LogSuccess(const std::string& text) { PrintSuccess(text); }
void LogWarning(const std::string& text) { PrintWarning(text); }

void PrintTimestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r fills the caller's struct instead of a shared static one.
    localtime_r(&now, &local);
    std::fputs(orv::FormatTimestamp(local.tm_hour, local.tm_min, local.tm_sec).c_str(), stdout);
}

void FlushPrintQueue() {
    std::lock_guard<std::mutex> lock(printMutex);
    // WriteLine takes no lock itself, so calling it under printMutex cannot deadlock; workers that
    // print during the flush wait until it ends, and every line gets the flush's time stamp.
    for (const PrintQueueEntry& entry : PrintQueue()) WriteLine(entry.level, entry.text);
    PrintQueue().clear();
    std::fflush(stdout);
}

namespace orv {

std::string FormatTimestamp(int hour24, int minute, int second) {
    // For example, hour 13 gives 1, and both 0 and 12 give 12, so 13:05:09 prints "[1:5:9] ".
    int hour = hour24 % 12;
    if (hour == 0) hour = 12;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "[%d:%d:%d] ", hour, minute, second);
    return buffer;
}

const char* PrintLevelConsoleTag(int level) {
    // Any level outside 0..3 gets the empty tag.
    return (level >= 0 && level <= 3) ? kLevelStyles[level].consoleTag : "";
}

void SetErrorsEnabled(bool enabled) { errorsEnabled.store(enabled); }
void SetWarningsEnabled(bool enabled) { warningsEnabled.store(enabled); }
bool AreErrorsEnabled() { return errorsEnabled.load(); }
bool AreWarningsEnabled() { return warningsEnabled.load(); }

size_t PrintQueueSize() {
    std::lock_guard<std::mutex> lock(printMutex);
    return PrintQueue().size();
}

void ResetLogForTests() {
    std::lock_guard<std::mutex> lock(printMutex);
    PrintQueue().clear();
    // Rebuilt with the same capacity so the rings are empty but keep their sizes (10 and 128).
    ErrorHistory() = RingBuffer<std::string>(ErrorHistory().Capacity());
    ConsolePrintHistory() = RingBuffer<std::string>(ConsolePrintHistory().Capacity());
    consoleLogDirty = false;
    errorsEnabled.store(true);
    warningsEnabled.store(true);
}

void commands::LogError(const std::string& text) { ::LogError(text); }

void CommandConsole::AppendLog(const std::string& line) {
    ConsolePrintHistory().Push(line);
    // Cleared only by ClearLogDirty, so every line appended since then keeps the history marked as
    // changed.
    consoleLogDirty = true;
}
RingBuffer<std::string>& CommandConsole::PrintHistory() { return ConsolePrintHistory(); }
bool CommandConsole::IsLogDirty() { return consoleLogDirty; }
void CommandConsole::ClearLogDirty() { consoleLogDirty = false; }

}  // namespace orv
