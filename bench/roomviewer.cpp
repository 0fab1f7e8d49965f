// The room viewer's loads on lavapipe, on a freshly written demo game folder:
//  - LoadRoom of ds_a01 (geometry, settings, screen image, palette, fade palette and effect
//    table read, their textures made and their uploads queued) against libpng decoding the
//    same four PNGs;
//  - one palette step (SetPalette: palette, fade palette and effect table) against libpng
//    decoding those three PNGs plus three orv::Texture creations from the decoded pixels.
// Each iteration's textures are released (their uploads dropped) outside the timing. Compare
// each pair as a ratio (ours / peer).
#include <GLFW/glfw3.h>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/roomviewer/ContentSources.h"
#include "apps/roomviewer/Rain.h"
#include "apps/roomviewer/rwdata/Instance.h"
#include "apps/roomviewer/rwdata/Room.h"
#include "core/EngineState.h"
#include "core/Task.h"
#include "gpu/DescriptorPool.h"
#include "gpu/FrameCommands.h"
#include "gpu/VulkanDevice.h"
#include "gpu/Window.h"
#include "gpu/WindowList.h"
#include "gpu/memory/FrameTransfers.h"
#include "gpu/memory/Uploads.h"
#include "render/Texture.h"
#include "resources/Resources.h"
#include "tools/demogame/DemoGame.h"

namespace {

namespace fs = std::filesystem;

fs::path gameFolder;
fs::path Data() { return gameFolder / "RainWorld_Data/StreamingAssets"; }
fs::path Palette(int n) { return Data() / "palettes" / ("palette" + std::to_string(n) + ".png"); }
fs::path Effects() { return Data() / "palettes/effectcolors.png"; }
fs::path Screen() { return Data() / "world/ds-rooms/ds_a01_1.png"; }

// The peer's decode: libpng's simplified reader into RGBA8.
std::vector<uint8_t> DecodeWithLibpng(const fs::path& path, uint32_t& width, uint32_t& height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> pixels;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pixels;
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) pixels.clear();
    width = image.width;
    height = image.height;
    return pixels;
}

// Dropped textures' uploads are cancelled and their GPU objects destroyed at a frame begin.
void FlushReleased() {
    vk::FlushFrameTransfers();
    vk::SubmitStagingSignalWait();
}

rain::Rain* viewer = nullptr;

void ReleaseViewerTextures() {
    viewer->UnloadRoom(false);
    viewer->screenTexture = nullptr;
    viewer->paletteTexture = nullptr;
    viewer->fadePaletteTexture = nullptr;
    FlushReleased();
}

void BM_LoadRoom(benchmark::State& state) {
    for (auto _ : state) {
        viewer->LoadRoom("ds", "a01", 0, {});
        state.PauseTiming();
        if (!viewer->room || !viewer->screenTexture || !viewer->paletteTexture) state.SkipWithError("ds_a01 did not load");
        ReleaseViewerTextures();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadRoom)->Unit(benchmark::kMillisecond);

void BM_LoadRoom_LibpngPeer(benchmark::State& state) {
    const fs::path files[] = {Screen(), Palette(1), Palette(2), Effects()};
    for (auto _ : state) {
        for (const fs::path& file : files) {
            uint32_t width = 0, height = 0;
            const std::vector<uint8_t> pixels = DecodeWithLibpng(file, width, height);
            if (pixels.empty()) state.SkipWithError("libpng could not read a demo image");
            benchmark::DoNotOptimize(pixels.data());
        }
    }
}
BENCHMARK(BM_LoadRoom_LibpngPeer)->Unit(benchmark::kMillisecond);

void BM_PaletteStep(benchmark::State& state) {
    for (auto _ : state) {
        viewer->SetPalette(2, 1, 0.5f, 4, 10);
        state.PauseTiming();
        if (!viewer->paletteTexture || !viewer->fadePaletteTexture) state.SkipWithError("the palettes did not load");
        viewer->paletteTexture = nullptr;
        viewer->fadePaletteTexture = nullptr;
        FlushReleased();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PaletteStep)->Unit(benchmark::kMicrosecond);

void BM_PaletteStep_LibpngPeer(benchmark::State& state) {
    const fs::path files[] = {Palette(2), Palette(1), Effects()};
    const uint8_t nearest = 0;
    const orv::TextureSettings settings{2, 2, 1, 0, 1, 0, 0, -1};
    std::vector<orv::sptr<orv::Texture*>> textures;
    for (auto _ : state) {
        for (const fs::path& file : files) {
            uint32_t width = 0, height = 0;
            const std::vector<uint8_t> pixels = DecodeWithLibpng(file, width, height);
            auto* copy = new uint8_t[pixels.size()];
            std::memcpy(copy, pixels.data(), pixels.size());
            textures.emplace_back(new orv::Texture(copy, width, height, &nearest, &nearest, &settings));
        }
        state.PauseTiming();
        textures.clear();
        FlushReleased();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PaletteStep_LibpngPeer)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Freed screen-sized buffers stay with the allocator for both sides: otherwise glibc hands
    // them back to the system between iterations and each run pays the machine's page faults
    // for fresh memory (about 20 ms a screen on these virtual machines), not the code.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    std::string pattern = (fs::temp_directory_path() / "orv-bench-roomviewer-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    gameFolder = pattern;
    if (!demo::WriteDemoGame(gameFolder)) return 1;
    Orv::RegisterMainThread();
    Graphics::SetDefaults();
    if (Graphics::CreateWindow("room viewer bench", 64, 64, false) != 0 || !vk::CreateCommandPools(Graphics::mainWindow) ||
        !vk::AllocateFrameCommandBuffers())
        return 1;
    orv::Task::Init();
    {
        rain::Rain rain;
        viewer = &rain;
        rain.instance = new vrn::Instance(Data(), gameFolder / "out");
        rain::ScanContentSources(Data().string() + "/");

        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();

        ReleaseViewerTextures();
        rain.instance = nullptr;
        viewer = nullptr;
    }
    orv::Task::Shutdown();
    vkDeviceWaitIdle(vk::device);
    vk::ShutdownGpuMemory();
    while (!Graphics::windows.empty()) Graphics::DestroyWindow(Graphics::windows.back());
    vk::DestroyDescriptorPools();
    vk::ShutdownDevice();
    glfwTerminate();
    fs::remove_all(gameFolder);
    return 0;
}
