#pragma once
// The resource pack the build makes beside its programs, which tests that load the engine's or
// a game's resources read or copy.
#include <filesystem>
#include <string>

#include "core/EngineState.h"
#include "resources/Resources.h"

namespace orv::test {

inline std::filesystem::path BuiltPackPath() {
    return std::filesystem::path(ORV_BINARY_DIR) / "bin" / "resources.grov";
}

/// Opens the build's pack as the engine's resource pack (no override folder), as if it lay
/// beside the program. Returns the pack name it replaced, for `CloseBuiltPack`. Main thread.
inline std::string OpenBuiltPack() {
    std::string previous = Orv::resourcePackName;
    Orv::resourcePackName = BuiltPackPath().string();
    orv::Resources::Init(false);
    return previous;
}

/// Shuts the resources down and gives the engine back the pack name `OpenBuiltPack` replaced.
/// Release every loaded texture and mesh first.
inline void CloseBuiltPack(const std::string& previousName) {
    orv::Resources::Shutdown();
    Orv::resourcePackName = previousName;
}

}  // namespace orv::test
