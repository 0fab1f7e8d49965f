#include "core/Checkpoints.h"

namespace Orv {

uint16_t checkpoints[kMaxCheckpoints] = {};
int32_t checkpointCount = 0;

void PushCheckpoint(uint16_t id) {
    if (checkpointCount < kMaxCheckpoints) {
        checkpoints[checkpointCount++] = id;
        return;
    }
    checkpoints[kMaxCheckpoints - 1] = id;
}

void ClearCheckpoints() { checkpointCount = 0; }

}  // namespace Orv

namespace orv {

namespace {
// Indexed by checkpoint id. Start-up ids and per-frame ids are interleaved because ids were
// assigned as stages were added; the order here is the id order, not the execution order.
constexpr const char* kCheckpointNames[kCheckpointNameCount] = {
    "FAILURE",
    "engineStart",
    "vkRenderPrep_Begin",
    "vkRender_Begin",
    "vkRenderPresent_Begin",
    "fl_update",
    "fl_commandConsole",
    "fl_componentUpdates",
    "fl_sceneUpdate",
    "System_Init",
    "Graphics_Init",
    "Canvas_Init",
    "Task_Init",
    "FactoryHub_Init",
    "FontRasterizer_Init",
    "Texture_Init",
    "Orv_Init",
    "Mesh_Init",
    "Material_Init",
    "Blitting_Init",
    "VkRender_Init",
    "Debug_Init",
    "CommandConsole_Init",
    "cbBeforeFirstFrame",
    "flBeginFrame",
    "flPostFrameTransform3D",
    "flBlittingFrameUpdate",
    "Resources_Init",
};
}  // namespace

const char* CheckpointName(uint16_t id) { return id < kCheckpointNameCount ? kCheckpointNames[id] : "unknown"; }

}  // namespace orv
