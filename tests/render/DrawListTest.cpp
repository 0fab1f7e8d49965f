// The CPU half of a frame, without a device: camera choice and order, the camera buffer's
// packing for several alignments, and light assignment limits.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "render/DrawList.h"
#include "scene/Camera.h"

namespace {

using orv::CameraBufferLayout;

// The target is a stand-in (only its presence is read here); it is dropped before the camera
// goes, which would otherwise leave the target's camera list.
struct DropTarget {
    void operator()(orv::Camera* camera) const {
        camera->target = nullptr;
        camera->targetKind = orv::Camera::Target_None;
        delete camera;
    }
};
using CameraPtr = std::unique_ptr<orv::Camera, DropTarget>;

CameraPtr WindowCamera(float order) {
    CameraPtr camera(new orv::Camera(64, 64, 0));
    camera->targetKind = orv::Camera::Target_Window;
    camera->target = camera.get();
    camera->renderOrder = order;
    return camera;
}

TEST(CameraBufferLayoutTest, SixteenCamerasAndTheBlitSlotFitWithoutOverlapForEveryAlignment) {
    for (const uint64_t alignment : {16ull, 64ull, 256ull}) {
        SCOPED_TRACE(alignment);
        const CameraBufferLayout layout = CameraBufferLayout::For(alignment);
        EXPECT_EQ(layout.stride % alignment, 0u);
        EXPECT_GE(layout.stride, CameraBufferLayout::kBlockSize);
        const uint64_t lastCameraEnd = layout.SlotOffset(orv::kMaxFrameCameras - 1, 1) + CameraBufferLayout::kBlockSize;
        EXPECT_LE(lastCameraEnd, layout.BlitOffset());
        EXPECT_EQ(layout.BlitOffset() % alignment, 0u);
        EXPECT_LE(layout.BlitOffset() + CameraBufferLayout::kBlockSize, layout.size);
    }
}

TEST(CameraBufferLayoutTest, PackingPutsEachCamerasTwoBlocksAtItsSlots) {
    const CameraBufferLayout layout = CameraBufferLayout::For(256);
    std::vector<CameraPtr> owned;
    orv::FrameCameras frame;
    for (int i = 0; i < 16; ++i) {
        owned.push_back(WindowCamera(float(i)));
        owned.back()->sceneBlock.clearColor = orv::Color(float(i), 0, 0, 1);
        owned.back()->canvasBlock.clearColor = orv::Color(0, float(i), 0, 1);
        frame.screen.push_back(owned.back().get());
    }
    std::vector<uint8_t> data(layout.size + 64, 0xAB);  // 64 guard bytes past the end
    orv::PackCameraBlocks(frame, layout, data.data());
    for (uint32_t i = 0; i < 16; ++i) {
        orv::CameraBlock block0, block1;
        std::memcpy(&block0, data.data() + layout.SlotOffset(i, 0), sizeof(block0));
        std::memcpy(&block1, data.data() + layout.SlotOffset(i, 1), sizeof(block1));
        EXPECT_EQ(block0.clearColor.r, float(i));
        EXPECT_EQ(block1.clearColor.g, float(i));
    }
    for (uint64_t b = layout.BlitOffset(); b < data.size(); ++b) ASSERT_EQ(data[b], 0xAB) << b;
}

TEST(FrameCamerasTest, ChoosesEnabledCamerasWithATargetSortedByRenderOrder) {
    auto late = WindowCamera(2), early = WindowCamera(-1), disabled = WindowCamera(0), blit = WindowCamera(0),
         untargeted = WindowCamera(0), texture = WindowCamera(5);
    disabled->enabled = false;
    untargeted->target = nullptr;
    texture->targetKind = orv::Camera::Target_RenderTexture;
    orv::FrameCameras frame;
    frame.Select({late.get(), early.get(), disabled.get(), blit.get(), untargeted.get(), texture.get()}, blit.get());
    ASSERT_EQ(frame.screen.size(), 2u);
    EXPECT_EQ(frame.screen[0], early.get());
    EXPECT_EQ(frame.screen[1], late.get());
    ASSERT_EQ(frame.renderTexture.size(), 1u);
    // Render-texture cameras come first in the frame's camera index.
    EXPECT_EQ(frame.At(0), texture.get());
    EXPECT_EQ(frame.At(1), early.get());
}

TEST(FrameCamerasTest, SixteenCamerasAreAcceptedAndTheSeventeenthIsFatal) {
    std::vector<CameraPtr> owned;
    std::vector<orv::Camera*> cameras;
    for (int i = 0; i < 17; ++i) {
        owned.push_back(WindowCamera(float(i)));
        cameras.push_back(owned.back().get());
    }
    orv::FrameCameras frame;
    frame.Select({cameras.begin(), cameras.begin() + 16}, nullptr);
    EXPECT_EQ(frame.Count(), 16u);
    EXPECT_DEATH([&]() noexcept { frame.Select(cameras, nullptr); }(), "Maximum render cameras exceeded! Max of 16 per frame");
}

}  // namespace
