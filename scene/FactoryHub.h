#pragma once
#include <cstdint>
#include <functional>

#include "scene/FactoryPool.h"

namespace orv {

class Object3D;

/// The engine's object pools: the pool of `Object3D`, made at start-up and destroyed at shutdown
/// after every scene, and the callback through which pooled objects give their slots back.
struct FactoryHub {
    /// The Object3D pool; null before Init and after Shutdown.
    static inline FactoryPool<Object3D>* objectPool = nullptr;
    /// Returns a slot to the pool as it is at the time of the call. Empty before Init.
    static inline std::function<void(int32_t)> releaseCallback;

    /// Creates the pool and installs the release callback.
    static void Init();
    /// Destroys the pool (no object destructor runs) and clears the pointer; nothing without one.
    static void Shutdown();
};

}  // namespace orv
