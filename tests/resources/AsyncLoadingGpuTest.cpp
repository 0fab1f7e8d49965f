// Asynchronous loads on lavapipe: fetched textures and meshes equal what the synchronous
// loaders make, from the pack and the override folder; settings and the filter reach the
// texture; invalid handles, refused and missing paths, files that do not decode; and the
// main-thread guard of every operation.
#include <chrono>
#include <stdexcept>
#include <thread>

#include "core/Task.h"
#include "resources/AsyncLoading.h"
#include "tests/resources/LoaderTestSupport.h"

namespace orv::test {
namespace {

// The task system is started after the base setup and shut down before the base teardown. This
// ordering stops workers before whatever the base fixture releases. ResetForTests on both sides
// keeps one test's tasks from reaching the next.
class AsyncLoadingGpuTest : public LoaderGpuTest {
protected:
    void SetUp() override {
        LoaderGpuTest::SetUp();
        Task::ResetForTests();
        Task::Init();
    }
    void TearDown() override {
        Task::Shutdown();
        Task::ResetForTests();
        LoaderGpuTest::TearDown();
    }
};

TEST_F(AsyncLoadingGpuTest, FetchedTexturesAndMeshesEqualTheSynchronousLoaders) {
    // The two pictures differ in size and seed, so the fetched texture shows whether the pack or
    // the override folder served it.
    const PngFixture packed = MakePng(16, 8, 1), overridden = MakePng(9, 5, 2);
    PutFile("packed/a.png", packed.file);
    PutFile("resources/a.png", overridden.file);
    PutFile("packed/shapes.m3r", MakeM3r());
    PutFile("resources/quad.fbx", FixtureBytes("resources/fbx/quad_tri_bin.fbx"));
    // The pack's quad.fbx holds no model, so the FBX load is issued only with the override on,
    // where the disk copy shadows it. With the override off the handle stays default and is never
    // fetched.
    PutFile("packed/quad.fbx", "the pack's copy is shadowed");
    for (const bool override : {false, true}) {
        SCOPED_TRACE(override ? "override on" : "override off");
        // Start runs once per pass, and the Shutdown at the end of the loop body must come before
        // the next Start.
        Start(override);
        const PngFixture& expected = override ? overridden : packed;
        AsyncLoadHandle texture = Resources::AsyncLoad_Texture("a.png", 0, nullptr);
        AsyncLoadHandle m3r = Resources::AsyncLoad_Model("shapes.m3r");
        AsyncLoadHandle fbx = override ? Resources::AsyncLoad_Model("quad.fbx") : AsyncLoadHandle{};
        ASSERT_TRUE(texture.IsValid());
        ASSERT_TRUE(m3r.IsValid());

        const sptr<Texture*> fetched = Resources::FetchAsync_Texture(texture);
        // Fetching consumes the handle: it turns invalid as soon as the result is taken.
        EXPECT_FALSE(texture.IsValid());
        ExpectTexture(fetched, expected);
        // The synchronous load of the same path serves as the reference for the sampler and mip
        // settings.
        const sptr<Texture*> loaded = Resources::LoadTexture("a.png", 0, nullptr);
        EXPECT_EQ(fetched->magFilter, loaded->magFilter);
        EXPECT_EQ(fetched->minFilter, loaded->minFilter);
        EXPECT_EQ(fetched->mipLevels, loaded->mipLevels);

        const std::vector<sptr<Mesh*>> fetchedMeshes = Resources::FetchAsync_Model(m3r);
        ASSERT_EQ(fetchedMeshes.size(), 3u);
        ExpectSameMeshes(fetchedMeshes, Resources::LoadModel("shapes.m3r"));
        meshes_.insert(meshes_.end(), fetchedMeshes.begin(), fetchedMeshes.end());
        if (override) {
            const std::vector<sptr<Mesh*>> fbxMeshes = Resources::FetchAsync_Model(fbx);
            ASSERT_FALSE(fbxMeshes.empty());
            ExpectSameMeshes(fbxMeshes, Resources::LoadModel("quad.fbx"));
            meshes_.insert(meshes_.end(), fbxMeshes.begin(), fbxMeshes.end());
        }
        Resources::Shutdown();
    }
}

TEST_F(AsyncLoadingGpuTest, SettingsAndTheFilterReachTheTexture) {
    PutFile("packed/a.png", MakePng(16, 8, 5).file);
    Start(false);
    TextureSettings settings;
    // mipmaps = 0 gives one level. With filter 0 this gives nearest sampling. The default request,
    // with filter 1 and no settings, gives linear sampling and 5 levels for 16x8, one per halving
    // of the larger side from 16 down to 1.
    settings.mipmaps = 0;
    settings.readWrite = 1;
    AsyncLoadHandle withSettings = Resources::AsyncLoad_Texture("a.png", 0, &settings);
    AsyncLoadHandle defaults = Resources::AsyncLoad_Texture("a.png", 1, nullptr);
    const sptr<Texture*> custom = Resources::FetchAsync_Texture(withSettings);
    const sptr<Texture*> plain = Resources::FetchAsync_Texture(defaults);
    ASSERT_TRUE(custom && plain);
    EXPECT_EQ(custom->mipLevels, 1u);
    EXPECT_TRUE(custom->IsReadWrite());
    EXPECT_EQ(custom->magFilter, VK_FILTER_NEAREST);
    EXPECT_EQ(custom->minFilter, VK_FILTER_NEAREST);
    EXPECT_EQ(plain->mipLevels, 5u);
    EXPECT_FALSE(plain->IsReadWrite());
    EXPECT_EQ(plain->minFilter, VK_FILTER_LINEAR);
}

TEST_F(AsyncLoadingGpuTest, InvalidHandlesRefusedPathsAndUndecodableFiles) {
    // A texture under Shaders is refused up front, with a warning that the folder is unsafe.
    PutFile("packed/Shaders/a.png", MakePng(2, 2, 1).file);
    PutFile("packed/text.png", "not a picture");
    PutFile("packed/junk.bin", "neither M3R nor FBX");
    Start(false);

    AsyncLoadHandle none;
    // A default-constructed handle is never ready.
    EXPECT_FALSE(AsyncLoadIsReady(none));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Resources::AsyncLoad_Texture("Shaders/a.png", 1, nullptr).IsValid());
    EXPECT_FALSE(Resources::AsyncLoad_Model("./Shaders/missing.m3r").IsValid());  // refused before the lookup
    EXPECT_NE(testing::internal::GetCapturedStderr().find("'Resources\\Shaders' folder is unsafe"), std::string::npos);
    // A missing path fails in the load call itself, which logs the open error and returns an
    // invalid handle.
    EXPECT_FALSE(Resources::AsyncLoad_Texture("missing.png", 1, nullptr).IsValid());
    EXPECT_EQ(LoggedErrors().back(), "Could not open file: 'missing.png'.");
    EXPECT_FALSE(Resources::AsyncLoad_Model("missing.m3r").IsValid());
    EXPECT_EQ(LoggedErrors().back(), "Could not open file: 'missing.m3r'.");

