#pragma once
// The resource pack the build makes beside its programs, which tests that load the engine's or
// a game's resources read or copy.
#include <filesystem>

namespace orv::test {

inline std::filesystem::path BuiltPackPath() {
    return std::filesystem::path(ORV_BINARY_DIR) / "bin" / "resources.grov";
}

}  // namespace orv::test
