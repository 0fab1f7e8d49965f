#pragma once
// What the ui tests read back from the log.
#include <string>
#include <vector>

#include "core/Log.h"

namespace orv::test {

/// Every error logged since the last ResetLogForTests (the last ten), oldest first.
inline std::vector<std::string> Errors() {
    const auto history = Debug::CopyErrorHistory();
    std::vector<std::string> out;
    for (uint32_t i = 0; i < history.Count(); ++i) out.push_back(history.At(i));
    return out;
}

}  // namespace orv::test
