// The asynchronous loads' worker half on the real pool: 200 PNG, M3R and FBX loads in flight
// at once, from the pack and the override folder, each decoding to what the serial readers
// give. No device: the results are taken from the task system as the fetches take them. Also
// run under ThreadSanitizer.
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Task.h"
#include "resources/AsyncLoading.h"
#include "resources/fbx/FbxImport.h"
#include "tests/resources/LoaderTestSupport.h"

namespace orv::test {
namespace {

class AsyncWorkersThreadTest : public ResourceTest {
protected:
    void SetUp() override {
        ResourceTest::SetUp();
        Task::ResetForTests();
        Task::Init();
    }
    void TearDown() override {
        Task::Shutdown();
        Task::ResetForTests();
        Resources::Shutdown();
    }
    TempFolder temp_{true};
};

/// What the serial readers make of a model resource.
ModelData SerialModel(const std::string& path) {
    const std::vector<uint8_t> bytes = Resources::LoadBytes(path);
    if (bytes.size() >= 3 && std::string(bytes.begin(), bytes.begin() + 3) == "M3R") {
        std::istringstream in(std::string(bytes.begin(), bytes.end()));
        return Resources::DecodeM3r(in, uint32_t(bytes.size()), -1);
    }
    return Fbx::Import(bytes.data(), uint32_t(bytes.size()), true);
}

TEST_F(AsyncWorkersThreadTest, TwoHundredLoadsInFlightDecodeAsTheSerialReadersDo) {
    std::vector<std::string> textures, models;
    for (uint8_t i = 0; i < 12; ++i) {
        const std::string name = "Textures/t" + std::to_string(i) + ".png";
        // Every third picture is overridden by a different one on the disk.
        PutFile("packed/" + name, MakePng(24 + i * 5, 16 + i * 3, i).file);
        if (i % 3 == 0) PutFile("resources/" + name, MakePng(10 + i, 7, uint8_t(100 + i)).file);
        textures.push_back(name);
    }
    PutFile("packed/Models/shapes.m3r", MakeM3r());
    PutFile("packed/Models/quad.fbx", FixtureBytes("resources/fbx/quad_tri_bin.fbx"));
    PutFile("resources/Models/shapes.fbx", FixtureBytes("resources/fbx/shapes_ascii.fbx"));
    models = {"Models/shapes.m3r", "Models/quad.fbx", "Models/shapes.fbx"};
    fs::create_directories("packed");
    ASSERT_TRUE(GrovPack::PackFolder("packed", "resources.grov"));
    Resources::Init(true);

    struct Load {
        std::string path;
        bool texture;
        uint8_t filter;
        AsyncLoadHandle handle;
    };
    std::vector<Load> loads;
    for (int i = 0; i < 200; ++i) {
        const bool texture = i % 4 != 3;
        const std::string& path = texture ? textures[i % textures.size()] : models[i % models.size()];
        const uint8_t filter = uint8_t(i & 1);
        loads.push_back({path, texture, filter,
                         texture ? Resources::AsyncLoad_Texture(path, filter, nullptr)
                                 : Resources::AsyncLoad_Model(path)});
        ASSERT_TRUE(loads.back().handle.IsValid()) << path;
    }
    // Taken in reverse, so many finish before they are asked for and some are waited on.
    for (auto load = loads.rbegin(); load != loads.rend(); ++load) {
        SCOPED_TRACE(load->path);
        void* result = Task::GetResult(load->handle.id);
        ASSERT_NE(result, nullptr);
        if (load->texture) {
            std::unique_ptr<Resources::AsyncTextureResult> decoded(static_cast<Resources::AsyncTextureResult*>(result));
            const sptr<Image*> serial = Resources::LoadImage(load->path);
            ASSERT_TRUE(decoded->image && serial);
            EXPECT_EQ(decoded->image->width, serial->width);
            EXPECT_EQ(PixelsOf(*decoded->image), PixelsOf(*serial));
            EXPECT_EQ(decoded->filter, load->filter);
        } else {
            std::unique_ptr<ModelData> decoded(static_cast<ModelData*>(result));
            const ModelData serial = SerialModel(load->path);
            ASSERT_GT(serial.meshCount, 0u);
            ExpectSameModel(*decoded, serial);
        }
    }
    for (const std::string& error : LoggedErrors()) EXPECT_EQ(error.find("Could not"), std::string::npos) << error;
}

}  // namespace
}  // namespace orv::test
