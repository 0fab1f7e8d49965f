#include "core/PendingFatal.h"

#include <mutex>
#include <optional>

#include "core/Fatal.h"

namespace {
std::mutex pendingMutex;
std::optional<std::string> pendingText;  // guarded by pendingMutex

std::optional<std::string> TakePending() {
    std::lock_guard<std::mutex> lock(pendingMutex);
    std::optional<std::string> text;
    text.swap(pendingText);
    return text;
}
}  // namespace

namespace orv {

void PostPendingFatal(const std::string& text) {
    std::lock_guard<std::mutex> lock(pendingMutex);
    if (!pendingText) pendingText = text;
}

void RaisePendingFatal() {
    // Taken out of the lock first: FatalError logs and shows the popup, which must not run
    // under a mutex that worker threads take.
    if (std::optional<std::string> text = TakePending()) FatalError(*text);
}

bool HasPendingFatal() {
    std::lock_guard<std::mutex> lock(pendingMutex);
    return pendingText.has_value();
}

void ClearPendingFatalForTests() { TakePending(); }

}  // namespace orv
