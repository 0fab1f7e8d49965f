#pragma once
#include <cstddef>
#include <string>

// The crash report written after a fatal error reached the program's entry, and the hand-off
// of fatal errors from worker threads to the main thread.
//
// Worker threads: a fatal error thrown inside a task must not leave the worker loop (nothing
// above it would catch it, and the process would end with no crash log). The worker loop
// catches std::exception, finishes the task with a null result and calls PostFatal(e.what()).
// The main thread calls RaisePendingFatal once per frame (after FlushPrintQueue) and after any
// wait on a task; it rethrows the first posted error there, so the entry's guard writes the
// crash log exactly as for a fatal error on the main thread.

namespace orv::CrashLog {

/// File name of the report, written in the working folder.
constexpr const char* kFileName = "Crash Log.txt";
/// Size of the text buffers below, terminating NUL included.
constexpr size_t kBufferSize = 256;

/// The caught exception's text, NUL-terminated; "no exception" until SetFatalMessage.
extern char fatalMessage[kBufferSize];
/// The selected GPU's device name as the Vulkan bring-up read it; all zero before that.
extern char gpuName[kBufferSize];

/// Start hook run by the entry's guard before engine start-up; nothing to prepare.
void Init();

/// Stores `text` as the fatal message, cut to its first 255 characters.
void SetFatalMessage(const char* text);

/// Stores the GPU's device name: the first min(size, 256) bytes of `name`, the rest zero.
/// Meant for the 256-byte deviceName field of the Vulkan device properties.
void SetGpuName(const char* name, size_t size);

/// Writes "Crash Log.txt" in the working folder: the fatal message, frame number, application
/// time, GPU name, the console's print history and the checkpoints passed, then "FAILURE".
/// Flushes the print queue first so lines still waiting there (often the error itself) are in
/// the report. A previous report is deleted; a symbolic link in its place is never followed.
/// Main thread. Returns 0, or -1 when the file cannot be created.
int Write();

/// Any thread: hands a fatal error's text to the main thread. Only the first text posted is
/// kept; later ones are dropped (they are usually consequences of the first).
void PostFatal(const std::string& text);

/// Whether a posted fatal error waits for RaisePendingFatal.
bool HasPendingFatal();

/// Main thread: when a worker posted a fatal error, shows the crash popup and throws
/// std::runtime_error with its text (the text was logged on the worker already). Returns
/// when nothing is pending.
void RaisePendingFatal();

/// Drops a posted fatal error without raising it (tests only).
void ClearPendingFatalForTests();

}  // namespace orv::CrashLog
