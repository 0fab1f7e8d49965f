#pragma once
// Textures and models loaded over several frames: the slow half (reading and decoding the PNG,
// M3R or FBX bytes) runs as a task on the worker pool, the half that needs the main thread
// (creating the texture or the meshes' buffers) runs when the caller fetches the result.
//
//     orv::AsyncLoadHandle tiles = orv::Resources::AsyncLoad_Texture("Textures/tiles.png", 1, nullptr);
//     ...                                                   // later frames
//     if (orv::AsyncLoadIsReady(tiles)) material->SetTexture(..., orv::Resources::FetchAsync_Texture(tiles));
//
// Queue, poll and fetch on the main thread (anything else is fatal); each handle is fetched
// once, and fetching waits for the worker when it has not finished. A handle never fetched
// leaves its result with the task system, which reports it at shutdown.
#include <cstdint>
#include <memory>
#include <string>

#include "core/image/Image.h"
#include "render/Texture.h"
#include "resources/ModelData.h"
#include "resources/Resources.h"

namespace orv {

/// A queued load: the id of its task, or -1 for none. Fetching resets it to -1.
struct AsyncLoadHandle {
    int64_t id = -1;
    /// Whether the handle names a task.
    bool IsValid() const { return id != -1; }
};

/// Whether the load's task has finished (its result waits to be fetched). False for an invalid
/// handle. Main thread.
bool AsyncLoadIsReady(AsyncLoadHandle handle);

/// What a texture worker is given: where the PNG lies and how the texture is to be made.
struct Resources::st_asyncTextureWork {
    std::string path;     ///< display path ("resources.grov/Textures/a.png"), for decoder messages only
    std::string file;     ///< the file to read: the pack, or the override file OpenFile found
    uint32_t size = 0;    ///< content bytes
    uint64_t offset = 0;  ///< first content byte in `file`
    uint8_t filter = 1;   ///< VkFilter, both magnification and minification
    TextureSettings settings;
};

/// What a model worker is given: where the M3R or FBX content lies.
struct Resources::st_asyncModelWork {
    std::string path;     ///< display path, for messages only
    std::string file;     ///< the file to read: the pack, or the override file OpenFile found
    uint32_t size = 0;    ///< content bytes
    uint64_t offset = 0;  ///< first content byte in `file`
};

/// A texture worker's result, made on the worker and deleted by the fetch.
struct Resources::AsyncTextureResult {
    std::unique_ptr<Image> image;  ///< the decoded pixels; null when the file did not decode
    uint8_t filter = 1;
    TextureSettings settings;
};

/// The tasks' work functions (found by the task pool through argument-dependent lookup).
void* RunTask(Resources::st_asyncTextureWork& work);
void* RunTask(Resources::st_asyncModelWork& work);

}  // namespace orv
