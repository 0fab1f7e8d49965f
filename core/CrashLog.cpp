#include "core/CrashLog.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/Checkpoints.h"
#include "core/Fatal.h"
#include "core/FrameClock.h"
#include "core/Log.h"
#include "core/platform/RawFile.h"

namespace orv::CrashLog {

char fatalMessage[kBufferSize] = "no exception";
char gpuName[kBufferSize] = {};

namespace {

std::mutex pendingMutex;
std::string pendingText;  // guarded by pendingMutex
std::atomic<bool> pendingFatal{false};

std::string ApplicationTimeText() {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", Orv::GetApplicationTime());
    return buffer;
}

// The name up to its NUL; a field with no NUL at all is not trusted as text.
std::string GpuNameText() {
    const void* end = std::memchr(gpuName, '\0', kBufferSize);
    if (end == nullptr) return "N/A";
    return std::string(gpuName, static_cast<size_t>(static_cast<const char*>(end) - gpuName));
}

void WritePrintHistory(Platform::RawAppendFile& file) {
    RingBuffer<std::string>& history = CommandConsole::PrintHistory();
    for (uint32_t i = 0; i < history.Count(); ++i) file.Write(history.At(i) + "\n");
}

void WriteCheckpoint(Platform::RawAppendFile& file, uint16_t id) {
    file.Write(std::string("[checkpoint] ") + CheckpointName(id) + "\n");
}

}  // namespace

void Init() {}

void SetFatalMessage(const char* text) {
    size_t length = strnlen(text, kBufferSize - 1);
    std::memcpy(fatalMessage, text, length);
    fatalMessage[length] = '\0';
}

void SetGpuName(const char* name, size_t size) {
    size_t length = std::min(size, kBufferSize);
    std::memset(gpuName, 0, kBufferSize);
    std::memcpy(gpuName, name, length);
}

int Write() {
    FlushPrintQueue();
    const std::string path = std::string("./") + kFileName;
    // Deleting first keeps a planted file or link from shaping the report; when deletion fails
    // the report is appended to whatever regular file is there.
    Platform::DeleteFile(path);
    Platform::RawAppendFile file;
    if (!file.Open(path)) return -1;

    // One piece per write, each flushed, so a crash while writing keeps the finished pieces.
    file.Write("Fatal Error: ");
    file.Write(std::string_view(fatalMessage, strnlen(fatalMessage, kBufferSize)));
    file.Write("\n");
    file.Write("Frame #: ");
    file.Write(std::to_string(static_cast<uint64_t>(Orv::GetFrameCount())));
    file.Write("\nApplication time: ");
    file.Write(ApplicationTimeText());
    file.Write("\n\n----- hardware info -----\n\nGpu: ");
    file.Write(GpuNameText());
    file.Write("\n\n----- print history -----\n\n");
    WritePrintHistory(file);
    file.Write("\n----- end print history -----\n\n----- checkpoints -----\n\n");
    for (int32_t i = 0; i < Orv::checkpointCount; ++i) WriteCheckpoint(file, Orv::checkpoints[i]);
    WriteCheckpoint(file, 0);
    file.Write("\n----- end checkpoints -----\n\n");
    file.Close();
    return 0;
}

void PostFatal(const std::string& text) {
    std::lock_guard<std::mutex> lock(pendingMutex);
    if (pendingFatal.load()) return;
    pendingText = text;
    pendingFatal.store(true);
}

bool HasPendingFatal() { return pendingFatal.load(); }

void RaisePendingFatal() {
    if (!pendingFatal.load()) return;
    std::string text;
    {
        std::lock_guard<std::mutex> lock(pendingMutex);
        text = pendingText;
    }
    RaiseFatal(text);
}

void ClearPendingFatalForTests() {
    std::lock_guard<std::mutex> lock(pendingMutex);
    pendingText.clear();
    pendingFatal.store(false);
}

}  // namespace orv::CrashLog
