// Resource packs (.grov): open the input as a pack, list it recursively and read every entry
// it lists, plus a few lookups with odd separators.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fuzz/support/QuietEngine.h"
#include "resources/GrovPack.h"

namespace {
/// The input goes through a file in the temporary folder, as packs are opened by path; removed at
/// exit.
struct ScratchFile {
    std::string path =
        (std::filesystem::temp_directory_path() / ("fuzz_grov_" + std::to_string(getpid()) + ".grov")).string();
    ~ScratchFile() { unlink(path.c_str()); }
};
const std::string& ScratchPath() {
    static const ScratchFile file;
    return file.path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    orv::fuzz::QuietEngineOnce();
    {
        std::ofstream out(ScratchPath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto pack = orv::GrovPack::Open(ScratchPath());
    if (!pack) return 0;
    for (const auto& entry : pack->List("", true)) {
        if (entry.isDirectory) {
            pack->FindDirectory(entry.path);
            continue;
        }
        uint32_t fileSize = 0;
        const int64_t offset = pack->FindFile(entry.path, fileSize);
        if (offset >= 0 && fileSize <= (1u << 20)) pack->ReadBytes(static_cast<uint64_t>(offset), static_cast<int>(fileSize));
    }
    uint32_t fileSize = 0;
    pack->FindFile("a\\b//c.txt", fileSize);
    pack->FindDirectory("/d/");
    pack->List("d", false);
    return 0;
}
