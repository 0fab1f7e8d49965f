#include "gpu/memory/EngineBufferPools.h"

#include "core/EngineState.h"

namespace Graphics {

// Never destroyed: after a failed start-up shutdown never clears them, and destroying their
// buffers while static destructors run would reach state that is already gone. The process's
// end returns their memory.
orv::BufferPool<MatrixSlot>& spareMatrixPool = *new orv::BufferPool<MatrixSlot>(MatrixSlot{});
orv::BufferPool<MatrixSlot>& transformPool = *new orv::BufferPool<MatrixSlot>(MatrixSlot::Identity());
orv::BufferPool<LightingSlot>& lightingPool = *new orv::BufferPool<LightingSlot>(LightingSlot{});

void InitBufferPools() {
    spareMatrixPool.Init(16, 0);
    transformPool.Init(500, 0);
    if (Orv::lightingAvailable) lightingPool.Init(500, 0);
}

void ClearBufferPools() {
    spareMatrixPool.Clear();
    transformPool.Clear();
    if (Orv::lightingAvailable) lightingPool.Clear();
}

}  // namespace Graphics
