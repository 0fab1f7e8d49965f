#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/core/TempFolder.h"

namespace rwtest {

/// Folder of the hand-written game-file fixtures.
inline std::filesystem::path Fixtures() { return std::filesystem::path(ORV_FIXTURES_DIR) / "rwdata"; }

/// Runs `body` and returns what it wrote to standard output.
template <typename F>
std::string StdoutOf(F&& body) {
    testing::internal::CaptureStdout();
    body();
    return testing::internal::GetCapturedStdout();
}

}  // namespace rwtest
