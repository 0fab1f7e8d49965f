// The engine cursor under Xvfb: the arrow packed by the build becomes the main window's cursor,
// its tip where the hot spot is; without the image nothing is installed.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "core/EngineState.h"
#include "core/image/Image.h"
#include "resources/GrovPack.h"
#include "resources/Resources.h"
#include "runtime/WindowCallbacks.h"
#include "tests/support/BuiltPack.h"
#include "tests/core/TempFolder.h"
#include "tests/support/GpuTestContext.h"

namespace {

namespace fs = std::filesystem;

class EngineCursorGpuTest : public orv::test::GpuWindowContext {
protected:
    void SetUp() override {
        GpuWindowContext::SetUp();
        Orv::RegisterMainThread();
    }
    void TearDown() override {
        if (Orv::engineCursor) glfwDestroyCursor(Orv::engineCursor);
        Orv::engineCursor = nullptr;
        orv::Resources::Shutdown();
        GpuWindowContext::TearDown();
    }
    orv::test::TempFolder temp_{true};
};

TEST_F(EngineCursorGpuTest, TheBuiltPacksArrowBecomesTheMainWindowsCursor) {
    fs::copy_file(orv::test::BuiltPackPath(), "resources.grov");
    orv::Resources::Init(false);
    Orv::LoadEngineCursor();
    EXPECT_NE(Orv::engineCursor, nullptr);

    // The hot spot (1, 2) is the arrow's opaque tip; the corner beside it is see-through.
    const orv::sptr<orv::Image*> image = orv::Resources::LoadImage(".engine/cursors/orv_cursor.png");
    ASSERT_TRUE(image);
    ASSERT_EQ(image->channels, 4);
    const auto alphaAt = [&](uint32_t x, uint32_t y) { return image->pixels[(y * image->width + x) * 4 + 3]; };
    EXPECT_EQ(alphaAt(1, 2), 255);
    EXPECT_EQ(alphaAt(0, 0), 0);
}

TEST_F(EngineCursorGpuTest, WithoutTheImageNoCursorIsInstalled) {
    fs::create_directories("packed");
    ASSERT_TRUE(orv::GrovPack::PackFolder("packed", "resources.grov"));
    orv::Resources::Init(false);
    Orv::LoadEngineCursor();
    EXPECT_EQ(Orv::engineCursor, nullptr);
}

}  // namespace
