// Name lookup in a resource pack of 10,000 files against libzip's name lookup in a zip archive
// of the same files. Both look up the same names, in the same order, from an opened archive.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>
#include <zip.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/EngineState.h"
#include "resources/GrovPack.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;

/// The same 10,000 small files as a folder, a pack and a zip archive, made once.
struct Archives {
    fs::path folder;
    std::vector<std::string> names;
    std::unique_ptr<orv::GrovPack> pack;
    zip_t* zip = nullptr;

    Archives() {
        Orv::RegisterMainThread();
        std::string pattern = (fs::temp_directory_path() / "orv_bench_pack_XXXXXX").string();
        folder = mkdtemp(pattern.data());
        zip_t* writer = zip_open((folder / "files.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
        for (int d = 0; d < kFolders; ++d) {
            for (int f = 0; f < kFilesPerFolder; ++f) {
                const std::string name = "textures_" + std::to_string(d) + "/tile_" + std::to_string(f) + ".png";
                const std::string content = "content of " + name;
                fs::create_directories(folder / "tree" / fs::path(name).parent_path());
                std::ofstream(folder / "tree" / name, std::ios::binary) << content;
                char* copy = static_cast<char*>(malloc(content.size()));
                content.copy(copy, content.size());
                zip_file_add(writer, name.c_str(), zip_source_buffer(writer, copy, content.size(), 1), 0);
                names.push_back(name);
            }
        }
        zip_close(writer);
        PackQuietly();
        pack = orv::GrovPack::Open(folder / "files.grov");
        zip = zip_open((folder / "files.zip").c_str(), ZIP_RDONLY, nullptr);
        // Lookups in a scattered order, as a program asks for them.
        for (size_t i = 0; i < names.size(); ++i) std::swap(names[i], names[(i * 7919) % names.size()]);
    }
    ~Archives() {
        zip_discard(zip);
        fs::remove_all(folder);
    }
    /// The writer prints a line per file; keep the benchmark's output readable.
    void PackQuietly() {
        std::fflush(stdout);
        const int saved = dup(1);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        orv::GrovPack::PackFolder((folder / "tree").string(), (folder / "files.grov").string());
        std::fflush(stdout);
        dup2(saved, 1);
        close(devnull);
        close(saved);
    }
};

Archives& Shared() {
    static Archives archives;
    return archives;
}

void BM_GrovFindFile(benchmark::State& state) {
    Archives& a = Shared();
    size_t i = 0, found = 0;
    for (auto _ : state) {
        uint32_t size = 0;
        const int64_t offset = a.pack->FindFile(a.names[i], size);
        found += offset >= 0;
        benchmark::DoNotOptimize(offset);
        if (++i == a.names.size()) i = 0;
    }
    if (found != static_cast<size_t>(state.iterations())) state.SkipWithError("a name was not found");
}
BENCHMARK(BM_GrovFindFile);

void BM_LibzipNameLocate(benchmark::State& state) {
    Archives& a = Shared();
    size_t i = 0, found = 0;
    for (auto _ : state) {
        const zip_int64_t index = zip_name_locate(a.zip, a.names[i].c_str(), 0);
        found += index >= 0;
        benchmark::DoNotOptimize(index);
        if (++i == a.names.size()) i = 0;
    }
    if (found != static_cast<size_t>(state.iterations())) state.SkipWithError("a name was not found");
}
BENCHMARK(BM_LibzipNameLocate);

}  // namespace

BENCHMARK_MAIN();
