#pragma once
// A whole-frame fixture with the debug tools started the way the engine starts them: the main
// thread registered, FreeType up, the build's resource pack open (the debug font comes from it),
// a window camera as the main camera, then `Debug::Init`. The fixture fails a test on any
// validation error.
#include <string>

#include "core/EngineState.h"
#include "devtools/DebugOverlay.h"
#include "devtools/Watch.h"
#include "gpu/VulkanDevice.h"
#include "scene/Scene.h"
#include "tests/render/FrameGpuFixture.h"
#include "tests/support/BuiltPack.h"
#include "ui/FontRasterizer.h"

namespace devtoolstest {

class DebugToolsGpuFixture : public rendertest::FrameGpuFixture {
protected:
    /// Call from SetUp after `FrameGpuFixture::SetUp`; `clear` is the main camera's colour.
    void StartDebugTools(orv::Color clear) {
        Orv::RegisterMainThread();
        orv::FontRasterizer::Init();
        savedPackName = orv::test::OpenBuiltPack();
        camera = MakeWindowCamera(clear);
        orv::Debug::Init();
    }
    /// Call from TearDown before `FrameGpuFixture::TearDown`, after the test's own objects.
    void StopDebugTools() {
        vkDeviceWaitIdle(vk::device);
        orv::Scene* debugScene = orv::Debug::debugScene;
        orv::Debug::Shutdown();
        orv::Debug::ClearWatches();
        delete debugScene;  // the engine destroys every scene before the debug tools shut down
        camera = {};
        orv::test::CloseBuiltPack(savedPackName);
    }

    orv::sptr<orv::Camera*> camera;

private:
    std::string savedPackName;
};

}  // namespace devtoolstest
