#pragma once
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/Sptr.h"
#include "core/image/Image.h"
#include "resources/ModelData.h"

namespace orv {

class Font;
class Mesh;
class Texture;
struct TextureSettings;
struct AsyncLoadHandle;

/// The engine's one door to resource files. A resource is named by a path relative to the
/// resource root (".engine/font", "Shaders/Vertex/x.shader"); it is read from the pack opened at
/// start-up or, with the override on, from a loose file under "./resources/", which wins.
///
/// Every path given here is normalised first ('\\' is '/', empty and "." components dropped,
/// ".." steps up). A leading separator names the root ("/a.txt" is "a.txt", "/" the root
/// itself); a path whose ".." leaves the root is refused with a logged error, so no caller can
/// reach a file outside the resource folder. The state is fixed at Init: the functions may run
/// on any thread afterwards.
class Resources {
public:
    /// Result of GetFileInfo.
    struct FileInfo {
        uint64_t offset = UINT64_MAX;  ///< content start of a file, listing offset of a directory; all bits set when missing
        uint32_t size = 0;             ///< content bytes (0 for a directory or a missing path)
        bool isDirectory = false;
    };
    /// One listing result.
    struct ListEntry {
        std::string path;     ///< relative to the resource root
        bool isFile = false;
        uint64_t offset = 0;  ///< pack offset (as GrovPack::Entry gives it), 0 for override files
        uint32_t size = 0;    ///< content bytes, 0 for a directory
        bool operator==(const ListEntry&) const = default;
    };

    /// The override folder, relative to the working folder; listings cut these 12 characters
    /// off the front of disk paths.
    static constexpr const char* kOverrideFolder = "./resources/";

    /// Opens the pack `Orv::resourcePackName` in the working folder and fixes the override flag.
    /// A missing pack, or one that does not open, is fatal ("resources.grov not found!").
    static void Init(bool override);
    /// Closes the pack; every lookup afterwards finds nothing.
    static void Shutdown();

    /// Opens `stream` on the resource, positioned at its first byte, with its byte size and the
    /// offset of that byte in the opened file. Logs "Could not open file: '<path>'." when there
    /// is no such resource.
    static bool OpenFile(const std::filesystem::path& path, std::ifstream& stream, uint32_t& size, uint64_t& offset);
    /// OpenFile that also names the file the stream was opened on: the override file, or the
    /// pack (then `offset` is where the resource starts in it).
    static bool OpenFile(const std::filesystem::path& path, std::ifstream& stream, uint32_t& size, uint64_t& offset,
                         std::string& openedFile);
    /// Where the resource lies in the pack (the override folder is not consulted).
    static FileInfo GetFileInfo(const std::filesystem::path& path);
    /// Whether the pack holds a file or directory at `path`.
    static bool Exists(const std::filesystem::path& path);

    /// The pack's entries under `path` and then, with the override on, the override folder's
    /// entries whose paths are not listed yet. Each folder level is in name order.
    static std::vector<ListEntry> List(const std::filesystem::path& path, bool recursive);
    /// Appends the files (not directories) of List to `out`.
    static void ListFiles(const std::filesystem::path& path, bool recursive, std::vector<ListEntry>& out);
    /// Appends the override folder's entries under `path` whose paths `out` does not hold yet.
    /// Links to folders are listed but not walked into.
    static void ListOverrideFolder(const std::filesystem::path& path, bool recursive, std::vector<ListEntry>& out);

    /// The resource's bytes; empty on failure, and for anything under "Shaders" (see IsSafePath).
    static std::vector<uint8_t> LoadBytes(const std::filesystem::path& path);
    /// LoadBytes without the "Shaders" guard: the shader-bundle loader's way in.
    static std::vector<uint8_t> LoadBytesUnchecked(const std::filesystem::path& path);
    /// LoadBytes as text, with each CR that directly precedes an LF dropped.
    static std::string LoadText(const std::filesystem::path& path);

    /// False, after an error popup, for a path whose first component is "Shaders": the bundles
    /// there differ between editor and built mode and must go through the shader loader.
    static bool IsSafePath(const std::filesystem::path& path);
    /// The components between '/' (or '\\'); empty ones are kept, a trailing separator adds none.
    static std::vector<std::string> SplitPath(const std::filesystem::path& path);
    /// The path with every '\\' turned into '/'.
    static std::string ToSlashPath(const std::filesystem::path& path);
    /// The normalised form of a resource path ("a/b.txt"; "" is the root, as are "/" and "\\"),
    /// or nothing for a path whose ".." leaves the root. It never starts with '/'.
    static std::optional<std::string> NormalizePath(const std::filesystem::path& path);