    // Fetched once; the second fetch finds the handle invalid. The worker prints the decoder's
    // message, naming the file in the pack (a leading separator names the root).
    testing::internal::CaptureStdout();
    AsyncLoadHandle text = Resources::AsyncLoad_Texture("/text.png", 1, nullptr);
    AsyncLoadHandle junk = Resources::AsyncLoad_Model("junk.bin");
    ASSERT_TRUE(text.IsValid() && junk.IsValid());
    // Both workers finish before any fetch, so neither logs after the errors checked below
    // (a loaded machine can hold a worker back for long).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Readiness is polled every millisecond for up to 30 seconds.
    while ((!AsyncLoadIsReady(text) || !AsyncLoadIsReady(junk)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(AsyncLoadIsReady(text) && AsyncLoadIsReady(junk));
    // A file that does not decode fetches as null, and the handle is spent all the same.
    EXPECT_FALSE(Resources::FetchAsync_Texture(text));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("'resources.grov/text.png' is not a recognized type"),
              std::string::npos);
    EXPECT_FALSE(Resources::FetchAsync_Texture(text));
    EXPECT_EQ(LoggedErrors().back(), "Resources::FetchAsync_Texture() 'Invalid task'");
    EXPECT_TRUE(Resources::FetchAsync_Model(junk).empty());
    EXPECT_TRUE(Resources::FetchAsync_Model(junk).empty());
    EXPECT_EQ(LoggedErrors().back(), "Resources::FetchAsync_Model() 'Invalid task'");

    // The pack opened at a resource's offset reads its content.
    std::ifstream pack;
    // GetFileInfo gives the resource's offset in the pack, and OpenPackAt positions the stream
    // there. The first 13 bytes are therefore the stored text.
    Resources::OpenPackAt(pack, Resources::GetFileInfo("text.png").offset);
    std::string start(13, '\0');
    pack.read(start.data(), 13);
    EXPECT_EQ(start, "not a picture");
}

// Each operation, run on a fresh thread, must throw a runtime_error whose text names that
// operation. Stderr is captured only to keep the output quiet and is then discarded.
TEST_F(AsyncLoadingGpuTest, EveryOperationOffTheMainThreadIsFatalNamingIt) {
    PutFile("packed/a.png", MakePng(2, 2, 1).file);
    Start(false);
    AsyncLoadHandle handle = Resources::AsyncLoad_Texture("a.png", 1, nullptr);
    const uint8_t filter = 1;
    struct Case {
        const char* context;
        std::function<void()> call;
    };
    const Case cases[] = {
        {"Resources::AsyncLoad_Texture()", [&] { Resources::AsyncLoad_Texture("a.png", filter, nullptr); }},
        {"Resources::AsyncLoad_Model()", [] { Resources::AsyncLoad_Model("a.png"); }},
        {"Resources::FetchAsync_Texture()", [&] { Resources::FetchAsync_Texture(handle); }},
        {"Resources::FetchAsync_Model()", [&] { Resources::FetchAsync_Model(handle); }},
        {"AsyncLoadIsReady()", [&] { AsyncLoadIsReady(handle); }},
    };
    for (const Case& c : cases) {
        std::string message;
        testing::internal::CaptureStderr();
        // The thread is joined before message is read, so the write through the reference is
        // complete when it is checked.
        std::thread([&] {
            try {
                c.call();
            } catch (const std::runtime_error& error) {
                message = error.what();
            }
        }).join();
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(message, std::string("Thread Unsafe function called on secondary thread. context: '") + c.context + "'");
    }
    // Each off-thread call threw before taking the result, so the handle can still be fetched on
    // the main thread.
    EXPECT_TRUE(handle.IsValid());  // nothing was taken
    EXPECT_TRUE(Resources::FetchAsync_Texture(handle));
}

}  // namespace
}  // namespace orv::test
