#pragma once
// Temporary folders, file helpers and log inspection for the resource tests.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/EngineState.h"
#include "core/Log.h"

namespace orv::test {

namespace fs = std::filesystem;

/// A fresh folder under the system's temporary folder, removed with its contents.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "orv_resources_XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code error;
        fs::remove_all(path_, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& Path() const { return path_; }
    fs::path operator/(const std::string& relative) const { return path_ / relative; }

private:
    fs::path path_;
};

/// Writes `bytes` to `path`, creating its parent folders.
inline void WriteFile(const fs::path& path, const std::string& bytes) {
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
