#include "core/Fatal.h"

#include <stdexcept>

#include "core/Log.h"

void FatalError(const std::string& text) {
    // Logged first so the popup's history shows this error as its newest entry.
    LogError(text);
    orv::RaiseFatal(text);
}

namespace orv {
void RaiseFatal(const std::string& text) {
    Debug::ErrorPopup(text, "OrvEngine : Crash");
    throw std::runtime_error(text);
}
}  // namespace orv