    /// Text of a file on the disk (not a resource path), CR before LF dropped; empty on failure.
    static std::string ReadDiskText(const std::filesystem::path& path);

    /// Reads an M3R model (see M3r.h) of `byteCount` bytes from `stream`, after seeking to
    /// `offset` unless it is -1. A model that does not fit its byte count, a failed stream or an
    /// index past its mesh's vertices is logged as an error and gives a model with no meshes.
    /// Any thread.
    static ModelData DecodeM3r(std::istream& stream, uint32_t byteCount, int64_t offset);

    // ---- Typed loaders (TypedLoaders.cpp) -----------------------------------------------------
    // Each opens the resource through OpenFile, refuses "Shaders" paths (IsSafePath) and gives
    // an empty result, after a logged error or the decoder's message, on any failure. Nothing
    // is cached. Textures and models are made on the GPU: main thread only.

    /// The PNG resource decoded as an RGBA image (top row first). Any thread.
    static sptr<Image*> LoadImage(const std::filesystem::path& path);
    /// The PNG resource as a texture; `filter` (VkFilter) is both its magnification and its
    /// minification filter, null settings mean the defaults.
    static sptr<Texture*> LoadTexture(const std::filesystem::path& path, const uint8_t& filter,
                                      const TextureSettings* settings);
    /// One mesh (default 32-byte layout, bounds calculated) per mesh of an M3R model, or of an
    /// FBX file (welded) for content not starting with "M3R".
    static std::vector<sptr<Mesh*>> LoadModel(const std::filesystem::path& path);
    /// A PNG file on the disk (not a resource path) decoded as an RGBA image. Any thread.
    static sptr<Image*> LoadDiskImage(const std::filesystem::path& path);
    /// A PNG file on the disk as a texture, made as LoadTexture makes it.
    static sptr<Texture*> LoadDiskTexture(const std::filesystem::path& path, const uint8_t& filter,
                                          const TextureSettings* settings);

    // ---- Asynchronous loading (records and handle in resources/AsyncLoading.h) ---------------
    // Queue on the main thread, a worker decodes, fetch once on the main thread. Queueing,
    // polling or fetching on another thread is fatal.
    struct st_asyncTextureWork;
    struct st_asyncModelWork;
    struct AsyncTextureResult;
    /// Queues the PNG resource's decoding; an invalid handle after the "Shaders" popup or the
    /// "Could not open file" error. `filter` and the settings (null: defaults) reach the texture.
    static AsyncLoadHandle AsyncLoad_Texture(const std::filesystem::path& path, const uint8_t& filter,
                                             const TextureSettings* settings);
    /// Queues the model resource's decoding (M3R, or FBX welded); invalid handle as above.
    static AsyncLoadHandle AsyncLoad_Model(const std::filesystem::path& path);
    /// Waits for the load and makes its texture as LoadTexture would; empty when the image did
    /// not decode, and after "Resources::FetchAsync_Texture() 'Invalid task'" for an invalid
    /// handle. The handle is invalid afterwards.
    static sptr<Texture*> FetchAsync_Texture(AsyncLoadHandle& handle);
    /// Waits for the load and makes its meshes as LoadModel would; empty as above.
    static std::vector<sptr<Mesh*>> FetchAsync_Model(AsyncLoadHandle& handle);
    /// Opens and closes the resource once (messages as OpenFile): its size, content offset,
    /// the file holding it, and the display path "<pack>/<path>" for decoder messages.
    static bool ResolveAsync(const std::filesystem::path& path, std::string& displayPath, uint32_t& size,
                             uint64_t& offset, std::string& file);
    /// `stream` opened on the pack in binary mode at `offset`.
    static void OpenPackAt(std::ifstream& stream, uint64_t offset);
    /// The texture task's work: reads and decodes; the result carries no image when that
    /// failed. Worker thread (any thread).
    static AsyncTextureResult* AsyncTextureWorker(const st_asyncTextureWork& work);
    /// The model task's work: reads and decodes; no meshes when that failed. Any thread.
    static ModelData* AsyncModelWorker(const st_asyncModelWork& work);

    /// The font file at `path` rasterised at 140 pixels (see orv::Font); empty, with the error
    /// logged, when the file is missing, under "Shaders", does not open as a font ("Font Error.")
    /// or overflows the atlas. Main thread (the atlas is a GPU texture). Defined with the fonts
    /// (ui/LoadFont.cpp), so this library does not link the text library.
    static sptr<Font*> LoadFont(const std::filesystem::path& path);
};

/// `bytes` as text with each CR directly followed by an LF dropped; other bytes unchanged.
std::string DropCarriageReturnsBeforeLineFeeds(const std::vector<uint8_t>& bytes);

}  // namespace orv
