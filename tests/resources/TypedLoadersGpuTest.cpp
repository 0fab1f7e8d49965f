// The decoding loaders on lavapipe: images and textures from the pack, the override folder and
// files outside the resource tree; the "Shaders" guard, missing files and files that are not
// PNG; the filter byte and the texture settings; models from M3R and FBX content.
#include <functional>

#include "render/Texture.h"
#include "resources/fbx/FbxImport.h"
#include "tests/resources/LoaderTestSupport.h"

namespace orv::test {
namespace {

using TypedLoadersGpuTest = LoaderGpuTest;

TEST_F(TypedLoadersGpuTest, ImagesAndTexturesComeFromThePackTheOverrideFolderAndTheDisk) {
    // The three pictures differ in size, so a load from the wrong source shows as wrong pixels.
    const PngFixture packed = MakePng(16, 8, 1), overridden = MakePng(9, 5, 2), disk = MakePng(7, 3, 3);
    PutFile("packed/Textures/a.png", packed.file);
    PutFile("resources/Textures/a.png", overridden.file);
    // Not made the working folder, so its files lie outside the resource tree.
    TempFolder outside;  // not under the working folder
    PutFile(outside / "picture.png", disk.file);
    Start(false);
    for (const bool override : {false, true}) {
        SCOPED_TRACE(override ? "override on" : "override off");
        // The second pass restarts with override on; the first pass uses the resources Start
        // began.
        if (override) {
            Resources::Shutdown();
            Resources::Init(true);
        }
        const PngFixture& expected = override ? overridden : packed;
        const sptr<Image*> image = Resources::LoadImage("Textures/a.png");
        ASSERT_TRUE(image);
        EXPECT_EQ(PixelsOf(*image), expected.pixels);
        ExpectTexture(Resources::LoadTexture("Textures/a.png", 1, nullptr), expected);
        // The override line must stay absent from the print history through the first pass and
        // appear in the second.
        EXPECT_EQ(WasPrinted("RESOURCE OVERRIDE: ./resources/Textures/a.png"), override);

        // The disk loaders read the given path directly, so they give the same picture with
        // override off or on.
        const sptr<Image*> diskImage = Resources::LoadDiskImage(outside / "picture.png");
        ASSERT_TRUE(diskImage);
        EXPECT_EQ(PixelsOf(*diskImage), disk.pixels);
        ExpectTexture(Resources::LoadDiskTexture(outside / "picture.png", 1, nullptr), disk);
    }
}

TEST_F(TypedLoadersGpuTest, RefusedMissingAndUndecodableFilesGiveEmptyResults) {
    const PngFixture png = MakePng(4, 4, 9);
    PutFile("packed/Shaders/x.png", png.file);
    PutFile("packed/Shaders/m.m3r", MakeM3r());
    PutFile("packed/text.png", "not a picture");
    PutFile("packed/model.bin", "neither M3R nor FBX");
    PutFile("text.png", "not a picture");
    fs::create_directories("folder.png");
    Start(false);
    const uint8_t filter = 1;
    struct Case {
        const char* what;
        std::function<bool()> loads;  // whether the loader gave a result
        std::string error;            // the newest logged error afterwards ("" for none checked)
        bool popup = false;           // the "Shaders" popup was shown (on standard error)
        bool decoderMessage = false;  // the PNG decoder said why (on standard output)
    };
    // Files under Shaders give the popup on standard error; missing files and folders give the
    // open error; a non-PNG file gives the decoder's message on standard output.
    const Case cases[] = {
        {"image under Shaders", [] { return bool(Resources::LoadImage("Shaders/x.png")); }, "", true},
        {"texture under ./Shaders", [&] { return bool(Resources::LoadTexture("./Shaders/x.png", filter, nullptr)); },
         "", true},
        {"model under Shaders", [] { return !Resources::LoadModel("Shaders/m.m3r").empty(); }, "", true},
        {"missing image", [] { return bool(Resources::LoadImage("none.png")); }, "Could not open file: 'none.png'."},
        {"missing texture", [&] { return bool(Resources::LoadTexture("none.png", filter, nullptr)); },
         "Could not open file: 'none.png'."},
        {"missing model", [] { return !Resources::LoadModel("none.m3r").empty(); },
         "Could not open file: 'none.m3r'."},
        {"missing under Shaders", [] { return bool(Resources::LoadImage("Shaders/none.png")); },
         "Could not open file: 'Shaders/none.png'."},
        {"missing disk image", [] { return bool(Resources::LoadDiskImage("none.png")); },
         "Could not open file: 'none.png'."},
        {"disk folder", [&] { return bool(Resources::LoadDiskTexture("folder.png", filter, nullptr)); },
         "Could not open file: 'folder.png'."},
        {"image not PNG", [] { return bool(Resources::LoadImage("text.png")); }, "", false, true},
        {"texture not PNG", [&] { return bool(Resources::LoadTexture("text.png", filter, nullptr)); }, "", false, true},
        {"disk texture not PNG", [&] { return bool(Resources::LoadDiskTexture("text.png", filter, nullptr)); }, "",
         false, true},
        {"model neither M3R nor FBX", [] { return !Resources::LoadModel("model.bin").empty(); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both streams are captured for each case and read back after it, so each case's output is
        // checked on its own.
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        EXPECT_FALSE(c.loads());
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("'Resources\\Shaders' folder is unsafe to read from") != std::string::npos, c.popup);
        // Cases with an empty error leave the newest logged error unchecked.
        if (!c.error.empty()) {
            EXPECT_EQ(LoggedErrors().back(), c.error);
        }
        if (c.decoderMessage) {
            EXPECT_NE(out.find("is not a recognized type"), std::string::npos) << out;
        }
    }
}

TEST_F(TypedLoadersGpuTest, OneFilterByteSetsBothFiltersAndNullSettingsMeanTheDefaults) {
    PutFile("packed/a.png", MakePng(16, 8, 4).file);
    Start(false);
    // The same byte must land in both the magnification and the minification filter.
    for (const uint8_t filter : {uint8_t(VK_FILTER_NEAREST), uint8_t(VK_FILTER_LINEAR)}) {
        const sptr<Texture*> texture = Resources::LoadTexture("a.png", filter, nullptr);
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->magFilter, filter);
        EXPECT_EQ(texture->minFilter, filter);
        // The defaults: the full mip chain, anisotropy, no CPU copy.
        EXPECT_EQ(texture->mipLevels, 5u);
        EXPECT_TRUE(texture->anisotropy);
        EXPECT_FALSE(texture->IsReadWrite());
    }
    TextureSettings settings;
    // Zero mipmaps leaves one level; readWrite keeps a CPU copy; anisotropy 0 turns it off.
    settings.mipmaps = 0;
    settings.readWrite = 1;
    settings.anisotropy = 0;
    const sptr<Texture*> texture = Resources::LoadTexture("a.png", 1, &settings);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->mipLevels, 1u);
    EXPECT_FALSE(texture->anisotropy);
    EXPECT_TRUE(texture->IsReadWrite());
}

TEST_F(TypedLoadersGpuTest, ModelsFromM3rAndFbxBecomeAppliedMeshes) {
    const std::string m3r = MakeM3r();
    PutFile("packed/Models/shapes.m3r", m3r);
    for (const char* fbx : {"quad_tri_bin.fbx", "shapes_ascii.fbx"})
        PutFile(std::string("packed/Models/") + fbx, FixtureBytes(std::string("resources/fbx/") + fbx));
    Start(false);

    // M3R: the meshes as encoded, the empty record as an empty mesh, uploaded with bounds.
    const ModelData encoded = orv::test::DecodeM3r(m3r);
    // The loaded meshes are kept in the fixture's meshes_.
    meshes_ = Resources::LoadModel("Models/shapes.m3r");
    ASSERT_EQ(meshes_.size(), 3u);
    for (uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const std::vector<uint8_t> bytes = VertexBytes(encoded.meshes[i]);
        EXPECT_EQ(VertexBytes(*meshes_[i]), bytes);
        EXPECT_EQ(meshes_[i]->GetIndices(), IndicesOf(encoded.meshes[i]));
        // Reads the uploaded vertex buffer back from the GPU, so the check covers the upload too,
        // not only the CPU copy.
        EXPECT_EQ(ReadPooled(meshes_[i]->vertexBuffer), bytes);
    }
    // The third record is empty and still gives a mesh, with no vertices and no indices.
    EXPECT_EQ(meshes_[2]->vertexCount, 0u);
    EXPECT_EQ(meshes_[2]->indexCount, 0u);

    // FBX: what the importer gives with welding, mesh for mesh.
    for (const char* fbx : {"quad_tri_bin.fbx", "shapes_ascii.fbx"}) {
        SCOPED_TRACE(fbx);
        const std::string bytes = FixtureBytes(std::string("resources/fbx/") + fbx);
        const ModelData imported =
            Fbx::Import(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()), true);
        ASSERT_GT(imported.meshCount, 0u);
        const std::vector<sptr<Mesh*>> meshes = Resources::LoadModel(std::string("Models/") + fbx);
        ASSERT_EQ(meshes.size(), imported.meshCount);
        for (uint32_t i = 0; i < imported.meshCount; ++i) {
            EXPECT_EQ(VertexBytes(*meshes[i]), VertexBytes(imported.meshes[i]));
            EXPECT_EQ(meshes[i]->GetIndices(), IndicesOf(imported.meshes[i]));
        }
        // The FBX meshes are added to meshes_ along with the M3R ones.
        meshes_.insert(meshes_.end(), meshes.begin(), meshes.end());
    }
}

}  // namespace
}  // namespace orv::test
