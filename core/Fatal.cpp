#include "core/Fatal.h"

#include <cstdio>
#include <stdexcept>

#include "core/Log.h"

void FatalError(const std::string& text) {
    LogError(text);
    orv::Debug::ErrorPopup(text, "OrvEngine : Crash");
    throw std::runtime_error(text);
}

namespace orv::Debug {
void ErrorPopup(const std::string& message, const std::string& title) {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
}
}  // namespace orv::Debug
