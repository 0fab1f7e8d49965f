// Asynchronous texture loading on lavapipe: 50 room-sized (1400 x 800) RGBA PNG textures from
// the resource pack, queued with AsyncLoad_Texture and then fetched in order (ours), against
// LoadTexture of the same resources one after another (the peer). Both make the same
// textures on the main thread; the queued loads decode on the worker pool meanwhile. Each
// iteration's textures are released (their uploads cancelled) outside the timing. Compare the
// two as a ratio (async / serial).
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/EngineState.h"
#include "core/Task.h"
#include "core/image/Png.h"
#include "gpu/DescriptorPool.h"
#include "gpu/FrameCommands.h"
#include "gpu/VulkanDevice.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "gpu/memory/FrameTransfers.h"
#include "gpu/memory/Uploads.h"
#include "render/Texture.h"
#include "resources/AsyncLoading.h"
#include "resources/GrovPack.h"
#include "resources/Resources.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTextures = 50;
constexpr int32_t kWidth = 1400;
constexpr int32_t kHeight = 800;
constexpr uint8_t kFilter = 1;  // VK_FILTER_LINEAR

std::string TexturePath(int i) { return "Textures/room" + std::to_string(i) + ".png"; }

// Something like a room screen: flat tiles from a small palette, a smooth gradient wall, a band
// of noisy detail and see-through holes, different for each seed.
std::vector<uint8_t> RoomPng(uint32_t seed) {
    std::mt19937 rng(seed);
    uint8_t palette[16][4];
    for (auto& colour : palette)
        for (uint8_t& v : colour) v = uint8_t(rng());
    auto* pixels = new uint8_t[size_t(kWidth) * kHeight * 4];
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            uint8_t* p = pixels + (size_t(y) * kWidth + x) * 4;
            const uint8_t* tile = palette[((x / 20) * 7 + (y / 20) * 13 + seed) % 16];
            for (int c = 0; c < 3; ++c) {
                if (y >= 600 && y < 700) p[c] = uint8_t(tile[c] + (rng() & 15));
                else if (x >= 1000) p[c] = uint8_t((x + y * (c + 1)) / 4);
                else p[c] = tile[c];
            }
            p[3] = tile[3] < 32 ? 0 : 255;
        }
    const orv::RawImage image(kWidth, kHeight, true, pixels);
    return orv::Png::Encode(image, true);
}

// A working folder holding resources.grov with the 50 pictures; removed at exit.
fs::path MakePackFolder() {
    std::string pattern = (fs::temp_directory_path() / "orv-bench-async-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    const fs::path folder = pattern;
    fs::current_path(folder);
    fs::create_directories("packed/Textures");
    for (int i = 0; i < kTextures; ++i) {
        const std::vector<uint8_t> file = RoomPng(uint32_t(i));
        std::FILE* out = std::fopen(("packed/" + TexturePath(i)).c_str(), "wb");
        std::fwrite(file.data(), 1, file.size(), out);
        std::fclose(out);
    }
    if (!orv::GrovPack::PackFolder("packed", "resources.grov")) std::abort();
    return folder;
}

// The released textures' uploads are dropped and their GPU objects destroyed at a frame begin.
void ReleaseTextures(std::vector<orv::sptr<orv::Texture*>>& textures) {
    textures.clear();
    vk::FlushFrameTransfers();
    vk::SubmitStagingSignalWait();
}

// Times `loadAll`, which fills `textures`; the textures are checked and released untimed.
template <typename LoadAll>
void TimeLoads(benchmark::State& state, LoadAll loadAll) {
    std::vector<orv::sptr<orv::Texture*>> textures;
    for (auto _ : state) {
        loadAll(textures);
        state.PauseTiming();
        for (const auto& texture : textures)
            if (texture.IsNull()) state.SkipWithError("a texture did not load");
        ReleaseTextures(textures);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kTextures);
}

void BM_AsyncLoadThenFetch(benchmark::State& state) {
    std::vector<orv::AsyncLoadHandle> handles(kTextures);
    TimeLoads(state, [&](std::vector<orv::sptr<orv::Texture*>>& textures) {
        for (int i = 0; i < kTextures; ++i) handles[i] = orv::Resources::AsyncLoad_Texture(TexturePath(i), kFilter, nullptr);
        for (orv::AsyncLoadHandle& handle : handles) textures.push_back(orv::Resources::FetchAsync_Texture(handle));
    });
}
BENCHMARK(BM_AsyncLoadThenFetch)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_SerialLoadTexture(benchmark::State& state) {
    TimeLoads(state, [](std::vector<orv::sptr<orv::Texture*>>& textures) {
        for (int i = 0; i < kTextures; ++i) textures.push_back(orv::Resources::LoadTexture(TexturePath(i), kFilter, nullptr));
    });
}
BENCHMARK(BM_SerialLoadTexture)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const fs::path previous = fs::current_path();
    const fs::path folder = MakePackFolder();
    Orv::RegisterMainThread();
    Graphics::SetDefaults();
    if (Graphics::CreateWindow("async load bench", 64, 64, false) != 0 || !vk::CreateCommandPools(Graphics::mainWindow) ||
        !vk::AllocateFrameCommandBuffers())
        return 1;
    orv::Resources::Init(false);
    orv::Task::Init();

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    orv::Task::Shutdown();
    orv::Resources::Shutdown();
    vkDeviceWaitIdle(vk::device);
    vk::ShutdownGpuMemory();
    while (!Graphics::windows.empty()) Graphics::DestroyWindow(Graphics::windows.back());
    vk::DestroyDescriptorPools();
    vk::ShutdownDevice();
    glfwTerminate();
    fs::current_path(previous);
    fs::remove_all(folder);
    return 0;
}
