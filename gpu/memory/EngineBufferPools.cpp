#include "gpu/memory/EngineBufferPools.h"

#include "core/EngineState.h"

namespace Graphics {

orv::BufferPool<MatrixSlot> spareMatrixPool{MatrixSlot{}};
orv::BufferPool<MatrixSlot> transformPool{MatrixSlot::Identity()};
orv::BufferPool<LightingSlot> lightingPool{LightingSlot{}};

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
