#pragma once
#include <cstdint>

#include "core/Matrix4x4.h"

namespace orv {

class Pipeline;

/// Seam between the transforms and the device: the transform buffer pool (one 64-byte uniform
/// buffer with a CPU copy per slot) and the descriptor sets that expose a slot to a pipeline.
///
/// The transforms decide what is uploaded, when and in which order; these hooks only move bytes.
/// The device layer installs them once its buffer pool and descriptor allocator exist. Until
/// then (and in tests that leave them empty) transforms take no slot and bind nothing.
struct TransformGpu {
    /// A free slot of the transform pool, or -1 when there is no pool.
    static inline int32_t (*takeSlot)() = nullptr;
    /// Gives a slot back to the pool.
    static inline void (*freeSlot)(int32_t slot) = nullptr;
    /// Copies the model matrix into the CPU copy of pool entry `slot` and uploads its 64 bytes.
    static inline void (*writeSlot)(int32_t slot, const Matrix4x4& model) = nullptr;
    /// Whether the pipeline's vertex stage declares the ORV_TRANSFORM block.
    static inline bool (*hasTransformBlock)(Pipeline* pipeline) = nullptr;
    /// Allocates a descriptor set with the pipeline's ORV_TRANSFORM layout and writes the buffer
    /// of pool entry `slot` into it; returns the set (an opaque descriptor-set record).
    static inline void* (*allocateSlotSet)(Pipeline* pipeline, int32_t slot) = nullptr;
    /// Frees a set made by `allocateSlotSet`.
    static inline void (*freeSet)(void* set) = nullptr;

    /// `takeSlot()`, or -1 without a pool.
    static int32_t TakeSlot() { return takeSlot != nullptr ? takeSlot() : -1; }
    /// `freeSlot(slot)` when a pool is installed.
    static void FreeSlot(int32_t slot) {
        if (freeSlot != nullptr) freeSlot(slot);
    }
    /// `writeSlot(slot, model)` when a pool is installed.
    static void WriteSlot(int32_t slot, const Matrix4x4& model) {
        if (writeSlot != nullptr) writeSlot(slot, model);
    }
    /// `freeSet(set)` when installed.
    static void FreeSet(void* set) {
        if (freeSet != nullptr) freeSet(set);
    }
};

}  // namespace orv
