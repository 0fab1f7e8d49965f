#pragma once
// The GPU-memory steps of every frame begin and of shutdown, in their required order.
namespace vk {

/// Frame begin: waits for the staging fence and every window's in-flight fence, applies the
/// queued descriptor writes, begins the staging command buffer, runs the queued buffer
/// commands, destroys the deferred objects, submits the staged copies (signalling the staging
/// semaphore), uploads queued textures and empties the frame arena. The frame's render
/// submission then waits on the staging semaphore when TakeStagingSignal says so.
void FlushFrameTransfers();

/// Shutdown, after the device went idle: the deferred objects and the queued buffer commands run
/// one last time (writes are dropped), then the memory system is torn down.
void ShutdownGpuMemory();

}  // namespace vk
