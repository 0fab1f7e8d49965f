#pragma once
// The engine's 16-byte global uniform block (ORV_MISC in the shaders): made at start-up,
// rewritten at every frame begin, freed at shutdown.
#include "gpu/memory/Buffer.h"

namespace Graphics {

/// The block as the shaders read it.
struct GlobalsBlock {
    float shaderTime = 0.0f;  ///< seconds, wraps to 0 past 65536
    float padding = 0.0f;     ///< never read
    float width = 0.0f;       ///< main window framebuffer width, pixels
    float height = 0.0f;      ///< main window framebuffer height, pixels
};
static_assert(sizeof(GlobalsBlock) == 16);

/// The host-visible uniform buffer holding the block; null before CreateGlobalsBuffer.
extern vk::Buffer globalsBuffer;

/// Creates the 16-byte buffer (start-up, once the memory system is up).
void CreateGlobalsBuffer();
/// Queues this frame's values for the next staging flush; nothing when the buffer is null.
void WriteGlobalsBuffer(const GlobalsBlock& block);
/// Frees the buffer and releases the handle (shutdown); nothing when it is already null.
void FreeGlobalsBuffer();

}  // namespace Graphics
