// config.ini loader: arbitrary file contents, then every getter path over what was stored.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "core/Config.h"
#include "core/EngineState.h"

namespace {

/// The data folder the input is written into as config.ini: one per process (parallel fuzzing
/// jobs never share it), removed with what it holds when the process ends.
struct ScratchFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("orv-fuzz-config-" + std::to_string(::getpid()));
    ScratchFolder() { std::filesystem::create_directories(path); }
    ~ScratchFolder() {
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
};

const std::filesystem::path& Folder() {
    static const ScratchFolder folder;
    return folder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = [] {
        Orv::RegisterMainThread();
        Orv::dataFolder = Folder().string() + "/";
        return true;
    }();
    (void)started;
    {
        std::ofstream out(Folder() / "config.ini", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    Config::ResetForTests();
    Config::Load();
    for (const auto& [key, value] : Config::Entries()) {
        Config::GetInt(key, -5, 5, 0);
        Config::GetFloat(key, 0.01f, 1000.0f, 1.0f);
    }
    return 0;
}
