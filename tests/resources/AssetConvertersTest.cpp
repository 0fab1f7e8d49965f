// What the pack writer converts: FBX models to M3R (lower-case extension only), shader sources
// to their compiled form from the shader cache, and the PNG converter no table entry uses.
#include "FbxTestWriter.h"
#include "ModelTestSupport.h"
#include "PackTestSupport.h"
#include "core/image/Png.h"
#include "resources/AssetConverters.h"
#include "resources/GrovPack.h"
#include "resources/fbx/FbxImport.h"

namespace orv::test {
namespace {

// FindFile returns a negative offset when the path is not in the pack and otherwise fills in the
// record's size. On a miss this records a failure naming the path and returns an empty string, so
// the caller's comparison fails instead of reading at a negative offset.
std::string PackedFile(const GrovPack& pack, const std::string& path) {
    uint32_t size = 0;
    const int64_t offset = pack.FindFile(path, size);
    EXPECT_GE(offset, 0) << path;
    return offset < 0 ? std::string() : pack.ReadString(static_cast<uint64_t>(offset), static_cast<int>(size));
}

// The bytes are copied by the writer's length rather than as a C string, so zero bytes survive,
// such as the nine zeros after "M3R" in a model with no meshes.
std::string ConvertToString(void (*convert)(const std::string&, StreamWriter&), const fs::path& source) {
    StreamWriter writer(uint64_t{64});
    convert(source.string(), writer);
    return std::string(reinterpret_cast<const char*>(writer.data()), static_cast<size_t>(writer.length()));
}

class AssetConvertersTest : public ResourceTest {
protected:
    // Each call packs the current contents of res into the same out.grov, overwriting it. This
    // lets a test change its inputs and pack again. A failed open returns null, which the callers
    // assert against.
    std::unique_ptr<GrovPack> Pack() {
        EXPECT_TRUE(GrovPack::PackFolder((temp_ / "res").string(), (temp_ / "out.grov").string()));
        return GrovPack::Open(temp_ / "out.grov");
    }
    TempFolder temp_;
};

// The lookup is exact: case, an empty name or a trailing space all give -1, and "fbx" is entry 0.
TEST_F(AssetConvertersTest, TableHoldsOnlyLowerCaseFbx) {
    EXPECT_EQ(AssetConverters::Find("fbx"), 0);
    EXPECT_EQ(AssetConverters::Get(0).extension, "fbx");
    for (const char* other : {"FBX", "Fbx", "", "png", "fbx "}) EXPECT_EQ(AssetConverters::Find(other), -1) << other;
}

TEST_F(AssetConvertersTest, PackingConvertsLowerCaseFbxToM3r) {
    // Two triangles sharing an edge, as a quad: converting welds the shared corners.
    fbxw::GeometrySpec quad{"Mesh", {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, {0, 1, 2, -4}};
    // The writer options are version 7500, compressed arrays, little-endian. In the polygon list
    // {0, 1, 2, -4}, the negative value closes the polygon at control point 3.
    const std::string fbx = fbxw::WriteBinary(fbxw::Document({quad}), {7500, true, false});
    PutFile(temp_ / "res/Models/x.fbx", fbx);
    // The upper-case extension has no table entry, so Y.FBX must come out of the pack byte for
    // byte.
    PutFile(temp_ / "res/Models/Y.FBX", fbx);
    PutFile(temp_ / "res/Models/z.txt", "after");
    auto pack = Pack();
    ASSERT_TRUE(pack);

    const std::string m3r = PackedFile(*pack, "Models/x.fbx");
    // Welding is on here, as it is in the converter, so the packed bytes can equal this encoding
    // exactly.
    const ModelData imported = Fbx::Import(reinterpret_cast<const uint8_t*>(fbx.data()), static_cast<uint32_t>(fbx.size()), true);
    EXPECT_EQ(m3r, EncodeM3r(imported));  // the record's size is the converted length
    EXPECT_EQ(m3r.substr(0, 3), "M3R");
    ExpectSameModel(DecodeM3r(m3r), imported);
    EXPECT_EQ(PackedFile(*pack, "Models/Y.FBX"), fbx);
    EXPECT_EQ(PackedFile(*pack, "Models/z.txt"), "after");  // records after a converted one stay in place
}

TEST_F(AssetConvertersTest, UnreadableFbxBecomesAModelWithNoMeshes) {
    // A missing source still produces output: the "M3R" tag followed by nine zero bytes, 12 bytes
    // in all. The file's name appears in the second-to-last error, not the last.
    const std::string m3r = ConvertToString(ConvertFbxToM3r, temp_ / "missing.fbx");
    EXPECT_EQ(m3r, std::string("M3R\0\0\0\0\0\0\0\0\0", 12));
    const auto errors = LoggedErrors();
    ASSERT_GE(errors.size(), 2u);
    EXPECT_NE(errors[errors.size() - 2].find("Could not convert '" + (temp_ / "missing.fbx").string()), std::string::npos);

    // A file that starts like a binary FBX but has nothing after the header gives the same empty
    // model as a missing file.
    PutFile(temp_ / "broken.fbx", "Kaydara FBX Binary  ");
    EXPECT_EQ(ConvertToString(ConvertFbxToM3r, temp_ / "broken.fbx"), m3r);
}

TEST_F(AssetConvertersTest, AModelAlreadyInM3rUnderAnFbxNameIsKept) {
    // What a tool writes: M3R bytes under the model's .fbx name. Importing them as FBX would
    // pack a model with no meshes.
    fbxw::GeometrySpec triangle{"Mesh", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, -3}};
    const std::string fbx = fbxw::WriteBinary(fbxw::Document({triangle}), {7500, true, false});
    const std::string m3r =
        EncodeM3r(Fbx::Import(reinterpret_cast<const uint8_t*>(fbx.data()), static_cast<uint32_t>(fbx.size()), true));
    PutFile(temp_ / "made.fbx", m3r);
    EXPECT_EQ(ConvertToString(ConvertFbxToM3r, temp_ / "made.fbx"), m3r);
}

TEST_F(AssetConvertersTest, ShaderSourcesAreReplacedFromTheShaderCache) {
    // The compiled form is looked up under "VK shader cache", at the path below Shaders with the
    // .orvshader extension. absent.shader has no such entry, and z.shader lies outside Shaders.
    PutFile(temp_ / "res/Shaders/Vertex/lit.shader", "source lit");
    PutFile(temp_ / "VK shader cache/Vertex/lit.orvshader", "compiled lit");
    PutFile(temp_ / "res/Shaders/absent.shader", "source absent");
    PutFile(temp_ / "res/Other/z.shader", "outside Shaders");
    auto pack = Pack();
    ASSERT_TRUE(pack);
    EXPECT_EQ(PackedFile(*pack, "Shaders/Vertex/lit.shader"), "compiled lit");
    EXPECT_EQ(PackedFile(*pack, "Shaders/absent.shader"), "source absent");
    EXPECT_EQ(PackedFile(*pack, "Other/z.shader"), "outside Shaders");
    EXPECT_TRUE(WasPrinted("Shader 'Shaders/absent.shader' does not exist within shader cache.  Rebuild shader cache "
                           "and try again."));

    fs::remove_all(temp_ / "VK shader cache");  // without a cache folder, sources pack as they are
    // The repack overwrites out.grov, so the second read sees only the uncached result.
    pack = Pack();
    ASSERT_TRUE(pack);
    EXPECT_EQ(PackedFile(*pack, "Shaders/Vertex/lit.shader"), "source lit");
}

TEST_F(AssetConvertersTest, PngConverterFlipsTheImage) {
    for (const bool alpha : {true, false}) {
        SCOPED_TRACE(alpha ? "RGBA" : "RGB");
        // The image is one pixel wide and two tall. The first row written is the top pixel and the
        // second is the bottom one.
        RawImage image(1, 2, alpha);
        const uint8_t top[4] = {10, 20, 30, 40}, bottom[4] = {50, 60, 70, 80};
        std::memcpy(image.pixels, top, image.channels);
        std::memcpy(image.pixels + image.channels, bottom, image.channels);
        ASSERT_TRUE(Png::WriteFile(image, temp_ / "in.png", alpha));

        const std::string converted = ConvertToString(ConvertPngImage, temp_ / "in.png");
        auto back = Png::DecodeMemory({reinterpret_cast<const uint8_t*>(converted.data()), converted.size()}, "back");
        ASSERT_TRUE(back);
        EXPECT_EQ(back->fileHasAlpha, alpha ? 1 : 0);
        // Decoded pixels sit four bytes apart even for RGB input, so the second row starts at
        // offset 4. Only three bytes are compared because RGB has no alpha. The swapped rows show
        // the vertical flip.
        EXPECT_EQ(std::memcmp(back->pixels, bottom, 3), 0);
        EXPECT_EQ(std::memcmp(back->pixels + 4, top, 3), 0);
    }
    // An unreadable PNG leaves the writer empty.
    EXPECT_TRUE(ConvertToString(ConvertPngImage, temp_ / "missing.png").empty());
}

}  // namespace
}  // namespace orv::test
