/*
 * Queues texture and model loads as tasks and turns their results into engine objects. On the main
 * thread, the AsyncLoad functions reject unsafe paths and resolve through ResolveAsync where the
 * content lies (pack or override file, offset and size). They then start a task with the work
 * struct, whose RunTask runs the matching worker. Each worker opens the file itself, decodes it
 * and returns a heap result. The FetchAsync functions take that result through TakeResult, own it
 * in a unique_ptr and build the texture or meshes on the main thread.
 */
#include "resources/AsyncLoading.h"

#include <fstream>

#include "core/EngineState.h"
#include "core/Log.h"
#include "core/Task.h"
#include "render/Mesh.h"
#include "resources/LoaderParts.h"

namespace orv {

namespace fs = std::filesystem;

namespace {

/// `stream` opened on `file` in binary mode at `offset`; logs and leaves it failed otherwise.
void OpenAt(std::ifstream& stream, const std::string& file, uint64_t offset) {
    // When open fails, the stream is already failed and seekg does nothing, so the one check below
    // covers both a failed open and a failed seek.
    stream.open(file, std::ios::binary);
    stream.seekg(static_cast<std::streamoff>(offset));
    if (!stream) LogError("Could not open file: '" + file + "'.");
}

/// Takes the finished task's result; null (after `context`'s message) for an invalid handle.
/// The handle is invalid afterwards.
void* TakeResult(AsyncLoadHandle& handle, const char* context) {
    if (!handle.IsValid()) {
        LogError(std::string(context) + " 'Invalid task'");
        return nullptr;
    }
    void* result = Task::GetResult(handle.id);
    // Resetting the id makes a second fetch of the same handle take the invalid path above instead
    // of asking the task system again.
    handle.id = -1;
    return result;
}

}  // namespace

bool AsyncLoadIsReady(AsyncLoadHandle handle) {
    Orv::AssertMainThread("AsyncLoadIsReady()");
    // An invalid handle short-circuits, so Task::IsDone is never asked about id -1.
    return handle.IsValid() && Task::IsDone(handle.id);
}

void* RunTask(Resources::st_asyncTextureWork& work) { return Resources::AsyncTextureWorker(work); }

void* RunTask(Resources::st_asyncModelWork& work) { return Resources::AsyncModelWorker(work); }

AsyncLoadHandle Resources::AsyncLoad_Texture(const fs::path& path, const uint8_t& filter,
                                             const TextureSettings* settings) {
    Orv::AssertMainThread("Resources::AsyncLoad_Texture()");
    st_asyncTextureWork work;
    // Either rejection returns a default handle (id -1), which polls as not ready and fetches as
    // empty with an "Invalid task" log.
    if (!resources::IsSafeResource(path) || !ResolveAsync(path, work.path, work.size, work.offset, work.file))
        return {};
    work.filter = filter;
    // Without settings, the work keeps the default-constructed TextureSettings.
    if (settings) work.settings = *settings;
    return {Task::Start(work)};
}

AsyncLoadHandle Resources::AsyncLoad_Model(const fs::path& path) {
    Orv::AssertMainThread("Resources::AsyncLoad_Model()");
    st_asyncModelWork work;
    if (!resources::IsSafeResource(path) || !ResolveAsync(path, work.path, work.size, work.offset, work.file))
        return {};
    return {Task::Start(work)};
}

sptr<Texture*> Resources::FetchAsync_Texture(AsyncLoadHandle& handle) {
    Orv::AssertMainThread("Resources::FetchAsync_Texture()");
    // Owning the raw result here deletes it on every return path, including the one where the
    // image is null.
    std::unique_ptr<AsyncTextureResult> result(
        static_cast<AsyncTextureResult*>(TakeResult(handle, "Resources::FetchAsync_Texture()")));
    // An invalid handle, or a file that did not open or decode, gives an empty sptr.
    if (!result || !result->image) return {};
    return resources::MakeTexture(*result->image, result->filter, &result->settings);
}

std::vector<sptr<Mesh*>> Resources::FetchAsync_Model(AsyncLoadHandle& handle) {
    Orv::AssertMainThread("Resources::FetchAsync_Model()");
    std::unique_ptr<ModelData> model(static_cast<ModelData*>(TakeResult(handle, "Resources::FetchAsync_Model()")));
    // A null result gives no meshes; a model whose file failed to open arrives from
    // AsyncModelWorker as an empty ModelData.
    return model ? resources::MakeMeshes(*model) : std::vector<sptr<Mesh*>>();
}

bool Resources::ResolveAsync(const fs::path& path, std::string& displayPath, uint32_t& size, uint64_t& offset,
                             std::string& file) {
    std::ifstream stream;
    // Only the location is kept: `file`, `offset` and `size` are filled here, and the worker
    // reopens `file` on its own thread.
    if (!OpenFile(path, stream, size, offset, file)) return false;
    // The normalised path: joined raw, a leading separator ("/x.png") would drop the pack's name.
    displayPath = ToSlashPath(fs::path(Orv::resourcePackName) / NormalizePath(path).value_or(""));
    return true;
}

void Resources::OpenPackAt(std::ifstream& stream, uint64_t offset) { OpenAt(stream, Orv::resourcePackName, offset); }

Resources::AsyncTextureResult* Resources::AsyncTextureWorker(const st_asyncTextureWork& work) {
    // The result is allocated even when the file fails to open, so the fetch still gets the filter
    // and settings and finds a null image.
    auto* result = new AsyncTextureResult();
    result->filter = work.filter;
    result->settings = work.settings;
    std::ifstream stream;
    OpenAt(stream, work.file, work.offset);
    // Decoding runs only when both the open and the seek succeeded.
    if (stream) result->image = resources::DecodeImage(stream, work.size, work.offset, work.path);
    return result;
}

ModelData* Resources::AsyncModelWorker(const st_asyncModelWork& work) {
    std::ifstream stream;
    OpenAt(stream, work.file, work.offset);
    // An open failure yields an empty model rather than null, so the fetch treats it as a model
    // with no meshes.
    if (!stream) return new ModelData();
    return new ModelData(resources::DecodeModel(stream, work.size, work.offset));
}

}  // namespace orv
