#pragma once
// The engine's per-object uniform slot pools, made with the first window. Never destroyed: they
// end with the process (ClearBufferPools frees their buffers at shutdown).
#include <cstdint>

#include "gpu/memory/BufferPool.h"

namespace Graphics {

/// A 64-byte column-major 4×4 matrix as a transform slot holds it.
struct MatrixSlot {
    float values[16]{};
    /// The identity matrix.
    static MatrixSlot Identity() {
        MatrixSlot m;
        m.values[0] = m.values[5] = m.values[10] = m.values[15] = 1.0f;
        return m;
    }
};

/// The lighting block of one renderable: a 16-byte header (light count sentinel 0x7FFFFFFF,
/// then 12 zero bytes) and 64 light records of 64 bytes.
struct LightingSlot {
    int32_t header = 0x7FFFFFFF;
    uint8_t reserved[12]{};
    uint8_t lights[64 * 64]{};
};
static_assert(sizeof(MatrixSlot) == 64 && sizeof(LightingSlot) == 4112);

/// Spare matrix slots (zero matrices; never handed out).
extern orv::BufferPool<MatrixSlot>& spareMatrixPool;
/// One slot per drawing transform (identity matrices).
extern orv::BufferPool<MatrixSlot>& transformPool;
/// One slot per lit renderable; made only when the engine has a lighting engine.
extern orv::BufferPool<LightingSlot>& lightingPool;

/// Sizes the pools: 16 spare, 500 transform and (with lighting available) 500 lighting slots.
void InitBufferPools();
/// Frees every slot buffer of the pools (engine shutdown).
void ClearBufferPools();

}  // namespace Graphics
