#include "core/PendingFatal.h"

#include <atomic>
#include <mutex>
#include <optional>

#include "core/Fatal.h"

namespace {
std::mutex pendingMutex;
std::optional<std::string> pendingText;  // guarded by pendingMutex
// Mirrors pendingText.has_value(); lets the main thread's frequent checks skip the mutex.
std::atomic<bool> pendingFlag{false};

std::optional<std::string> TakePending() {
    std::lock_guard<std::mutex> lock(pendingMutex);
    std::optional<std::string> text;
    text.swap(pendingText);
    pendingFlag = false;
    return text;
}
}  // namespace

namespace orv {

void PostPendingFatal(const std::string& text) {
    std::lock_guard<std::mutex> lock(pendingMutex);
    if (pendingText) return;
    pendingText = text;
    pendingFlag = true;
}

void RaisePendingFatal() {
    // Taken out of the lock first: FatalError logs and shows the popup, which must not run
    // under a mutex that worker threads take.
    if (!pendingFlag) return;
    if (std::optional<std::string> text = TakePending()) FatalError(*text);
}

bool HasPendingFatal() { return pendingFlag; }

void ClearPendingFatalForTests() { TakePending(); }

}  // namespace orv
