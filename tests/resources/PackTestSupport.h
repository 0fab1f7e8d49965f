#pragma once
// Temporary folders, file helpers and log inspection for the resource tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/EngineState.h"
#include "core/Log.h"
#include "tests/core/TempFolder.h"

namespace orv::test {

namespace fs = std::filesystem;

/// Writes `bytes` to `path`, creating its parent folders first.
inline void PutFile(const fs::path& path, const std::string& bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    WriteFile(path, bytes);
}

/// The logged error texts, oldest first (at most the last 10).
inline std::vector<std::string> LoggedErrors() {
    const auto history = orv::Debug::CopyErrorHistory();
    std::vector<std::string> errors;
    for (uint32_t i = 0; i < history.Count(); ++i) errors.push_back(history.At(i));
    return errors;
}

/// Whether some line of the console's print history contains `text`.
inline bool WasPrinted(const std::string& text) {
    auto& history = orv::CommandConsole::PrintHistory();
    for (uint32_t i = 0; i < history.Count(); ++i)
        if (history.At(i).find(text) != std::string::npos) return true;
    return false;
}

/// Every test prints at once (no queue) and starts with an empty error history.
class ResourceTest : public ::testing::Test {
protected:
    void SetUp() override { Orv::RegisterMainThread(); }
};

}  // namespace orv::test
