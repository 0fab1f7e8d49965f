// config.ini loader: arbitrary file contents, then every getter path over what was stored.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/Config.h"
#include "core/EngineState.h"
#include "core/Log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path folder = [] {
        auto dir = std::filesystem::temp_directory_path() / ("orv-fuzz-config-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        Orv::RegisterMainThread();
        std::freopen("/dev/null", "w", stdout);
        return dir;
    }();
    Orv::dataFolder = folder.string() + "/";
    {
        std::ofstream out(folder / "config.ini", std::ios::binary | std::ios::trunc);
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
